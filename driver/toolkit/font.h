#pragma once

#include <kxtools/inc/kxbytebuffer.h>
#include <kxtools/inc/kxstring.h>

#include <cstdint>

// The font of a dialog's text as descriptions carry it. The painter turns it into a
// platform font (KxPainter::selectFont).
class KxFont {
public:
  KxFont() = default;
  KxFont(const KxFont&) = default;
  KxFont& operator=(const KxFont&) = default;
  virtual ~KxFont() = default;

  const KxString& face() const { return face_; }
  std::int32_t height() const { return height_; }
  bool isBold() const { return bold_; }
  bool isItalic() const { return italic_; }
  bool isUnderline() const { return underline_; }
  bool isStrikeout() const { return strikeout_; }

  void setHeight(std::int32_t height) { height_ = height; }
  void setBold(bool flag) { bold_ = flag; }
  void setItalic(bool flag) { italic_ = flag; }
  void setUnderline(bool flag) { underline_ = flag; }
  void setStrikeout(bool flag) { strikeout_ = flag; }

  // face, height, then the bold, italic, underline and strikeout flag bytes.
  void write(KxByteBuffer& out) const;
  void read(KxByteBuffer& in);

private:
  KxString face_{"MS Sans Serif"};
  std::int32_t height_ = 8;
  bool bold_ = true;
  bool italic_ = false;
  bool underline_ = false;
  bool strikeout_ = false;
};
