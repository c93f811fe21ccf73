/*
 * Declares the emulated kernel32 interface: error codes beyond the shared set, integer unions and
 * structures in Windows layout, grouped constant sets, C-linkage entry points, and inline
 * Interlocked operations. Structures keep Windows' field order so a program fills them exactly as
 * it would on Windows. static_asserts pin the process-creation structure sizes on both 32- and
 * 64-bit builds. The Interlocked helpers are the only code defined here; each maps onto a compiler
 * atomic builtin with sequentially consistent ordering, so they touch no emulation state and can
 * be called from any thread.
 */
#pragma once

// kernel32: processes, threads, synchronisation, files, modules, time, code pages.
// Declarations, types and constants with their Windows names, sizes and values; the
// emulation in winapi/emu/kernel32 implements them with Windows semantics.
#include <winapi/include/emu/wintypes.h>

// Error codes that kernel32 reports beyond the shared set of wintypes.h.
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_NO_MORE_FILES
// Like the one above, each error code is guarded by #ifndef, so a definition made earlier by an
// included header wins and this value fills in only when there is none. Redefining a macro with a
// different value would otherwise be an error.
#define ERROR_NO_MORE_FILES 18L
#endif
#ifndef ERROR_WRITE_PROTECT
#define ERROR_WRITE_PROTECT 19L
#endif
#ifndef ERROR_BAD_FORMAT
#define ERROR_BAD_FORMAT 11L
#endif
#ifndef ERROR_INVALID_DRIVE
#define ERROR_INVALID_DRIVE 15L
#endif
#ifndef ERROR_BAD_NETPATH
#define ERROR_BAD_NETPATH 53L
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif
#ifndef ERROR_TOO_MANY_POSTS
#define ERROR_TOO_MANY_POSTS 298L
#endif
#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif
#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

// 16-bit UTF-16 code units, as on Windows (not the host's 32-bit wchar_t).
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using LPHANDLE = HANDLE*;
using PFILETIME = FILETIME*;

// The anonymous struct allows li.LowPart, the named u allows li.u.LowPart, and both overlay
// QuadPart. On a little-endian host, QuadPart 0x100000002 reads as LowPart 2 and HighPart 1.
// __extension__ quiets pedantic warnings about the anonymous struct.
union LARGE_INTEGER {
  __extension__ struct {
    DWORD LowPart;
    LONG HighPart;
  };
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  // HighPart is signed, so QuadPart -1 reads as LowPart 0xFFFFFFFF and HighPart -1.
  LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;
// The unsigned twin of LARGE_INTEGER: here HighPart is a DWORD, so QuadPart 0xFFFFFFFFFFFFFFFF
// reads as two 0xFFFFFFFF halves.
union ULARGE_INTEGER {
  __extension__ struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

// Windows' layout has an anonymous structure inside an anonymous union, which both
// compilers take as an extension.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wnested-anon-types"
#endif
struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  // Offset and OffsetHigh share storage with Pointer, so writing one pair overwrites the other. On
  // a 64-bit build Pointer spans both DWORDs exactly.
  union {
    __extension__ struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
using LPOVERLAPPED = OVERLAPPED*;

// ---- handles, waits, events, mutexes, semaphores -------------------------------------
#define WAIT_OBJECT_0 0x00000000u
// WAIT_ABANDONED_0 equals WAIT_ABANDONED. WaitForMultipleObjects returns WAIT_OBJECT_0 or
// WAIT_ABANDONED_0 plus the index of the handle concerned; with three handles and the second one
// signalled, the result is 1.
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
// The largest count WaitForMultipleObjects takes in one call.
#define MAXIMUM_WAIT_OBJECTS 64
#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define SEMAPHORE_ALL_ACCESS 0x001F0003u
#define DUPLICATE_CLOSE_SOURCE 0x00000001u
#define DUPLICATE_SAME_ACCESS 0x00000002u

// ---- threads and processes -----------------------------------------------------------
using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;
// GetExitCodeThread and GetExitCodeProcess report this value while the thread or process still
// runs. A thread that returns 259 itself therefore looks as if it were still running.
#define STILL_ACTIVE 259u
#define CREATE_SUSPENDED 0x00000004u
#define DETACHED_PROCESS 0x00000008u
#define CREATE_NEW_CONSOLE 0x00000010u
#define CREATE_NO_WINDOW 0x08000000u
#define STARTF_USESHOWWINDOW 0x00000001u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
// INT_MAX, well outside the -15 to 15 priority range, so GetThreadPriority can signal failure
// without clashing with a real priority.
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define IDLE_PRIORITY_CLASS 0x00000040u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define REALTIME_PRIORITY_CLASS 0x00000100u
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000u
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000u

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;
// 68 bytes on 32-bit. On 64-bit, cb is padded to 8, three pointers make 32, eight DWORDs make 64,
// two WORDs make 68, padding brings it to 72, lpReserved2 to 80 and three handles to 104. A layout
// change fails the build here.
static_assert(sizeof(STARTUPINFOA) == (sizeof(void*) == 4 ? 68 : 104));
// Two handles plus two DWORDs: 8 + 8 = 16 bytes on 32-bit and 16 + 8 = 24 on 64-bit, with no
// padding either way.
static_assert(sizeof(PROCESS_INFORMATION) == (sizeof(void*) == 4 ? 16 : 24));

// ---- modules -------------------------------------------------------------------------
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
using FARPROC = INT_PTR(WINAPI*)();
// Bits that GetModuleHandleExA ORs together in its flags; with FLAG_FROM_ADDRESS, moduleName is
// read as an address inside the module rather than as a name.
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u

// ---- files ---------------------------------------------------------------------------
#define GENERIC_READ 0x80000000u
// Access rights are single bits ORed into the access argument; GENERIC_READ | GENERIC_WRITE gives
// 0xC0000000.
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u
#define DELETE 0x00010000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
// Creation dispositions are plain values from 1 to 5, not bits, so exactly one is passed and they
// must not be ORed.
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
// All bits set, a pattern no real attribute combination produces, so callers compare against it to
// detect failure.
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
// Move methods for SetFilePointer and SetFilePointerEx: the distance counts from the start, the
// current position or the end.
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
// Shares its value with INVALID_SET_FILE_POINTER. A file whose low size word is really 0xFFFFFFFF
// returns the same thing, so callers check GetLastError before treating it as failure.
#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_DELAY_UNTIL_REBOOT 0x00000004u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  // The high word comes first here, unlike the low-first LARGE_INTEGER, and the size is high *
  // 2^32 + low: high 1 with low 0 is 4 GiB.
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
using PWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// ---- system information --------------------------------------------------------------
#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u
// The caller sets dwOSVersionInfoSize to sizeof(OSVERSIONINFOA) before calling GetVersionExA.
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

// ---- code pages ----------------------------------------------------------------------
// The ANSI code page (CP_ACP) of the emulated system is Windows-1252.
#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_THREAD_ACP 3u
#define CP_UTF8 65001u
// A MultiByteToWideChar flag that makes bad input fail, with ERROR_NO_UNICODE_TRANSLATION, instead
// of being replaced.
#define MB_ERR_INVALID_CHARS 0x00000008u

extern "C" {
// Errors.
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);

// Handles and waits.
BOOL WINAPI CloseHandle(HANDLE object);
BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target,
                            DWORD access, BOOL inherit, DWORD options);
// Returns one of the WAIT_ values above; WAIT_FAILED leaves the reason in GetLastError.
DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                           LPCSTR name);
HANDLE WINAPI OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
BOOL WINAPI SetEvent(HANDLE event);
BOOL WINAPI ResetEvent(HANDLE event);
BOOL WINAPI PulseEvent(HANDLE event);
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
BOOL WINAPI ReleaseMutex(HANDLE mutex);
HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount,
                               LPCSTR name);
// previousCount may be null. The release adds releaseCount to the count and may not push it past
// the maximum set when the semaphore was created.
BOOL WINAPI ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

// Threads.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD flags, LPDWORD threadId);
HANDLE WINAPI GetCurrentThread();
DWORD WINAPI GetCurrentThreadId();
DWORD WINAPI GetThreadId(HANDLE thread);
BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD WINAPI ResumeThread(HANDLE thread);
BOOL WINAPI SetThreadPriority(HANDLE thread, int priority);
int WINAPI GetThreadPriority(HANDLE thread);
void WINAPI Sleep(DWORD milliseconds);
BOOL WINAPI SwitchToThread();

// Processes.
HANDLE WINAPI GetCurrentProcess();
DWORD WINAPI GetCurrentProcessId();
DWORD WINAPI GetPriorityClass(HANDLE process);
BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass);
// Programs run as host processes on the same system root (see kxemu.h for how an emulated
// program file names its host program). The first word of the command line names the
// program unless applicationName does; ".exe" is added to a name without an extension, and a
// name without a folder is looked for in the running program's folder, the current
// directory, System32 and the Windows folder. The child's main thread is an object of this
// process that ends with the child. A program ended by a signal reports 128 plus its number.
// CREATE_SUSPENDED is not supported (ERROR_NOT_SUPPORTED); other creation flags, the
// security attributes and STARTUPINFOA's window and handle fields change nothing.
BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                           LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                           LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                           LPPROCESS_INFORMATION processInformation);
BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
UINT WINAPI WinExec(LPCSTR commandLine, UINT show);
LPSTR WINAPI GetCommandLineA();
// [[noreturn]] lets the compiler treat code after a call as unreachable, so ExitProcess must end
// the process and never come back.
[[noreturn]] void WINAPI ExitProcess(UINT exitCode);
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info);
DWORD WINAPI GetVersion();

// Time.
DWORD WINAPI GetTickCount();
// The 32-bit GetTickCount wraps to 0 after 2^32 ms, about 49.7 days; this 64-bit count does not
// wrap in practice, so long intervals are measured with it.
ULONGLONG WINAPI GetTickCount64();
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Modules.
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
BOOL WINAPI FreeLibrary(HMODULE module);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
BOOL WINAPI DisableThreadLibraryCalls(HMODULE module);

// A library's entry point: LoadLibraryA calls it when it exports one (see modules.cpp).
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Debugging.
void WINAPI OutputDebugStringA(LPCSTR text);

// Files and directories.
HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                          DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                     LPOVERLAPPED overlapped);
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                      LPOVERLAPPED overlapped);
// A 64-bit distance is split as distance (low) and *distanceHigh (high). Returning
// INVALID_SET_FILE_POINTER can also be a valid low word, so GetLastError decides.
DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPointer,
                             DWORD moveMethod);
BOOL WINAPI SetEndOfFile(HANDLE file);
BOOL WINAPI FlushFileBuffers(HANDLE file);
// The low 32 bits are returned and the high 32 go to *fileSizeHigh. GetFileSizeEx returns the
// whole size in one LARGE_INTEGER.
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize);
BOOL WINAPI CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);
BOOL WINAPI MoveFileA(LPCSTR existingFileName, LPCSTR newFileName);
BOOL WINAPI MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
BOOL WINAPI DeleteFileA(LPCSTR fileName);
DWORD WINAPI GetFileAttributesA(LPCSTR fileName);
BOOL WINAPI SetFileAttributesA(LPCSTR fileName, DWORD attributes);
BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES attributes);
BOOL WINAPI RemoveDirectoryA(LPCSTR pathName);
HANDLE WINAPI FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData);
BOOL WINAPI FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findData);
BOOL WINAPI FindClose(HANDLE findFile);
DWORD WINAPI GetTempPathA(DWORD bufferLength, LPSTR buffer);
UINT WINAPI GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName);
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size);
DWORD WINAPI GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
BOOL WINAPI SetCurrentDirectoryA(LPCSTR pathName);
DWORD WINAPI GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);

// Device I/O (winioctl.h has the request-code macros).
BOOL WINAPI DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
                            LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned,
                            LPOVERLAPPED overlapped);

// Code pages.
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wide,
                               int wideCount);
// With count -1 the input is read up to and including its terminator, and with an output size of 0
// the function only returns the size needed.
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                               int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar);
// Counts 16-bit char16_t units up to the terminator, not characters, so a surrogate pair counts as
// 2.
int WINAPI lstrlenW(LPCWSTR text);
}

// Interlocked operations on 32-bit LONGs and pointers (full barriers, as on Windows).
inline LONG InterlockedIncrement(LONG volatile* target) {
  // add_fetch returns the value after the add, so incrementing 4 returns 5, as
  // InterlockedIncrement does on Windows.
  return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* target) {
  // Returns the new value, so a reference count that reaches 0 returns 0 only to the thread that
  // took it there.
  return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  // Stores value and returns what was there before, in one atomic step.
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  // fetch_add returns the value before the add, unlike InterlockedIncrement: adding 3 to 4 stores
  // 7 and returns 4.
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  // Strong form (false), so it never fails spuriously. On a mismatch the builtin writes the
  // current value into comparand and leaves target alone.
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  // comparand now always holds target's old value. With target 5, comparand 5 and exchange 9,
  // target becomes 9 and 5 is returned; with target 7, nothing changes and 7 is returned.
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
  // The pointer-sized form of InterlockedExchange, atomic on both 32- and 64-bit builds.
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
  // The same strong compare-exchange as the LONG version, with the old pointer returned through
  // comparand; a return equal to the passed comparand means the swap happened.
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
