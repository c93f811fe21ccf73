/*
 * Shows list items in a pop-up. hotIndex_ is the highlighted row, and each item's marked flag is
 * the selection. paint also lays the list out: it measures the row height, counts the visible
 * rows, adds or removes a scroll bar, takes the top row from that bar, and once after opening
 * scrolls the hot row into view. A mouse down inside the list starts tracking, moves update the
 * hot row, and the release marks that row if it is still on it; the list closes on every release.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/list_item.h>
#include <driver/toolkit/painter.h>
#include <driver/toolkit/popup_list.h>
#include <driver/toolkit/scroll_bar.h>

#include <algorithm>
#include <new>

namespace {

constexpr std::int32_t kScrollBarWidth = 16;

} // namespace

KxListItem* KxPopupList::item(std::int32_t index) const { return static_cast<KxListItem*>(items_.at(index)); }

// The hot row starts on the first marked item, or -1 when none is marked, and the next paint
// brings it into view.
void KxPopupList::onOpened() {
  hotIndex_ = -1;
  topIndex_ = 0;
  tracking_ = false;
  scrollToHot_ = true;
  for (std::int32_t i = 0; i < items_.count(); ++i) {
    if (item(i)->marked) {
      hotIndex_ = i;
      break;
    }
  }
}

// With bounds.y 100, lineHeight_ 12, topIndex_ 3 and y 130, the row is 30 / 12 + 3 = 5.
std::int32_t KxPopupList::rowAt(std::int32_t y) const { return (y - bounds().y) / lineHeight_ + topIndex_; }

bool KxPopupList::onMouseDown(std::int32_t x, std::int32_t y, bool /*left*/, bool /*right*/, bool /*shift*/,
                              bool /*ctrl*/) {
  if (!bounds().contains(x, y)) {
    close();
    return true;
  }
  hotIndex_ = rowAt(y);
  tracking_ = true;
  invalidate(false);
  return true;
}

bool KxPopupList::onMouseMove(std::int32_t x, std::int32_t y, bool /*left*/, bool /*right*/, bool /*shift*/,
                              bool /*ctrl*/) {
  if (tracking_ && bounds().contains(x, y)) {
    const std::int32_t row = rowAt(y);
    if (row != hotIndex_) {
      hotIndex_ = row;
      invalidate(false);
    }
  }
  return true;
}

// rowAt can pass the last item when the list has empty space below it, hence the check against the
// count. The release closes the list whether or not anything was marked.
bool KxPopupList::onMouseUp(std::int32_t x, std::int32_t y, bool /*left*/, bool /*right*/, bool /*shift*/,
                            bool /*ctrl*/) {
  if (bounds().contains(x, y) && rowAt(y) == hotIndex_ && hotIndex_ != -1 && hotIndex_ < items_.count()) {
    for (std::int32_t i = 0; i < items_.count(); ++i) {
      item(i)->marked = i == hotIndex_;
    }
  }
  close();
  return true;
}

// The scroll bar's events only repaint, because paint reads its position.
void KxPopupList::onControlEvent(std::int32_t code, KxControl* control, std::int32_t a, std::int32_t b) {
  if (control != nullptr && control == scrollBar_) {
    invalidate(false);
    return;
  }
  KxPopup::onControlEvent(code, control, a, b);
}

// With fewer items than rows, the list shrinks to n rows plus 4 pixels (5 items at 12 gives 64)
// and loses its scroll bar. The inner capture is dropped before the bar is deleted. When n equals
// visible, nothing changes.
void KxPopupList::fitToItems(std::int32_t visible) {
  const std::int32_t n = items_.count();
  const KxRect& r = bounds();
  if (n < visible) {
    // Shrinks without invalidating: this paint already covers the area given up.
    storeBounds(KxRect(r.x, r.y, r.width, n * lineHeight_ + 4));
    if (scrollBar_ != nullptr) {
      forgetInnerCapture(scrollBar_);
      KxScrollBar* bar = scrollBar_;
      scrollBar_ = nullptr;
      bar->deleteControl();
    }
  } else if (n > visible && scrollBar_ == nullptr) {
    // The bar sits on the right edge and covers positions 0 to n - 1, with a page of visible rows.
    scrollBar_ = new (std::nothrow)
        KxScrollBar(KxRect(r.right() - kScrollBarWidth, r.y, kScrollBarWidth, r.height), true);
    if (scrollBar_ != nullptr) {
      scrollBar_->configure(0, n - 1, 0, visible);
      addChild(scrollBar_);
    }
  }
}

// Moves the top row only as far as needed. With visible 5, topIndex_ 0 and hot 7, the top becomes
// 3, which shows rows 3 to 7.
void KxPopupList::scrollToHotItem(std::int32_t visible) {
  const std::int32_t n = items_.count();
  if (topIndex_ > hotIndex_) {
    topIndex_ = hotIndex_;
    if (scrollBar_ != nullptr) {
      scrollBar_->configure(0, n - 1, topIndex_, visible);
    }
  }
  if (topIndex_ + visible <= hotIndex_) {
    topIndex_ = hotIndex_ - visible + 1;
    if (scrollBar_ != nullptr) {
      scrollBar_->configure(0, n - 1, topIndex_, visible);
    }
  }
}

void KxPopupList::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  // Without a scroll bar the top row is always 0.
  topIndex_ = 0;
  // At least one pixel, so rows can be counted whatever the font answers.
  lineHeight_ = std::max(painter.textHeight(KxString("ABC")), 1);
  // For example, an inner height of 96 with rows of 13 gives 7 visible rows.
  const std::int32_t visible = bounds().deflate(2, 2).height / lineHeight_;
  fitToItems(visible);
  if (scrollBar_ != nullptr) {
    topIndex_ = scrollBar_->position();
  }
  if (scrollToHot_ && hotIndex_ != -1) {
    scrollToHotItem(visible);
  }
  scrollToHot_ = false;

  const KxColour face = resources->colour(0);
  const KxColour highlight = resources->colour(5);
  painter.setBackColour(face);
  painter.fillRect(bounds(), face);
  painter.bevel(bounds(), true);
  const KxRect p = bounds().deflate(2, 2);
  // Rows where item answers null are skipped. The text starts one row height in from the left,
  // leaving a square for the tick.
  for (std::int32_t i = 0; i < visible; ++i) {
    const std::int32_t index = topIndex_ + i;
    const KxListItem* row = item(index);
    if (row == nullptr) {
      continue;
    }
    const KxRect area(p.x + lineHeight_, p.y + i * lineHeight_, p.width - lineHeight_, lineHeight_);
    if (index == hotIndex_) {
      painter.fillRect(area, highlight);
      painter.setBackColour(highlight);
      painter.setTextColour(resources->colour(7));
    } else {
      painter.setBackColour(face);
      painter.setTextColour(resources->colour(3));
    }
    painter.drawText(area, row->text, 1, 0, false, true);
    if (row->marked) {
      painter.drawTick(KxRect(p.x, area.y, lineHeight_, lineHeight_), 3);
    }
  }
}
