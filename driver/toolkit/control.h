#pragma once

#include <driver/toolkit/design_info.h>
#include <driver/toolkit/rect.h>
#include <kxtools/inc/kxbytebuffer.h>
#include <kxtools/inc/kxlist.h>
#include <kxtools/inc/kxobject.h>
#include <kxtools/inc/kxstring.h>

#include <cstdint>

class KxCheckBox;
class KxListBox;
class KxModalDialog;
class KxPainter;
class KxPopup;
class KxRadioButton;
class KxResourceStore;
class KxSlider;
class KxTabPane;

// Kind codes: what kindCode() answers and what every control description starts with.
enum KxKindCode : std::int32_t {
  kKindButton = 1,
  kKindCheckBox = 2,
  kKindRadioButton = 3,
  kKindTabCtrl = 4,
  kKindTabPane = 5,
  kKindGroupBox = 6,
  kKindListBox = 7,
  kKindPopupList = 8,
  kKindPopup = 9,
  kKindArrowButton = 10,
  kKindStaticText = 11,
  kKindModalDialog = 12,
  kKindSlider = 13,
  kKindPicture = 14,
  kKindScrollBar = 16,
};

// Codes of onControlEvent.
enum KxControlEvent : std::int32_t {
  kEventShownPressed = 1,
  kEventShownReleased = 2,
  kEventClicked = 3,
  kEventPositionChanged = 4,
};

// A control description being read: the buffer and how deeply the control lies among
// nested children. Children deeper than kMaxDepth are not created, so a hostile
// description cannot recurse without bound.
struct KxDescriptionReader {
  static constexpr std::int32_t kMaxDepth = 32;

  KxDescriptionReader child() const { return KxDescriptionReader{buffer, depth + 1}; }

  KxByteBuffer& buffer;
  std::int32_t depth = 0;
};

// Base of every control of the toolkit: a lightweight area of a dialog's window with a
// text, a tree of children, and the hooks through which the dialog hands it input and
// painting. Rectangles are in the dialog's client coordinates.
class KxControl : public KxObject {
public:
  // Built by code: takes the next control id, which is also its first tab index.
  KxControl(std::int32_t textId, const KxRect& rect);
  // Built from a description: reads the base description with its children.
  explicit KxControl(const KxDescriptionReader& in);
  KxControl(const KxControl&) = delete;
  KxControl& operator=(const KxControl&) = delete;
  ~KxControl() override;

  // The virtual operations keep this order.
  // Notifications pass up to the nearest ancestor that takes them; without a parent they
  // end (false for the capture request).
  virtual bool requestCapture(KxControl* control);
  virtual void releaseCapture(KxControl* control);
  virtual void onSliderChanged(KxSlider* slider);
  virtual void onListSelectionChanged(KxListBox* listBox);
  virtual void onCheckBoxChanged(KxCheckBox* checkBox);
  virtual void onRadioSelected(KxRadioButton* radioButton);
  virtual void onTabEntered(KxTabPane* pane);
  virtual void onTabLeaving(KxTabPane* pane);
  // A notification for the application's own controls; the toolkit never raises it.
  virtual void onApplicationNotification(KxControl* control);
  // Codes of KxControlEvent; a is the new position with kEventPositionChanged.
  virtual void onControlEvent(std::int32_t code, KxControl* control, std::int32_t a, std::int32_t b);
  virtual void onPostedValue(std::intptr_t value);
  virtual void onFocusGained() {}
  virtual void onFocusLost() {}
  virtual void onVisibilityChanged(bool /*visible*/) {}
  virtual void onPopupClosed(KxPopup* /*popup*/) {}
  virtual bool hasChildren() const { return true; }
  virtual void onBoundsChanged() {}
  virtual void writeDescription(KxByteBuffer& out) const;
  virtual bool acceptsFocus() const { return false; }
  virtual KxControl* capturedControl();
  virtual void setText(const KxString& text);
  virtual void setEnabled(bool flag);
  virtual void setVisible(bool flag);
  virtual KxModalDialog* topDialog();
  virtual void paint(KxPainter& /*painter*/) {}
  // Input handlers answer true when they consumed the input.
  virtual bool onChar(std::int32_t ch, bool shift, bool ctrl, bool alt);
  virtual bool onKeyUp(std::int32_t key, bool shift, bool ctrl, bool alt);
  virtual bool onKeyDown(std::int32_t code, bool shift, bool ctrl, bool alt);
  virtual bool onMouseMove(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl);
  virtual bool onMouseDown(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl);
  virtual bool onMouseUp(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl);
  virtual bool onDoubleClick(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl);
  virtual std::int32_t kindCode() const = 0;
  // The capture was taken away in the middle of a gesture.
  virtual void cancelInteraction() {}

  // Tree. addChild answers the child's id, or 0 for none and a child already held.
  std::int32_t addChild(KxControl* child);
  // Takes control out of this control's list and out of every descendant's list.
  void removeFromTree(KxControl* control);
  // Invalidates, takes the control out of its parent and deletes it. A focus or capture
  // inside it is dropped first.
  void deleteControl();
  KxControl* findById(std::int32_t id);
  KxControl* parent() const { return parent_; }
  std::int32_t childCount() const { return children_.count(); }
  KxControl* childAt(std::int32_t index) const { return static_cast<KxControl*>(children_.at(index)); }
  bool isInSubtreeOf(const KxControl* ancestor) const;

  // Geometry.
  const KxRect& bounds() const { return bounds_; }
  void setBounds(const KxRect& rect);
  void moveBy(std::int32_t dx, std::int32_t dy);
  void moveTo(const KxPoint& point) { moveBy(point.x - bounds_.x, point.y - bounds_.y); }
  // Marks the control's area for repainting in the dialog's window.
  void invalidate(bool erase);

  // Text.
  std::int32_t textId() const { return textId_; }
  void setTextId(std::int32_t id);
  const KxString& text() const { return text_; }
  // The text, after a pending text id has been looked up in the dialog's store.
  const KxString& resolvedText();

  // State.
  std::int32_t id() const { return id_; }
  bool isEnabled() const { return enabled_; }
  bool isVisible() const { return visible_; }
  bool isEffectivelyEnabled() const;
  bool isEffectivelyVisible() const;
  const KxDesignInfo& design() const { return design_; }
  KxDesignInfo& design() { return design_; }

  // Focus and tab order.
  bool isFocusable() const { return focusable_; }
  std::int32_t tabIndex() const { return tabIndex_; }
  void takeFocus();
  KxControl* findByTabIndex(std::int32_t index);
  std::int32_t maxTabIndex() const;
  void renumberTabOrder();

  // Raises onControlEvent(code, this, a, b) on the parent.
  void raiseEvent(std::int32_t code, std::int32_t a, std::int32_t b);

  const char* className() const { return className(kindCode()); }
  static const char* className(std::int32_t kind);

protected:
  void setFocusable(bool flag) { focusable_ = flag; }
  // The dialog's store, or none outside a dialog.
  KxResourceStore* store();
  // The dialog's focused control is this one (only while the dialog is active).
  bool isFocused();
  // Palette index of text: 3 when effectively enabled, 4 otherwise.
  std::int32_t textColourIndex() const { return isEffectivelyEnabled() ? 3 : 4; }
  // Drops the control's link to a parent that is going away.
  static void detachFromParent(KxControl* control) { control->parent_ = nullptr; }
  // Sets the bounds without invalidating or telling onBoundsChanged.
  void storeBounds(const KxRect& rect) { bounds_ = rect; }

private:
  void readBaseDescription(const KxDescriptionReader& in);
  // addChild, answering whether the child was taken (a child's id may well be 0).
  bool adopt(KxControl* child);
  // Takes child out of this control's list. The child keeps its parent link, so a
  // control taken out while it holds the capture can still end it through its parent.
  void detachChild(KxControl* child);
  std::int32_t renumberFrom(std::int32_t next);

  std::int32_t id_ = 0;
  std::int32_t tabIndex_ = 0;
  bool focusable_ = false;
  KxControl* parent_ = nullptr;
  bool textPending_ = false;
  std::int32_t textId_ = 0;
  KxString text_;
  KxRect bounds_;
  KxList children_;
  bool enabled_ = true;
  bool visible_ = true;
  KxDesignInfo design_;
};
