/*
 * Maps a control description to a new control of the matching class. The kind code is read up
 * front and the reader is passed on whole, so each class's constructor reads the description
 * itself; a dialog also receives the store and the owner window.
 */
#include <driver/toolkit/button.h>
#include <driver/toolkit/check_box.h>
#include <driver/toolkit/control_factory.h>
#include <driver/toolkit/group_box.h>
#include <driver/toolkit/list_box.h>
#include <driver/toolkit/modal_dialog.h>
#include <driver/toolkit/radio_button.h>
#include <driver/toolkit/slider.h>
#include <driver/toolkit/static_text.h>
#include <driver/toolkit/tab_ctrl.h>
#include <driver/toolkit/tab_pane.h>

#include <new>

// A top-level read starts at depth 0.
KxControl* createFromDescription(KxResourceStore* store, KxByteBuffer& buffer, HWND owner) {
  return createFromDescription(store, KxDescriptionReader{buffer, 0}, owner);
}

KxControl* createFromDescription(KxResourceStore* store, const KxDescriptionReader& in, HWND owner) {
  // Depth 32 is still built; 33 and deeper answer null.
  if (in.depth > KxDescriptionReader::kMaxDepth) {
    return nullptr;
  }
  const KxByteBuffer& b = in.buffer;
  // The kind is the four bytes at the read position, low byte first: bytes 0D 00 00 00 give 13, a
  // slider.
  const auto kind =
      static_cast<std::int32_t>(std::uint32_t{b.peek(0)} | (std::uint32_t{b.peek(1)} << 8) |
                                (std::uint32_t{b.peek(2)} << 16) | (std::uint32_t{b.peek(3)} << 24));
  switch (kind) {
  case kKindButton:
    return new (std::nothrow) KxButton(in);
  case kKindCheckBox:
    return new (std::nothrow) KxCheckBox(in);
  case kKindRadioButton:
    return new (std::nothrow) KxRadioButton(in);
  case kKindTabCtrl:
    return new (std::nothrow) KxTabCtrl(in);
  case kKindTabPane:
    return new (std::nothrow) KxTabPane(in);
  case kKindGroupBox:
    return new (std::nothrow) KxGroupBox(in);
  case kKindListBox:
    return new (std::nothrow) KxListBox(in);
  case kKindStaticText:
    return new (std::nothrow) KxStaticText(in);
  case kKindModalDialog:
    return new (std::nothrow) KxModalDialog(store, owner, in);
  case kKindSlider:
    return new (std::nothrow) KxSlider(in);
  // Pop-up lists, pop-ups, arrow buttons, pictures and scroll bars yield null here, as unknown
  // codes do; a failed nothrow allocation above also answers null.
  default:
    return nullptr;
  }
}
