#pragma once

#include <kxtools/inc/kxobject.h>
#include <kxtools/inc/kxstring.h>

#include <cstdint>

// One choice of a list box: its text, whether it is the marked (chosen) one, and a value
// free for the application.
class KxListItem : public KxObject {
public:
  explicit KxListItem(const KxString& itemText) : text(itemText) {}

  KxString text;
  bool marked = false;
  std::int32_t value = 0;
};
