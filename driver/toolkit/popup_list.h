#pragma once

#include <driver/toolkit/popup.h>
#include <kxtools/inc/kxlist.h>

#include <cstdint>

class KxListItem;
class KxScrollBar;

// The drop-down of a list box: one row per item, the hot row highlighted, the marked
// item ticked, with a scroll bar when the items do not fit. A click on a row marks it and
// closes the list.
class KxPopupList : public KxPopup {
public:
  KxPopupList() : KxPopup(KxRect()) {}

  void paint(KxPainter& painter) override;
  bool onKeyDown(std::int32_t /*code*/, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) override { return true; }
  bool onMouseMove(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  bool onMouseDown(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  bool onMouseUp(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  bool onDoubleClick(std::int32_t /*x*/, std::int32_t /*y*/, bool /*left*/, bool /*right*/, bool /*shift*/,
                     bool /*ctrl*/) override {
    return true;
  }
  void onControlEvent(std::int32_t code, KxControl* control, std::int32_t a, std::int32_t b) override;
  std::int32_t kindCode() const override { return kKindPopupList; }
  void onOpened() override;

  KxList& items() { return items_; }
  const KxList& items() const { return items_; }
  KxListItem* item(std::int32_t index) const;
  std::int32_t hotIndex() const { return hotIndex_; }
  std::int32_t topIndex() const { return topIndex_; }
  std::int32_t lineHeight() const { return lineHeight_; }
  KxScrollBar* scrollBar() const { return scrollBar_; }

private:
  // The item index of the row under y.
  std::int32_t rowAt(std::int32_t y) const;
  void fitToItems(std::int32_t visible);
  void scrollToHotItem(std::int32_t visible);

  bool scrollToHot_ = false;
  std::int32_t topIndex_ = 0;
  bool tracking_ = false;
  std::int32_t hotIndex_ = -1;
  std::int32_t lineHeight_ = 1;
  KxList items_;
  KxScrollBar* scrollBar_ = nullptr;
};
