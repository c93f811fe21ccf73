// The colours and modes a device context keeps.
#include "drawing.h"

using namespace kxemu;
using namespace kxemu::gdi32;

namespace {

// Runs change(state) on the context's state; `failure` for a handle that names no context.
template <class T, class F>
T withState(HDC hdc, T failure, F change) {
  // change gets the context's DcState by reference, so a setter changes the context itself, and
  // failure is returned for an unknown handle.
  return withDc(hdc, failure, [&](DeviceContext& dc) { return change(dc.state); });
}

template <class T>
T exchange(T& slot, T value) {
  // Gives back the old value, which is what each Set call returns.
  T previous = slot;
  slot = value;
  return previous;
}

} // namespace

extern "C" COLORREF WINAPI SetTextColor(HDC hdc, COLORREF colour) {
  // Both colour calls return CLR_INVALID for a handle that names no context.
  return withState(hdc, CLR_INVALID, [&](DcState& s) { return exchange(s.textColour, colour); });
}

extern "C" COLORREF WINAPI GetTextColor(HDC hdc) {
  return withState(hdc, CLR_INVALID, [](DcState& s) { return s.textColour; });
}

extern "C" COLORREF WINAPI SetBkColor(HDC hdc, COLORREF colour) {
  return withState(hdc, CLR_INVALID, [&](DcState& s) { return exchange(s.backColour, colour); });
}

extern "C" COLORREF WINAPI GetBkColor(HDC hdc) {
  return withState(hdc, CLR_INVALID, [](DcState& s) { return s.backColour; });
}

extern "C" int WINAPI SetBkMode(HDC hdc, int mode) {
  // The mode is checked before the handle, so an invalid mode fails with ERROR_INVALID_PARAMETER
  // even for a bad handle. The 0 failure value is distinct from both valid modes, TRANSPARENT and
  // OPAQUE.
  if (mode != TRANSPARENT && mode != OPAQUE) {
    return fail(ERROR_INVALID_PARAMETER, 0);
  }
  return withState(hdc, 0, [&](DcState& s) { return exchange(s.backMode, mode); });
}

extern "C" int WINAPI GetBkMode(HDC hdc) {
  return withState(hdc, 0, [](DcState& s) { return s.backMode; });
}

extern "C" int WINAPI SetPolyFillMode(HDC hdc, int mode) {
  // As with SetBkMode, the mode is validated before the handle is looked up, and 0 is never a
  // valid previous mode.
  if (mode != ALTERNATE && mode != WINDING) {
    return fail(ERROR_INVALID_PARAMETER, 0);
  }
  return withState(hdc, 0, [&](DcState& s) { return exchange(s.fillMode, mode); });
}

extern "C" int WINAPI GetPolyFillMode(HDC hdc) {
  return withState(hdc, 0, [](DcState& s) { return s.fillMode; });
}

extern "C" BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  return withState(hdc, FALSE, [&](DcState& s) {
    // previous may be null, and when it is given it receives the old position before it is
    // replaced.
    if (previous) {
      *previous = s.position;
    }
    s.position = POINT{x, y};
    return TRUE;
  });
}

extern "C" BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT position) {
  return withState(hdc, FALSE, [&](DcState& s) {
    if (position) {
      *position = s.position;
    }
    return TRUE;
  });
}
