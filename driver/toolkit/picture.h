#pragma once

#include <driver/toolkit/control.h>

class KxBitmapResource;

// A bitmap resource drawn unscaled at the control's top-left corner. It shares the
// bitmap with the store, which keeps it alive while the picture holds it.
class KxPicture : public KxControl {
public:
  KxPicture(std::int32_t bitmapId, const KxRect& rect) : KxControl(0, rect), bitmapId_(bitmapId) {}
  ~KxPicture() override;

  void paint(KxPainter& painter) override;
  std::int32_t kindCode() const override { return kKindPicture; }

  std::int32_t bitmapId() const { return bitmapId_; }
  const KxBitmapResource* bitmap() const { return bitmap_; }

private:
  std::int32_t bitmapId_;
  KxBitmapResource* bitmap_ = nullptr;
};
