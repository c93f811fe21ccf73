#pragma once

// The host's JSON documents, built with nlohmann/json and written in the host's own layout:
// two spaces of indentation, one member or element a line, the brackets of an empty array
// or object on lines of their own, doubles with 17 significant digits, and texts passed
// through byte for byte (driver and device names are in the system's code page, which the
// library's own writer would refuse as UTF-8).
#include <nlohmann/json.hpp>
#include <string>

// Members keep the order they were added in.
using JsonDocument = nlohmann::ordered_json;

std::string jsonText(const JsonDocument& document);
