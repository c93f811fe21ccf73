#pragma once

// The reviewable source of a resource store: a text file of lines, each one entry.
//
//   # a comment; blank lines are ignored
//   palette INDEX RED GREEN BLUE        an entry 0..14 of the palette, components 0..255
//   string ID NAME "TEXT"               a string resource; TEXT in double quotes with the
//                                       escapes \" \\ \n \t and \xHH
//   bitmap ID NAME FILE                 a bitmap resource from a bitmap file, its path
//                                       relative to the source file's folder
//
// NAME is the display name (letters, digits, "_" and "-"); the resource is named from it.
// ID is a decimal number from 1 to 4294967295, unique among the strings and among the
// bitmaps. Palette entries not given keep the default palette.
#include <cstdint>
#include <string>
#include <vector>

struct ResourceSourcePaletteEntry {
  std::int32_t index = 0;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

struct ResourceSourceString {
  std::uint32_t id = 0;
  std::string name;
  std::string text;
};

struct ResourceSourceBitmap {
  std::uint32_t id = 0;
  std::string name;
  std::string file;
  std::int32_t line = 0;
};

struct ResourceSource {
  std::vector<ResourceSourcePaletteEntry> palette;
  std::vector<ResourceSourceString> strings;
  std::vector<ResourceSourceBitmap> bitmaps;
};

// Reads a source text. Every line that does not hold adds a message "LINE: what is wrong"
// to errors; the entries read are kept either way. True when there are no errors.
bool readResourceSource(const std::string& text, ResourceSource& source, std::vector<std::string>& errors);
