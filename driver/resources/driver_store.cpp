/*
 * Returns a new buffer that xgf_buildResources has filled.
 */
#include <driver/resources/driver_store.h>
#include <driver/resources/generated/driver_store.h>

KxByteBuffer driverStoreText() {
  KxByteBuffer text;
  xgf_buildResources(text);
  return text;
}
