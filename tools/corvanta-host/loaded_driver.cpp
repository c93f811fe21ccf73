/*
 * The constructor turns the registered class-id text into a CLSID, creates the in-process object
 * and keeps its IASIO pointer, leaving error set and the pointer null on failure. The destructor
 * releases the object and calls CoUninitialize only when CoInitialize succeeded.
 */
#include "loaded_driver.h"

#include <cstdio>
#include <vector>

LoadedDriver::LoadedDriver(const RegisteredDriver& entry, std::string& error) {
  comStarted_ = SUCCEEDED(CoInitialize(nullptr));
  // With -1 as the length, the first call returns the size needed including the terminating zero;
  // the second call fills the buffer.
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, entry.classId.c_str(), -1, nullptr, 0);
  std::vector<OLECHAR> wide(static_cast<std::size_t>(wideLength > 0 ? wideLength : 1), 0);
  MultiByteToWideChar(CP_ACP, 0, entry.classId.c_str(), -1, wide.data(), wideLength);
  CLSID classId{};
  if (wideLength <= 0 || FAILED(CLSIDFromString(wide.data(), &classId))) {
    error = "the registered CLSID \"" + entry.classId + "\" is not a class id";
    return;
  }
  void* object = nullptr;
  // The class id is passed again as the interface id requested.
  const HRESULT result = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, classId, &object);
  if (FAILED(result) || object == nullptr) {
    char code[16];
    // An HRESULT is printed as eight hex digits, for example 0x80040154.
    std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(result));
    error = "CoCreateInstance failed with " + std::string(code);
    return;
  }
  driver_ = static_cast<IASIO*>(object);
}

LoadedDriver::~LoadedDriver() {
  if (driver_ != nullptr) {
    driver_->Release();
  }
  if (comStarted_) {
    CoUninitialize();
  }
}

void reportCreateFailure(const RegisteredDriver& entry, const std::string& error) {
  std::fprintf(stderr, "corvanta-host: cannot create \"%s\": %s\n", entry.name.c_str(), error.c_str());
}
