#ifndef MORROWGLEAM_UI_COMMANDREGISTRY_H
#define MORROWGLEAM_UI_COMMANDREGISTRY_H

class cCommandRegistry {
 public:
  static cCommandRegistry* instance();
  static void destroy();

 private:
  cCommandRegistry() = default;
};

#endif
