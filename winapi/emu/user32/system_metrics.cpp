/*
 * Answers GetSystemMetrics from a fixed table of index and value pairs that describes one screen
 * of kScreenWidth by kScreenHeight pixels and the frame sizes the window code builds on; the
 * lookup scans the table in order.
 */
#include <winapi/emu/internal/window_dc.h>
#include <winapi/include/winapi.h>

namespace {

// A fixed screen and the classic Windows frame metrics.
using kxemu::gdi32::kScreenHeight;
using kxemu::gdi32::kScreenWidth;
constexpr int kCaption = 19;

struct Metric {
  int index;
  int value;
};

// SM_CYFULLSCREEN is the screen height less one caption, so it follows kCaption. The virtual
// screen is the single screen placed at 0,0.
constexpr Metric kMetrics[] = {
    {SM_CXSCREEN, kScreenWidth},
    {SM_CYSCREEN, kScreenHeight},
    {SM_CXVSCROLL, 17},
    {SM_CYHSCROLL, 17},
    {SM_CYCAPTION, kCaption},
    {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},
    {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},
    {SM_CYVTHUMB, 17},
    {SM_CXHTHUMB, 17},
    {SM_CXICON, 32},
    {SM_CYICON, 32},
    {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},
    {SM_CYMENU, 19},
    {SM_CXFULLSCREEN, kScreenWidth},
    {SM_CYFULLSCREEN, kScreenHeight - kCaption},
    {SM_CXMIN, 112},
    {SM_CYMIN, 27},
    {SM_CXFRAME, 4},
    {SM_CYFRAME, 4},
    {SM_CXDOUBLECLK, 4},
    {SM_CYDOUBLECLK, 4},
    {SM_CMOUSEBUTTONS, 3},
    {SM_CXEDGE, 2},
    {SM_CYEDGE, 2},
    {SM_XVIRTUALSCREEN, 0},
    {SM_YVIRTUALSCREEN, 0},
    {SM_CXVIRTUALSCREEN, kScreenWidth},
    {SM_CYVIRTUALSCREEN, kScreenHeight},
    {SM_CMONITORS, 1},
};

} // namespace

// Unknown indices give 0, as on Windows.
extern "C" int WINAPI GetSystemMetrics(int nIndex) {
  // A linear scan, so the first entry with a matching index wins; indices must stay unique for
  // order not to matter.
  for (const Metric& metric : kMetrics) {
    if (metric.index == nIndex) {
      return metric.value;
    }
  }
  return 0;
}
