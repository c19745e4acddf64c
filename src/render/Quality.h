#ifndef MORROWGLEAM_RENDER_QUALITY_H
#define MORROWGLEAM_RENDER_QUALITY_H

#include <cstdint>
#include <string>

// The graphics quality beside the settings record: how textures are filtered and how far the
// world is drawn. Shadows stay in the settings record's options. Kept in "video.cfg" in the game
// directory, written whole or not at all.
struct cQuality {
  enum eFilter { FILTER_NEAREST = 0, FILTER_LINEAR = 1, FILTER_TRILINEAR = 2, FILTER_COUNT };
  enum eDistance { DISTANCE_NEAR = 0, DISTANCE_MEDIUM = 1, DISTANCE_FAR = 2, DISTANCE_COUNT };
  // The share of the window the world is drawn at before it is scaled up to fill it.
  enum eScale { SCALE_HALF = 0, SCALE_THREE_QUARTERS = 1, SCALE_FULL = 2, SCALE_COUNT };
  enum eLevel { LEVEL_LOW = 0, LEVEL_MEDIUM = 1, LEVEL_HIGH = 2, LEVEL_COUNT };

  static const char* const FILE_NAME;

  int32_t filter = FILTER_LINEAR;
  int32_t distance = DISTANCE_FAR;
  int32_t scale = SCALE_FULL;
  // Set once the first start has measured the machine and chosen; never chosen again after.
  bool autoChosen = false;

  bool operator==(const cQuality& other) const {
    return filter == other.filter && distance == other.distance && scale == other.scale &&
           autoChosen == other.autoChosen;
  }
  bool operator!=(const cQuality& other) const { return !(*this == other); }

  static const char* filterName(int32_t filter);
  static const char* distanceName(int32_t distance);
  static const char* scaleName(int32_t scale);
  static const char* levelName(int32_t level);
  // The share of the window's width and height the world is drawn at: 0.5, 0.75 or 1.
  static double scaleFactor(int32_t scale);
  // The far plane of the world's projection for a draw distance.
  static double farPlane(int32_t distance);

  // The values of a level and whether its shadows are drawn.
  static cQuality forLevel(int32_t level);
  static bool shadowsForLevel(int32_t level);
  // The level a machine gets from its mean frame time in milliseconds at the highest level:
  // high up to 20 ms, medium up to 33 ms, low beyond (and for a time that is not a number).
  static int32_t levelForFrameTime(double meanMs);

  // Reads the file; false when it cannot be opened (the first start). A value that is missing
  // or out of range gives a log row and its default.
  bool load(const std::string& path);
  // 0, or -1 with a log row.
  int save(const std::string& path) const;
  std::string text() const;
};

// Measures the first frames of the first start and chooses the level once.
class cQualityChooser {
 public:
  static constexpr int SKIPPED_FRAMES = 10;
  static constexpr int MEASURED_FRAMES = 60;

  // Counts one frame that took ms; true once enough frames are measured (then meanMs is set).
  bool addFrame(uint32_t ms);
  double meanMs() const { return m_frames ? static_cast<double>(m_total) / m_frames : 0.0; }
  int frames() const { return m_frames; }

 private:
  int m_skipped = 0;
  int m_frames = 0;
  uint64_t m_total = 0;
};

#endif
