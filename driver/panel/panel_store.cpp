/*
 * Fills the given store from the resource text that driverStoreText returns.
 */
#include <driver/panel/panel_store.h>
#include <driver/resources/driver_store.h>
#include <driver/resources/resource_store.h>

bool loadPanelStore(KxResourceStore& store) {
  KxByteBuffer text = driverStoreText();
  return store.load(text);
}
