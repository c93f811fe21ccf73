/*
 * Paints a double bevel frame whose top edge runs through the middle of the caption line, and a
 * caption drawn over a patch of face colour that hides the frame behind it.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/painter.h>

#include <algorithm>

void KxGroupBox::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  const std::int32_t th = painter.textHeight(text());
  KxRect frame = bounds();
  // With a text height of 14 the top moves down 7 and the height shrinks by 7, so the bottom edge
  // stays put.
  frame.y += th / 2;
  frame.height -= th / 2;
  painter.bevel(frame, true);
  painter.bevel(frame.deflate(1, 1), false);
  const KxColour face = resources->colour(0);
  painter.setBackColour(face);
  KxRect caption(bounds().x + 4, bounds().y, bounds().width - 8, th);
  // Without text only the frame is drawn.
  if (text().isEmpty()) {
    return;
  }
  KxString captionText(" ");
  captionText.append(text());
  captionText.append(" ");
  KxRect behind = caption;
  // The patch is as wide as the padded caption but never wider than the caption area.
  behind.width = std::min(painter.textWidth(captionText), caption.width);
  painter.fillRect(behind, face);
  painter.setTextColour(resources->colour(textColourIndex()));
  painter.drawText(caption, captionText, 2, 0, false, true);
}
