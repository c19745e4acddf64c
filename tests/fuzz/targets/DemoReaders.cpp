// Demo files: whatever the bytes, the reader refuses them or reads a demo that writes back to
// the same demo.
#include <cstdlib>
#include <string>

#include "../FuzzTargets.h"
#include "core/DemoFile.h"

namespace fuzz {

void demoFile(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  cDemoFile demo;
  std::string reason;
  if (cDemoFile::decode(bytes, &demo, &reason) != 0) return;
  cDemoFile again;
  if (cDemoFile::decode(demo.encode(), &again, &reason) != 0) std::abort();
  if (again.encode() != demo.encode()) std::abort();
}

}  // namespace fuzz
