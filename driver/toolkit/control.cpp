/*
 * Implements the base of the control tree. Each control owns its children, finds its dialog,
 * capture, focus and resources by asking up the parent chain, and passes notifications up until an
 * overriding control handles them. Descriptions are written and read recursively in one layout:
 * kind, id, text id, a skipped extension block, bounds, three flags, tab index, design data, then
 * the children. Text ids become strings lazily, at first use. Adding a focusable child renumbers
 * the tab order of the whole dialog.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/control.h>
#include <driver/toolkit/control_factory.h>
#include <driver/toolkit/modal_dialog.h>

namespace {

// Ids of controls built by code; a control read from a description keeps its stored id.
std::int32_t nextControlId = 1;

} // namespace

KxControl::KxControl(std::int32_t textId, const KxRect& rect)
    : id_(nextControlId++), textPending_(true), textId_(textId), bounds_(rect) {
  tabIndex_ = id_;
  design_.name.format("Control%d", static_cast<int>(id_));
}

KxControl::KxControl(const KxDescriptionReader& in) { readBaseDescription(in); }

// The dialog forgets the subtree first, so it keeps no pointer into it while the children are torn
// down.
KxControl::~KxControl() {
  if (KxModalDialog* dialog = topDialog()) {
    dialog->forgetSubtree(this);
  }
  // One child at a time, so a child whose destruction deletes a later sibling (a list
  // box and its open pop-up) finds that sibling still properly in the list. Children that
  // another list still holds survive, without a parent to dangle.
  while (children_.count() > 0) {
    KxControl* child = childAt(0);
    detachChild(child);
    if (child->parent_ == this) {
      child->parent_ = nullptr;
    }
    if (child->isUnreferenced()) {
      delete child;
    }
  }
}

void KxControl::readBaseDescription(const KxDescriptionReader& in) {
  KxByteBuffer& b = in.buffer;
  b.readInt32(); // the kind code, which the factory has already used
  id_ = b.readInt32();
  textId_ = b.readInt32();
  textPending_ = true;
  // The extension block is skipped, clamped to the bytes left, so a length larger than the buffer
  // stops at its end.
  const std::uint32_t extension = b.readUInt32();
  b.skip(extension > static_cast<std::uint32_t>(b.remaining()) ? b.remaining()
                                                               : static_cast<std::int32_t>(extension));
  bounds_.read(b);
  enabled_ = b.readFlag();
  visible_ = b.readFlag();
  focusable_ = b.readFlag();
  tabIndex_ = b.readInt32();
  design_.read(b);
  const std::uint32_t count = b.readUInt32();
  // Every child takes at least its kind code from the buffer, so the loop ends with the
  // bytes whatever the count says.
  for (std::uint32_t i = 0; i < count && !b.atEnd(); ++i) {
    // A child that cannot be built or adopted stops the reading; the children adopted so far stay.
    KxControl* child = createFromDescription(nullptr, in.child(), nullptr);
    if (child == nullptr) {
      break;
    }
    if (!adopt(child)) {
      delete child;
      break;
    }
  }
}

void KxControl::writeDescription(KxByteBuffer& out) const {
  out.writeInt32(kindCode());
  out.writeInt32(id_);
  out.writeInt32(textId_);
  out.writeUInt32(0); // the reserved extension block, empty
  bounds_.write(out);
  out.writeFlag(enabled_);
  out.writeFlag(visible_);
  out.writeFlag(focusable_);
  out.writeInt32(tabIndex_);
  design_.write(out);
  if (!hasChildren()) {
    out.writeInt32(0);
    return;
  }
  out.writeInt32(children_.count());
  for (std::int32_t i = 0; i < children_.count(); ++i) {
    childAt(i)->writeDescription(out);
  }
}

bool KxControl::requestCapture(KxControl* control) {
  // Asked up the chain; a control with no parent refuses, so capture is granted only by an
  // ancestor that overrides this.
  return parent_ != nullptr && parent_->requestCapture(control);
}

void KxControl::releaseCapture(KxControl* control) {
  if (parent_ != nullptr) {
    parent_->releaseCapture(control);
  }
}

// Each notification climbs the parent chain until a control that overrides it handles it; at the
// root it is dropped.
void KxControl::onSliderChanged(KxSlider* slider) {
  if (parent_ != nullptr) {
    parent_->onSliderChanged(slider);
  }
}

void KxControl::onListSelectionChanged(KxListBox* listBox) {
  if (parent_ != nullptr) {
    parent_->onListSelectionChanged(listBox);
  }
}

void KxControl::onCheckBoxChanged(KxCheckBox* checkBox) {
  if (parent_ != nullptr) {
    parent_->onCheckBoxChanged(checkBox);
  }
}

void KxControl::onRadioSelected(KxRadioButton* radioButton) {
  if (parent_ != nullptr) {
    parent_->onRadioSelected(radioButton);
  }
}

void KxControl::onTabEntered(KxTabPane* pane) {
  if (parent_ != nullptr) {
    parent_->onTabEntered(pane);
  }
}

void KxControl::onTabLeaving(KxTabPane* pane) {
  if (parent_ != nullptr) {
    parent_->onTabLeaving(pane);
  }
}

void KxControl::onApplicationNotification(KxControl* control) {
  if (parent_ != nullptr) {
    parent_->onApplicationNotification(control);
  }
}

void KxControl::onControlEvent(std::int32_t code, KxControl* control, std::int32_t a, std::int32_t b) {
  if (parent_ != nullptr) {
    parent_->onControlEvent(code, control, a, b);
  }
}

void KxControl::onPostedValue(std::intptr_t value) {
  if (parent_ != nullptr) {
    parent_->onPostedValue(value);
  }
}

// Both answer null for a control outside any tree.
KxControl* KxControl::capturedControl() { return parent_ != nullptr ? parent_->capturedControl() : nullptr; }

KxModalDialog* KxControl::topDialog() { return parent_ != nullptr ? parent_->topDialog() : nullptr; }

void KxControl::setText(const KxString& text) {
  text_ = text;
  // Literal text clears the text id, so resolvedText keeps this string instead of looking one up.
  textId_ = 0;
  invalidate(true);
}

void KxControl::setEnabled(bool flag) {
  if (flag != enabled_) {
    enabled_ = flag;
    invalidate(false);
  }
}

void KxControl::setVisible(bool flag) {
  if (flag != visible_) {
    visible_ = flag;
    onVisibilityChanged(flag);
    invalidate(true);
  }
}

// The base handlers consume nothing, so the event passes on to other controls.
bool KxControl::onChar(std::int32_t /*ch*/, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) { return false; }

bool KxControl::onKeyUp(std::int32_t /*key*/, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) { return false; }

bool KxControl::onKeyDown(std::int32_t /*code*/, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {
  return false;
}

bool KxControl::onMouseMove(std::int32_t /*x*/, std::int32_t /*y*/, bool /*left*/, bool /*right*/,
                            bool /*shift*/, bool /*ctrl*/) {
  return false;
}

bool KxControl::onMouseDown(std::int32_t /*x*/, std::int32_t /*y*/, bool /*left*/, bool /*right*/,
                            bool /*shift*/, bool /*ctrl*/) {
  return false;
}

bool KxControl::onMouseUp(std::int32_t /*x*/, std::int32_t /*y*/, bool /*left*/, bool /*right*/,
                          bool /*shift*/, bool /*ctrl*/) {
  return false;
}

bool KxControl::onDoubleClick(std::int32_t /*x*/, std::int32_t /*y*/, bool /*left*/, bool /*right*/,
                              bool /*shift*/, bool /*ctrl*/) {
  return false;
}

std::int32_t KxControl::addChild(KxControl* child) { return adopt(child) ? child->id_ : 0; }

bool KxControl::adopt(KxControl* child) {
  // A null or duplicate child is refused: adopt answers false and addChild answers 0.
  if (child == nullptr || children_.contains(child) || !children_.add(child)) {
    return false;
  }
  child->parent_ = this;
  // Only a focusable child changes the tab order, so any other skips the renumbering.
  if (child->focusable_) {
    if (KxModalDialog* dialog = topDialog()) {
      dialog->renumberTabOrder();
    }
  }
  return true;
}

void KxControl::detachChild(KxControl* child) {
  if (children_.contains(child)) {
    children_.remove(child);
  }
}

// Removes control from this list and from every descendant's, wherever it sits.
void KxControl::removeFromTree(KxControl* control) {
  detachChild(control);
  for (std::int32_t i = 0; i < children_.count(); ++i) {
    childAt(i)->removeFromTree(control);
  }
}

// Repaints its area, drops the dialog's references to the subtree and unhooks from the parent
// before deleting itself; the caller must not touch it afterwards.
void KxControl::deleteControl() {
  invalidate(true);
  if (KxModalDialog* dialog = topDialog()) {
    dialog->forgetSubtree(this);
  }
  if (parent_ != nullptr) {
    parent_->detachChild(this);
  }
  delete this;
}

// Depth first: a child's whole subtree is searched before the next sibling, the first match wins,
// and this control itself is never compared.
KxControl* KxControl::findById(std::int32_t id) {
  for (std::int32_t i = 0; i < children_.count(); ++i) {
    KxControl* child = childAt(i);
    if (child->id_ == id) {
      return child;
    }
    if (KxControl* found = child->findById(id)) {
      return found;
    }
  }
  return nullptr;
}

bool KxControl::isInSubtreeOf(const KxControl* ancestor) const {
  for (const KxControl* c = this; c != nullptr; c = c->parent_) {
    if (c == ancestor) {
      return true;
    }
  }
  return false;
}

void KxControl::setBounds(const KxRect& rect) {
  // Both the old and the new area are invalidated, so the old place is repainted too.
  invalidate(false);
  bounds_ = rect;
  onBoundsChanged();
  invalidate(false);
}

void KxControl::moveBy(std::int32_t dx, std::int32_t dy) {
  invalidate(true);
  bounds_.x += dx;
  bounds_.y += dy;
  for (std::int32_t i = 0; i < children_.count(); ++i) {
    childAt(i)->moveBy(dx, dy);
  }
  invalidate(true);
}

void KxControl::invalidate(bool erase) {
  KxModalDialog* dialog = topDialog();
  if (dialog == nullptr || dialog->window() == nullptr) {
    return;
  }
  const RECT area = bounds_.edges();
  InvalidateRect(dialog->window(), &area, erase ? TRUE : FALSE);
}

void KxControl::setTextId(std::int32_t id) {
  if (id == textId_) {
    return;
  }
  textId_ = id;
  textPending_ = true;
  invalidate(true);
}

// The lookup runs once per text id. A string not found clears the id and text_ keeps its earlier
// value; with no store yet the pending flag still clears, so no lookup follows until setTextId.
const KxString& KxControl::resolvedText() {
  if (textPending_ && textId_ != 0) {
    if (KxResourceStore* resources = store()) {
      if (!resources->findString(static_cast<std::uint32_t>(textId_), text_)) {
        textId_ = 0;
      }
    }
  }
  textPending_ = false;
  return text_;
}

// A control disabled or hidden anywhere up the chain counts as disabled or hidden.
bool KxControl::isEffectivelyEnabled() const {
  return enabled_ && (parent_ == nullptr || parent_->isEffectivelyEnabled());
}

bool KxControl::isEffectivelyVisible() const {
  return visible_ && (parent_ == nullptr || parent_->isEffectivelyVisible());
}

void KxControl::takeFocus() {
  if (KxModalDialog* dialog = topDialog()) {
    dialog->setFocusControl(this);
  }
}

KxControl* KxControl::findByTabIndex(std::int32_t index) {
  // A non-focusable control never matches, so its tab index of 0 cannot find it.
  if (tabIndex_ == index && focusable_) {
    return this;
  }
  for (std::int32_t i = 0; i < children_.count(); ++i) {
    if (KxControl* found = childAt(i)->findByTabIndex(index)) {
      return found;
    }
  }
  return nullptr;
}

std::int32_t KxControl::maxTabIndex() const {
  std::int32_t highest = tabIndex_;
  for (std::int32_t i = 0; i < children_.count(); ++i) {
    const std::int32_t child = childAt(i)->maxTabIndex();
    if (child > highest) {
      highest = child;
    }
  }
  return highest;
}

void KxControl::renumberTabOrder() { renumberFrom(0); }

// Numbers in pre-order: focusable controls take consecutive indexes from next, others 0. Example:
// a focusable root with a static text and two buttons gets 0, 0, 1, 2.
std::int32_t KxControl::renumberFrom(std::int32_t next) {
  tabIndex_ = focusable_ ? next++ : 0;
  for (std::int32_t i = 0; i < children_.count(); ++i) {
    next = childAt(i)->renumberFrom(next);
  }
  return next;
}

// The parent's onControlEvent climbs further unless some control handles the event; a control with
// no parent drops it.
void KxControl::raiseEvent(std::int32_t code, std::int32_t a, std::int32_t b) {
  if (parent_ != nullptr) {
    parent_->onControlEvent(code, this, a, b);
  }
}

KxResourceStore* KxControl::store() {
  KxModalDialog* dialog = topDialog();
  return dialog != nullptr ? dialog->store() : nullptr;
}

bool KxControl::isFocused() {
  KxModalDialog* dialog = topDialog();
  return dialog != nullptr && dialog->focusedControl() == this;
}

// Names the kind codes; any other code answers Unknown.
const char* KxControl::className(std::int32_t kind) {
  switch (kind) {
  case kKindButton:
    return "KxButton";
  case kKindCheckBox:
    return "KxCheckBox";
  case kKindRadioButton:
    return "KxRadioButton";
  case kKindTabCtrl:
    return "KxTabCtrl";
  case kKindTabPane:
    return "KxTabPane";
  case kKindGroupBox:
    return "KxGroupBox";
  case kKindListBox:
    return "KxListBox";
  case kKindStaticText:
    return "KxStaticText";
  case kKindModalDialog:
    return "KxModalDialog";
  case kKindSlider:
    return "KxSlider";
  case kKindPicture:
    return "KxPicture";
  default:
    return "Unknown";
  }
}
