/*
 * Routes keyboard and mouse input depth first through a control tree. Each child's whole subtree
 * is asked before the control itself, so the deepest willing control gets the input first, and the
 * first one to consume it stops the search.
 */
#include <driver/toolkit/input_routing.h>

namespace {

// Both tests look at ancestors too, so a child inside a hidden or disabled parent is skipped.
bool takesInput(const KxControl* child) {
  return child->isEffectivelyVisible() && child->isEffectivelyEnabled();
}

bool ownKeyHandler(KxControl* control, const KxKeyInput& in) {
  switch (in.event) {
  case KxKeyInput::kChar:
    return control->onChar(in.value, in.shift, in.ctrl, in.alt);
  case KxKeyInput::kKeyUp:
    return control->onKeyUp(in.value, in.shift, in.ctrl, in.alt);
  case KxKeyInput::kKeyDown:
    return control->onKeyDown(in.value, in.shift, in.ctrl, in.alt);
  }
  // An event value outside the enum is not consumed.
  return false;
}

bool ownMouseHandler(KxControl* control, const KxMouseInput& in) {
  switch (in.event) {
  case KxMouseInput::kMove:
    return control->onMouseMove(in.x, in.y, in.left, in.right, in.shift, in.ctrl);
  case KxMouseInput::kDown:
    return control->onMouseDown(in.x, in.y, in.left, in.right, in.shift, in.ctrl);
  case KxMouseInput::kUp:
    return control->onMouseUp(in.x, in.y, in.left, in.right, in.shift, in.ctrl);
  case KxMouseInput::kDoubleClick:
    return control->onDoubleClick(in.x, in.y, in.left, in.right, in.shift, in.ctrl);
  }
  return false;
}

} // namespace

bool offerKey(KxControl* control, const KxKeyInput& input) {
  // Children are asked in list order, so of two overlapping children the one added first wins.
  for (std::int32_t i = 0; i < control->childCount(); ++i) {
    KxControl* child = control->childAt(i);
    if (takesInput(child) && offerKey(child, input)) {
      return true;
    }
  }
  return ownKeyHandler(control, input);
}

bool offerMouse(KxControl* control, const KxMouseInput& input) {
  for (std::int32_t i = 0; i < control->childCount(); ++i) {
    KxControl* child = control->childAt(i);
    // A child whose bounds miss the point is skipped with its whole subtree, so a descendant lying
    // outside its parent's bounds never receives the mouse there.
    if (takesInput(child) && child->bounds().contains(input.x, input.y) && offerMouse(child, input)) {
      return true;
    }
  }
  return ownMouseHandler(control, input);
}
