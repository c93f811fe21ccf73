#pragma once

#include <driver/toolkit/control.h>

#include <cstdint>

class KxTabPane;

// A strip of tabs over a stack of panes, its children, of which one is shown.
class KxTabCtrl : public KxControl {
public:
  // Labels take the top kHeaderSpace pixels; panes get the area below, inset by kInset.
  static constexpr std::int32_t kHeaderSpace = 25;
  static constexpr std::int32_t kInset = 5;

  explicit KxTabCtrl(const KxRect& rect);
  explicit KxTabCtrl(const KxDescriptionReader& in) : KxControl(in) {}

  void onBoundsChanged() override;
  void paint(KxPainter& painter) override;
  bool onKeyDown(std::int32_t code, bool shift, bool ctrl, bool alt) override;
  bool onMouseDown(std::int32_t x, std::int32_t y, bool left, bool right, bool shift, bool ctrl) override;
  std::int32_t kindCode() const override { return kKindTabCtrl; }

  KxTabPane* addPane(std::int32_t textId);
  // Adds the pane as the last page: the first page is shown, later ones start hidden.
  void adoptPane(KxTabPane* pane);
  // Shows page index without notifications; nothing for an index without a page.
  void selectPane(std::int32_t index);
  std::int32_t paneCount() const { return childCount(); }
  // None for an index without a page.
  KxTabPane* pane(std::int32_t index) const;
  std::int32_t selectedIndex() const { return selected_; }

private:
  // Leaves the selected page (unless it is index) and enters page index, notifying both.
  void switchTo(std::int32_t index);

  std::int32_t selected_ = -1;
};
