#ifndef MORROWGLEAM_SCRIPT_DIALOGUEMGR_H
#define MORROWGLEAM_SCRIPT_DIALOGUEMGR_H

class cDialogueMgr {
 public:
  static cDialogueMgr* instance();
  static void destroy();

 private:
  cDialogueMgr() = default;
};

#endif
