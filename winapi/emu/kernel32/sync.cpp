// Handles and waits: CloseHandle, DuplicateHandle, WaitForSingleObject,
// WaitForMultipleObjects, events, mutexes and semaphores (named ones within the process).
#include <winapi/emu/internal/errors.h>
#include <winapi/emu/internal/processes.h>
#include <winapi/emu/internal/threads.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace kxemu {
namespace {

// Signalled exactly while set is true. acquire, which waitFor calls under the wait mutex when a
// wait succeeds, clears the flag only for an auto-reset event, so one waiter consumes an
// auto-reset event while a manual-reset event stays set for every waiter until ResetEvent.
class EventObject : public KernelObject {
public:
  EventObject(bool manualReset, bool state)
      : KernelObject(ObjectKind::Event), manual(manualReset), set(state) {}
  bool waitable() const override { return true; }
  bool signalled() const override { return set; }
  void acquire() override {
    if (!manual) {
      set = false;
    }
  }
  const bool manual;
  bool set; // guarded by the wait mutex
};

// Signalled when unowned or already owned by the caller, so a thread can wait again on a mutex it
// holds. Each acquire records the caller and adds one to count, and ReleaseMutex clears owner only
// when count returns to zero: two waits then one release leave count 1 and the same owner.
class MutexObject : public KernelObject {
public:
  MutexObject() : KernelObject(ObjectKind::Mutex) {}
  bool waitable() const override { return true; }
  bool signalled() const override { return owner == 0 || owner == GetCurrentThreadId(); }
  void acquire() override {
    owner = GetCurrentThreadId();
    ++count;
  }
  DWORD owner = 0; // guarded by the wait mutex
  DWORD count = 0;
};

// Signalled while count is above zero. Each successful wait takes one unit, and ReleaseSemaphore
// adds units, never past maximumCount.
class SemaphoreObject : public KernelObject {
public:
  SemaphoreObject(LONG initial, LONG maximum)
      : KernelObject(ObjectKind::Semaphore), count(initial), maximumCount(maximum) {}
  bool waitable() const override { return true; }
  bool signalled() const override { return count > 0; }
  void acquire() override { --count; }
  LONG count; // guarded by the wait mutex
  const LONG maximumCount;
};

// Resolves a handle for waiting and duplication, pseudo handles included.
std::shared_ptr<KernelObject> objectOf(HANDLE handle) {
  // Pseudo handles are checked before the table lookup and map to the calling thread's process or
  // thread object, so a thread can wait on or duplicate them.
  if (handle == currentProcessPseudoHandle()) {
    return currentProcessObject();
  }
  if (handle == currentThreadPseudoHandle()) {
    return currentThreadObject();
  }
  return lookupHandle(handle);
}

// Named objects of this process (Windows shares them across processes; not emulated).
std::mutex& namesMutex() {
  // Heap-allocated and never freed, so it is still valid if called during static destruction at
  // exit.
  static std::mutex* m = new std::mutex;
  return *m;
}
// Entries are weak: a name does not keep its object alive. Once the last holder is gone, lock()
// yields null and the next createNamed of that name overwrites the stale entry.
std::map<std::string, std::weak_ptr<KernelObject>>& names() {
  static auto* table = new std::map<std::string, std::weak_ptr<KernelObject>>;
  return *table;
}

// Creates or opens a named object: returns the handle, or null with the last error set.
template <class Make>
HANDLE createNamed(LPCSTR name, ObjectKind kind, Make make) {
  // A null or empty name bypasses the table and its lock, so each such call makes a fresh object.
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return insertHandle(make());
  }
  std::lock_guard lock(namesMutex());
  auto& table = names();
  // A live object of the same kind is shared, and the call succeeds with ERROR_ALREADY_EXISTS as
  // last error. A live object of another kind fails the call with no handle.
  if (auto it = table.find(name); it != table.end()) {
    if (auto existing = it->second.lock()) {
      if (existing->kind() != kind) {
        return fail(ERROR_INVALID_HANDLE, static_cast<HANDLE>(nullptr));
      }
      SetLastError(ERROR_ALREADY_EXISTS);
      return insertHandle(existing);
    }
  }
  // Reached for a new name or an expired entry. make runs under namesMutex, so two threads
  // creating the same name end up with one object.
  auto object = make();
  table[name] = object;
  SetLastError(ERROR_SUCCESS);
  return insertHandle(object);
}

// Never creates: a missing or expired name gives ERROR_FILE_NOT_FOUND, and a name held by another
// kind gives ERROR_INVALID_HANDLE.
HANDLE openNamed(LPCSTR name, ObjectKind kind) {
  if (!name) {
    return fail(ERROR_INVALID_PARAMETER, static_cast<HANDLE>(nullptr));
  }
  std::lock_guard lock(namesMutex());
  auto& table = names();
  auto it = table.find(name);
  std::shared_ptr<KernelObject> existing = it == table.end() ? nullptr : it->second.lock();
  if (!existing) {
    return fail(ERROR_FILE_NOT_FOUND, static_cast<HANDLE>(nullptr));
  }
  if (existing->kind() != kind) {
    return fail(ERROR_INVALID_HANDLE, static_cast<HANDLE>(nullptr));
  }
  return insertHandle(existing);
}

// Checks the objects under the wait mutex and rechecks after every wake. Wait-all acquires nothing
// until all are signalled, then acquires each in one pass, so no object is held partially.
// Wait-any takes the first signalled object in array order: with [A, B] and only B signalled it
// returns WAIT_OBJECT_0 + 1.
DWORD waitFor(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, DWORD milliseconds) {
  // Computed once, so spurious wakeups do not stretch a timed wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock lock(waitMutex());
  for (;;) {
    if (waitAll) {
      bool all = true;
      for (const auto& object : objects) {
        all = all && object->signalled();
      }
      if (all) {
        bool anyAbandoned = false;
        for (const auto& object : objects) {
          // Abandonment is read before acquire, which may change the object's state.
          anyAbandoned = anyAbandoned || object->abandoned();
          object->acquire();
        }
        return anyAbandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
      }
    } else {
      for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->signalled()) {
          const bool wasAbandoned = objects[i]->abandoned();
          objects[i]->acquire();
          return (wasAbandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
        }
      }
    }
    // A zero timeout polls exactly once. It is also the exit taken after a timed wait reaches its
    // deadline.
    if (milliseconds == 0) {
      return WAIT_TIMEOUT;
    }
    // An infinite wait sleeps only until the next notification. A timed wait turns into a final
    // poll only once the deadline has really passed.
    if (milliseconds == INFINITE) {
      waitCondition().wait(lock);
    } else if (waitCondition().wait_until(lock, deadline) == std::cv_status::timeout &&
               std::chrono::steady_clock::now() >= deadline) {
      milliseconds = 0; // one last look, then time out
    }
  }
}

} // namespace
} // namespace kxemu

using namespace kxemu;

// Pseudo handles succeed without effect. Kinds for which closedByOwnCall is true are refused here,
// just like unknown handles.
extern "C" BOOL WINAPI CloseHandle(HANDLE object) {
  if (object == currentProcessPseudoHandle() || object == currentThreadPseudoHandle()) {
    return TRUE;
  }
  auto found = lookupHandle(object);
  if (!found || closedByOwnCall(found->kind())) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  found.reset();
  if (!removeHandle(object)) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  return TRUE;
}

// Only duplication within the current process is supported. Access and inherit arguments are
// ignored. A pseudo source yields a real handle to the current thread or process object. The local
// reference keeps the object alive across DUPLICATE_CLOSE_SOURCE, and with a null target the
// source is still closed.
extern "C" BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess,
                                       LPHANDLE target, DWORD, BOOL, DWORD options) {
  if (sourceProcess != currentProcessPseudoHandle() || targetProcess != currentProcessPseudoHandle()) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  auto object = objectOf(source);
  if (!object || closedByOwnCall(object->kind())) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  if (options & DUPLICATE_CLOSE_SOURCE) {
    CloseHandle(source);
  }
  if (target) {
    *target = insertHandle(std::move(object));
  }
  return TRUE;
}

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  auto found = objectOf(object);
  // Objects that exist but cannot be waited on fail the same way as unknown handles.
  if (!found || !found->waitable()) {
    return fail(ERROR_INVALID_HANDLE, WAIT_FAILED);
  }
  return waitFor({found}, false, milliseconds);
}

extern "C" DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                               DWORD milliseconds) {
  // Accepts 1 to MAXIMUM_WAIT_OBJECTS handles.
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    return fail(ERROR_INVALID_PARAMETER, WAIT_FAILED);
  }
  std::vector<std::shared_ptr<KernelObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto found = objectOf(handles[i]);
    if (!found || !found->waitable()) {
      return fail(ERROR_INVALID_HANDLE, WAIT_FAILED);
    }
    // Duplicates are refused only in a wait-all, which would acquire the same object once per
    // entry, for example taking two units of one semaphore. In a wait-any the first match wins, so
    // repeats are harmless.
    if (waitAll) {
      for (const auto& earlier : objects) {
        if (earlier == found) {
          return fail(ERROR_INVALID_PARAMETER, WAIT_FAILED); // a duplicate in a wait-all
        }
      }
    }
    objects.push_back(std::move(found));
  }
  return waitFor(objects, waitAll != FALSE, milliseconds);
}

extern "C" HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState,
                                      LPCSTR name) {
  // Runs only when a new event is created, not when an existing name is opened.
  return createNamed(name, ObjectKind::Event, [&] {
    return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
  });
}

extern "C" HANDLE WINAPI OpenEventA(DWORD, BOOL, LPCSTR name) { return openNamed(name, ObjectKind::Event); }

namespace {
// Resolves the handle strictly as an event, so pseudo handles and other kinds fail. The change is
// applied under the wait mutex, and waiters are notified after it is released so they can recheck
// signalled.
template <class F>
BOOL withEvent(HANDLE handle, F change) {
  auto event = lookupHandle<EventObject>(handle, ObjectKind::Event);
  if (!event) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  {
    std::lock_guard lock(waitMutex());
    change(*event);
  }
  notifyWaiters();
  return TRUE;
}
} // namespace

extern "C" BOOL WINAPI SetEvent(HANDLE event) {
  return withEvent(event, [](EventObject& e) { e.set = true; });
}

extern "C" BOOL WINAPI ResetEvent(HANDLE event) {
  return withEvent(event, [](EventObject& e) { e.set = false; });
}

// Releases the waiters present now (all of them for a manual-reset event, one otherwise)
// only approximately: the event is set, the waiters are woken, and it is reset after they
// had the chance to run. PulseEvent is unreliable on Windows too.
extern "C" BOOL WINAPI PulseEvent(HANDLE event) {
  if (!SetEvent(event)) {
    return FALSE;
  }
  // The pause gives woken waiters a chance to run before the reset. A waiter that consumed an
  // auto-reset event has already cleared it, which makes the reset harmless.
  Sleep(1);
  return ResetEvent(event);
}

extern "C" HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  // Set only when the factory ran, so initialOwner is honoured for a newly created mutex but not
  // for one opened by name.
  bool created = false;
  HANDLE handle = createNamed(name, ObjectKind::Mutex, [&] {
    created = true;
    return std::make_shared<MutexObject>();
  });
  if (handle && created && initialOwner) {
    // A zero-timeout wait on the fresh mutex makes the caller its owner. The last error is saved
    // and restored around that wait.
    const DWORD error = GetLastError();
    WaitForSingleObject(handle, 0);
    SetLastError(error);
  }
  return handle;
}

extern "C" BOOL WINAPI ReleaseMutex(HANDLE handle) {
  auto mutex = lookupHandle<MutexObject>(handle, ObjectKind::Mutex);
  if (!mutex) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  {
    std::lock_guard lock(waitMutex());
    // Only the owning thread may release, and each release undoes one acquire. The mutex becomes
    // free, and waiters are woken, only when count reaches zero.
    if (mutex->owner != GetCurrentThreadId() || mutex->count == 0) {
      return fail(ERROR_NOT_OWNER, FALSE);
    }
    if (--mutex->count == 0) {
      mutex->owner = 0;
    }
  }
  notifyWaiters();
  return TRUE;
}

extern "C" HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount,
                                          LPCSTR name) {
  // Invalid counts are rejected before the name table is touched, so a bad call never creates or
  // opens a named semaphore.
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    return fail(ERROR_INVALID_PARAMETER, static_cast<HANDLE>(nullptr));
  }
  return createNamed(name, ObjectKind::Semaphore,
                     [&] { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); });
}

extern "C" BOOL WINAPI ReleaseSemaphore(HANDLE handle, LONG releaseCount, LPLONG previousCount) {
  auto semaphore = lookupHandle<SemaphoreObject>(handle, ObjectKind::Semaphore);
  if (!semaphore) {
    return fail(ERROR_INVALID_HANDLE, FALSE);
  }
  if (releaseCount <= 0) {
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  {
    std::lock_guard lock(waitMutex());
    // Written as a subtraction so it cannot overflow LONG, since both operands are positive. With
    // maximum 5, count 4 and release 2, 4 > 3 fails with ERROR_TOO_MANY_POSTS and leaves count
    // unchanged.
    if (semaphore->count > semaphore->maximumCount - releaseCount) {
      return fail(ERROR_TOO_MANY_POSTS, FALSE);
    }
    // The previous count is written only when the release succeeds.
    if (previousCount) {
      *previousCount = semaphore->count;
    }
    semaphore->count += releaseCount;
  }
  notifyWaiters();
  return TRUE;
}
