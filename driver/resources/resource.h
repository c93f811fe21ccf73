#pragma once

#include <kxtools/inc/kxbytebuffer.h>
#include <kxtools/inc/kxobject.h>
#include <kxtools/inc/kxstring.h>

#include <cstdint>

// One entry of the resource store: an id, the name the generated header gives it, and a
// payload its class defines. Sorted lists order entries by id.
class KxResource : public KxObject {
public:
  KxResource(const KxResource&) = delete;
  KxResource& operator=(const KxResource&) = delete;

  // -1, 0 or +1 by id; only defined between resources.
  std::int32_t compareTo(const KxObject& other) const override;

  // The virtual operations keep this order.
  // A new resource of the same class with the same id, name and payload.
  virtual KxResource* clone() const = 0;
  virtual const char* namePrefix() const = 0;
  virtual void readPayload(KxByteBuffer& in) = 0;
  virtual void writePayload(KxByteBuffer& out) const = 0;

  std::uint32_t id() const { return id_; }
  void setId(std::uint32_t id) { id_ = id; }
  const KxString& name() const { return name_; }
  // Takes a stored name as it is.
  void setName(const KxString& name) { name_ = name; }
  // The identifier for a display name: trimmed, spaces as "_", the decimal id when
  // empty, upper case, with namePrefix() in front.
  KxString normaliseName(const KxString& displayName) const;

  // name (string), id (32-bit), then the payload.
  void readRecord(KxByteBuffer& in);
  void writeRecord(KxByteBuffer& out) const;

protected:
  explicit KxResource(std::uint32_t id) : id_(id) {}

private:
  std::uint32_t id_;
  KxString name_;
};
