#pragma once

#include <kxtools/inc/kxobject.h>

#include <cstdint>

// Where one dialog description starts in the store image, with its control id and kind.
class KxDialogRecord : public KxObject {
public:
  KxDialogRecord(std::int32_t start, std::int32_t controlId, std::int32_t kindCode)
      : offset(start), id(controlId), kind(kindCode) {}

  std::int32_t offset;
  std::int32_t id;
  std::int32_t kind;
};
