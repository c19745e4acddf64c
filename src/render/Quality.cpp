/*
 * Turns graphics quality settings into file words, display names and rendering values. load and
 * text share the same name tables, so what save writes is read back by the same words. On a first
 * start, cQualityChooser averages frame times, levelForFrameTime turns the mean into a level, and
 * forLevel and shadowsForLevel give that level's values; a caller has to join these steps and save
 * the result.
 */
#include "render/Quality.h"

#include <cmath>
#include <cstdio>

#include "core/ConfigMgr.h"
#include "core/LogMgr.h"
#include "platform/DurableFile.h"
#include "platform/Platform.h"

const char* const cQuality::FILE_NAME = "video.cfg";

namespace {

// Each table is indexed by the enum of the same setting, so its order must follow the enum. A
// renamed word makes existing files that use it fall back to the default.
const char* const FILTER_NAMES[cQuality::FILTER_COUNT] = {"nearest", "linear", "trilinear"};
const char* const DISTANCE_NAMES[cQuality::DISTANCE_COUNT] = {"near", "medium", "far"};
const char* const SCALE_NAMES[cQuality::SCALE_COUNT] = {"50%", "75%", "100%"};
const double SCALE_FACTORS[cQuality::SCALE_COUNT] = {0.5, 0.75, 1.0};
const char* const LEVEL_NAMES[cQuality::LEVEL_COUNT] = {"low", "medium", "high"};
const double FAR_PLANES[cQuality::DISTANCE_COUNT] = {400.0, 700.0, 1100.0};

int32_t findName(const std::string& value, const char* const* names, int count) {
  for (int i = 0; i < count; ++i)
    if (value == names[i]) return i;
  // The match is exact and case-sensitive: "linear" gives 1, "Linear" gives -1.
  return -1;
}

// A word of the file, or its default with a log row.
int32_t readWord(cConfigFile& file, const std::string& path, const char* key, const char* const* names, int count,
                 int32_t fallback) {
  const std::string value = file.getString(key);
  const int32_t found = findName(value, names, count);
  if (found >= 0) return found;
  std::string allowed;
  for (int i = 0; i < count; ++i) allowed += std::string(i ? ", " : "") + names[i];
  cLogMgr::instance()->error("%s: %s \"%s\" is not one of %s; %s used", path.c_str(), key, value.c_str(),
                             allowed.c_str(), names[fallback]);
  return fallback;
}

}  // namespace

const char* cQuality::filterName(int32_t filter) {
  return filter >= 0 && filter < FILTER_COUNT ? FILTER_NAMES[filter] : "?";
}
const char* cQuality::distanceName(int32_t distance) {
  return distance >= 0 && distance < DISTANCE_COUNT ? DISTANCE_NAMES[distance] : "?";
}
const char* cQuality::scaleName(int32_t scale) {
  return scale >= 0 && scale < SCALE_COUNT ? SCALE_NAMES[scale] : "?";
}
double cQuality::scaleFactor(int32_t scale) {
  return scale >= 0 && scale < SCALE_COUNT ? SCALE_FACTORS[scale] : 1.0;
}
const char* cQuality::levelName(int32_t level) {
  return level >= 0 && level < LEVEL_COUNT ? LEVEL_NAMES[level] : "?";
}

double cQuality::farPlane(int32_t distance) {
  return distance >= 0 && distance < DISTANCE_COUNT ? FAR_PLANES[distance] : FAR_PLANES[DISTANCE_FAR];
}

// Medium and high give the same values here and differ in shadowsForLevel. autoChosen stays false,
// so a caller that records the choice must set it.
cQuality cQuality::forLevel(int32_t level) {
  cQuality q;
  q.filter = level == LEVEL_LOW ? FILTER_NEAREST : FILTER_LINEAR;
  q.distance = level == LEVEL_LOW ? DISTANCE_MEDIUM : DISTANCE_FAR;
  q.scale = level == LEVEL_LOW ? SCALE_THREE_QUARTERS : SCALE_FULL;
  return q;
}

bool cQuality::shadowsForLevel(int32_t level) { return level == LEVEL_HIGH; }

int32_t cQuality::levelForFrameTime(double meanMs) {
  // The negated test also catches NaN, which fails every ordered comparison, along with negative
  // times.
  if (!(meanMs >= 0.0)) return LEVEL_LOW;
  if (meanMs <= 20.0) return LEVEL_HIGH;
  if (meanMs <= 33.0) return LEVEL_MEDIUM;
  return LEVEL_LOW;
}

bool cQuality::load(const std::string& path) {
  *this = cQuality();
  // The probe tells a file that cannot be opened from one with bad values. By now the defaults are
  // in place, so a failed load leaves those and not the old settings.
  std::FILE* probe = platform::openDataFile(path, "rb");
  if (!probe) return false;
  std::fclose(probe);
  cConfigFile file(path);
  filter = readWord(file, path, "TEXTURE_FILTER", FILTER_NAMES, FILTER_COUNT, FILTER_LINEAR);
  distance = readWord(file, path, "DRAW_DISTANCE", DISTANCE_NAMES, DISTANCE_COUNT, DISTANCE_FAR);
  scale = readWord(file, path, "RESOLUTION_SCALE", SCALE_NAMES, SCALE_COUNT, SCALE_FULL);
  const char* const chosenNames[2] = {"no", "yes"};
  // A file without the mark was written by a player or shipped: it is never chosen over.
  autoChosen = readWord(file, path, "AUTOMATIC_CHOICE_MADE", chosenNames, 2, 1) == 1;
  return true;
}

std::string cQuality::text() const {
  std::string out = "~ Graphics quality (the video screen writes this file).\n";
  // A value out of range is written as "?", which load later reports and replaces with the
  // default.
  out += std::string("TEXTURE_FILTER ") + filterName(filter) + "\n";
  out += std::string("DRAW_DISTANCE ") + distanceName(distance) + "\n";
  out += std::string("RESOLUTION_SCALE ") + scaleName(scale) + "\n";
  out += std::string("AUTOMATIC_CHOICE_MADE ") + (autoChosen ? "yes" : "no") + "\n";
  return out;
}

int cQuality::save(const std::string& path) const {
  std::string error;
  if (platform::writeFileAtomically(platform::resolveDataPath(path), text(), &error) != 0) {
    cLogMgr::instance()->error("Failed to write %s: %s", path.c_str(), error.c_str());
    return -1;
  }
  return 0;
}

bool cQualityChooser::addFrame(uint32_t ms) {
  // Ten calls are passed over and the next sixty summed, so the 70th is the first to return true.
  // Later calls return true without changing the mean; a total of 1200 ms gives 20 ms, still the
  // high level.
  if (m_skipped < SKIPPED_FRAMES) {
    ++m_skipped;
    return false;
  }
  if (m_frames >= MEASURED_FRAMES) return true;
  m_total += ms;
  ++m_frames;
  return m_frames >= MEASURED_FRAMES;
}
