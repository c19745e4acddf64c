#ifndef MORROWGLEAM_MATH_VECTOR3_H
#define MORROWGLEAM_MATH_VECTOR3_H

#include <cmath>
#include <string>

constexpr float DEG_TO_RAD = 0.017453292f;

// Three floats; +Y is up, objects face along their direction, (0, 0, -1) by default.
struct cVector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  cVector3() = default;
  cVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  bool operator==(const cVector3& b) const { return x == b.x && y == b.y && z == b.z; }
  bool operator!=(const cVector3& b) const { return !(*this == b); }

  cVector3 operator+(const cVector3& b) const { return cVector3(x + b.x, y + b.y, z + b.z); }
  cVector3 operator-(const cVector3& b) const { return cVector3(x - b.x, y - b.y, z - b.z); }
  cVector3 operator-() const { return cVector3(-x, -y, -z); }
  cVector3 operator*(float s) const { return cVector3(x * s, y * s, z * s); }
  cVector3 operator/(float s) const {
    const float r = 1.0f / s;
    return cVector3(x * r, y * r, z * r);
  }
  cVector3& operator+=(const cVector3& b) { return *this = *this + b; }
  cVector3& operator-=(const cVector3& b) { return *this = *this - b; }
  cVector3& operator*=(float s) { return *this = *this * s; }
  cVector3& operator/=(float s) { return *this = *this / s; }

  static bool approxEquals(const cVector3& a, const cVector3& b);
  // Sums of products in double precision, rounded once; inline, since the collision tests
  // call them for every triangle they look at.
  static float dot(const cVector3& a, const cVector3& b) {
    return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                              static_cast<double>(a.z) * b.z);
  }
  static cVector3 cross(const cVector3& a, const cVector3& b) {
    return cVector3(static_cast<float>(static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y),
                    static_cast<float>(static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z),
                    static_cast<float>(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x));
  }
  static float length(const cVector3& a) {
    return static_cast<float>(
        std::sqrt(static_cast<double>(a.x) * a.x + static_cast<double>(a.y) * a.y + static_cast<double>(a.z) * a.z));
  }
  static cVector3 normalized(const cVector3& a) { return a / length(a); }
  static void normalize(cVector3& a) { a /= length(a); }
};

inline cVector3 operator*(float s, const cVector3& a) { return a * s; }

// -1 for a negative number and for NaN, 0 for zero, +1 for a positive number.
int signOf(float f);
// The smaller magnitude when both share a sign, else 0.
float sameSignMinMagnitude(float a, float b);
float sameSignMinMagnitude(float a, float b, float c);

// "x,y,z" as written in data files; (0, 0, 0) unless the text has two distinct commas.
cVector3 parseVector3(const std::string& text);

#endif
