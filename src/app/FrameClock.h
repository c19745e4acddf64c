#ifndef MORROWGLEAM_APP_FRAMECLOCK_H
#define MORROWGLEAM_APP_FRAMECLOCK_H

#include <cstdint>

// Frame time as the loops measure it: the milliseconds between two end-of-frame readings.
// restart() makes the next frame start from 0, so time spent in the menu or while loading
// never reaches the frame steps.
class cFrameClock {
 public:
  typedef uint32_t (*tTicks)();

  explicit cFrameClock(tTicks ticks) : m_ticks(ticks) {}

  void restart() {
    m_frameTime = 0;
    m_previous = m_ticks();
  }
  void endFrame() {
    const uint32_t now = m_ticks();
    m_frameTime = now - m_previous;
    m_previous = now;
  }
  uint32_t frameTime() const { return m_frameTime; }

 private:
  tTicks m_ticks;
  uint32_t m_frameTime = 0;
  uint32_t m_previous = 0;
};

#endif
