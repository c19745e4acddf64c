/*
 * Keeps the renderer's quality in step with the settings file and, while no choice has been
 * recorded, measures frames to make one. start decides whether to measure, playFrame collects
 * frame times until the chooser has enough, and apply ends the measuring with the given quality.
 * Both ways of choosing save autoChosen as true, which keeps the next start from measuring again.
 */
#include "app/QualityChoice.h"

#include "core/LogMgr.h"
#include "render/Renderer.h"
#include "ui/Console.h"
#include "ui/Settings.h"

namespace {

bool g_measuring = false;
cQualityChooser g_chooser;

}  // namespace

namespace qualityChoice {

void start() {
  cQuality quality;
  const bool found = quality.load(cQuality::FILE_NAME);
  cRenderer::instance()->setQuality(quality);
  g_measuring = !found || !quality.autoChosen;
  // A fresh chooser, so that frames counted before this start do not enter the average.
  g_chooser = cQualityChooser();
}

bool measuring() { return g_measuring; }

void playFrame(uint32_t ms) {
  // Once a choice is made, frames are no longer passed to the chooser.
  if (!g_measuring || !g_chooser.addFrame(ms)) return;
  g_measuring = false;
  const double mean = g_chooser.meanMs();
  const int32_t level = cQuality::levelForFrameTime(mean);
  cQuality quality = cQuality::forLevel(level);
  quality.autoChosen = true;
  cRenderer::instance()->setQuality(quality);
  cConsole* console = cConsole::instance();
  cSettings& settings = console->settings();
  // Shadows are a bit in the console's settings, set apart from the renderer's quality; the other
  // option bits are kept.
  if (cQuality::shadowsForLevel(level))
    settings.options = static_cast<uint8_t>(settings.options | cSettings::OPTION_SHADOWS);
  else
    settings.options = static_cast<uint8_t>(settings.options & ~cSettings::OPTION_SHADOWS);
  console->applyDisplaySettings();
  quality.save(cQuality::FILE_NAME);
  cLogMgr::instance()->info("Graphics quality chosen: %s (texture filtering %s, draw distance %s, shadows %s), "
                           "because the first %d frames of play took %.1f ms each on average "
                           "(high up to 20 ms, medium up to 33 ms)",
                           cQuality::levelName(level), cQuality::filterName(quality.filter),
                           cQuality::distanceName(quality.distance), cQuality::shadowsForLevel(level) ? "on" : "off",
                           g_chooser.frames(), mean);
}

// Unlike playFrame, this leaves the shadow option alone.
void apply(const cQuality& chosen) {
  cQuality quality = chosen;
  quality.autoChosen = true;
  g_measuring = false;
  cRenderer::instance()->setQuality(quality);
  quality.save(cQuality::FILE_NAME);
}

}  // namespace qualityChoice
