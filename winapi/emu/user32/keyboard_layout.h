#pragma once

// The US keyboard layout of the emulated keyboard: scan codes, characters and the key
// state bits, shared by the input injection, retrieval and TranslateMessage.
#include <winapi/include/winapi.h>

#include <array>
#include <optional>

namespace kxemu::user32 {

using KeyState = std::array<BYTE, 256>;

struct KeyCode {
  BYTE scanCode = 0;
  bool extended = false;
};

KeyCode keyCodeOf(BYTE virtualKey);
// The key as messages name it: VK_SHIFT for either shift key, and so on.
BYTE messageKeyOf(BYTE virtualKey);
// Records a key going down or up: the down bit (0x80), the toggle bit (0x01) flipped on
// each press, and the shared shift, control and alt keys kept with their left and right
// keys.
void applyKey(KeyState& state, BYTE virtualKey, bool down);
bool isDown(const KeyState& state, BYTE virtualKey);

// The character a key gives with the modifiers in `state`, as TranslateMessage makes it.
std::optional<char> characterOf(BYTE virtualKey, const KeyState& state);
// The key and whether shift is needed to type a character; none for characters the layout
// cannot type.
struct TypedKey {
  BYTE virtualKey = 0;
  bool shift = false;
};
std::optional<TypedKey> keyForCharacter(char character);

} // namespace kxemu::user32
