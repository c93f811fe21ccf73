#pragma once

#include <driver/toolkit/control.h>

#include <cstdint>

// Keyboard input on its way through a control tree.
struct KxKeyInput {
  enum Event { kChar, kKeyUp, kKeyDown };
  Event event;
  std::int32_t value; // the character, the virtual key or the key code
  bool shift;
  bool ctrl;
  bool alt;
};

// Mouse input on its way through a control tree, in dialog client coordinates.
struct KxMouseInput {
  enum Event { kMove, kDown, kUp, kDoubleClick };
  Event event;
  std::int32_t x;
  std::int32_t y;
  bool left;
  bool right;
  bool shift;
  bool ctrl;
};

// Offers the input to each effectively visible and enabled child's subtree in list order
// (for the mouse only children whose bounds contain the point), then, when none took it,
// to the control's own handler. Answers whether it was consumed.
bool offerKey(KxControl* control, const KxKeyInput& input);
bool offerMouse(KxControl* control, const KxMouseInput& input);
