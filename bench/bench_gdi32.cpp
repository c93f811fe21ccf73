// The emulated GDI repainting a dialog-sized surface (424 x 312): the fills, bevels,
// rectangles, ellipse and polygon of a page, and 100 lines of 8-pixel text, each next to a
// memset of the same surface, the least a full repaint can cost.
#include <winapi/include/winapi.h>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kWidth = 424;
constexpr int kHeight = 312;

// A memory device context on a top-down 32-bit section of the dialog's size.
class Surface {
public:
  Surface() {
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  void* bits() const { return bits_; }

private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  void* bits_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

void fill(HDC dc, int x, int y, int w, int h, HBRUSH brush) {
  const RECT r{x, y, x + w, y + h};
  FillRect(dc, &r, brush);
}

// Two-colour edges as the toolkit draws its bevels.
void bevel(HDC dc, int x, int y, int w, int h, HPEN light, HPEN dark) {
  MoveToEx(dc, x, y + h - 1, nullptr);
  SelectObject(dc, light);
  LineTo(dc, x, y);
  LineTo(dc, x + w - 1, y);
  SelectObject(dc, dark);
  LineTo(dc, x + w - 1, y + h - 1);
  LineTo(dc, x, y + h - 1);
}

void BM_DialogShapes(benchmark::State& state) {
  Surface surface;
  HDC dc = surface.dc();
  HBRUSH face = CreateSolidBrush(RGB(212, 208, 200));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  HBRUSH accent = CreateSolidBrush(RGB(0, 64, 160));
  HPEN light = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HPEN dark = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ pen = SelectObject(dc, dark);
  HGDIOBJ brush = SelectObject(dc, accent);
  const POINT star[] = {{380, 20}, {400, 80}, {350, 42}, {410, 42}, {360, 80}};
  for (auto _ : state) {
    fill(dc, 0, 0, kWidth, kHeight, face);
    for (int row = 0; row < 6; ++row) { // a page of fields, each a sunken box with a button beside
      const int y = 16 + row * 44;
      fill(dc, 12, y, 200, 24, white);
      bevel(dc, 12, y, 200, 24, dark, light);
      bevel(dc, 220, y, 90, 24, light, dark);
    }
    Rectangle(dc, 320, 100, 410, 180);
    Ellipse(dc, 330, 200, 400, 270);
    Polygon(dc, star, 5);
    benchmark::DoNotOptimize(surface.bits());
  }
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  for (HGDIOBJ object :
       {static_cast<HGDIOBJ>(face), static_cast<HGDIOBJ>(white), static_cast<HGDIOBJ>(accent),
        static_cast<HGDIOBJ>(light), static_cast<HGDIOBJ>(dark)}) {
    DeleteObject(object);
  }
}
BENCHMARK(BM_DialogShapes);

void BM_HundredTextLines(benchmark::State& state) {
  Surface surface;
  HDC dc = surface.dc();
  HFONT font = CreateFontA(-8, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
  HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      RECT r{4 + (i / 33) * 140, 4 + (i % 33) * 9, 140 + (i / 33) * 140, 13 + (i % 33) * 9};
      DrawTextA(dc, "Buffer size 256 samples", -1, &r, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
    }
    benchmark::DoNotOptimize(surface.bits());
  }
  SelectObject(dc, previous);
  DeleteObject(font);
}
BENCHMARK(BM_HundredTextLines);

void BM_MemsetOfTheSurface(benchmark::State& state) {
  Surface surface;
  int value = 0;
  for (auto _ : state) {
    std::memset(surface.bits(), ++value & 0xFF, static_cast<size_t>(kWidth) * kHeight * 4);
    benchmark::DoNotOptimize(surface.bits());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemsetOfTheSurface);

} // namespace
