#include "script/CmlHash.h"

namespace {

uint32_t signedByte(char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); }

}  // namespace

int32_t cmlHash(const std::string& name) {
  if (name.empty()) return 0;
  // Unsigned arithmetic wraps where a long name would overflow a signed sum.
  uint32_t hash = signedByte(name[0]);
  for (size_t i = 1; i < name.size(); ++i) hash += signedByte(name[i]) * static_cast<uint32_t>(i);
  return static_cast<int32_t>(hash);
}
