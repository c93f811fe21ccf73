#pragma once

#include <driver/toolkit/control.h>

#include <cstdint>

class KxArrowButton;
class KxPopupList;

// A drop-down choice: a box showing the selected item and an arrow button that opens the
// pop-up list below it. Its items live in the pop-up list, which the box owns.
class KxListBox : public KxControl {
public:
  explicit KxListBox(const KxRect& rect);
  explicit KxListBox(const KxDescriptionReader& in);
  ~KxListBox() override;

  void onControlEvent(std::int32_t code, KxControl* control, std::int32_t a, std::int32_t b) override;
  void onPopupClosed(KxPopup* popup) override;
  // The arrow button is rebuilt, not described.
  bool hasChildren() const override { return false; }
  void writeDescription(KxByteBuffer& out) const override;
  bool acceptsFocus() const override { return true; }
  void paint(KxPainter& painter) override;
  bool onKeyDown(std::int32_t code, bool shift, bool ctrl, bool alt) override;
  bool onMouseDown(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  std::int32_t kindCode() const override { return kKindListBox; }

  std::int32_t addItem(const KxString& text);
  std::int32_t itemCount() const;
  // Empty for an index without an item.
  KxString itemText(std::int32_t index) const;
  void setItemValue(std::int32_t index, std::int32_t value);
  // 0 for an index without an item.
  std::int32_t itemValue(std::int32_t index) const;
  std::int32_t selectedIndex() const { return selected_; }
  // Marks and shows item index; no notification.
  void select(std::int32_t index);
  void selectByValue(std::int32_t value);
  void clearItems();

  KxPopupList* popupList() const { return popupList_; }
  // The arrow button, found by its id among the children.
  KxArrowButton* arrowButton();

private:
  void build();
  // Selects index and notifies, for the keys.
  void selectAndNotify(std::int32_t index);

  std::int32_t selected_ = -1;
  KxPopupList* popupList_ = nullptr;
  std::int32_t arrowButtonId_ = 0;
};
