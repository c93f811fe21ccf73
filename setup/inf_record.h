#pragma once

// One of the edition's INF files as the setup program reads it: its Version lines, its setup
// class, and the models (hardware ids) that its first manufacturer lists.
#include <winapi/include/winapi.h>

#include <string>

namespace setup {

class SetupDialogSink;

struct ModelEntry {
  char hardwareId[256];
  char installSection[256];
  char description[256];
  bool found;
  bool removed;
};

inline constexpr int kMaxModels = 100;

// Fixed-size, zero-terminated texts: a value that does not fit makes the file unreadable.
struct InfRecord {
  char path[1024];
  char classText[256];
  char className[256];
  char modelsSection[256];
  char provider[256];
  char driverVersion[256]; // DriverVer after its first comma
  GUID classId;
  int modelCount;
  ModelEntry models[kMaxModels];
};

// Parses the INF file into `record`. A failure ends the dialog through the sink: processing
// error (code 0) for a file that cannot be opened or lacks a required line, corrupt file
// (code 4) for one with more models than a record holds.
bool parseInf(const std::string& path, InfRecord& record, SetupDialogSink& sink);

} // namespace setup
