#pragma once

// What every drawing entry point does first (internal to gdi32): find the device context
// under the GDI mutex and look at its pixels.
#include <winapi/emu/internal/errors.h>

#include "raster.h"

#include <optional>

namespace kxemu::gdi32 {

// Runs use(dc) with the mutex held; `failure` for a handle that is no device context.
template <class T, class F>
T withDc(HDC hdc, T failure, F use) {
  GdiLock lock(gdiMutex());
  auto dc = lookupDc(hdc);
  if (!dc) {
    return fail(ERROR_INVALID_HANDLE, failure);
  }
  return use(*dc);
}

// The same with the context's pixels: draw(dc, raster).
template <class T, class F>
T withRaster(HDC hdc, T failure, F draw) {
  return withDc(hdc, failure, [&](DeviceContext& dc) {
    Raster raster(dc);
    return draw(dc, raster);
  });
}

// The pixel the selected pen draws, or nothing for a null pen.
inline std::optional<std::uint32_t> penPixel(const DcState& state) {
  if (!state.pen || state.pen->style == PS_NULL) {
    return std::nullopt;
  }
  return pixelOf(state.pen->colour);
}

// The pixel a brush fills with, or nothing for a null brush.
inline std::optional<std::uint32_t> brushPixel(const Brush* brush) {
  if (!brush || brush->style == BS_NULL) {
    return std::nullopt;
  }
  return pixelOf(brush->colour);
}

} // namespace kxemu::gdi32
