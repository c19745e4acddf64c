#ifndef MORROWGLEAM_UI_CONSOLECOMMANDS_H
#define MORROWGLEAM_UI_CONSOLECOMMANDS_H

#include <cstdint>

#include "ui/CommandRegistry.h"

// Registers every console command of the game. Each command is one handler below; a subsystem
// that takes over a command's work replaces its handler (or re-adds the command by name).
void registerConsoleCommands(cCommandRegistry* registry);

namespace consoleCommands {

int32_t printParams(const tCommandParams& p);
int32_t h4xx0r(const tCommandParams& p);
int32_t quit(const tCommandParams& p);
int32_t dropOctree(const tCommandParams& p);
int32_t help(const tCommandParams& p);
int32_t detachCam(const tCommandParams& p);
int32_t saveConfig(const tCommandParams& p);
int32_t loadConfig(const tCommandParams& p);
int32_t setCamera(const tCommandParams& p);
int32_t setSensitive(const tCommandParams& p);
int32_t relativeToSelf(const tCommandParams& p);
int32_t relativeToCam(const tCommandParams& p);
int32_t defaultWalk(const tCommandParams& p);
int32_t defaultRun(const tCommandParams& p);
int32_t printBind(const tCommandParams& p);
int32_t bind(const tCommandParams& p);
int32_t dropMd3(const tCommandParams& p);
int32_t crosshairOn(const tCommandParams& p);
int32_t crosshairOff(const tCommandParams& p);
int32_t statFadeOn(const tCommandParams& p);
int32_t statFadeOff(const tCommandParams& p);
int32_t enableShadows(const tCommandParams& p);
int32_t disableShadows(const tCommandParams& p);
int32_t loadSaved(const tCommandParams& p);

}  // namespace consoleCommands

#endif
