// The scene, drawn with the primitives of the toolkit's painter spelled out in GDI calls.
#include "scene.h"

namespace gdiscene {
namespace {

// The colours of a raised 3D look: the face fills the background, light and shadow form bevels,
// and the accent is the blue for shapes.
constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kAccent = RGB(0, 64, 160);

// Selects a new pen and deletes the one it replaces, as the painter does.
class Pens {
public:
  explicit Pens(HDC dc) : dc_(dc) {}
  Pens(const Pens&) = delete;
  Pens& operator=(const Pens&) = delete;
  // The original pen is selected back first, because the pen still selected cannot be deleted.
  ~Pens() {
    if (current_) {
      SelectObject(dc_, original_);
      DeleteObject(current_);
    }
  }
  // The new pen is selected before the old one is deleted, so the DC never holds a deleted pen.
  // The pen the DC had before the first call is kept in original_ so the destructor can restore
  // it.
  void use(COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ previous = SelectObject(dc_, pen);
    if (current_) {
      DeleteObject(current_);
    } else {
      original_ = previous;
    }
    current_ = pen;
  }

private:
  HDC dc_;
  HPEN current_ = nullptr;
  HGDIOBJ original_ = nullptr;
};

void fill(HDC dc, int x, int y, int w, int h, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT r{x, y, x + w, y + h};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// Top-left edges in one colour, bottom-right in the other.
void edge(HDC dc, Pens& pens, int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight) {
  // LineTo leaves out each end point, so the start (x, y + h - 1) and the top-left corner take the
  // top-left colour, and the top-right corner, where the third line starts, takes the bottom-right
  // colour. The current position does not depend on the pen, so moving before choosing it is fine.
  MoveToEx(dc, x, y + h - 1, nullptr);
  pens.use(topLeft);
  LineTo(dc, x, y);
  LineTo(dc, x + w - 1, y);
  pens.use(bottomRight);
  LineTo(dc, x + w - 1, y + h - 1);
  LineTo(dc, x, y + h - 1);
}

// A tick two pixels thick in the box.
void tick(HDC dc, Pens& pens, int x, int y, int w, int h) {
  // Two strokes one pixel apart sideways give the double width: for the 13 × 13 box at (16, 95)
  // they run (19, 101)→(22, 105)→(26, 96) and (18, 101)→(21, 105)→(25, 96).
  pens.use(kText);
  line(dc, x + 3, y + h / 2, x + w / 2, y + h - 3);
  line(dc, x + w / 2, y + h - 3, x + w - 3, y + 1);
  line(dc, x + 2, y + h / 2, x + w / 2 - 1, y + h - 3);
  line(dc, x + w / 2 - 1, y + h - 3, x + w - 4, y + 1);
}

void text(HDC dc, HFONT font, const char* s, RECT r, UINT format) {
  // The previous font is selected back after drawing, so each font can be deleted by draw once all
  // text is done.
  HGDIOBJ previous = SelectObject(dc, font);
  DrawTextA(dc, s, -1, &r, format);
  SelectObject(dc, previous);
}

HFONT dialogFont(bool bold) {
  // A negative height asks for a character height of 8 without internal leading, rather than a
  // cell height.
  return CreateFontA(-8, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                     "MS Sans Serif");
}

void shapes(HDC dc, Pens& pens) {
  // A fan of lines: every slope class, halfway cases included.
  pens.use(kText);
  // All ends lie on a square of radius 40 around (200, 60); pairs such as (40, 20) give a slope of
  // exactly 1/2, where the stepping rule picks a side.
  const POINT fan[] = {{40, 0},  {40, 10},   {40, 20},   {40, 40},  {20, 40},  {10, 40},
                       {0, 40},  {-10, 40},  {-20, 40},  {-40, 40}, {-40, 20}, {-40, 10},
                       {-40, 0}, {-40, -13}, {-17, -40}, {7, -40}};
  for (const POINT& p : fan) {
    line(dc, 200, 60, 200 + p.x, 60 + p.y);
  }
  // A pentagram, filled in alternate mode (its centre stays empty), and its outline.
  const POINT star[] = {{270, 22}, {292, 86}, {244, 46}, {302, 46}, {254, 86}};
  pens.use(kAccent);
  HBRUSH brush = CreateSolidBrush(kAccent);
  HGDIOBJ previousBrush = SelectObject(dc, brush);
  SetPolyFillMode(dc, ALTERNATE);
  Polygon(dc, star, 5);
  pens.use(RGB(160, 0, 0));
  const POINT open[] = {{250, 96}, {262, 104}, {274, 96}, {286, 104}, {298, 96}};
  Polyline(dc, open, 5);
  // A filled circle with its outline, an ellipse, a circle drawn as an arc.
  SelectObject(dc, previousBrush);
  // The pentagram's brush is deselected before it is deleted; previousBrush is the brush that was
  // selected before any of these.
  DeleteObject(brush);
  brush = CreateSolidBrush(RGB(0, 160, 64));
  previousBrush = SelectObject(dc, brush);
  pens.use(kText);
  Ellipse(dc, 20, 130, 60, 170);
  // With the null brush the next ellipse and the arcs draw only their outlines.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  pens.use(kAccent);
  Ellipse(dc, 70, 135, 130, 165);
  // Start and end on the same point, (180, 150), draws the whole circle.
  Arc(dc, 140, 130, 180, 170, 180, 150, 180, 150);
  // Arcs run counterclockwise by default, so from the right point (230, 150) to the left point
  // (190, 150) only the top half is drawn.
  Arc(dc, 190, 130, 230, 170, 230, 150, 190, 150); // the upper half
  SelectObject(dc, previousBrush);
  DeleteObject(brush);
}

} // namespace

void draw(HDC dc) {
  fill(dc, 0, 0, kWidth, kHeight, kFace);
  HFONT bold = dialogFont(true);
  HFONT normal = dialogFont(false);
  // Transparent mode leaves the background behind the glyphs untouched, so text does not paint
  // face-coloured boxes over the bevels.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kText);
  {
    // The block ends the Pens scope before any text, so the DC has its original pen back and the
    // last pen is freed.
    Pens pens(dc);
    // A raised panel holding a sunken field and a button.
    edge(dc, pens, 8, 20, 150, 96, kLight, kShadow);
    fill(dc, 16, 28, 134, 30, kLight);
    edge(dc, pens, 16, 28, 134, 30, kShadow, kLight);
    edge(dc, pens, 16, 66, 64, 22, kLight, kShadow);
    edge(dc, pens, 88, 66, 62, 22, kShadow, kLight);
    // A check box with its tick.
    fill(dc, 16, 95, 13, 13, kLight);
    edge(dc, pens, 16, 95, 13, 13, kShadow, kLight);
    tick(dc, pens, 16, 95, 13, 13);
    shapes(dc, pens);
  }
  text(dc, bold, "Corvanta scene: lines, bevels, shapes, text", RECT{8, 4, 312, 16},
       DT_SINGLELINE | DT_LEFT | DT_TOP);
  text(dc, normal, "Normal text, left", RECT{20, 30, 146, 42}, DT_SINGLELINE | DT_LEFT | DT_TOP);
  text(dc, normal, "right aligned", RECT{20, 43, 146, 56}, DT_SINGLELINE | DT_RIGHT | DT_TOP);
  text(dc, bold, "OK", RECT{18, 68, 78, 86}, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  text(dc, normal, "Cancel", RECT{90, 68, 148, 86}, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  text(dc, normal, "Checked", RECT{34, 95, 150, 108}, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
  text(dc, normal, "Wrapped text breaks between words to fit its box.", RECT{240, 120, 312, 170},
       DT_WORDBREAK | DT_LEFT);
  text(dc, bold, "An ellipsis ends text that is too long for its box", RECT{8, 180, 150, 194},
       DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER);
  text(dc, normal, "Bottom right", RECT{160, 176, 312, 196}, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  // The fonts are deleted only here, when no text call has them selected any more.
  DeleteObject(bold);
  DeleteObject(normal);
}

// Each region is its drawn box grown by about two pixels on each side: the ellipse (20, 130, 60,
// 170) gets (18, 128, 62, 172), so outline pixels that differ between rasterisers stay inside the
// region.
std::vector<Region> regions() {
  return {
      {RECT{8, 2, 312, 18}, Agreement::Text},       {RECT{18, 30, 148, 43}, Agreement::Text},
      {RECT{18, 43, 148, 57}, Agreement::Text},     {RECT{18, 68, 78, 86}, Agreement::Text},
      {RECT{90, 68, 148, 86}, Agreement::Text},     {RECT{32, 96, 156, 108}, Agreement::Text},
      {RECT{238, 118, 318, 176}, Agreement::Text},  {RECT{8, 178, 156, 196}, Agreement::Text},
      {RECT{160, 176, 316, 198}, Agreement::Text},  {RECT{18, 128, 62, 172}, Agreement::Curve},
      {RECT{68, 133, 132, 167}, Agreement::Curve},  {RECT{138, 128, 182, 172}, Agreement::Curve},
      {RECT{188, 128, 232, 172}, Agreement::Curve},
  };
}

} // namespace gdiscene
