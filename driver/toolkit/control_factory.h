#pragma once

#include <driver/toolkit/control.h>
#include <winapi/include/winapi.h>

// Creates the control a description describes, by the kind code at the buffer's read
// position: buttons, check boxes, radio buttons, tab controls and panes, group boxes, list
// boxes, static texts, sliders, and dialogs (with the store and owner). Every other kind,
// and a description nested too deeply, yields none.
KxControl* createFromDescription(KxResourceStore* store, KxByteBuffer& buffer, HWND owner);
KxControl* createFromDescription(KxResourceStore* store, const KxDescriptionReader& in, HWND owner);
