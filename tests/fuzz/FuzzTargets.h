#ifndef MORROWGLEAM_TESTS_FUZZ_FUZZTARGETS_H
#define MORROWGLEAM_TESTS_FUZZ_FUZZTARGETS_H

#include <cstddef>
#include <cstdint>
#include <string>

// One reader of outside data, fed arbitrary bytes. Each run starts in a scratch working
// directory of its own; the reader finds its input there as a file when it reads files.
struct sFuzzTarget {
  const char* name;
  void (*run)(const uint8_t* data, size_t size);
};

// Every target, in the order scripts/fuzz lists them.
const sFuzzTarget* fuzzTargets(size_t* count);
const sFuzzTarget* findFuzzTarget(const std::string& name);

namespace fuzz {

// Writes the bytes into the working directory under that name.
void writeFile(const char* name, const uint8_t* data, size_t size);
// The first byte chooses among several ways in; the rest is the input.
struct sSplit {
  unsigned choice;
  const uint8_t* data;
  size_t size;
};
sSplit choose(const uint8_t* data, size_t size, unsigned ways);
// Once in a while the log starts afresh, so a long run does not fill the disk.
void keepLogSmall();
// Lets go of every manager the targets made, in the order the game shuts down; a program that
// runs targets for a while and goes on calls it before it does.
void finish();
void finishSession();
void finishAudio();

void image(const uint8_t* data, size_t size);
void listFile(const uint8_t* data, size_t size);
void config(const uint8_t* data, size_t size);
void records(const uint8_t* data, size_t size);
void xml(const uint8_t* data, size_t size);
void levelCheck(const uint8_t* data, size_t size);
void levelStart(const uint8_t* data, size_t size);
void cpm(const uint8_t* data, size_t size);
void model3ds(const uint8_t* data, size_t size);
void obj(const uint8_t* data, size_t size);
void md3(const uint8_t* data, size_t size);
void cff(const uint8_t* data, size_t size);
void octree(const uint8_t* data, size_t size);
void collision(const uint8_t* data, size_t size);
void environment(const uint8_t* data, size_t size);
void wav(const uint8_t* data, size_t size);
void ogg(const uint8_t* data, size_t size);
// A recorded demo file.
void demoFile(const uint8_t* data, size_t size);

}  // namespace fuzz

#endif
