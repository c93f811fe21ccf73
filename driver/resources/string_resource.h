/*
 * Declares the string resource: its payload is a single string, read and written after the name
 * and id, and its identifiers start with IDS_.
 */
#pragma once

#include <driver/resources/resource.h>

// A text of the user interface.
class KxStringResource : public KxResource {
public:
  KxStringResource(const KxString& displayName, std::uint32_t id);

  KxResource* clone() const override;
  const char* namePrefix() const override { return "IDS_"; }
  void readPayload(KxByteBuffer& in) override { in.readString(text_); }
  void writePayload(KxByteBuffer& out) const override { out.writeString(text_); }

  const KxString& text() const { return text_; }
  void setText(const KxString& text) { text_ = text; }

private:
  KxString text_;
};
