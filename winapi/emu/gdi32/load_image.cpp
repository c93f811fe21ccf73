// LoadImageA from files: BMP pictures become 32-bit bitmaps. The emulated system has no
// resources in its modules and no icon or cursor images: those loads fail with
// ERROR_NOT_SUPPORTED (after ERROR_FILE_NOT_FOUND for a file that is not there).
#include <winapi/emu/internal/errors.h>
#include <winapi/emu/internal/paths.h>

#include "bitmaps.h"
#include "bmp_decoder.h"

#include <fstream>
#include <iterator>
#include <vector>

using namespace kxemu;
using namespace kxemu::gdi32;

namespace {

// The bytes of an existing emulated file; false with the Windows error otherwise.
bool readFile(const char* name, std::vector<std::uint8_t>& bytes, DWORD& error) {
  HostPath path;
  if (!mapPath(name, path, error)) {
    return false;
  }
  if (!path.exists || path.isDirectory) {
    error = path.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    return false;
  }
  if (static_cast<unsigned long long>(path.status.st_size) > kMaxBmpFileSize) {
    error = ERROR_INVALID_DATA;
    return false;
  }
  std::ifstream in(path.host, std::ios::binary);
  if (!in) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

} // namespace

extern "C" HANDLE WINAPI LoadImageA(HINSTANCE, LPCSTR name, UINT type, int width, int height, UINT flags) {
  if (!(flags & LR_LOADFROMFILE) || type > IMAGE_CURSOR) {
    return fail(ERROR_NOT_SUPPORTED, static_cast<HANDLE>(nullptr));
  }
  if (!name) {
    return fail(ERROR_INVALID_PARAMETER, static_cast<HANDLE>(nullptr));
  }
  std::vector<std::uint8_t> bytes;
  DWORD error = 0;
  if (!readFile(name, bytes, error)) {
    return fail(error, static_cast<HANDLE>(nullptr));
  }
  if (type != IMAGE_BITMAP) {
    return fail(ERROR_NOT_SUPPORTED, static_cast<HANDLE>(nullptr));
  }
  Surface picture;
  if (!decodeBmp(bytes.data(), bytes.size(), picture)) {
    return fail(ERROR_INVALID_DATA, static_cast<HANDLE>(nullptr));
  }
  // Pictures are loaded at their own size: a different size asked for is not scaled to.
  if ((width != 0 && width != picture.width) || (height != 0 && height != picture.height)) {
    return fail(ERROR_NOT_SUPPORTED, static_cast<HANDLE>(nullptr));
  }
  GdiLock lock(gdiMutex());
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->pixels = std::make_shared<Surface>(std::move(picture));
  bitmap->dibSection = (flags & LR_CREATEDIBSECTION) != 0;
  return insertBitmap(bitmap);
}
