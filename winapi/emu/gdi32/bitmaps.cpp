// Device-independent bitmaps: DIB sections, compatible bitmaps, reading and writing rows.
// Every bitmap here holds 32-bit pixels; so do the DIBs these calls read and write.
#include "bitmaps.h"

#include "drawing.h"

#include <algorithm>
#include <cstring>

using namespace kxemu;
using namespace kxemu::gdi32;

namespace kxemu::gdi32 {

// Sizes are checked before anything is allocated. Each side must be in 1..32767, and the area,
// computed in long long so that 32767*32767 cannot overflow int, must be at most 2^28; for example
// 20000 x 20000 is 400,000,000 pixels and gives null. The surface is filled with 0.
std::shared_ptr<Bitmap> makeBitmap(int width, int height, bool bottomUp) {
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      static_cast<long long>(width) * height > kMaxBitmapPixels) {
    return nullptr;
  }
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->pixels = std::make_shared<Surface>(width, height, 0);
  bitmap->bottomUp = bottomUp;
  return bitmap;
}

// Both a null bitmap and a full handle table set ERROR_NOT_ENOUGH_MEMORY, so callers can pass
// makeBitmap's result straight in.
HBITMAP insertBitmap(std::shared_ptr<Bitmap> bitmap) {
  if (!bitmap) {
    return fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<HBITMAP>(nullptr));
  }
  HGDIOBJ handle = insertObject(std::move(bitmap));
  if (!handle) {
    return fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<HBITMAP>(nullptr));
  }
  return static_cast<HBITMAP>(handle);
}

} // namespace kxemu::gdi32

namespace {

bool plain32BitHeader(const BITMAPINFO* info) {
  // Only uncompressed 32-bit headers with a positive width and a non-zero height pass. INT32_MIN
  // is refused because negating it to get a top-down height would overflow.
  return info && info->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER) && info->bmiHeader.biBitCount == 32 &&
         info->bmiHeader.biCompression == BI_RGB && info->bmiHeader.biWidth > 0 &&
         info->bmiHeader.biHeight != 0 && info->bmiHeader.biHeight != INT32_MIN;
}

// The row of a DIB held at `bits` that shows image row `row` (counted from the top) when
// the bits hold the scans first .. first + count - 1; null outside them.
template <class Pixel>
struct DibRows {
  Pixel* bits;
  long long width;
  long long height;
  bool topDown;
  long long first;
  long long count;

  // scan is the row's index in storage order. For a bottom-up DIB of height 10 holding scans 2..5
  // (first 2, count 4), image row 6 is scan 3 at bits + 1*width, and image row 0 is scan 9, which
  // gives null.
  Pixel* imageRow(long long row) const {
    const long long scan = topDown ? row : height - 1 - row;
    if (row < 0 || row >= height || scan < first || scan >= first + count) {
      return nullptr;
    }
    return bits + (scan - first) * width;
  }
};

} // namespace

extern "C" HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                                           HANDLE section, DWORD) {
  // Cleared first, so every failure leaves the caller's pointer null.
  if (bits) {
    *bits = nullptr;
  }
  if (!plain32BitHeader(info) || usage != DIB_RGB_COLORS || section) {
    return fail(ERROR_INVALID_PARAMETER, static_cast<HBITMAP>(nullptr));
  }
  GdiLock lock(gdiMutex());
  // A null hdc is accepted, but a non-null one must name a live context.
  if (hdc && !lookupDc(hdc)) {
    return fail(ERROR_INVALID_HANDLE, static_cast<HBITMAP>(nullptr));
  }
  const LONG height = info->bmiHeader.biHeight;
  // A positive biHeight means bottom-up, as in any DIB, and the absolute value is the height.
  auto bitmap = makeBitmap(info->bmiHeader.biWidth, height < 0 ? -height : height, height > 0);
  if (bitmap) {
    bitmap->dibSection = true;
  }
  HBITMAP handle = insertBitmap(bitmap);
  // The pointer given back is the surface's own pixel storage, so writes through it change the
  // bitmap. It is set only when insertion succeeded.
  if (handle && bits) {
    *bits = bitmap->pixels->pixels.data();
  }
  return handle;
}

extern "C" HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
  GdiLock lock(gdiMutex());
  if (!lookupDc(hdc)) {
    return fail(ERROR_INVALID_HANDLE, static_cast<HBITMAP>(nullptr));
  }
  // Negative sizes are errors, while a zero side returns the stock bitmap's handle and allocates
  // nothing.
  if (width < 0 || height < 0) {
    return fail(ERROR_INVALID_PARAMETER, static_cast<HBITMAP>(nullptr));
  }
  if (width == 0 || height == 0) {
    return static_cast<HBITMAP>(stockBitmap()->handle); // as Windows: the 1 x 1 monochrome bitmap
  }
  // Compatible bitmaps are always made top-down, whatever the context.
  return insertBitmap(makeBitmap(width, height, false));
}

// Scan lines count from the bottom of a bottom-up DIB and from the top of a top-down one.
extern "C" int WINAPI GetDIBits(HDC hdc, HBITMAP handle, UINT start, UINT lines, LPVOID bits,
                                LPBITMAPINFO info, UINT usage) {
  GdiLock lock(gdiMutex());
  auto bitmap = lookupObject<Bitmap>(handle, GdiKind::Bitmap);
  if (!lookupDc(hdc) || !bitmap) {
    return fail(ERROR_INVALID_HANDLE, 0);
  }
  if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
    return fail(ERROR_INVALID_PARAMETER, 0);
  }
  const Surface& source = *bitmap->pixels;
  // With null bits, only the header is filled in and the height is returned. A caller's non-zero
  // biBitCount is kept and the image size is computed for it, with rows padded to 4 bytes: width 5
  // at 24 bits gives (120+31)/32*4 = 16 bytes a row.
  if (!bits) {
    // Only the format is asked for.
    BITMAPINFOHEADER& header = info->bmiHeader;
    header.biWidth = source.width;
    header.biHeight = source.height;
    header.biPlanes = 1;
    if (header.biBitCount == 0) {
      header.biBitCount = static_cast<WORD>(bitmap->bitsPerPixel);
      header.biCompression = BI_RGB;
    }
    const long long rowBytes = (static_cast<long long>(source.width) * header.biBitCount + 31) / 32 * 4;
    header.biSizeImage = static_cast<DWORD>(rowBytes * source.height);
    return source.height;
  }
  // Copying needs the caller's header to describe a plain 32-bit DIB, and the bitmap's own
  // bitsPerPixel plays no part here.
  if (!plain32BitHeader(info)) {
    return fail(ERROR_INVALID_PARAMETER, 0);
  }
  const LONG height = info->bmiHeader.biHeight;
  const DibRows<std::uint32_t> out{static_cast<std::uint32_t*>(bits),
                                   info->bmiHeader.biWidth,
                                   height < 0 ? -height : height,
                                   height < 0,
                                   start,
                                   lines};
  const Raster pixels(*bitmap);
  // Only the overlap is copied: the columns and rows are the smaller of the DIB's and the
  // bitmap's, rows outside start..start+lines-1 are skipped, and the result counts only the rows
  // copied.
  const long long columns = std::min<long long>(out.width, source.width);
  int copied = 0;
  for (long long row = 0; row < std::min<long long>(out.height, source.height); ++row) {
    if (std::uint32_t* target = out.imageRow(row)) {
      // A DIB 100 pixels wide over a bitmap 60 wide gets 240 bytes a row, and the rest of each
      // target row is left as it was.
      std::memcpy(target, pixels.row(static_cast<int>(row)), static_cast<std::size_t>(columns) * 4);
      ++copied;
    }
  }
  return copied;
}

// (xSrc, ySrc) is the source rectangle's lower-left corner in a bottom-up DIB and its
// upper-left one in a top-down DIB; only the scans the bits hold are drawn.
extern "C" int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                                        int ySrc, UINT startScan, UINT lines, const void* bits,
                                        const BITMAPINFO* info, UINT usage) {
  // Checked before the context is looked at, so a bad DIB fails with ERROR_INVALID_PARAMETER even
  // for an invalid context.
  if (!bits || !plain32BitHeader(info) || usage != DIB_RGB_COLORS) {
    return fail(ERROR_INVALID_PARAMETER, 0);
  }
  return withRaster(hdc, 0, [&](DeviceContext&, const Raster& raster) {
    const LONG dibHeight = info->bmiHeader.biHeight;
    const DibRows<const std::uint32_t> dib{static_cast<const std::uint32_t*>(bits),
                                           info->bmiHeader.biWidth,
                                           dibHeight < 0 ? -dibHeight : dibHeight,
                                           dibHeight < 0,
                                           startScan,
                                           lines};
    // width and height are DWORDs capped at kCoordinateLimit, so the rectangle arithmetic stays
    // within long long and the coordinate range.
    const long long w = std::min<long long>(width, kCoordinateLimit);
    const long long h = std::min<long long>(height, kCoordinateLimit);
    // Image row (from the top) of the source rectangle's top row.
    const long long sourceTop = dib.topDown ? ySrc : dib.height - (static_cast<long long>(ySrc) + h);
    const POINT corner = toDevice(raster, xDest, yDest);
    const RECT target{corner.x, corner.y, limitCoordinate(corner.x + w), limitCoordinate(corner.y + h)};
    raster.forEachClipped(target, [&](const RECT& part) {
      for (LONG y = part.top; y < part.bottom; ++y) {
        // Rows the bits do not hold, or that lie outside the DIB, leave the device unchanged.
        const std::uint32_t* source = dib.imageRow(sourceTop + (y - target.top));
        if (!source) {
          continue;
        }
        std::uint32_t* row = raster.row(y);
        for (LONG x = part.left; x < part.right; ++x) {
          const long long column = xSrc + (x - target.left);
          if (column >= 0 && column < dib.width) {
            // The top byte is cleared on every pixel written, so the device keeps only blue, green
            // and red.
            row[x] = source[column] & 0xFFFFFFu;
          }
        }
      }
    });
    const long long available = dib.height - static_cast<long long>(startScan);
    return static_cast<int>(std::clamp<long long>(std::min<long long>(lines, available), 0, dib.height));
  });
}
