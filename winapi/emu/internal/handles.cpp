/*
 * Keeps the process-wide handle table. insertHandle stores a shared object reference in a slot,
 * reusing freed slots first, and returns 4 * (slot + 1). lookupHandle and removeHandle map the
 * value back through slotOf and use the table under its mutex. A thread-local depth counter raised
 * by SystemWork marks the handles opened inside such scopes, so the open-handle counts skip them.
 * The file also holds the wait mutex and condition variable that all waits share.
 */
#include <winapi/emu/internal/handles.h>
#include <winapi/include/emu/kxemu.h>

#include <array>
#include <numeric>
#include <vector>

namespace kxemu {
namespace {

struct Slot {
  std::shared_ptr<KernelObject> object;
  // Set once at insert and never changed.
  bool bySystem = false; // opened in a SystemWork scope
};

struct HandleTable {
  std::mutex mutex;
  std::vector<Slot> slots; // slot i is handle value 4 * (i + 1)
  // A stack of slot indexes whose object is null, reused last-in first-out.
  std::vector<size_t> freeSlots;
};

// Per thread, and nested SystemWork scopes add up, so handles stay system-owned until the
// outermost scope ends.
thread_local int systemWorkDepth = 0;

HandleTable& table() {
  static HandleTable* instance = new HandleTable; // never destroyed: used until the very end
  return *instance;
}

bool slotOf(HANDLE handle, size_t& slot) {
  const auto value = reinterpret_cast<UINT_PTR>(handle);
  // Rejects 0, values not a multiple of 4, and anything above 2^30. The pseudo handles -1 and -2
  // are huge unsigned values, so they fail here. For example, value 8 maps to slot 1.
  if (value == 0 || (value & 3) != 0 || value > (UINT_PTR{1} << 30)) {
    return false;
  }
  slot = value / 4 - 1;
  return true;
}

} // namespace

HANDLE insertHandle(std::shared_ptr<KernelObject> object) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  size_t slot;
  if (!t.freeSlots.empty()) {
    // The most recently freed value first, as Windows tends to reuse handle values soon.
    slot = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    slot = t.slots.size();
    t.slots.emplace_back();
  }
  // Marked bySystem when any SystemWork scope is alive on this thread.
  t.slots[slot] = {std::move(object), systemWorkDepth > 0};
  return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(4 * (slot + 1)));
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
  size_t slot;
  if (!slotOf(handle, slot)) {
    return nullptr;
  }
  auto& t = table();
  std::lock_guard lock(t.mutex);
  // A value past the table gives null, and so does a freed slot, because its object is null.
  if (slot >= t.slots.size()) {
    return nullptr;
  }
  return t.slots[slot].object;
}

bool removeHandle(HANDLE handle) {
  size_t slot;
  if (!slotOf(handle, slot)) {
    return false;
  }
  std::shared_ptr<KernelObject> object; // released outside the lock: destructors may call back
  {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // The null check makes a second remove of the same value return false, so a slot is never
    // pushed onto freeSlots twice.
    if (slot >= t.slots.size() || !t.slots[slot].object) {
      return false;
    }
    object = std::move(t.slots[slot].object);
    t.slots[slot].object.reset();
    t.freeSlots.push_back(slot);
  }
  return true;
}

SystemWork::SystemWork() { ++systemWorkDepth; }
SystemWork::~SystemWork() { --systemWorkDepth; }

namespace {

// Relies on InfFile being the last enumerator; a kind added after it would index past the counts.
constexpr std::size_t kKindCount = static_cast<std::size_t>(ObjectKind::InfFile) + 1;

const char* kindName(ObjectKind kind) {
  switch (kind) {
  case ObjectKind::Event:
    return "event";
  case ObjectKind::Mutex:
    return "mutex";
  case ObjectKind::Semaphore:
    return "semaphore";
  case ObjectKind::Thread:
    return "thread";
  case ObjectKind::Process:
    return "process";
  case ObjectKind::File:
    return "file";
  case ObjectKind::Device:
    return "device";
  case ObjectKind::Find:
    return "find handle";
  case ObjectKind::Token:
    return "token";
  case ObjectKind::Key:
    return "key";
  case ObjectKind::DevInfoSet:
    return "device information set";
  case ObjectKind::InfFile:
    return "INF file";
  }
  return "object";
}

// The process's own open handles, counted by kind.
std::array<std::size_t, kKindCount> countOpenHandles() {
  std::array<std::size_t, kKindCount> counts{};
  auto& t = table();
  std::lock_guard lock(t.mutex);
  for (const Slot& slot : t.slots) {
    // Handles opened inside SystemWork scopes are left out.
    if (slot.object && !slot.bySystem) {
      ++counts[static_cast<std::size_t>(slot.object->kind())];
    }
  }
  return counts;
}

} // namespace

std::size_t openHandleCount() {
  const auto counts = countOpenHandles();
  return std::accumulate(counts.begin(), counts.end(), std::size_t{0});
}

std::string openHandleKinds() {
  const auto counts = countOpenHandles();
  std::string kinds;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    if (counts[k] > 0) {
      // Kinds appear in enum order, with "s" added for more than one, for example "2 events, 1
      // file".
      kinds += (kinds.empty() ? "" : ", ") + std::to_string(counts[k]) + " " +
               kindName(static_cast<ObjectKind>(k)) + (counts[k] > 1 ? "s" : "");
    }
  }
  return kinds;
}

// Leaked on purpose, like the table, so waits still work during static destruction.
std::mutex& waitMutex() {
  static std::mutex* instance = new std::mutex;
  return *instance;
}

std::condition_variable& waitCondition() {
  static std::condition_variable* instance = new std::condition_variable;
  return *instance;
}

// Wakes every waiter, and each one rechecks its own objects.
void notifyWaiters() { waitCondition().notify_all(); }

} // namespace kxemu
