/*
 * Draws an arrow button as the plain button face with a filled four-point triangle in the text
 * colour, pointing where direction_ says; a new direction repaints without erasing.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/arrow_button.h>
#include <driver/toolkit/painter.h>

void KxArrowButton::setDirection(std::int32_t direction) {
  direction_ = direction;
  invalidate(false);
}

void KxArrowButton::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  const KxRect inner = paintFace(painter, *resources);
  // b and c are the inner left and right moved 2 inward, d and e the top and bottom; f and g are
  // half the width and height between them. Example: inner x 10 to 30 gives b 12, c 28, f 8, so
  // both tip points fall at 20 (19 for up and left, which are shifted by one); an odd width gives
  // a tip two pixels wide.
  const std::int32_t b = inner.x + 2;
  const std::int32_t c = inner.right() - 2;
  const std::int32_t d = inner.y + 2;
  const std::int32_t e = inner.bottom() - 2;
  const std::int32_t f = (c - b) / 2;
  const std::int32_t g = (e - d) / 2;
  KxPoint points[4];
  switch (direction_) {
  case kUp:
    points[0] = {b - 1, e - 1};
    points[1] = {c - 1, e - 1};
    points[2] = {c - f - 1, d - 1};
    points[3] = {b + f - 1, d - 1};
    break;
  case kDown:
    points[0] = {b, d};
    points[1] = {c, d};
    points[2] = {c - f, e};
    points[3] = {b + f, e};
    break;
  case kLeft:
    // The up arrow turned: base at the right, tip at the left, with its offsets.
    points[0] = {c - 1, d - 1};
    points[1] = {c - 1, e - 1};
    points[2] = {b - 1, e - g - 1};
    points[3] = {b - 1, d + g - 1};
    break;
  case kRight:
    points[0] = {b, d};
    points[1] = {b, e};
    points[2] = {c, e - g};
    points[3] = {c, d + g};
    break;
  // An unknown direction leaves only the face already painted, with no arrow.
  default:
    return;
  }
  painter.polygon(points, 4, resources->colour(textColourIndex()), true);
}
