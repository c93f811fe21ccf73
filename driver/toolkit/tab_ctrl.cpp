/*
 * Keeps a stack of child panes, shows only the selected one, draws a row of tabs along the top,
 * and switches pages on clicks and keys. Panes are resized to the area below the header strip
 * whenever the bounds change or a pane is added. paint computes and stores each pane's header
 * rectangle, which onMouseDown hit-tests, so clicks find tabs only after a paint. selected_ stays
 * -1 until a pane is adopted at index 0.
 */
#include <driver/resources/resource_store.h>
#include <driver/toolkit/painter.h>
#include <driver/toolkit/tab_ctrl.h>
#include <driver/toolkit/tab_pane.h>

#include <new>

// Focusable so that onKeyDown, which acts only while focused, can move between pages.
KxTabCtrl::KxTabCtrl(const KxRect& rect) : KxControl(0, rect) { setFocusable(true); }

KxTabPane* KxTabCtrl::pane(std::int32_t index) const {
  KxControl* child = childAt(index);
  // Only panes (and their subclasses) answer kind 5; a description may hold other kinds.
  return child != nullptr && child->kindCode() == kKindTabPane ? static_cast<KxTabPane*>(child) : nullptr;
}

void KxTabCtrl::onBoundsChanged() {
  const KxRect& r = bounds();
  // Every child gets the same area: for bounds (0,0,200,100) it is (5,25,190,70).
  const KxRect area(r.x + kInset, r.y + kHeaderSpace, r.width - 2 * kInset, r.height - kHeaderSpace - kInset);
  for (std::int32_t i = 0; i < childCount(); ++i) {
    childAt(i)->setBounds(area);
  }
}

KxTabPane* KxTabCtrl::addPane(std::int32_t textId) {
  auto* created = new (std::nothrow) KxTabPane(textId, bounds());
  if (created != nullptr) {
    adoptPane(created);
  }
  return created;
}

void KxTabCtrl::adoptPane(KxTabPane* added) {
  addChild(added);
  onBoundsChanged();
  // The first pane becomes selected and stays visible; any later pane, or one added while child 0
  // is not a pane, starts hidden.
  if (selected_ == -1 && pane(0) != nullptr) {
    selected_ = 0;
  } else {
    added->setVisible(false);
  }
  invalidate(true);
}

void KxTabCtrl::selectPane(std::int32_t index) {
  KxTabPane* chosen = pane(index);
  if (chosen == nullptr) {
    return;
  }
  if (KxTabPane* old = pane(selected_)) {
    old->setVisible(false);
  }
  selected_ = index;
  chosen->setVisible(true);
  invalidate(true);
}

void KxTabCtrl::switchTo(std::int32_t index) {
  KxTabPane* entered = pane(index);
  // Choosing the already selected index skips the leaving step but still notifies entry.
  if (index != selected_) {
    if (KxTabPane* old = pane(selected_)) {
      onTabLeaving(old);
      old->setVisible(false);
    }
  }
  selected_ = index;
  onTabEntered(entered);
  entered->setVisible(true);
  invalidate(true);
}

bool KxTabCtrl::onMouseDown(std::int32_t x, std::int32_t y, bool /*left*/, bool /*right*/, bool /*shift*/,
                            bool /*ctrl*/) {
  for (std::int32_t i = 0; i < paneCount(); ++i) {
    const KxTabPane* candidate = pane(i);
    // Headers of disabled panes ignore clicks; focus is taken after the switch so that keys then
    // step from the new page.
    if (candidate != nullptr && candidate->isEffectivelyEnabled() && candidate->header().contains(x, y)) {
      switchTo(i);
      takeFocus();
      return true;
    }
  }
  return false;
}

bool KxTabCtrl::onKeyDown(std::int32_t code, bool /*shift*/, bool /*ctrl*/, bool /*alt*/) {
  if (!isFocused()) {
    return false;
  }
  std::int32_t step = 0;
  if (code == 0 || code == 3) {
    step = -1;
  } else if (code == 1 || code == 2) {
    step = 1;
  }
  if (step == 0) {
    return false;
  }
  // Walks from the selected index in the step direction, skipping missing or disabled panes, and
  // stops at either end without wrapping; from -1 only a forward step finds a page.
  for (std::int32_t i = selected_ + step; i >= 0 && i < paneCount(); i += step) {
    const KxTabPane* candidate = pane(i);
    if (candidate != nullptr && candidate->isEffectivelyEnabled()) {
      switchTo(i);
      return true;
    }
  }
  return false;
}

void KxTabCtrl::paint(KxPainter& painter) {
  const KxResourceStore* resources = store();
  if (resources == nullptr) {
    return;
  }
  const KxColour light = resources->colour(1);
  const KxColour dark = resources->colour(2);
  const KxRect& r = bounds();
  const std::int32_t y = r.y;
  const std::int32_t hh = painter.textHeight(KxString("ABC")) + 4;
  const std::int32_t n = paneCount();
  // Tabs share the width equally: width 300 over 3 panes gives tw 100 and headers 76 wide; the
  // remainder of the division is covered by the final line to r.right() - 1.
  const std::int32_t tw = n > 0 ? r.width / n : 0;
  const bool focused = isFocused();

  painter.setBackColour(resources->colour(0));
  painter.fillRect(r, resources->colour(0));
  painter.moveTo(r.x, y + hh);
  std::int32_t x = r.x;
  for (std::int32_t i = 0; i < n; ++i) {
    KxTabPane* tab = pane(i);
    if (tab == nullptr) {
      continue;
    }
    const std::int32_t xs = x;
    painter.setPen(light);
    painter.lineTo(x + 4, y + hh);
    painter.lineTo(x + 8, y);
    // Stored here for onMouseDown's hit-testing and for the label text drawn below.
    tab->setHeader(KxRect(x + 12, y + 2, tw - 24, hh - 2));
    painter.lineTo(x + tw - 8, y);
    painter.setPen(dark);
    painter.lineTo(x + tw - 4, y + hh);
    painter.setPen(light);
    painter.lineTo(x + tw, y + hh);
    x += tw;
    const bool enabled = isEffectivelyEnabled() && tab->isEffectivelyEnabled();
    painter.setTextColour(resources->colour(enabled ? 3 : 4));
    painter.drawText(tab->header(), tab->resolvedText(), 1, 0, false, true);
    // Every tab but the selected one gets a baseline, leaving the selected tab open onto its page.
    if (i != selected_) {
      painter.line(xs, y + hh, x, y + hh, light);
    }
    if (focused && i == selected_) {
      const KxRect& h = tab->header();
      painter.focusRect(KxRect(h.x - 2, h.y, h.width + 4, h.height));
    }
    painter.moveTo(x, y + hh);
  }
  painter.lineTo(r.right() - 1, y + hh);
  painter.setPen(dark);
  painter.lineTo(r.right() - 1, r.bottom() - 1);
  painter.lineTo(r.x, r.bottom() - 1);
  painter.setPen(light);
  painter.lineTo(r.x, y + hh);
}
