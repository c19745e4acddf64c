#ifndef MORROWGLEAM_SCRIPT_CMLVALUE_H
#define MORROWGLEAM_SCRIPT_CMLVALUE_H

#include <cstdint>
#include <string>

// The keyword codes a compiled parameter can hold. Plain numbers share this range, so the
// number 5 means "origin" to a procedure that expects a target.
enum eCmlWord : int32_t {
  CML_PLAYER = 0,
  CML_TARGET = 1,
  CML_INVERT_TARGET = 2,
  CML_RANDOM = 3,
  CML_INVERT_PLAYER = 4,
  CML_ORIGIN = 5,
  CML_INVERT_ORIGIN = 6,
  CML_INVERTED = 7,
  CML_LOOP = 8,
  CML_SINGLE = 9,
  CML_PARAM = 10,
  CML_EQUAL = 10000,
  CML_NOT_EQUAL = 10001,
};

// One parameter text of a script call: a keyword's code, the hash of any other word that
// starts with a letter, otherwise the leading integer (0 if there is none).
int32_t parseCmlValue(const std::string& text);

// The leading integer of a text as scripts write numbers (blanks and a sign allowed before
// the digits), 0 if there is none; values beyond 32 bits are held at the nearest limit.
int32_t cmlInteger(const std::string& text);
// The leading decimal of a text, 0 if there is none.
float cmlDecimal(const std::string& text);

#endif
