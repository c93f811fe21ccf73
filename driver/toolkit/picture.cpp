/*
 * Draws a bitmap resource, looking it up by id on the first paint and holding a reference to it
 * until destruction. A failed lookup sets the id to 0, so later paints stop searching and draw
 * nothing.
 */
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/resource_store.h>
#include <driver/toolkit/painter.h>
#include <driver/toolkit/picture.h>

// The bitmap is deleted only when this release leaves it with no references.
KxPicture::~KxPicture() {
  if (bitmap_ != nullptr) {
    bitmap_->release();
    if (bitmap_->isUnreferenced()) {
      delete bitmap_;
    }
  }
}

void KxPicture::paint(KxPainter& painter) {
  if (bitmap_ == nullptr && bitmapId_ > 0) {
    const KxResourceStore* resources = store();
    bitmap_ = resources != nullptr ? resources->findBitmap(static_cast<std::uint32_t>(bitmapId_)) : nullptr;
    if (bitmap_ != nullptr) {
      bitmap_->addRef();
    } else {
      bitmapId_ = 0;
    }
  }
  painter.drawBitmap(bitmap_, bounds());
}
