// The PNG, JPEG and SGI readers of cImage. PNG and JPEG are decoded by libpng and libjpeg; the
// decoded picture's size is bounded by what its compressed bytes can hold before anything is
// allocated for it.
#include <png.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "render/Image.h"
#include "render/ImageFormats.h"

using imageformats::corrupt;
using imageformats::refuse;

namespace {

// Deflate turns at most 1032 bytes from one compressed byte; a baseline JPEG block takes at least
// two bits per component, 64 pixels, so no JPEG holds more than 256 pixels a byte of each colour.
constexpr uint64_t PNG_MAX_RATIO = 1032;
constexpr uint64_t JPEG_MAX_PIXELS_PER_BYTE = 256;

bool sizeAllowed(const char* fileName, uint64_t width, uint64_t height, uint64_t decodedBytes, uint64_t limit) {
  if (width == 0 || height == 0 || width > imageformats::MAX_SIDE || height > imageformats::MAX_SIDE) {
    refuse(fileName, "a picture of %llu x %llu pixels (sides of 1 to %d are read)",
           static_cast<unsigned long long>(width), static_cast<unsigned long long>(height), imageformats::MAX_SIDE);
    return false;
  }
  if (decodedBytes > limit) {
    corrupt(fileName, "the header promises more pixels than the file can hold");
    return false;
  }
  return true;
}

struct sPngInput {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
  sPngInput* in = static_cast<sPngInput*>(png_get_io_ptr(png));
  if (in->size - in->pos < count) png_error(png, "the file ends early");
  std::memcpy(out, in->data + in->pos, count);
  in->pos += count;
}

void pngError(png_structp png, png_const_charp message) {
  char* reason = static_cast<char*>(png_get_error_ptr(png));
  std::snprintf(reason, 256, "%s", message);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

struct sJpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
  char reason[JMSG_LENGTH_MAX];
};

void jpegError(j_common_ptr info) {
  sJpegError* error = reinterpret_cast<sJpegError*>(info->err);
  info->err->format_message(info, error->reason);
  longjmp(error->jump, 1);
}

void jpegMessage(j_common_ptr, int) {}

}  // namespace

int cImage::decodePNG(const std::vector<uint8_t>& file, const char* fileName) {
  if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) {
    corrupt(fileName, "not a PNG file");
    return -1;
  }
  char reason[256] = "";
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reason, pngError, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return -1;
  }
  sPngInput input = {file.data(), file.size(), 0};
  // Rows are handed out through plain pointers: nothing with a destructor lives across the jump.
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    freePixels();
    corrupt(fileName, reason[0] ? reason : nullptr);
    return -1;
  }
  png_set_read_fn(png, &input, pngRead);
  // These chunks are read whole into memory of the length the file claims for them (or inflated
  // further); none of them changes the pixels, so they are skipped unread.
  static const png_byte UNUSED_CHUNKS[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0pCAL\0sCAL\0eXIf\0";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, UNUSED_CHUNKS, 8);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colourType = png_get_color_type(png, info);
  const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
  m_bitsPerPixel = alpha ? 32 : 24;
  if (!sizeAllowed(fileName, width, height, static_cast<uint64_t>(width) * height * (m_bitsPerPixel / 8),
                   file.size() * PNG_MAX_RATIO)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return -1;
  }
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  if (!alpha) png_set_strip_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * (m_bitsPerPixel / 8)) {
    png_destroy_read_struct(&png, &info, nullptr);
    refuse(fileName, "a PNG colour layout the reader cannot turn into RGB");
    return -1;
  }
  m_width = static_cast<int32_t>(width);
  m_height = static_cast<int32_t>(height);
  if (!allocatePixels(fileName)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return -1;
  }
  rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * height));
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = m_pixels.get() + static_cast<size_t>(y) * width * (m_bitsPerPixel / 8);
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_free(png, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return 0;
}

int cImage::decodeJPEG(const std::vector<uint8_t>& file, const char* fileName) {
  if (file.size() < 3 || file[0] != 0xFF || file[1] != 0xD8) {
    corrupt(fileName, "not a JPEG file");
    return -1;
  }
  jpeg_decompress_struct info;
  sJpegError error;
  error.reason[0] = '\0';
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegError;
  error.manager.emit_message = jpegMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    freePixels();
    corrupt(fileName, error.reason[0] ? error.reason : nullptr);
    return -1;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&info);
    refuse(fileName, "a CMYK JPEG (greyscale and colour JPEGs are read)");
    return -1;
  }
  info.out_color_space = JCS_RGB;
  m_bitsPerPixel = 24;
  if (!sizeAllowed(fileName, info.image_width, info.image_height,
                   static_cast<uint64_t>(info.image_width) * info.image_height,
                   file.size() * JPEG_MAX_PIXELS_PER_BYTE)) {
    jpeg_destroy_decompress(&info);
    return -1;
  }
  jpeg_start_decompress(&info);
  m_width = static_cast<int32_t>(info.output_width);
  m_height = static_cast<int32_t>(info.output_height);
  if (info.output_components != 3 || !allocatePixels(fileName)) {
    jpeg_destroy_decompress(&info);
    return -1;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = m_pixels.get() + static_cast<size_t>(info.output_scanline) * m_width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return 0;
}

namespace {

uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// One run-length row of an SGI channel into `width` bytes; false when it leaves the file or
// does not fill the row exactly.
bool sgiRow(const std::vector<uint8_t>& file, size_t at, size_t width, uint8_t* out) {
  size_t done = 0;
  while (at < file.size()) {
    const unsigned b = file[at++];
    const size_t count = b & 0x7F;
    if (count == 0) return done == width;
    if (count > width - done) return false;
    if (b & 0x80) {
      if (count > file.size() - at) return false;
      std::memcpy(out + done, file.data() + at, count);
      at += count;
    } else {
      if (at >= file.size()) return false;
      std::memset(out + done, file[at++], count);
    }
    done += count;
  }
  return false;
}

}  // namespace

// SGI pictures keep each channel as its own plane, rows bottom first, either as stored or
// run-length encoded row by row.
int cImage::decodeSGI(const std::vector<uint8_t>& file, const char* fileName) {
  constexpr size_t HEADER = 512;
  if (file.size() < HEADER || be16(file.data()) != 474) {
    corrupt(fileName, "not an SGI picture");
    return -1;
  }
  const uint8_t* h = file.data();
  const int storage = h[2], bytesPerChannel = h[3];
  const uint32_t dimension = be16(h + 4);
  const size_t width = be16(h + 6);
  const size_t height = dimension >= 2 ? be16(h + 8) : 1;
  const size_t channels = dimension >= 3 ? be16(h + 10) : 1;
  if (bytesPerChannel != 1) {
    refuse(fileName, "%d bytes per SGI channel (1 is read)", bytesPerChannel);
    return -1;
  }
  if (storage > 1 || dimension < 1 || dimension > 3 || channels < 1 || channels > 4 || be32(h + 104) != 0) {
    refuse(fileName, "SGI storage %d, dimension %u, %zu channels, colour map %u (1 to 4 plain channels are read)",
           storage, dimension, channels, be32(h + 104));
    return -1;
  }
  if (width == 0 || height == 0) {
    corrupt(fileName, "the picture has no pixels");
    return -1;
  }
  // A run-length byte pair gives at most 127 pixels of a channel; rows may share their runs, but
  // a picture larger than unshared runs could give is refused before it is allocated.
  if (storage == 1 && width * height * channels > (file.size() - HEADER) * 64) {
    corrupt(fileName, "the header promises more pixels than the file can hold");
    return -1;
  }
  const size_t rowCount = height * channels;
  if (storage == 0 ? rowCount * width > file.size() - HEADER : rowCount * 8 > file.size() - HEADER) {
    corrupt(fileName, "the pixel data is cut short");
    return -1;
  }
  m_width = static_cast<int32_t>(width);
  m_height = static_cast<int32_t>(height);
  m_bitsPerPixel = channels == 2 || channels == 4 ? 32 : 24;
  if (!allocatePixels(fileName)) return -1;
  const size_t outBytes = m_bitsPerPixel / 8;
  std::vector<uint8_t> row(width);
  for (size_t c = 0; c < channels; ++c) {
    for (size_t y = 0; y < height; ++y) {
      const size_t index = c * height + y;
      if (storage == 0) {
        std::memcpy(row.data(), file.data() + HEADER + index * width, width);
      } else if (!sgiRow(file, be32(h + HEADER + 4 * index), width, row.data())) {
        corrupt(fileName, "a run-length row leaves the file or its width");
        return -1;
      }
      uint8_t* out = m_pixels.get() + (height - 1 - y) * width * outBytes;
      for (size_t x = 0; x < width; ++x, out += outBytes) {
        if (channels <= 2 && c == 0) {
          out[0] = out[1] = out[2] = row[x];
        } else if (channels == 2) {
          out[3] = row[x];
        } else {
          out[c] = row[x];
        }
      }
    }
  }
  return 0;
}
