/*
 * Fills a store from a parsed source: palette colours first, then strings, then bitmaps. Bitmap
 * paths are joined to the source's folder, turned into the path form the platform's import reads,
 * and imported. Only bitmap problems are reported, each with the source line that named the
 * bitmap.
 */
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/resource_store.h>
#include <driver/resources/string_resource.h>
#include <tools/kxrc/store_from_source.h>

#include <filesystem>

#ifndef _WIN32
#include <winapi/include/emu/kxemu.h>
#endif

std::string platformPathOf(const std::string& hostPath) {
  // The path is made absolute against the current directory first, since the emulated name is
  // formed from a full host path.
  const std::string absolute = std::filesystem::absolute(hostPath).string();
#ifdef _WIN32
  return absolute;
#else
  return kxemu::windowsPath(absolute);
#endif
}

bool fillStore(const ResourceSource& source, const std::string& folder, KxResourceStore& store,
               std::vector<std::string>& errors) {
  const std::size_t before = errors.size();
  for (const ResourceSourcePaletteEntry& entry : source.palette) {
    store.setColour(entry.index, KxColour(entry.red, entry.green, entry.blue));
  }
  for (const ResourceSourceString& entry : source.strings) {
    // A string the store does not add is skipped without a message; duplicate ids were already
    // rejected by readResourceSource.
    if (KxStringResource* resource = store.addString(entry.name.c_str(), entry.id)) {
      resource->setText(entry.text.c_str());
    }
  }
  for (const ResourceSourceBitmap& entry : source.bitmaps) {
    const std::string file = (std::filesystem::path(folder) / entry.file).string();
    KxBitmapResource* resource = store.addBitmap(entry.name.c_str(), entry.id);
    if (resource == nullptr) {
      continue;
    }
    const std::string where = std::to_string(entry.line) + ": ";
    if (!resource->importFile(platformPathOf(file).c_str())) {
      errors.push_back(where + "cannot read the bitmap file " + file);
    } else if (resource->pixels() == nullptr) {
      errors.push_back(where + file + " holds no bitmap (an icon or an empty picture)");
    }
  }
  return errors.size() == before;
}
