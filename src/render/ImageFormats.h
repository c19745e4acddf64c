#ifndef MORROWGLEAM_RENDER_IMAGEFORMATS_H
#define MORROWGLEAM_RENDER_IMAGEFORMATS_H

#include <cstdint>

// Shared by the picture readers of cImage.
namespace imageformats {

// "Unsupported format in file ...: reason", the reason formatted printf-style.
void refuse(const char* fileName, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "File ... is invalid or corrupt", with the reason after a colon when there is one.
void corrupt(const char* fileName, const char* reason);
// A value of `bits` bits widened (or narrowed) to 0..255, full scale to 255.
uint8_t scaleBits(uint32_t value, int bits);

// Pictures whose sides pass this are refused: no texture of the game comes near, and GL drivers
// refuse them anyway.
constexpr int MAX_SIDE = 16384;

}  // namespace imageformats

#endif
