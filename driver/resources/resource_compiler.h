#pragma once

// The tool side of the resource system: a store and its dialogs become a resource header
// with one #define per resource, the store text, and generated sources that append the
// store text, line by line, to a byte buffer (xgf_buildResources) for the driver library
// to build in. The driver library never runs it.
#include <kxtools/inc/kxbytebuffer.h>
#include <kxtools/inc/kxlist.h>

#include <cstdint>
#include <string>
#include <vector>

class KxResourceStore;

// Characters of the store text per generated source line.
inline constexpr std::int32_t kStoreTextLineLength = 78;

// Writes base + ".h", base + ".xrc" (the store text without line breaks), base + ".cpp"
// and, for long texts, base + "_1.cpp", base + "_2.cpp", ... `dialogs` holds the dialog
// controls whose descriptions the store carries. False when a file cannot be created:
// without the header nothing is written; files written before the failing one stay.
bool compileResources(const KxResourceStore& store, const char* basePath, const KxList& dialogs);

// The steps, for tools that want the outputs in memory.
// The store image (palette, dialog descriptions, string table, bitmap table) and the
// resource header that names its resources.
void buildStoreImage(const KxResourceStore& store, const KxList& dialogs, KxByteBuffer& image,
                     std::string& header);
// The image LZW-compressed and text-encoded; the image and the text are cut to their
// written lengths.
KxByteBuffer storeTextOf(KxByteBuffer& image);

struct KxGeneratedSource {
  std::string name;
  std::string contents;
};
// The generated source files for a store text, in their order: the first defines
// xgf_buildResources, and a long text is spread over files that call the next one.
std::vector<KxGeneratedSource> generatedSources(const std::string& basePath, const KxByteBuffer& text);
