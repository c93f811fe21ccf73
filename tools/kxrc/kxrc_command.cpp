/*
 * Implements the three subcommands behind runKxrc. build and check both turn a source file into a
 * store through readResourceSource and fillStore. build then writes the outputs with
 * compileResources, while check regenerates them in memory and compares each one with the file on
 * disk. dump loads a store text or generated source, prints it, and can write its bitmaps as PNG
 * files. Each path returns one of the exit codes, which runKxrc passes back unchanged; problems go
 * to err and progress lines to out.
 */
#include <driver/resources/bitmap_resource.h>
#include <driver/resources/resource_compiler.h>
#include <driver/resources/resource_store.h>
#include <tools/kxrc/kxrc_command.h>
#include <tools/kxrc/png_file.h>
#include <tools/kxrc/resource_source.h>
#include <tools/kxrc/store_dump.h>
#include <tools/kxrc/store_from_source.h>
#include <tools/kxrc/store_text_file.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// These values become the process's exit status and are listed in the help footer, so renumbering
// them changes what scripts see.
enum ExitCode { kDone = 0, kBadInput = 1, kBadCommandLine = 2, kCannotWrite = 3, kOutputsDiffer = 4 };

// Reaching end of file sets eof and fail but not bad, so a complete read still returns true; only
// an open failure or a hard read error gives false.
bool readFile(const std::string& path, std::string& contents, std::ios::openmode mode) {
  std::ifstream in(path, mode);
  if (!in) {
    return false;
  }
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The store a source file describes; false after reporting what does not hold.
bool storeFromSource(const std::string& path, KxResourceStore& store, std::ostream& err) {
  std::string text;
  // Read in binary so the parser sees the file's own line ends; readResourceSource strips a
  // trailing carriage return itself.
  if (!readFile(path, text, std::ios::in | std::ios::binary)) {
    err << "kxrc: cannot read " << path << '\n';
    return false;
  }
  ResourceSource source;
  std::vector<std::string> errors;
  readResourceSource(text, source, errors);
  // Bitmap files are read only when every line parsed, so a broken source does not also cause file
  // reads. Their paths resolve against the source's folder: "res/app.src" gives "res", and a bare
  // "app.src" gives an empty folder, which leaves the paths relative to the current directory.
  if (errors.empty()) {
    fillStore(source, std::filesystem::path(path).parent_path().string(), store, errors);
  }
  // Each message already starts with "LINE: ", so the output reads "path:LINE: message".
  for (const std::string& error : errors) {
    err << path << ':' << error << '\n';
  }
  return errors.empty();
}

int build(const std::string& sourcePath, const std::string& base, std::ostream& out, std::ostream& err) {
  KxResourceStore store;
  if (!storeFromSource(sourcePath, store, err)) {
    return kBadInput;
  }
  if (!compileResources(store, base.c_str(), KxList())) {
    err << "kxrc: cannot write the outputs " << base << ".h, .xrc and .cpp\n";
    return kCannotWrite;
  }
  out << "kxrc: " << store.strings().count() << " strings and " << store.bitmaps().count() << " bitmaps into "
      << base << ".h, " << base << ".xrc, " << base << ".cpp\n";
  return kDone;
}

// Compares one expected output with the file; reports a difference.
bool sameFile(const std::string& path, const std::string& expected, std::ios::openmode mode,
              std::ostream& err) {
  std::string contents;
  if (!readFile(path, contents, mode)) {
    err << "kxrc: missing " << path << '\n';
    return false;
  }
  if (contents != expected) {
    err << "kxrc: differs " << path << '\n';
    return false;
  }
  return true;
}

// Every file is compared even after a mismatch, so one run reports all the differences before the
// single kOutputsDiffer.
int check(const std::string& sourcePath, const std::string& base, std::ostream& out, std::ostream& err) {
  KxResourceStore store;
  if (!storeFromSource(sourcePath, store, err)) {
    return kBadInput;
  }
  KxByteBuffer image;
  std::string header;
  buildStoreImage(store, KxList(), image, header);
  const KxByteBuffer text = storeTextOf(image);
  const std::vector<KxGeneratedSource> sources = generatedSources(base, text);
  // Text files are compared as the platform reads text, whatever line ends it writes.
  bool same = sameFile(base + ".h", header, std::ios::in, err);
  // sameFile stands first in each conjunction so it still runs, and reports, after an earlier file
  // differed. The store file is compared byte for byte, so its line ends must match exactly.
  same = sameFile(base + ".xrc", std::string(reinterpret_cast<const char*>(text.data()), text.length()),
                  std::ios::in | std::ios::binary, err) &&
         same;
  for (const KxGeneratedSource& source : sources) {
    same = sameFile(source.name, source.contents, std::ios::in, err) && same;
  }
  // Generated sources are named BASE.cpp, BASE_1.cpp and so on, so with N of them BASE_N.cpp is
  // the next name. For example, with two sources (BASE.cpp and BASE_1.cpp), a stray BASE_2.cpp
  // from an earlier, longer build fails the check.
  const std::string leftOver = base + "_" + std::to_string(sources.size()) + ".cpp";
  if (std::filesystem::exists(leftOver)) {
    err << "kxrc: left over " << leftOver << '\n';
    same = false;
  }
  if (!same) {
    err << "kxrc: the outputs do not match " << sourcePath << "; run: kxrc build " << sourcePath
        << " --output " << base << '\n';
    return kOutputsDiffer;
  }
  out << "kxrc: " << base << " matches " << sourcePath << '\n';
  return kDone;
}

int dump(const std::string& path, const std::string& pngPrefix, std::ostream& out, std::ostream& err) {
  KxByteBuffer text;
  StoreTextKind kind = StoreTextKind::Text;
  std::string error;
  if (!readStoreTextFile(path, text, kind, error)) {
    err << "kxrc: " << error << '\n';
    return kBadInput;
  }
  KxResourceStore store;
  store.load(text);
  // load returns nothing, so a zero image length is the sign that the text did not expand to a
  // store; this is rejected before anything is printed.
  if (store.imageLength() == 0) {
    err << "kxrc: " << path << " does not expand to a store image\n";
    return kBadInput;
  }
  out << path << ": " << (kind == StoreTextKind::GeneratedSource ? "generated source" : "store text") << ", "
      << text.length() << " characters\n";
  dumpStore(store, out);
  // Without --png the command ends after the listing.
  if (pngPrefix.empty()) {
    return kDone;
  }
  for (std::int32_t i = 0; i < store.bitmaps().count(); ++i) {
    const auto* bitmap = static_cast<const KxBitmapResource*>(store.bitmaps().at(i));
    // The prefix is joined as plain text: "out/" and a bitmap named "logo" give "out/logo.png", so
    // a folder prefix needs its trailing slash.
    const std::string file = pngPrefix + bitmap->name().text() + ".png";
    // Bitmaps without pixels are skipped rather than failed, since writeBitmapPng would return
    // false for them.
    if (bitmap->pixels() == nullptr) {
      continue;
    }
    // The first write failure ends the command with kCannotWrite; the files already written stay
    // on disk.
    if (!writeBitmapPng(*bitmap, file)) {
      err << "kxrc: cannot write " << file << '\n';
      return kCannotWrite;
    }
    out << "wrote " << file << '\n';
  }
  return kDone;
}

} // namespace

// Exactly one subcommand is required. The options of all three bind to shared strings, and
// whichever subcommand parsed decides which of build, check or dump runs.
int runKxrc(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app(
      "kxrc: the resource compiler. Builds the header, the store file and the generated sources of a "
      "resource store from its reviewable source, checks them against it, and shows what a store "
      "text holds.",
      "kxrc");
  app.require_subcommand(1);
  app.footer("Exit codes: 0 done, 1 the input does not hold, 2 the command line does not hold, 3 an output "
             "cannot be written, 4 check found outputs that differ.");
  std::string source;
  std::string base;
  std::string file;
  std::string pngPrefix;

  CLI::App* buildCommand =
      app.add_subcommand("build", "Writes BASE.h, BASE.xrc and BASE.cpp (and BASE_1.cpp, ... for "
                                  "long texts) from a source file.");
  buildCommand->add_option("source", source, "The source: palette, string and bitmap lines")->required();
  buildCommand->add_option("-o,--output", base, "The outputs' path without extension")->required();

  CLI::App* checkCommand =
      app.add_subcommand("check", "Fails (exit 4) when the outputs at BASE are not what build writes today.");
  checkCommand->add_option("source", source, "The source file")->required();
  checkCommand->add_option("base", base, "The outputs' path without extension")->required();

  CLI::App* dumpCommand = app.add_subcommand(
      "dump",
      "Prints the palette, dialog records, strings and bitmaps of a store text, a store file (.xrc) or a "
      "generated source (chained files followed).");
  dumpCommand->add_option("file", file, "The file to read")->required();
  dumpCommand->add_option("--png", pngPrefix, "Writes each bitmap to PREFIX + its name + .png");

  try {
    // CLI11 raises help requests as parse errors too. app.exit prints them and returns 0, which
    // maps to kDone, while a real error maps to kBadCommandLine.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, out, err);
    return code == 0 ? kDone : kBadCommandLine;
  }
  if (buildCommand->parsed()) {
    return build(source, base, out, err);
  }
  if (checkCommand->parsed()) {
    return check(source, base, out, err);
  }
  // require_subcommand(1) ensures one of the three parsed, so dump is the only case left.
  return dump(file, pngPrefix, out, err);
}
