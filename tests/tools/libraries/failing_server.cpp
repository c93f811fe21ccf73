// A server whose registration fails, for regsvr32's error path: DllRegisterServer returns
// E_FAIL and DllUnregisterServer E_UNEXPECTED.
#include <winapi/include/winapi.h>

extern "C" HRESULT STDMETHODCALLTYPE DllRegisterServer() { return E_FAIL; }
extern "C" HRESULT STDMETHODCALLTYPE DllUnregisterServer() { return E_UNEXPECTED; }
