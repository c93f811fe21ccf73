/*
 * Gives the Windows base types fixed widths, so structure layouts and constant values match
 * Windows, and supplies the handle, GUID, geometry and error-code definitions the emulated headers
 * share. The calling-convention macros expand to nothing, so declarations written for Windows
 * compile unchanged. Each handle kind becomes its own pointer-to-struct type, so handles of
 * different kinds cannot be mixed without a cast. The word and byte macros pack and split values
 * by casting through unsigned types, so sign bits never leak into their results.
 */
#pragma once

// Basic Windows types with their Windows sizes (DWORD, LONG and UINT are 32-bit on every
// target; handles and the message parameters are pointer-sized), and the constants that
// every part of the emulated API shares. Declared for the emulation only.
#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE
// Carries both the C linkage and the HRESULT return type, so a declaration such as STDAPI
// Foo(void); needs only the name and parameters.
#define STDAPI extern "C" HRESULT
#define FAR
#define NEAR
#define CONST const

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using DWORDLONG = std::uint64_t;
using BOOL = std::int32_t;
using BOOLEAN = BYTE;
using CHAR = char;
using UCHAR = unsigned char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = ULONG_PTR;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = LONG;
using ATOM = WORD;
using COLORREF = DWORD;

using VOID = void;
using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using PSTR = char*;
using PCSTR = const char*;
using LPBYTE = BYTE*;
using PBYTE = BYTE*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPLONG = LONG*;
using PLONG = LONG*;
using LPBOOL = BOOL*;
using LPWORD = WORD*;
using PULONG = ULONG*;
using PUINT = UINT*;

// Handles are distinct pointer types, as with STRICT on Windows.
using HANDLE = void*;
using PHANDLE = HANDLE*;
// Each use defines a distinct struct name##__ with a dummy member and makes the handle a pointer
// to it, so HWND and HDC do not convert to each other, though both still convert to void* and
// compare with nullptr.
#define KX_DECLARE_HANDLE(name)                                                                              \
  struct name##__ {                                                                                          \
    int unused;                                                                                              \
  };                                                                                                         \
  using name = name##__*
KX_DECLARE_HANDLE(HWND);
KX_DECLARE_HANDLE(HINSTANCE);
KX_DECLARE_HANDLE(HKEY);
KX_DECLARE_HANDLE(HDC);
KX_DECLARE_HANDLE(HMENU);
KX_DECLARE_HANDLE(HICON);
KX_DECLARE_HANDLE(HBRUSH);
KX_DECLARE_HANDLE(HPEN);
KX_DECLARE_HANDLE(HFONT);
KX_DECLARE_HANDLE(HBITMAP);
#undef KX_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGDIOBJ = void*;
using PHKEY = HKEY*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
#define MAX_PATH 260
// Built from -1 at pointer width, so every bit is set, 0xFFFFFFFFFFFFFFFF on a 64-bit target,
// which keeps it distinct from a null handle.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
// All 32 bits set, the largest DWORD, 4294967295.
#define INFINITE 0xFFFFFFFFu

// Each argument is cut to one byte first, so MAKEWORD(0x1234, 0x56) gives 0x5634.
#define MAKEWORD(a, b)                                                                                       \
  (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// The high word lands in bits 16 to 31 of a DWORD before the cast to LONG, so MAKELONG(0x1234,
// 0x8000) has the bit pattern 0x80001234 and reads as a negative LONG.
#define MAKELONG(a, b)                                                                                       \
  (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// Going through DWORD zero-extends the 32-bit value on 64-bit targets, so MAKELPARAM(0, 0x8000) is
// the positive 0x80000000 rather than a sign-extended negative.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// The argument is widened to DWORD_PTR first, so pointer-sized and signed values are accepted;
// HIWORD keeps only bits 16 to 31, so HIWORD(0x123456789) is 0x2345.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xFF))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xFF))

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPCLSID = CLSID*;
// Two GUIDs are equal only when Data1, Data2 and Data3 and all eight Data4 bytes match; the three
// IsEqual macros below all reduce to this operator.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
    return false;
  }
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) {
      return false;
    }
  }
  return true;
}
#define IsEqualGUID(a, b) ((a) == (b))
#define IsEqualIID(a, b) ((a) == (b))
#define IsEqualCLSID(a, b) ((a) == (b))

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;

struct POINT {
  LONG x;
  LONG y;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// HRESULT values.
#define S_OK (static_cast<HRESULT>(0))
#define S_FALSE (static_cast<HRESULT>(1))
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001u))
#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002u))
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define E_UNEXPECTED (static_cast<HRESULT>(0x8000FFFFu))
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000Eu))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
// Only the sign bit decides: E_FAIL, 0x80004005 read as a LONG, is negative and so FAILED, while
// S_FALSE (1) counts as success just like S_OK.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

// System error codes (GetLastError, registry results).
#define ERROR_SUCCESS 0L
// Zero, the same value as ERROR_SUCCESS; the codes that follow are not listed in numeric order.
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NOT_READY 21L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_IO_PENDING 997L
#define ERROR_NOACCESS 998L
#define ERROR_KEY_DELETED 1018L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_DEVICE_NOT_CONNECTED 1167L
#define ERROR_GEN_FAILURE 31L
