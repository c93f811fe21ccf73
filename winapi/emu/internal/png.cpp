// PNG files of surfaces through libpng. libpng reports errors by longjmp, so each call
// keeps its C++ objects outside the frame that calls setjmp.
#include <winapi/emu/internal/png.h>

#include <cstdio>
#include <png.h>

namespace kxemu::png {
namespace {

// Larger pictures than any screen or bitmap the system makes are refused on reading.
constexpr png_uint_32 kMaxSide = 16384;

// Failures end the call quietly through its setjmp; libpng would print them otherwise.
[[noreturn]] void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

struct File {
  explicit File(const std::string& path, const char* mode) : handle(std::fopen(path.c_str(), mode)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (handle) {
      std::fclose(handle);
    }
  }
  std::FILE* handle;
};

// Rows are converted to RGB bytes one at a time into `row` (width * 3 bytes).
bool writeRows(std::FILE* file, const Surface& surface, png_bytep row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width), static_cast<png_uint_32>(surface.height),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < surface.height; ++y) {
    const std::uint32_t* pixels = surface.pixels.data() + static_cast<std::size_t>(y) * surface.width;
    for (int x = 0; x < surface.width; ++x) {
      row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Decodes the whole picture into `bytes` as 8-bit RGB rows: libpng's transforms expand
// palettes and grey, drop alpha and cut 16-bit samples.
bool readImage(std::FILE* file, std::vector<png_byte>& bytes, png_uint_32& width, png_uint_32& height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  std::vector<png_bytep>* rowPointers = new std::vector<png_bytep>; // freed on both paths
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete rowPointers;
    return false;
  }
  png_init_io(png, file);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete rowPointers;
    return false;
  }
  bytes.resize(static_cast<std::size_t>(width) * height * 3);
  rowPointers->resize(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    (*rowPointers)[y] = bytes.data() + static_cast<std::size_t>(y) * width * 3;
  }
  png_read_image(png, rowPointers->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  delete rowPointers;
  return true;
}

} // namespace

bool write(const std::string& hostPath, const Surface& surface) {
  if (surface.width <= 0 || surface.height <= 0 ||
      surface.pixels.size() != static_cast<std::size_t>(surface.width) * surface.height) {
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(surface.width) * 3);
  File file(hostPath, "wb");
  if (!file.handle || !writeRows(file.handle, surface, row.data())) {
    return false;
  }
  return std::fflush(file.handle) == 0 && !std::ferror(file.handle);
}

bool read(const std::string& hostPath, Surface& out) {
  File file(hostPath, "rb");
  if (!file.handle) {
    return false;
  }
  std::vector<png_byte> bytes;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  if (!readImage(file.handle, bytes, width, height)) {
    return false;
  }
  Surface surface(static_cast<int>(width), static_cast<int>(height));
  for (std::size_t i = 0; i < surface.pixels.size(); ++i) {
    surface.pixels[i] = (static_cast<std::uint32_t>(bytes[3 * i]) << 16) |
                        (static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
  }
  out = std::move(surface);
  return true;
}

} // namespace kxemu::png
