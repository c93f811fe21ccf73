/*
 * Implements rectangle-set arithmetic for update regions. A region is a vector of rectangles kept
 * pairwise disjoint. addToRegion cuts each new rectangle against every held one before appending
 * it, while subtraction and clipping only split or shrink pieces already held, which cannot make
 * them overlap. appendDifference is the shared step that splits one rectangle into the bands left
 * after another is removed.
 */
#include <winapi/emu/user32/update_region.h>

#include <algorithm>

namespace kxemu::user32 {

namespace {

// The parts of `from` outside `cut`: up to four bands around it.
void appendDifference(std::vector<RECT>& out, const RECT& from, const RECT& cut) {
  const RECT overlap = intersection(from, cut);
  if (isEmpty(overlap)) {
    out.push_back(from);
    return;
  }
  // The top and bottom bands span the full width, and the side bands only the overlap's height, so
  // no two bands overlap. Example: from 0,0,10,10 cut by 2,2,5,5 gives 0,0,10,2, then 0,5,10,10,
  // then 0,2,2,5, then 5,2,10,5.
  const RECT pieces[] = {
      {from.left, from.top, from.right, overlap.top},
      {from.left, overlap.bottom, from.right, from.bottom},
      {from.left, overlap.top, overlap.left, overlap.bottom},
      {overlap.right, overlap.top, from.right, overlap.bottom},
  };
  for (const RECT& piece : pieces) {
    if (!isEmpty(piece)) {
      out.push_back(piece);
    }
  }
}

} // namespace

// Zero-width, zero-height and inverted rectangles all count as empty, so callers can drop them.
bool isEmpty(const RECT& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

RECT intersection(const RECT& a, const RECT& b) {
  const RECT both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
  // Inputs that do not meet give RECT{} rather than an inverted rectangle.
  return isEmpty(both) ? RECT{} : both;
}

RECT offset(const RECT& rect, LONG dx, LONG dy) {
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

void addToRegion(std::vector<RECT>& region, const RECT& rect) {
  if (isEmpty(rect)) {
    return;
  }
  // fresh holds the parts of rect that no held rectangle covers yet. Each held rectangle removes
  // its overlap, so only new area is appended and the set stays disjoint.
  std::vector<RECT> fresh{rect};
  for (const RECT& held : region) {
    std::vector<RECT> remaining;
    for (const RECT& piece : fresh) {
      appendDifference(remaining, piece, held);
    }
    fresh = std::move(remaining);
  }
  region.insert(region.end(), fresh.begin(), fresh.end());
}

void subtractFromRegion(std::vector<RECT>& region, const RECT& rect) {
  std::vector<RECT> remaining;
  for (const RECT& held : region) {
    appendDifference(remaining, held, rect);
  }
  region = std::move(remaining);
}

void clipRegion(std::vector<RECT>& region, const RECT& clip) {
  std::vector<RECT> inside;
  for (const RECT& held : region) {
    const RECT part = intersection(held, clip);
    if (!isEmpty(part)) {
      inside.push_back(part);
    }
  }
  region = std::move(inside);
}

RECT regionBounds(const std::vector<RECT>& region) {
  if (region.empty()) {
    return RECT{};
  }
  // Seeding with the first element rather than an empty RECT keeps 0,0 out of bounds that do not
  // contain it.
  RECT bounds = region.front();
  for (const RECT& held : region) {
    bounds = RECT{std::min(bounds.left, held.left), std::min(bounds.top, held.top),
                  std::max(bounds.right, held.right), std::max(bounds.bottom, held.bottom)};
  }
  return bounds;
}

} // namespace kxemu::user32
