/*
 * Draws a radio button's round mark inside the frame that paintCheckFrame returns, then its label.
 * Two circles one pixel apart, in colours 1 and 2, form the outline, and a press draws them again
 * with the pens swapped. A checked, shown button also gets a filled dot inset by 3, whose colour
 * pair swaps when the button is disabled.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/painter.h>
#include <driver/toolkit/radio_button.h>

void KxRadioButton::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  const KxRect box = paintCheckFrame(painter, *resources);
  const std::int32_t r = box.height / 2;
  const std::int32_t cx = box.centreX();
  const std::int32_t cy = box.centreY();
  const KxColour light = resources->colour(1);
  const KxColour dark = resources->colour(2);
  painter.setPen(dark);
  painter.circle(cx + 1, cy + 1, r);
  painter.setPen(light);
  painter.circle(cx, cy, r);
  if (isChecked() && shown()) {
    const bool enabled = isEffectivelyEnabled();
    painter.fillCircle(cx + 1, cy + 1, r - 3, resources->colour(enabled ? 4 : 3));
    painter.fillCircle(cx, cy, r - 3, resources->colour(enabled ? 3 : 4));
  } else if (isShownPressed()) {
    painter.setPen(light);
    painter.circle(cx + 1, cy + 1, r);
    painter.setPen(dark);
    painter.circle(cx, cy, r);
  }
  paintCheckLabel(painter, *resources, box);
}
