/*
 * Models a US keyboard for emulated input. It maps virtual keys to scan codes, keeps a 256-entry
 * key state with a down bit and a toggle bit per key, and maps keys to characters and back. Within
 * these functions only applyKey changes the state, and isDown and characterOf read it, so a
 * modifier must be applied before characterOf is asked about the key it changes. kPrintable serves
 * both directions of the character mapping, and kSidedKeys ties each generic shift, control and
 * alt key to its left and right keys.
 */
#include <winapi/emu/user32/keyboard_layout.h>

#include <cstring>

namespace kxemu::user32 {

namespace {

// Each entry gives the character with shift up and with shift down; keys that ignore shift repeat
// the same one.
struct Printable {
  BYTE virtualKey;
  char plain;
  char shifted;
};

// The keys that type a character; letters are handled on their own.
constexpr Printable kPrintable[] = {
    {'0', '0', ')'},           {'1', '1', '!'},          {'2', '2', '@'},
    {'3', '3', '#'},           {'4', '4', '$'},          {'5', '5', '%'},
    {'6', '6', '^'},           {'7', '7', '&'},          {'8', '8', '*'},
    {'9', '9', '('},           {VK_SPACE, ' ', ' '},     {VK_OEM_1, ';', ':'},
    {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},
    {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},
    {VK_OEM_7, '\'', '"'},     {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},
    {VK_SUBTRACT, '-', '-'},   {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},
    {VK_TAB, '\t', '\t'},      {VK_RETURN, '\r', '\r'},  {VK_ESCAPE, '\x1b', '\x1b'},
    {VK_BACK, '\b', '\b'},
};

struct ScanCode {
  BYTE virtualKey;
  BYTE scanCode;
  bool extended;
};

// The first matching entry wins. Generic and left modifiers share a code with extended clear;
// right control, right alt and the navigation keys reuse codes that other keys or the number pad
// also use, told apart by extended.
constexpr ScanCode kScanCodes[] = {
    {VK_ESCAPE, 0x01, false},     {'1', 0x02, false},         {'2', 0x03, false},
    {'3', 0x04, false},           {'4', 0x05, false},         {'5', 0x06, false},
    {'6', 0x07, false},           {'7', 0x08, false},         {'8', 0x09, false},
    {'9', 0x0A, false},           {'0', 0x0B, false},         {VK_OEM_MINUS, 0x0C, false},
    {VK_OEM_PLUS, 0x0D, false},   {VK_BACK, 0x0E, false},     {VK_TAB, 0x0F, false},
    {'Q', 0x10, false},           {'W', 0x11, false},         {'E', 0x12, false},
    {'R', 0x13, false},           {'T', 0x14, false},         {'Y', 0x15, false},
    {'U', 0x16, false},           {'I', 0x17, false},         {'O', 0x18, false},
    {'P', 0x19, false},           {VK_OEM_4, 0x1A, false},    {VK_OEM_6, 0x1B, false},
    {VK_RETURN, 0x1C, false},     {VK_CONTROL, 0x1D, false},  {VK_LCONTROL, 0x1D, false},
    {VK_RCONTROL, 0x1D, true},    {'A', 0x1E, false},         {'S', 0x1F, false},
    {'D', 0x20, false},           {'F', 0x21, false},         {'G', 0x22, false},
    {'H', 0x23, false},           {'J', 0x24, false},         {'K', 0x25, false},
    {'L', 0x26, false},           {VK_OEM_1, 0x27, false},    {VK_OEM_7, 0x28, false},
    {VK_OEM_3, 0x29, false},      {VK_SHIFT, 0x2A, false},    {VK_LSHIFT, 0x2A, false},
    {VK_OEM_5, 0x2B, false},      {'Z', 0x2C, false},         {'X', 0x2D, false},
    {'C', 0x2E, false},           {'V', 0x2F, false},         {'B', 0x30, false},
    {'N', 0x31, false},           {'M', 0x32, false},         {VK_OEM_COMMA, 0x33, false},
    {VK_OEM_PERIOD, 0x34, false}, {VK_OEM_2, 0x35, false},    {VK_DIVIDE, 0x35, true},
    {VK_RSHIFT, 0x36, false},     {VK_MULTIPLY, 0x37, false}, {VK_MENU, 0x38, false},
    {VK_LMENU, 0x38, false},      {VK_RMENU, 0x38, true},     {VK_SPACE, 0x39, false},
    {VK_CAPITAL, 0x3A, false},    {VK_NUMLOCK, 0x45, false},  {VK_SCROLL, 0x46, false},
    {VK_HOME, 0x47, true},        {VK_UP, 0x48, true},        {VK_PRIOR, 0x49, true},
    {VK_SUBTRACT, 0x4A, false},   {VK_LEFT, 0x4B, true},      {VK_RIGHT, 0x4D, true},
    {VK_ADD, 0x4E, false},        {VK_END, 0x4F, true},       {VK_DOWN, 0x50, true},
    {VK_NEXT, 0x51, true},        {VK_INSERT, 0x52, true},    {VK_DELETE, 0x53, true},
    {VK_DECIMAL, 0x53, false},    {VK_LWIN, 0x5B, true},      {VK_RWIN, 0x5C, true},
    {VK_APPS, 0x5D, true},        {VK_F1 + 10, 0x57, false},  {VK_F1 + 11, 0x58, false},
};

// The number pad's digits, with num lock on.
constexpr BYTE kNumberPadScanCodes[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

struct SidedKey {
  BYTE shared;
  BYTE left;
  BYTE right;
};

constexpr SidedKey kSidedKeys[] = {
    {VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
    {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
    {VK_MENU, VK_LMENU, VK_RMENU},
};

// Sets or clears the down bit; the toggle bit flips only on an up-to-down change, so a repeated
// down while held leaves it alone. Example: state 0x00, down gives 0x81, up gives 0x01, down again
// gives 0x80.
void setKey(KeyState& state, BYTE virtualKey, bool down) {
  if (down && (state[virtualKey] & 0x80) == 0) {
    state[virtualKey] ^= 0x01;
  }
  state[virtualKey] = static_cast<BYTE>(down ? (state[virtualKey] | 0x80) : (state[virtualKey] & ~0x80));
}

} // namespace

// Looks in kScanCodes first, then derives the number pad digits and F1 to F10; F11 and F12 are
// table entries because their codes do not follow F10's. An unknown key gives scan code 0, not
// extended.
KeyCode keyCodeOf(BYTE virtualKey) {
  for (const ScanCode& code : kScanCodes) {
    if (code.virtualKey == virtualKey) {
      return KeyCode{code.scanCode, code.extended};
    }
  }
  if (virtualKey >= VK_NUMPAD0 && virtualKey < VK_NUMPAD0 + 10) {
    // Indexed by digit, so VK_NUMPAD7 gives 0x47.
    return KeyCode{kNumberPadScanCodes[virtualKey - VK_NUMPAD0], false};
  }
  if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 10) {
    // The ten keys run on from F1 in order: F4 gives 0x3B + 3 = 0x3E.
    return KeyCode{static_cast<BYTE>(0x3B + virtualKey - VK_F1), false};
  }
  return KeyCode{};
}

// Left and right keys become their shared key; every other key, the shared ones included, comes
// back unchanged.
BYTE messageKeyOf(BYTE virtualKey) {
  for (const SidedKey& key : kSidedKeys) {
    if (virtualKey == key.left || virtualKey == key.right) {
      return key.shared;
    }
  }
  return virtualKey;
}

// A shared key given alone is recorded as its left key, then the shared key is recomputed from
// both sides. Example: left shift down, right shift down, left shift up leaves VK_SHIFT down until
// right shift goes up.
void applyKey(KeyState& state, BYTE virtualKey, bool down) {
  for (const SidedKey& key : kSidedKeys) {
    if (virtualKey == key.shared || virtualKey == key.left || virtualKey == key.right) {
      setKey(state, virtualKey == key.shared ? key.left : virtualKey, down);
      const bool either = isDown(state, key.left) || isDown(state, key.right);
      // Going through setKey, the shared key's toggle bit flips each time either side goes down
      // while both were up.
      setKey(state, key.shared, either);
      return;
    }
  }
  setKey(state, virtualKey, down);
}

bool isDown(const KeyState& state, BYTE virtualKey) { return (state[virtualKey] & 0x80) != 0; }

// Caps lock counts by its toggle bit, not by whether it is held.
std::optional<char> characterOf(BYTE virtualKey, const KeyState& state) {
  const bool shift = isDown(state, VK_SHIFT);
  const bool control = isDown(state, VK_CONTROL);
  const bool capsLock = (state[VK_CAPITAL] & 0x01) != 0;
  // Control together with alt types nothing, whatever the key.
  if (control && isDown(state, VK_MENU)) {
    return std::nullopt;
  }
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    if (control) {
      // Ctrl+C gives 3, Ctrl+Z gives 26.
      return static_cast<char>(virtualKey - 'A' + 1);
    }
    // Shift and caps lock cancel each other: with both, 'Q' types 'q'.
    return static_cast<char>(shift != capsLock ? virtualKey : virtualKey - 'A' + 'a');
  }
  // Number pad digits ignore shift and control.
  if (virtualKey >= VK_NUMPAD0 && virtualKey < VK_NUMPAD0 + 10) {
    return static_cast<char>('0' + virtualKey - VK_NUMPAD0);
  }
  if (control) {
    // The control characters a US keyboard types besides Ctrl+letter.
    switch (virtualKey) {
    case VK_OEM_4:
      return '\x1b';
    case VK_OEM_5:
      return '\x1c';
    case VK_OEM_6:
      return '\x1d';
    case VK_RETURN:
      return '\n';
    case VK_BACK:
      return '\x7f';
    case VK_ESCAPE:
    // Escape and space type their usual character with control too, so they go on to the table.
    case VK_SPACE:
      break;
    default:
      return std::nullopt;
    }
  }
  for (const Printable& key : kPrintable) {
    if (key.virtualKey == virtualKey) {
      return shift ? key.shifted : key.plain;
    }
  }
  return std::nullopt;
}

// Letters map by case, with uppercase needing shift. Any other character takes the first
// kPrintable entry that types it, with each entry's plain character checked before its shifted
// one; '+' gives VK_OEM_PLUS with shift.
std::optional<TypedKey> keyForCharacter(char character) {
  if (character >= 'a' && character <= 'z') {
    return TypedKey{static_cast<BYTE>(character - 'a' + 'A'), false};
  }
  if (character >= 'A' && character <= 'Z') {
    return TypedKey{static_cast<BYTE>(character), true};
  }
  // The main keys before the number pad, which types some of the same characters.
  for (const Printable& key : kPrintable) {
    // This range covers the number pad operators in the table, so '*' comes from shifted '8' and
    // never from VK_MULTIPLY.
    if (key.virtualKey >= VK_NUMPAD0 && key.virtualKey <= VK_DIVIDE) {
      continue;
    }
    if (key.plain == character) {
      return TypedKey{key.virtualKey, false};
    }
    if (key.shifted == character) {
      return TypedKey{key.virtualKey, true};
    }
  }
  return std::nullopt;
}

} // namespace kxemu::user32
