#include <driver/panel/panel_store.h>
#include <driver/resources/resource_store.h>

bool loadPanelStore(KxResourceStore& store) {
  // The library's compiled resources are not part of this build yet: the panel opens with
  // an empty store, its texts left to the pages' own.
  KxByteBuffer text;
  return store.load(text);
}
