#pragma once

#include <cmath>

// Small 3D helpers for the models the generator builds. The generator does not link the engine,
// so it keeps its own vector and rigid transform.
struct sV3 {
  float x = 0, y = 0, z = 0;
};

inline sV3 v3(float x, float y, float z) { return sV3{x, y, z}; }
inline sV3 operator+(sV3 a, sV3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline sV3 operator-(sV3 a, sV3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline sV3 operator*(sV3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(sV3 a, sV3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline sV3 cross(sV3 a, sV3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float length(sV3 a) { return std::sqrt(dot(a, a)); }
inline sV3 normalised(sV3 a) {
  const float l = length(a);
  return l > 0 ? a * (1.0f / l) : a;
}

// A rotation (columns are the images of the x, y and z axes) followed by a translation.
struct sXf {
  float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  sV3 o;

  sV3 rotate(sV3 p) const {
    return {r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z, r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z,
            r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z};
  }
  sV3 apply(sV3 p) const { return rotate(p) + o; }
  sV3 column(int c) const { return {r[0][c], r[1][c], r[2][c]}; }
};

inline sXf operator*(const sXf& a, const sXf& b) {
  sXf out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.r[i][j] = a.r[i][0] * b.r[0][j] + a.r[i][1] * b.r[1][j] + a.r[i][2] * b.r[2][j];
  out.o = a.apply(b.o);
  return out;
}

inline sXf translation(float x, float y, float z) {
  sXf t;
  t.o = v3(x, y, z);
  return t;
}

// Right-handed rotations by degrees about the axes.
inline sXf rotationX(float degrees) {
  const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
  sXf t;
  t.r[1][1] = c;
  t.r[1][2] = -s;
  t.r[2][1] = s;
  t.r[2][2] = c;
  return t;
}
inline sXf rotationY(float degrees) {
  const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
  sXf t;
  t.r[0][0] = c;
  t.r[0][2] = s;
  t.r[2][0] = -s;
  t.r[2][2] = c;
  return t;
}
inline sXf rotationZ(float degrees) {
  const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
  sXf t;
  t.r[0][0] = c;
  t.r[0][1] = -s;
  t.r[1][0] = s;
  t.r[1][1] = c;
  return t;
}
