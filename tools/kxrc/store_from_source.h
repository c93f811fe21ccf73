#pragma once

// A resource store filled from a reviewable source: the palette entries, the strings, and
// the bitmaps imported from their files.
#include <tools/kxrc/resource_source.h>

#include <string>
#include <vector>

class KxResourceStore;

// The path of a file of the machine as the store's bitmap import names it: the file
// itself on Windows, its emulated name on the emulated system.
std::string platformPathOf(const std::string& hostPath);

// folder: where the source file lies, for the bitmap files' relative paths. Each bitmap
// that cannot be imported adds "LINE: what is wrong" to errors. True without errors.
bool fillStore(const ResourceSource& source, const std::string& folder, KxResourceStore& store,
               std::vector<std::string>& errors);
