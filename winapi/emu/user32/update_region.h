#pragma once

// Update areas as sets of disjoint rectangles: enough for the paint cycle, where areas
// only grow by invalidation and shrink by validation.
#include <winapi/include/winapi.h>

#include <vector>

namespace kxemu::user32 {

bool isEmpty(const RECT& rect);
RECT intersection(const RECT& a, const RECT& b);
RECT offset(const RECT& rect, LONG dx, LONG dy);

// Adds the rectangle, keeping the set disjoint.
void addToRegion(std::vector<RECT>& region, const RECT& rect);
void subtractFromRegion(std::vector<RECT>& region, const RECT& rect);
void clipRegion(std::vector<RECT>& region, const RECT& clip);
// The smallest rectangle holding the set; empty for an empty set.
RECT regionBounds(const std::vector<RECT>& region);

} // namespace kxemu::user32
