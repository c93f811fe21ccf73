#pragma once

class KxResourceStore;

// Fills the store with the control panel's texts and pictures, the resources compiled into
// the library. False when they could not all be read.
bool loadPanelStore(KxResourceStore& store);
