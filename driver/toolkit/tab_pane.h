#pragma once

#include <driver/toolkit/control.h>

class KxTabCtrl;

// One page of a tab control; its text is the tab's label. The tab control sets the
// label's area while it paints.
class KxTabPane : public KxControl {
public:
  KxTabPane(std::int32_t textId, const KxRect& rect) : KxControl(textId, rect) {}
  // Covers the tab control and joins it as its last page.
  KxTabPane(std::int32_t textId, KxTabCtrl* tabCtrl);
  explicit KxTabPane(const KxDescriptionReader& in) : KxControl(in) {}

  std::int32_t kindCode() const override { return kKindTabPane; }

  const KxRect& header() const { return header_; }
  void setHeader(const KxRect& rect) { header_ = rect; }

private:
  KxRect header_;
};
