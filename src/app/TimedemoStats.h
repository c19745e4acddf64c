#ifndef MORROWGLEAM_APP_TIMEDEMOSTATS_H
#define MORROWGLEAM_APP_TIMEDEMOSTATS_H

#include <cstddef>
#include <string>
#include <vector>

// The figures of a timed playback, from the wall-clock duration of every frame drawn.
struct sTimedemoFigures {
  size_t frames = 0;
  double seconds = 0.0;
  double averageMs = 0.0;
  double averageFps = 0.0;
  // Frames per second over the slowest hundredth of the frames (at least one frame).
  double lowFps = 0.0;
  double worstMs = 0.0;
};

class cTimedemoStats {
 public:
  void addFrame(double milliseconds) { m_frames.push_back(milliseconds); }
  sTimedemoFigures figures() const;

  // "NAME: F frames in S s, average A ms (P fps), 1% low L fps, worst W ms"
  static std::string describe(const std::string& name, const sTimedemoFigures& f);
  // One line of JSON, without its newline.
  static std::string json(const std::string& name, const sTimedemoFigures& f);

 private:
  std::vector<double> m_frames;
};

#endif
