// A minimal in-process COM server: one class whose objects add numbers, and self-registration.
#include "test_server.h"

namespace {

// These count live Adder objects and LockServer calls; DllCanUnloadNow answers S_OK only when both
// are zero.
LONG objects = 0;
LONG locks = 0;
// These count the process attach and detach calls DllMain saw; kxTestServerCounts reports them.
int attaches = 0;
int detaches = 0;

class Adder final : public ITestAdder {
public:
  Adder() { InterlockedIncrement(&objects); }
  virtual ~Adder() { InterlockedDecrement(&objects); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) {
      return E_POINTER;
    }
    // Both interfaces answer with the same pointer, since ITestAdder derives from IUnknown.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kTestAdderInterface)) {
      *object = static_cast<ITestAdder*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    // The object deletes itself when the last reference goes. The value returned comes from the
    // local left, not from the freed object.
    if (left == 0) {
      delete this;
    }
    return static_cast<ULONG>(left);
  }
  int STDMETHODCALLTYPE add(int a, int b) override { return a + b; }

private:
  // Starts at zero; whoever creates an object calls AddRef once before handing it out.
  LONG references_ = 0;
};

class Factory final : public IClassFactory {
public:
  virtual ~Factory() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) {
      return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      delete this;
    }
    return static_cast<ULONG>(left);
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) {
      return E_POINTER;
    }
    *object = nullptr;
    if (outer) {
      return CLASS_E_NOAGGREGATION;
    }
    // Takes a reference, lets QueryInterface add the caller's reference, then drops its own. On
    // success the caller holds the only reference; for an unknown interface the object is deleted
    // at once.
    auto* adder = new Adder;
    adder->AddRef();
    const HRESULT hr = adder->QueryInterface(iid, object);
    adder->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    // LockServer(TRUE) and LockServer(FALSE) must come in pairs, or DllCanUnloadNow keeps
    // answering S_FALSE.
    lock ? InterlockedIncrement(&locks) : InterlockedDecrement(&locks);
    return S_OK;
  }

private:
  LONG references_ = 0;
};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    ++attaches;
    // Thread attach and detach notices are turned off, so only the process reasons arrive.
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    ++detaches;
  }
  return TRUE;
}

extern "C" HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (!object) {
    return E_POINTER;
  }
  *object = nullptr;
  // Only the one class is served; any other CLSID fails before a factory is made.
  if (!IsEqualCLSID(clsid, kTestServerClass)) {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  // Uses the same reference hand-off as CreateInstance. Factories are not counted in objects, so a
  // live factory does not stop DllCanUnloadNow from answering S_OK.
  auto* factory = new Factory;
  factory->AddRef();
  const HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

extern "C" HRESULT STDMETHODCALLTYPE DllCanUnloadNow() {
  return (objects == 0 && locks == 0) ? S_OK : S_FALSE;
}

// Self-registration as a registration tool calls it: one key that says so.
extern "C" HRESULT STDMETHODCALLTYPE DllRegisterServer() {
  HKEY key;
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, kTestServerRegistrationKey, &key) != ERROR_SUCCESS) {
    return E_FAIL;
  }
  RegCloseKey(key);
  return S_OK;
}

extern "C" HRESULT STDMETHODCALLTYPE DllUnregisterServer() {
  // Fails when the key is already gone, so a second unregistration answers E_FAIL.
  return RegDeleteKeyA(HKEY_LOCAL_MACHINE, kTestServerRegistrationKey) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

extern "C" void kxTestServerCounts(int* attachCount, int* detachCount, LONG* objectCount) {
  *attachCount = attaches;
  *detachCount = detaches;
  *objectCount = objects;
}
