#ifndef MORROWGLEAM_RENDER_PARTICLEMGR_H
#define MORROWGLEAM_RENDER_PARTICLEMGR_H

class cParticleMgr {
 public:
  static cParticleMgr* instance();
  static void destroy();

 private:
  cParticleMgr() = default;
};

#endif
