#pragma once

// The two dialog templates as data, read from the same control lists as the resource script,
// for the front end that has no resource templates.
#include <span>

namespace setupui {

enum class ControlKind { Picture, Edit, Radio, DefaultButton, Button, Text, Progress };

struct ControlTemplate {
  ControlKind kind;
  int id;
  const char* text;
  int x, y, width, height; // dialog units
  const char* name;        // what the console calls it
};

struct DialogTemplate {
  int id;
  const char* caption;
  int width, height; // dialog units
  std::span<const ControlTemplate> controls;
};

// Null for an unknown template id.
const DialogTemplate* findDialogTemplate(int templateId);

} // namespace setupui
