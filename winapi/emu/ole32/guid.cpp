// Class ids as text and task memory.
#include <winapi/emu/internal/errors.h>
#include <winapi/emu/internal/guid_text.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" const IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
extern "C" const IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
extern "C" const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

// The wide text as ASCII for the shared parser; anything else cannot be part of a GUID.
bool parseGuid(LPCOLESTR text, GUID& guid) {
  if (!text) {
    return false;
  }
  std::string narrow;
  // Copies at most one character beyond kGuidTextLength, so overlong text reaches the parser still
  // too long instead of being cut to a valid length.
  for (; *text && narrow.size() <= kxemu::kGuidTextLength; ++text) {
    // Characters above 0x7F are refused here, before narrowing could turn them into ASCII
    // lookalikes.
    if (*text > 0x7F) {
      return false;
    }
    narrow += static_cast<char>(*text);
  }
  return kxemu::parseGuidText(narrow, guid);
}

} // namespace

extern "C" int WINAPI StringFromGUID2(REFGUID guid, LPOLESTR text, int size) {
  constexpr int kLength = static_cast<int>(kxemu::kGuidTextLength);
  // The buffer must hold the text plus its terminator. A buffer that is too short returns 0 and
  // leaves it untouched.
  if (!text || size < kLength + 1) {
    return 0;
  }
  const std::string narrow = kxemu::guidText(guid);
  // Running to i == kLength also copies the NUL that std::string keeps after its last character.
  for (int i = 0; i <= kLength; ++i) {
    text[i] = static_cast<OLECHAR>(narrow[static_cast<std::size_t>(i)]);
  }
  return kLength + 1;
}

extern "C" HRESULT WINAPI StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (!text) {
    return E_INVALIDARG;
  }
  constexpr int kSize = static_cast<int>(kxemu::kGuidTextLength) + 1;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc(kSize * sizeof(OLECHAR)));
  if (!*text) {
    return E_OUTOFMEMORY;
  }
  StringFromGUID2(clsid, *text, kSize);
  return S_OK;
}

extern "C" HRESULT WINAPI StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

extern "C" HRESULT WINAPI CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) {
    return E_INVALIDARG;
  }
  if (!text) {
    *clsid = GUID_NULL; // a null string is CLSID_NULL, as in ole32
    return S_OK;
  }
  GUID guid;
  // Bad text clears the output and returns CO_E_CLASSSTRING, while IIDFromString instead returns
  // E_INVALIDARG and leaves *iid unchanged.
  if (!parseGuid(text, guid)) {
    *clsid = GUID_NULL;
    return CO_E_CLASSSTRING;
  }
  *clsid = guid;
  return S_OK;
}

extern "C" HRESULT WINAPI IIDFromString(LPCOLESTR text, IID* iid) {
  if (!iid) {
    return E_INVALIDARG;
  }
  if (!text) {
    *iid = GUID_NULL;
    return S_OK;
  }
  GUID guid;
  if (!parseGuid(text, guid)) {
    return E_INVALIDARG;
  }
  *iid = guid;
  return S_OK;
}

// A zero size is raised to 1, so success always gives a distinct non-null block, and a realloc to
// zero keeps a one-byte block rather than freeing it.
extern "C" LPVOID WINAPI CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }

extern "C" LPVOID WINAPI CoTaskMemRealloc(LPVOID block, SIZE_T size) {
  return std::realloc(block, size ? size : 1);
}

extern "C" void WINAPI CoTaskMemFree(LPVOID block) { std::free(block); }
