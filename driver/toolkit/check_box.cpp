/*
 * Draws a check box: a tick when checked and no press is in progress, a filled box while a press
 * is in progress, then the bevelled box and the label.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/painter.h>

void KxCheckBox::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  const KxRect box = paintCheckFrame(painter, *resources);
  if (isChecked() && shown()) {
    painter.drawTick(box, textColourIndex());
  } else if (isShownPressed()) {
    painter.fillRect(box, resources->colour(1));
  }
  painter.bevel(box, true);
  paintCheckLabel(painter, *resources, box);
}
