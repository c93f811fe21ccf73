#pragma once

// Process objects of the emulated kernel (internal): the current process, never signalled
// while anyone can wait on it, and the programs it started, signalled when they end.
#include <winapi/emu/internal/handles.h>

namespace kxemu {

class ProcessObject : public KernelObject {
public:
  explicit ProcessObject(DWORD id) : KernelObject(ObjectKind::Process), id_(id) {}

  bool waitable() const override { return true; }
  bool signalled() const override { return ended; }

  DWORD id() const { return id_; }

  // Guarded by the wait mutex:
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;

private:
  DWORD id_;
};

std::shared_ptr<ProcessObject> currentProcessObject();
// The process a handle names; GetCurrentProcess's pseudo handle included. Null when it names none.
std::shared_ptr<ProcessObject> processFromHandle(HANDLE handle);

} // namespace kxemu
