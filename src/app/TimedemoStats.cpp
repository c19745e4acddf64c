/*
 * Turns recorded frame durations in milliseconds into summary figures, and prints such figures as
 * a readable line or as one JSON object. The arithmetic is done once in figures(), and both
 * printers take its result, so the two outputs cannot disagree about the same run.
 */
#include "app/TimedemoStats.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// A duration of zero gives 0 rather than infinity, which JSON cannot express.
double fps(double ms) { return ms > 0.0 ? 1000.0 / ms : 0.0; }

// The name goes into a JSON string: quotes, backslashes and control characters are escaped.
std::string jsonText(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up are not negative and mistaken for control characters.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

sTimedemoFigures cTimedemoStats::figures() const {
  sTimedemoFigures f;
  f.frames = m_frames.size();
  // Without frames the averages would divide by zero and front() would have no element.
  if (m_frames.empty()) return f;
  double total = 0.0;
  for (double ms : m_frames) total += ms;
  f.seconds = total / 1000.0;
  f.averageMs = total / static_cast<double>(m_frames.size());
  f.averageFps = fps(f.averageMs);
  std::vector<double> slowest = m_frames;
  std::sort(slowest.begin(), slowest.end(), std::greater<double>());
  f.worstMs = slowest.front();
  // The hundredth is rounded up: 100 frames give 1, 101 give 2, 250 give 3.
  const size_t count = std::max<size_t>(1, (slowest.size() + 99) / 100);
  double slowTotal = 0.0;
  for (size_t i = 0; i < count; ++i) slowTotal += slowest[i];
  f.lowFps = fps(slowTotal / static_cast<double>(count));
  return f;
}

std::string cTimedemoStats::describe(const std::string& name, const sTimedemoFigures& f) {
  char line[512];
  std::snprintf(line, sizeof line, "%.200s: %zu frames in %.2f s, average %.2f ms (%.1f fps), 1%% low %.1f fps, worst %.2f ms",
                name.c_str(), f.frames, f.seconds, f.averageMs, f.averageFps, f.lowFps, f.worstMs);
  return line;
}

std::string cTimedemoStats::json(const std::string& name, const sTimedemoFigures& f) {
  char numbers[512];
  std::snprintf(numbers, sizeof numbers,
                "\"frames\":%zu,\"seconds\":%.4f,\"average_ms\":%.4f,\"average_fps\":%.2f,\"low1_fps\":%.2f,"
                "\"worst_ms\":%.4f}",
                f.frames, f.seconds, f.averageMs, f.averageFps, f.lowFps, f.worstMs);
  return "{\"demo\":" + jsonText(name) + "," + numbers;
}
