#pragma once

// The driver's own resource store: the control panel's texts and header bitmap, compiled
// in from driver/resources/store by the resource compiler.
#include <kxtools/inc/kxbytebuffer.h>

// The store text, ready for KxResourceStore::load.
KxByteBuffer driverStoreText();
