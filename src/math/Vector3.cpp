/*
 * Supplies the tolerant comparison, the sign-aware minimum and the text parsing for vectors.
 */
#include "math/Vector3.h"

#include <cmath>
#include <cstdlib>

bool cVector3::approxEquals(const cVector3& a, const cVector3& b) {
  return std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f && std::fabs(a.z - b.z) < 0.001f;
}

int signOf(float f) {
  if (f > 0.0f) return 1;
  if (f == 0.0f) return 0;
  return -1;
}

float sameSignMinMagnitude(float a, float b) {
  if (signOf(a) != signOf(b)) return 0.0f;
  // The result drops the shared sign: -2 and -5 give 2.
  return std::fmin(std::fabs(a), std::fabs(b));
}

float sameSignMinMagnitude(float a, float b, float c) {
  const int s = signOf(a);
  if (signOf(b) != s || signOf(c) != s) return 0.0f;
  return std::fmin(std::fabs(a), std::fmin(std::fabs(b), std::fabs(c)));
}

cVector3 parseVector3(const std::string& text) {
  const size_t first = text.find(',');
  const size_t last = text.rfind(',');
  // Without a comma both searches return npos, and with one they return the same index, so this
  // test catches both cases.
  if (first == last) return cVector3();
  // A field in which atof finds no number, such as an empty one, becomes 0.
  const float x = static_cast<float>(std::atof(text.substr(0, first).c_str()));
  const float y = static_cast<float>(std::atof(text.substr(first + 1, last - first - 1).c_str()));
  const float z = static_cast<float>(std::atof(text.substr(last + 1).c_str()));
  return cVector3(x, y, z);
}
