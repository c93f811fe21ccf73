/*
 * A drop-down choice: the box paints the selected item's text and keeps the selected index, while
 * the items, with their marked flags and values, live in a pop-up list the box owns but does not
 * hold as a child. Clicking the arrow child opens the pop-up; when it closes, the box reads back
 * which item is marked and reports a change. The arrow is found again by its id, so it may be gone
 * without the box holding a stale pointer.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/arrow_button.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/list_item.h>
#include <driver/toolkit/modal_dialog.h>
#include <driver/toolkit/painter.h>
#include <driver/toolkit/popup_list.h>

#include <new>

namespace {

// The pop-up list opens below the box with this height, then shrinks to its items.
constexpr std::int32_t kPopupHeight = 100;

} // namespace

// Built by code with text id 0; the box shows item texts, not its own text.
KxListBox::KxListBox(const KxRect& rect) : KxControl(0, rect) { build(); }

// After the base description come an unsigned item count and that many item texts, as
// writeDescription writes them.
KxListBox::KxListBox(const KxDescriptionReader& in) : KxControl(in) {
  build();
  const std::uint32_t count = in.buffer.readUInt32();
  // Each item takes at least its length from the buffer, so the bytes end the loop
  // whatever the count says.
  for (std::uint32_t i = 0; i < count && !in.buffer.atEnd(); ++i) {
    KxString text;
    in.buffer.readString(text);
    addItem(text);
  }
}

// The pop-up list is no child of the box, so it is not deleted with the children and must be
// deleted here.
KxListBox::~KxListBox() {
  if (popupList_ != nullptr) {
    popupList_->deleteControl();
  }
}

void KxListBox::build() {
  setFocusable(true);
  popupList_ = new (std::nothrow) KxPopupList();
  const KxRect& r = bounds();
  // The arrow is a square inset by 1 at the right end: for bounds x 10, width 100, height 20 it
  // lies at x 91 with side 18.
  auto* arrow = new (std::nothrow) KxArrowButton(
      KxRect(r.x + r.width - r.height + 1, r.y + 1, r.height - 2, r.height - 2), KxArrowButton::kDown);
  // A failed allocation gives addChild no child, so the stored id is 0 and arrowButton finds
  // nothing.
  arrowButtonId_ = addChild(arrow);
}

void KxListBox::writeDescription(KxByteBuffer& out) const {
  KxControl::writeDescription(out);
  // Only the items are written after the base; the arrow is rebuilt by build.
  out.writeInt32(itemCount());
  for (std::int32_t i = 0; i < itemCount(); ++i) {
    out.writeString(itemText(i));
  }
}

KxArrowButton* KxListBox::arrowButton() {
  KxControl* found = findById(arrowButtonId_);
  // The kind check keeps an id that now names some other control from being cast to an arrow.
  return found != nullptr && found->kindCode() == kKindArrowButton ? static_cast<KxArrowButton*>(found)
                                                                   : nullptr;
}

std::int32_t KxListBox::addItem(const KxString& text) {
  auto* item = new (std::nothrow) KxListItem(text);
  // Answers -1 and frees the item when there is no pop-up list, no item, or the list refuses it.
  if (popupList_ == nullptr || item == nullptr || !popupList_->items().add(item)) {
    delete item;
    return -1;
  }
  return itemCount() - 1;
}

std::int32_t KxListBox::itemCount() const { return popupList_ != nullptr ? popupList_->items().count() : 0; }

KxString KxListBox::itemText(std::int32_t index) const {
  const KxListItem* item = popupList_ != nullptr ? popupList_->item(index) : nullptr;
  return item != nullptr ? item->text : KxString::empty();
}

void KxListBox::setItemValue(std::int32_t index, std::int32_t value) {
  if (KxListItem* item = popupList_ != nullptr ? popupList_->item(index) : nullptr) {
    item->value = value;
  }
}

std::int32_t KxListBox::itemValue(std::int32_t index) const {
  const KxListItem* item = popupList_ != nullptr ? popupList_->item(index) : nullptr;
  return item != nullptr ? item->value : 0;
}

void KxListBox::select(std::int32_t index) {
  // Choosing the selected index again neither repaints nor changes marks.
  if (index == selected_ || popupList_ == nullptr) {
    return;
  }
  // With no item at the old index (as at -1) nothing is unmarked; with none at the new one nothing
  // is marked, yet selected_ still takes the index and the box then shows empty text.
  if (KxListItem* old = popupList_->item(selected_)) {
    old->marked = false;
  }
  if (KxListItem* chosen = popupList_->item(index)) {
    chosen->marked = true;
  }
  selected_ = index;
  invalidate(true);
}

// The first item with the value is selected; with no match the selection stays.
void KxListBox::selectByValue(std::int32_t value) {
  for (std::int32_t i = 0; i < itemCount(); ++i) {
    if (itemValue(i) == value) {
      select(i);
      return;
    }
  }
}

void KxListBox::clearItems() {
  if (popupList_ != nullptr) {
    popupList_->items().deleteAll();
  }
  // The selection is reset without a repaint.
  selected_ = -1;
}

void KxListBox::onControlEvent(std::int32_t code, KxControl* control, std::int32_t a, std::int32_t b) {
  // Events from any control but the arrow pass up as usual.
  if (control == nullptr || control->id() != arrowButtonId_) {
    KxControl::onControlEvent(code, control, a, b);
    return;
  }
  KxArrowButton* arrow = arrowButton();
  // Other events from the arrow, such as its pressed and released states, are swallowed.
  if (code != kEventClicked || arrow == nullptr || popupList_ == nullptr) {
    return;
  }
  takeFocus();
  // The arrow is shown checked and pointing up while the list is open; onPopupClosed turns it
  // back.
  arrow->setChecked(true);
  arrow->setDirection(KxArrowButton::kUp);
  const KxRect& r = bounds();
  // The list opens just under the box, 2 pixels in from each side, in the top dialog.
  popupList_->open(topDialog(), this, KxRect(r.x + 2, r.bottom(), r.width - 4, kPopupHeight));
}

void KxListBox::onPopupClosed(KxPopup* /*popup*/) {
  if (KxArrowButton* arrow = arrowButton()) {
    arrow->setChecked(false);
    arrow->setDirection(KxArrowButton::kDown);
  }
  // The first marked item wins. If it is the current selection, or no item is marked, nothing is
  // notified and the selection stays.
  for (std::int32_t i = 0; i < itemCount(); ++i) {
    if (popupList_->item(i)->marked) {
      if (i != selected_) {
        selected_ = i;
        onListSelectionChanged(this);
        invalidate(false);
      }
      return;
    }
  }
}

void KxListBox::selectAndNotify(std::int32_t index) {
  select(index);
  onListSelectionChanged(this);
}

bool KxListBox::onKeyDown(std::int32_t code, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {
  // Codes 0 to 3 are left, right, up and down as the dialog translates them; other keys, and any
  // key while unfocused, go unconsumed.
  if (!isFocused() || code < 0 || code > 3) {
    return false;
  }
  // Left and up step back, right and down step forward; at either end the key is still consumed
  // but nothing changes. From no selection (-1), down selects item 0 while up does nothing.
  if (code == 0 || code == 2) {
    if (selected_ - 1 >= 0) {
      selectAndNotify(selected_ - 1);
    }
  } else if (selected_ + 1 < itemCount()) {
    selectAndNotify(selected_ + 1);
  }
  return true;
}

bool KxListBox::onMouseDown(std::int32_t /*x*/, std::int32_t /*y*/, bool /*left*/, bool /*right*/,
                            bool /*shift*/, bool /*ctrl*/) {
  // A click only focuses; opening goes through the arrow child, which the router asks first.
  takeFocus();
  return true;
}

void KxListBox::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  const KxColour face = resources->colour(0);
  painter.setBackColour(face);
  painter.fillRect(bounds(), face);
  // The focus rectangle is drawn only while the dialog is active, since isFocused is false
  // otherwise.
  if (isFocused()) {
    painter.focusRect(bounds());
  }
  const KxRect r = bounds().deflate(1, 1);
  // The field leaves a square at the right for the arrow: in bounds 100 by 20, deflated to 98 by
  // 18, the outline is 80 wide.
  KxRect box(r.x, r.y, r.width - r.height, r.height);
  painter.outline(box, resources->colour(2));
  box = box.deflate(1, 1);
  // A disabled box shows its field in the face colour.
  const KxColour field = isEffectivelyEnabled() ? resources->colour(1) : face;
  painter.fillRect(box, field);
  painter.setBackColour(field);
  box = box.deflate(1, 1);
  box.x += 1;
  box.width -= 2;
  painter.setTextColour(resources->colour(textColourIndex()));
  // With no selection, or an index without an item, the text is empty.
  painter.drawText(box, itemText(selected_), 1, 0, false, true);
}
