/*
 * Turns a resource store and its dialog controls into build outputs. buildStoreImage serialises
 * the palette, the dialog descriptions and both resource tables into a byte image, and writes the
 * matching #define header at the same time. storeTextOf compresses and text-encodes that image.
 * generatedSources splits the text into C++ sources whose functions append it back into a buffer.
 * compileResources runs these steps in that order and writes every file.
 */
#include <driver/resources/resource.h>
#include <driver/resources/resource_compiler.h>
#include <driver/resources/resource_store.h>
#include <driver/toolkit/control.h>
#include <kxtools/inc/kxlzw.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

std::string formatted(const char* format, ...) KX_PRINTF_FORMAT(1, 2);

// A printf-style text of any length.
std::string formatted(const char* format, ...) {
  std::va_list values;
  va_start(values, format);
  std::va_list again;
  va_copy(again, values);
  // The first pass, with a null target, only measures the text. The va_copy keeps a second list
  // because this call uses up values. A negative result leaves an empty string.
  const int length = std::vsnprintf(nullptr, 0, format, values);
  va_end(values);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  // The size passed is size()+1 so that it counts the terminator vsnprintf writes after the text.
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// Above this many lines still to be written, a source file takes kChainedLines and hands
// the rest to the next file; compilers choke on a single function with too many lines.
constexpr std::int32_t kMaxUnchainedLines = 10000;
// Example: a text of 12,000 lines is over the limit, so file 1 takes 5,000 lines and chains. The
// remaining 7,000 are not over 10,000, so file 2 takes them all and ends the chain.
constexpr std::int32_t kChainedLines = 5000;

void writeDialogs(const KxList& dialogs, KxByteBuffer& image) {
  // Each description is preceded by its byte length, so readDialogRecords can step over any record
  // by its size.
  image.writeUInt32(static_cast<std::uint32_t>(dialogs.count()));
  for (std::int32_t i = 0; i < dialogs.count(); ++i) {
    KxByteBuffer description;
    static_cast<const KxControl*>(dialogs.at(i))->writeDescription(description);
    image.writeUInt32(static_cast<std::uint32_t>(description.length()));
    image.write(description.data(), description.length());
  }
}

void writeTable(const KxSortedList& table, const char* title, KxByteBuffer& image, std::string& header) {
  header += formatted("\n// %s\n", title);
  // Each record goes into its own nested buffer, and the whole table into one more. This matches
  // loadTable, which reads one buffer and then one buffer per resource.
  KxByteBuffer entries;
  for (std::int32_t i = 0; i < table.count(); ++i) {
    const auto* resource = static_cast<const KxResource*>(table.at(i));
    KxByteBuffer record;
    resource->writeRecord(record);
    entries.writeBuffer(record);
    header +=
        formatted("#define %-40s %9u\n", resource->name().text(), static_cast<unsigned>(resource->id()));
  }
  image.writeBuffer(entries);
  header += formatted("// END of %s\n\n", title);
}

void cutToLength(KxByteBuffer& buffer) { buffer.resize(buffer.length()); }

using FilePointer = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The deleter closes the file on every early return. Callers release the pointer when they want to
// close the file themselves and check the result.
FilePointer openFile(const std::string& name, const char* mode) {
  return FilePointer(std::fopen(name.c_str(), mode), &std::fclose);
}

bool writeAll(std::FILE* file, const void* bytes, std::size_t size) {
  // A zero size counts as written, without any call to fwrite.
  return size == 0 || std::fwrite(bytes, 1, size, file) == size;
}

} // namespace

void buildStoreImage(const KxResourceStore& store, const KxList& dialogs, KxByteBuffer& image,
                     std::string& header) {
  // All 15 palette entries come first, in index order, which is where readPalette looks for them.
  for (std::int32_t i = 0; i < KxResourceStore::kPaletteSize; ++i) {
    store.colour(i).write(image);
  }
  writeDialogs(dialogs, image);
  // The header text is assigned here rather than appended to, so whatever the string held before
  // is discarded.
  header = "////////////////////////////////\n"
           "// ferrowave Resource Header//\n"
           "////////////////////////////////\n"
           "class KxByteBuffer;\n"
           "extern void xgf_buildResources(KxByteBuffer &cBuffer);\n\n";
  writeTable(store.strings(), "String resources", image, header);
  writeTable(store.bitmaps(), "Bitmap resources", image, header);
  header += "////////////////////////////////\n"
            "// END of Resource Header     //\n"
            "////////////////////////////////\n";
}

KxByteBuffer storeTextOf(KxByteBuffer& image) {
  cutToLength(image);
  // The image is rewound so that the compressor reads from its first byte.
  image.rewind();
  KxByteBuffer code;
  KxLzw().compress(image, code);
  cutToLength(code);
  KxByteBuffer text;
  text.encodeText(code);
  cutToLength(text);
  return text;
}

std::vector<KxGeneratedSource> generatedSources(const std::string& basePath, const KxByteBuffer& text) {
  std::vector<KxGeneratedSource> files;
  const auto* characters = reinterpret_cast<const char*>(text.data());
  const std::int32_t length = text.length();
  // Counted as the lines of the text plus one, whether or not the last line is partial.
  std::int32_t linesLeft = length / kStoreTextLineLength + 1;
  std::int32_t position = 0;
  for (int number = 1; position < length; ++number) {
    const bool chained = linesLeft > kMaxUnchainedLines;
    const std::int32_t maxLines = chained ? kChainedLines : kMaxUnchainedLines;
    KxGeneratedSource file;
    // File 1 is base.cpp and defines xgf_buildResources. File n, for n > 1, is base_(n-1).cpp and
    // defines xgf_buildResources_(n-1).
    file.name = number == 1 ? basePath + ".cpp" : formatted("%s_%d.cpp", basePath.c_str(), number - 1);
    std::string& out = file.contents;
    // The wrapper around each line, cBuffer.write with the quotes, comma, count and newline, takes
    // 22 characters, which fits within the 24 allowed per line. The extra 512 covers the banners.
    out.reserve(static_cast<std::size_t>(maxLines) * (kStoreTextLineLength + 24) + 512);
    out += "////////////////////////////////\n";
    out += formatted("// ferrowave Resource File %d\n", number - 1);
    out += "////////////////////////////////\n"
           "#include <kxtools/inc/kxbytebuffer.h>\n";
    if (chained) {
      // Declares the next file's function: file number n calls xgf_buildResources_n, which file
      // n+1 defines.
      out += formatted("extern void xgf_buildResources_%d(KxByteBuffer &cBuffer);\n\n", number);
    }
    out += number == 1 ? std::string("void xgf_buildResources(KxByteBuffer &cBuffer){\n")
                       : formatted("void xgf_buildResources_%d(KxByteBuffer &cBuffer){\n", number - 1);
    for (std::int32_t line = 0; line < maxLines && position < length; ++line, --linesLeft) {
      const std::int32_t count = std::min(kStoreTextLineLength, length - position);
      out += "cBuffer.write(\"";
      out.append(characters + position, static_cast<std::size_t>(count));
      out += formatted("\",%d);\n", count);
      position += count;
    }
    if (chained) {
      out += formatted("   xgf_buildResources_%d(cBuffer);\n", number);
    }
    out += "}\n"
           "////////////////////////////////\n"
           "// END of Resource File       //\n"
           "////////////////////////////////\n";
    files.push_back(std::move(file));
  }
  return files;
}

bool compileResources(const KxResourceStore& store, const char* basePath, const KxList& dialogs) {
  const std::string base(basePath);
  FilePointer header = openFile(base + ".h", "w");
  if (!header) {
    return false;
  }
  // A failure here returns after the header file was already opened with "w", so base.h is left
  // created and empty.
  FilePointer storeFile = openFile(base + ".xrc", "wb");
  if (!storeFile) {
    return false;
  }
  KxByteBuffer image;
  std::string headerText;
  buildStoreImage(store, dialogs, image, headerText);
  const KxByteBuffer text = storeTextOf(image);
  // Each write and close is still attempted after an earlier failure; written only records whether
  // all of them succeeded.
  bool written = writeAll(header.get(), headerText.data(), headerText.size());
  written = writeAll(storeFile.get(), text.data(), static_cast<std::size_t>(text.length())) && written;
  // release hands the FILE over to fclose, so its result can be checked and the deleter does not
  // close the file a second time.
  written = std::fclose(header.release()) == 0 && written;
  written = std::fclose(storeFile.release()) == 0 && written;
  for (const KxGeneratedSource& source : generatedSources(base, text)) {
    FilePointer file = openFile(source.name, "w");
    // A source file that cannot be created stops the loop, and the files written before it remain.
    if (!file) {
      return false;
    }
    written = writeAll(file.get(), source.contents.data(), source.contents.size()) && written;
    written = std::fclose(file.release()) == 0 && written;
  }
  return written;
}
