/*
 * Turns the text of an input script into InputStep values. parseInputScript walks the lines, drops
 * carriage returns, and skips blank lines and lines starting with '#'. parseLine splits each
 * remaining line into words, handles "type" on its own, and looks every other command up in
 * kCommands to check its argument count before parseArguments fills in the step's numbers, keys,
 * button, area or text. The first bad line stops parsing and reports its 1-based line number and
 * reason. The caller's step list is replaced only when every line parses.
 */
#include <winapi/emu/user32/keyboard_layout.h>
#include <winapi/include/emu/input_script.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace kxemu {

namespace {

struct KeyName {
  const char* name;
  BYTE key;
};

// Matched against the upper-cased word, so names are case-insensitive; several names share one
// key, such as ESC and ESCAPE.
constexpr KeyName kKeyNames[] = {
    {"BACK", VK_BACK},      {"BACKSPACE", VK_BACK}, {"TAB", VK_TAB},       {"RETURN", VK_RETURN},
    {"ENTER", VK_RETURN},   {"SHIFT", VK_SHIFT},    {"CTRL", VK_CONTROL},  {"CONTROL", VK_CONTROL},
    {"ALT", VK_MENU},       {"MENU", VK_MENU},      {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},
    {"SPACE", VK_SPACE},    {"PRIOR", VK_PRIOR},    {"PAGEUP", VK_PRIOR},  {"NEXT", VK_NEXT},
    {"PAGEDOWN", VK_NEXT},  {"END", VK_END},        {"HOME", VK_HOME},     {"LEFT", VK_LEFT},
    {"UP", VK_UP},          {"RIGHT", VK_RIGHT},    {"DOWN", VK_DOWN},     {"INSERT", VK_INSERT},
    {"DELETE", VK_DELETE},  {"DEL", VK_DELETE},     {"LSHIFT", VK_LSHIFT}, {"RSHIFT", VK_RSHIFT},
    {"LCTRL", VK_LCONTROL}, {"RCTRL", VK_RCONTROL}, {"LALT", VK_LMENU},    {"RALT", VK_RMENU},
};

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

bool parseNumber(const std::string& word, long& value) {
  // A hex number needs "0x" or "0X" and at least one digit, so "0x" alone is read as decimal and
  // fails. "0x1F" gives 31, and "-5" gives -5.
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  const char* first = word.data() + (hex ? 2 : 0);
  const char* last = word.data() + word.size();
  const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
  // The whole word must be consumed and must fit a long, so "12ab" fails, and so does an
  // overflowing number.
  return error == std::errc() && end == last && first != last;
}

// One key of a chord: a name, a letter or digit, F1 to F24, or a number from 1 to 254.
bool parseKey(const std::string& word, BYTE& key) {
  const std::string name = upper(word);
  for (const KeyName& known : kKeyNames) {
    if (name == known.name) {
      key = known.key;
      return true;
    }
  }
  // A single letter or digit becomes its upper-case character code, which equals the virtual key
  // code for A to Z and 0 to 9; "a" gives 0x41.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])) != 0) {
    key = static_cast<BYTE>(name[0]);
    return true;
  }
  long number = 0;
  // "F5" gives VK_F1 + 4. "F0" and "F25" fall through to the number test, which fails on the
  // letter.
  if (name.size() > 1 && name[0] == 'F' && parseNumber(name.substr(1), number) && number >= 1 &&
      number <= 24) {
    key = static_cast<BYTE>(VK_F1 + number - 1);
    return true;
  }
  // Names are tried first, so a plain number only reaches this test when nothing else matched;
  // "13" and "0x0D" both give key 13.
  if (parseNumber(word, number) && number >= 1 && number <= 254) {
    key = static_cast<BYTE>(number);
    return true;
  }
  return false;
}

// "ctrl+shift+s" appends VK_CONTROL, VK_SHIFT and 'S' in order. An empty part, as in "ctrl+" or
// "a++b", is reported as the unknown key "".
bool parseChord(const std::string& word, std::vector<BYTE>& keys, std::string& problem) {
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = word.find('+', start);
    const std::string part = word.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    BYTE key = 0;
    if (part.empty() || !parseKey(part, key)) {
      problem = "unknown key \"" + part + "\"";
      return false;
    }
    keys.push_back(key);
    if (plus == std::string::npos) {
      return true;
    }
    start = plus + 1;
  }
}

// Coordinates fit the signed 16-bit halves of a mouse message.
bool parseCoordinates(const std::vector<std::string>& words, std::size_t count, InputStep& step,
                      std::string& problem) {
  // words[0] is the command, so the coordinates start at words[1]; the count was already checked
  // against kCommands.
  for (std::size_t i = 1; i <= count; ++i) {
    long value = 0;
    if (!parseNumber(words[i], value) || value < -32768 || value > 32767) {
      problem = "\"" + words[i] + "\" is not a coordinate";
      return false;
    }
    step.numbers.push_back(static_cast<LONG>(value));
  }
  return true;
}

bool parseButton(const std::string& word, MouseButton& button) {
  const std::string name = upper(word);
  const std::pair<const char*, MouseButton> buttons[] = {
      {"LEFT", MouseButton::Left}, {"RIGHT", MouseButton::Right}, {"MIDDLE", MouseButton::Middle}};
  for (const auto& [known, value] : buttons) {
    if (name == known) {
      button = value;
      return true;
    }
  }
  return false;
}

bool parseArea(const std::string& word, InputStep::Area& area) {
  const std::string name = upper(word);
  const std::pair<const char*, InputStep::Area> areas[] = {{"FRAME", InputStep::Area::Frame},
                                                           {"CLIENT", InputStep::Area::Client},
                                                           {"SCREEN", InputStep::Area::Screen}};
  for (const auto& [known, value] : areas) {
    if (name == known) {
      area = value;
      return true;
    }
  }
  return false;
}

struct Command {
  const char* name;
  InputStep::Kind kind;
  // Together with most, this bounds words.size() - 1 before parseArguments runs, so the words it
  // reads are known to exist.
  std::size_t fewest; // words after the command
  std::size_t most;
};

// "type" is absent because parseLine handles it before this lookup, keeping the rest of its line
// as free text.
constexpr Command kCommands[] = {
    {"move", InputStep::Kind::Move, 2, 2},   {"click", InputStep::Kind::Click, 2, 3},
    {"drag", InputStep::Kind::Drag, 4, 4},   {"key", InputStep::Kind::Key, 1, 1},
    {"wait", InputStep::Kind::Wait, 1, 1},   {"snapshot", InputStep::Kind::Snapshot, 1, 2},
    {"close", InputStep::Kind::Close, 0, 0},
};

bool parseArguments(const std::vector<std::string>& words, InputStep& step, std::string& problem) {
  switch (step.kind) {
  case InputStep::Kind::Move:
    return parseCoordinates(words, 2, step, problem);
  case InputStep::Kind::Click:
    // The button word is optional; without it, step.button keeps its initial value.
    if (words.size() == 4 && !parseButton(words[3], step.button)) {
      problem = "unknown button \"" + words[3] + "\" (left, right or middle)";
      return false;
    }
    return parseCoordinates(words, 2, step, problem);
  case InputStep::Kind::Drag:
    return parseCoordinates(words, 4, step, problem);
  case InputStep::Kind::Key:
    return parseChord(words[1], step.keys, problem);
  case InputStep::Kind::Wait: {
    long ms = 0;
    // Waits are limited to 0 to 600000 milliseconds, which is ten minutes.
    if (!parseNumber(words[1], ms) || ms < 0 || ms > 600000) {
      problem = "\"" + words[1] + "\" is not a time in milliseconds (0 to 600000)";
      return false;
    }
    step.numbers.push_back(static_cast<LONG>(ms));
    return true;
  }
  case InputStep::Kind::Snapshot:
    // The file name is kept as written; the runner joins it with the snapshot folder later.
    step.text = words[1];
    if (words.size() == 3 && !parseArea(words[2], step.area)) {
      problem = "unknown snapshot area \"" + words[2] + "\" (frame, client or screen)";
      return false;
    }
    return true;
  case InputStep::Kind::Type:
  case InputStep::Kind::Close:
    return true;
  }
  return true;
}

bool parseLine(const std::string& line, InputStep& step, std::string& problem) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) {
    words.push_back(word);
  }
  // The caller passes only non-blank lines that start with a non-space, so words has at least one
  // entry.
  if (words[0] == "type") {
    // The text is the rest of the line after one space, spaces and all.
    const std::size_t at = line.find("type") + 4;
    step.kind = InputStep::Kind::Type;
    step.text = at < line.size() ? line.substr(at + 1) : std::string();
    if (step.text.empty()) {
      problem = "nothing to type";
      return false;
    }
    // Every character is checked here, so the runner's typeText call never meets a character it
    // cannot type.
    for (char character : step.text) {
      if (!user32::keyForCharacter(character)) {
        problem = "cannot type the character code " + std::to_string(static_cast<unsigned char>(character));
        return false;
      }
    }
    return true;
  }
  const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& known) { return words[0] == known.name; });
  if (command == std::end(kCommands)) {
    problem = "unknown step \"" + words[0] + "\"";
    return false;
  }
  const std::size_t count = words.size() - 1;
  // For example, "click" with one argument gives "\"click\" takes 2 to 3 arguments, not 1", and
  // "key" gives "takes 1 argument".
  if (count < command->fewest || count > command->most) {
    problem = "\"" + words[0] + "\" takes " + std::to_string(command->fewest) +
              (command->most != command->fewest ? " to " + std::to_string(command->most) : std::string()) +
              " argument" + (command->most == 1 ? "" : "s") + ", not " + std::to_string(count);
    return false;
  }
  step.kind = command->kind;
  return parseArguments(words, step, problem);
}

} // namespace

bool parseInputScript(const std::string& text, std::vector<InputStep>& steps, InputScriptError& error) {
  std::istringstream lines(text);
  int number = 0;
  std::vector<InputStep> parsed;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    // Strips the carriage return of CRLF line endings so that it does not become part of the last
    // word.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') {
      continue;
    }
    InputStep step;
    // The number counts skipped blank and comment lines too, so it matches the line in the script
    // file.
    step.line = number;
    std::string problem;
    if (!parseLine(line.substr(first), step, problem)) {
      error = InputScriptError{number, problem};
      return false;
    }
    parsed.push_back(std::move(step));
  }
  // Reached only when every line parsed, so a failed parse leaves the caller's steps untouched.
  steps = std::move(parsed);
  return true;
}

} // namespace kxemu
