// Font objects and the single-line text calls: TextOutA, extents and metrics.
#include "drawing.h"
#include "text_render.h"

#include <cstring>

using namespace kxemu;
using namespace kxemu::gdi32;

namespace {

// count must not be negative; each caller checks this first.
std::string_view textOf(LPCSTR text, int count) {
  return std::string_view(text, static_cast<std::size_t>(count));
}

} // namespace

// The font is only described here; nothing is read or rendered until a face is realised from the
// description.
extern "C" HFONT WINAPI CreateFontIndirectA(const LOGFONTA* logical) {
  if (!logical) {
    return fail(ERROR_INVALID_PARAMETER, static_cast<HFONT>(nullptr));
  }
  GdiLock lock(gdiMutex());
  auto font = std::make_shared<Font>();
  font->logical = *logical;
  // The last byte is forced to zero, so the face name is always terminated whatever the caller
  // passed.
  font->logical.lfFaceName[LF_FACESIZE - 1] = '\0';
  HGDIOBJ handle = insertObject(font);
  if (!handle) {
    return fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<HFONT>(nullptr));
  }
  return static_cast<HFONT>(handle);
}

// Each DWORD argument is cut to the low byte of its LOGFONTA field.
extern "C" HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                                    DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                    DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                                    DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA logical{};
  logical.lfHeight = height;
  logical.lfWidth = width;
  logical.lfEscapement = escapement;
  logical.lfOrientation = orientation;
  logical.lfWeight = weight;
  logical.lfItalic = static_cast<BYTE>(italic);
  logical.lfUnderline = static_cast<BYTE>(underline);
  logical.lfStrikeOut = static_cast<BYTE>(strikeOut);
  logical.lfCharSet = static_cast<BYTE>(charSet);
  logical.lfOutPrecision = static_cast<BYTE>(outPrecision);
  logical.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  logical.lfQuality = static_cast<BYTE>(quality);
  logical.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) {
    // At most LF_FACESIZE - 1 bytes are copied onto a zeroed record, so the name stays terminated.
    // A null face leaves the name empty, and the pitch and family bits then choose the face.
    std::strncpy(logical.lfFaceName, face, LF_FACESIZE - 1);
  }
  return CreateFontIndirectA(&logical);
}

extern "C" BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics) {
  if (!metrics) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  return withDc(hdc, FALSE, [&](DeviceContext& dc) {
    const FontFace* face = selectedFace(dc);
    if (!face) {
      // No face can be realised for the selected font, as when its file cannot be read.
      return fail(ERROR_FILE_NOT_FOUND, FALSE);
    }
    *metrics = face->metrics();
    return TRUE;
  });
}

extern "C" BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
  // Null text is accepted only with a count of 0.
  if (!size || count < 0 || (!text && count > 0)) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  return withDc(hdc, FALSE, [&](DeviceContext& dc) {
    const FontFace* face = selectedFace(dc);
    if (!face) {
      return fail(ERROR_FILE_NOT_FOUND, FALSE);
    }
    // No text has no extent, not even a height.
    size->cx = count > 0 ? face->textWidth(textOf(text, count)) : 0;
    size->cy = count > 0 ? face->metrics().tmHeight : 0;
    return TRUE;
  });
}

// (x, y) is the top-left corner of the text's cell; the current position is not used.
extern "C" BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  if (count < 0 || (!text && count > 0)) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  return withRaster(hdc, FALSE, [&](DeviceContext& dc, const Raster& raster) {
    const FontFace* face = selectedFace(dc);
    if (!face) {
      return fail(ERROR_FILE_NOT_FOUND, FALSE);
    }
    // A zero count still needs a valid context and a selected face, and returns TRUE without
    // drawing.
    if (count > 0) {
      const POINT at = toDevice(raster, x, y);
      drawTextRun(raster, *face, textOf(text, count), at.x, at.y, textPaint(dc.state));
    }
    return TRUE;
  });
}
