// Kernel services: memory, heaps, time records and the clock, threads and
// synchronisation, the machine's user/computer/version/locale facts, the
// message box and the debugger output. Names, records and return
// conventions are those the driver calls on the real system.
#pragma once

#include "platform/wintypes.h"

// ---------------------------------------------------------------------------
// Records shared with the file services and the registry.

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// 100-nanosecond intervals since 1601-01-01 UTC.
typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

// Error codes of the kernel services not in the base set.
#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif
#ifndef ERROR_BUFFER_OVERFLOW
#define ERROR_BUFFER_OVERFLOW 111L
#endif
#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif
#ifndef ERROR_OLD_WIN_VERSION
#define ERROR_OLD_WIN_VERSION 1150L
#endif
#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif
#ifndef ERROR_TOO_MANY_POSTS
#define ERROR_TOO_MANY_POSTS 298L
#endif
#ifndef ERROR_INVALID_USER_BUFFER
#define ERROR_INVALID_USER_BUFFER 1784L
#endif

// ---------------------------------------------------------------------------
// Global and local memory. Every block is zero-filled, whatever the flags.

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_NOCOMPACT 0x0010u
#define GMEM_NODISCARD 0x0020u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DISCARDABLE 0x0100u
#define GMEM_SHARE 0x2000u
#define GMEM_DDESHARE 0x2000u
#define GMEM_INVALID_HANDLE 0x8000u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LMEM_MODIFY 0x0080u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)

// GlobalAlloc: a zero-filled block of bytes. A fixed block's handle is its
// address; a moveable block's is a table handle (GlobalLock gives the address).
// Returns null with ERROR_NOT_ENOUGH_MEMORY when it cannot be had.
PLATAPI HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);

// GlobalLock: the address of a block (a fixed block: the handle itself);
// counts the lock of a moveable one. Null with ERROR_INVALID_HANDLE for a bad handle.
PLATAPI LPVOID GlobalLock(HGLOBAL mem);

// GlobalUnlock: drops one lock of a moveable block. Returns TRUE while still
// locked; FALSE with NO_ERROR when now unlocked, ERROR_NOT_LOCKED when it
// was not locked. A fixed block answers TRUE.
PLATAPI BOOL GlobalUnlock(HGLOBAL mem);

// GlobalFree: frees a block (null: nothing). Returns null on success, the
// handle itself with ERROR_INVALID_HANDLE when it names no block.
PLATAPI HGLOBAL GlobalFree(HGLOBAL mem);

// GlobalSize: the block's size in bytes; 0 with ERROR_INVALID_HANDLE for a bad handle.
PLATAPI SIZE_T GlobalSize(HGLOBAL mem);

// GlobalReAlloc: resizes a block, new bytes zero-filled. A fixed block moves
// only with GMEM_MOVEABLE in flags (else growing fails); GMEM_MODIFY changes
// no size. Returns the (possibly new) handle, or null with the error.
PLATAPI HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);

// GlobalHandle: the handle of a block from the address GlobalLock gave.
// Null with ERROR_INVALID_HANDLE when the address starts no block.
PLATAPI HGLOBAL GlobalHandle(LPCVOID address);

// GlobalFlags: the lock count in the low byte (GMEM_INVALID_HANDLE for a bad handle).
PLATAPI UINT GlobalFlags(HGLOBAL mem);

// Local*: the same blocks, handles and rules as the Global* functions
// (LocalFree: null on success, the handle when it names no block).
PLATAPI HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
PLATAPI LPVOID LocalLock(HLOCAL mem);
PLATAPI BOOL LocalUnlock(HLOCAL mem);
PLATAPI HLOCAL LocalFree(HLOCAL mem);
PLATAPI SIZE_T LocalSize(HLOCAL mem);
PLATAPI HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags);

// SecureZeroMemory: count bytes at ptr set to zero by writes the compiler
// keeps even when the memory is freed right after. Returns ptr.
PLATAPI PVOID SecureZeroMemory(PVOID ptr, SIZE_T count);

// plat_GlobalLiveCount: global/local blocks allocated and not yet freed; for leak checks.
PLATAPI DWORD plat_GlobalLiveCount(void);
// plat_FailGlobalAlloc: the n-th GlobalAlloc (or LocalAlloc) from now on
// fails with ERROR_NOT_ENOUGH_MEMORY, once; 0 turns the hook off.
PLATAPI void plat_FailGlobalAlloc(DWORD n);

// Private heaps.
#define HEAP_NO_SERIALIZE 0x00000001u
#define HEAP_GENERATE_EXCEPTIONS 0x00000004u
#define HEAP_ZERO_MEMORY 0x00000008u
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010u

// HeapCreate: a private heap (maximum 0: growable; else a byte limit on its blocks).
// Returns its handle, or null with ERROR_NOT_ENOUGH_MEMORY.
PLATAPI HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);

// HeapDestroy: frees the heap and every block still in it. FALSE with
// ERROR_INVALID_HANDLE for a bad handle (the process heap is never destroyed).
PLATAPI BOOL HeapDestroy(HANDLE heap);

// HeapAlloc: a block on the heap (zero-filled with HEAP_ZERO_MEMORY).
// Null (ERROR_NOT_ENOUGH_MEMORY / ERROR_INVALID_HANDLE) on failure.
PLATAPI LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);

// HeapReAlloc: resizes a block of the heap (new bytes zero-filled with
// HEAP_ZERO_MEMORY; HEAP_REALLOC_IN_PLACE_ONLY refuses to move). Null on failure.
PLATAPI LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);

// HeapFree: frees a block of the heap (null: TRUE). FALSE with
// ERROR_INVALID_PARAMETER for a block the heap does not hold.
PLATAPI BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);

// HeapSize: the block's size, or (SIZE_T)-1 for a block the heap does not hold.
PLATAPI SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID block);

// GetProcessHeap: the process's default heap (never destroyed).
PLATAPI HANDLE GetProcessHeap(void);

// plat_HeapLiveCount: blocks alive on a heap (null: on every heap); for leak checks.
PLATAPI DWORD plat_HeapLiveCount(HANDLE heap);

// ---------------------------------------------------------------------------
// Interlocked operations on 32-bit values (full barriers), as the real
// system's intrinsics; each returns what the real one does.

// InterlockedIncrement / InterlockedDecrement: the new value.
static inline LONG InterlockedIncrement(LONG volatile* target) {
  return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}
static inline LONG InterlockedDecrement(LONG volatile* target) {
  return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}
// InterlockedExchange: stores value, returns the old one.
static inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
// InterlockedExchangeAdd: adds value, returns the old one.
static inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
// InterlockedCompareExchange: stores exchange when *target == comparand; returns the old value.
static inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
// InterlockedExchangePointer / InterlockedCompareExchangePointer: the same on pointers.
static inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
static inline PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

// ---------------------------------------------------------------------------
// Critical sections. The record keeps the real field names; the lock itself
// is a platform object that LockSemaphore points to.

typedef struct _RTL_CRITICAL_SECTION {
  PVOID DebugInfo;
  LONG LockCount;
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION;

// InitializeCriticalSection: makes the section ready (unowned).
// A null section does nothing.
PLATAPI void InitializeCriticalSection(LPCRITICAL_SECTION section);
// InitializeCriticalSectionAndSpinCount: the same; the spin count is kept only. Returns TRUE.
PLATAPI BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
// EnterCriticalSection: waits for and takes the section (recursive for its owner).
PLATAPI void EnterCriticalSection(LPCRITICAL_SECTION section);
// TryEnterCriticalSection: takes the section when free or owned; TRUE when taken.
PLATAPI BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
// LeaveCriticalSection: drops one entry of the owner.
PLATAPI void LeaveCriticalSection(LPCRITICAL_SECTION section);
// DeleteCriticalSection: frees the section's lock; the record may then be reused.
PLATAPI void DeleteCriticalSection(LPCRITICAL_SECTION section);

// ---------------------------------------------------------------------------
// Waitable objects: events, mutexes, semaphores, threads. Names are shared
// within the process ("Local\" names the same object as no prefix).

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_FAILED 0xFFFFFFFFu
#define WAIT_IO_COMPLETION 0x000000C0u
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 259u

#define SYNCHRONIZE 0x00100000u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define SEMAPHORE_MODIFY_STATE 0x0002u
#define SEMAPHORE_ALL_ACCESS 0x001F0003u

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);
#define CREATE_SUSPENDED 0x00000004u

// Named objects. "Global\x" lives in the machine's name space, "Local\x"
// and "x" in the logon session's (plat_SetSessionId); names are compared
// exactly, and a '\' after the prefix fails with ERROR_PATH_NOT_FOUND.
// A named object is one object for every process of its name space: it
// lives while any process holds a handle to it (a process that ends lets
// go of its handles). Events share their state across processes (SetEvent
// in one wakes a wait in another); a mutex is owned by one thread of all
// the processes (a process that ends holding it leaves it abandoned: the
// next wait answers WAIT_ABANDONED); semaphores are shared as names only,
// their count is each process's own. The
// security attributes' descriptor decides who else may open the object:
// a DACL granting Everyone GENERIC_ALL (or a null DACL) lets every user,
// anything else (or no descriptor) only the user.

// CreateEventW: an event (manual or auto reset, initially set or not),
// named or not. An existing name gives a new handle to it with
// ERROR_ALREADY_EXISTS (its reset mode and state as they are); a name of
// another kind of object: null, ERROR_INVALID_HANDLE.
PLATAPI HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
// CreateEventA: CreateEventW with the name widened.
PLATAPI HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
// OpenEventW: a new handle to a named event; null with ERROR_FILE_NOT_FOUND when none.
PLATAPI HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
// SetEvent / ResetEvent / PulseEvent: FALSE with ERROR_INVALID_HANDLE for a non-event.
PLATAPI BOOL SetEvent(HANDLE event);
PLATAPI BOOL ResetEvent(HANDLE event);
PLATAPI BOOL PulseEvent(HANDLE event);

// CreateMutexW: a mutex, owned by the caller when initialOwner. Name rules as CreateEventW.
PLATAPI HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// CreateMutexA: CreateMutexW with the name widened.
PLATAPI HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
// OpenMutexW: a new handle to a named mutex; null with ERROR_FILE_NOT_FOUND when none.
PLATAPI HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
// ReleaseMutex: drops one ownership; FALSE with ERROR_NOT_OWNER when the caller does not own it.
PLATAPI BOOL ReleaseMutex(HANDLE mutex);

// CreateSemaphoreW: a counting semaphore; ERROR_INVALID_PARAMETER for bad counts.
PLATAPI HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
// OpenSemaphoreW: a new handle to a named semaphore; null with ERROR_FILE_NOT_FOUND.
PLATAPI HANDLE OpenSemaphoreW(DWORD access, BOOL inherit, LPCWSTR name);
// ReleaseSemaphore: adds count (previous count to *previous); ERROR_TOO_MANY_POSTS past the maximum.
PLATAPI BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// CreateThread: runs start(parameter) on a new thread; the handle is
// signalled when the thread ends. CREATE_SUSPENDED holds it until ResumeThread.
PLATAPI HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                            LPVOID parameter, DWORD flags, LPDWORD threadId);
// ExitThread: ends the calling thread with exitCode at once; nothing of its
// own frames runs again (no destructors, no return into them). A thread of
// CreateThread ends as though its start routine had answered exitCode;
// another thread ends through the host's thread exit. Never returns.
PLATAPI __attribute__((noreturn)) void ExitThread(DWORD exitCode);
// FreeLibraryAndExitThread: FreeLibrary(module), then ExitThread(exitCode),
// so that a thread running a module's code may unload that module last.
// module: a loaded module (an unknown one is only skipped). Never returns.
PLATAPI __attribute__((noreturn)) void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode);
// ResumeThread: lets a suspended thread run; the previous suspend count, (DWORD)-1 on a bad handle.
PLATAPI DWORD ResumeThread(HANDLE thread);
// GetExitCodeThread: the thread's result, STILL_ACTIVE while it runs.
PLATAPI BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// GetThreadId: the id of a thread handle (0 for a bad handle).
PLATAPI DWORD GetThreadId(HANDLE thread);
// SetThreadPriority / GetThreadPriority: priorities are kept, not applied
// (the host schedules alike). FALSE / THREAD_PRIORITY_ERROR_RETURN for a bad handle.
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF
PLATAPI BOOL SetThreadPriority(HANDLE thread, int priority);
PLATAPI int GetThreadPriority(HANDLE thread);
// GetCurrentThreadId / GetCurrentProcessId: the host thread and process ids.
// No arguments; never 0.
PLATAPI DWORD GetCurrentThreadId(void);
PLATAPI DWORD GetCurrentProcessId(void);
// ProcessIdToSessionId: the logon session of a process (every process is
// taken to be of this one's). FALSE with ERROR_INVALID_PARAMETER for null.
PLATAPI BOOL ProcessIdToSessionId(DWORD processId, DWORD* session);
// GetCurrentThread / GetCurrentProcess: the pseudo-handles (-2, -1); nothing to close.
PLATAPI HANDLE GetCurrentThread(void);
PLATAPI HANDLE GetCurrentProcess(void);

// WaitForSingleObject: waits until the object is signalled or milliseconds
// pass (INFINITE: no limit). WAIT_OBJECT_0, WAIT_ABANDONED (a mutex whose
// owner ended), WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE.
PLATAPI DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// WaitForMultipleObjects: any (first signalled index) or all; WAIT_OBJECT_0 + i,
// WAIT_ABANDONED_0 + i, WAIT_TIMEOUT, WAIT_FAILED (bad handle or count).
// Up to 64 handles of any waitable kind: events (named ones set by other
// processes too), mutexes, semaphores, threads, processes and printer change
// notifications. Waiting for any takes only the object of the lowest
// signalled index (an automatic-reset event is reset, a mutex owned).
PLATAPI DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
// plat_SetWaitScale: finite waits of WaitForSingleObject and
// WaitForMultipleObjects last percent percent of the time asked (100, the
// default, leaves them; 0 counts as 100), so tests of long time-outs run
// quickly. Sleep is not scaled.
PLATAPI void plat_SetWaitScale(DWORD percent);

#ifndef S_OK
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#endif

// CoInitialize / CoUninitialize: the component library has nothing to set
// up here; the calls are counted per process (plat_ComInitCount: the
// initialisations not yet undone). CoInitialize answers S_OK.
PLATAPI HRESULT CoInitialize(LPVOID reserved);
PLATAPI void CoUninitialize(void);
PLATAPI LONG plat_ComInitCount(void);

// Sleep: lets milliseconds pass (0: yields).
PLATAPI void Sleep(DWORD milliseconds);
// GetTickCount / GetTickCount64: milliseconds of a steady clock (not the fixed time).
PLATAPI DWORD GetTickCount(void);
PLATAPI ULONGLONG GetTickCount64(void);

// ---------------------------------------------------------------------------
// Processes. A program is a host file under the machine root, started with
// posix_spawn; its command line reaches it verbatim through GetCommandLineW.
// Every start is logged to <root>/log/process.log, one line a call:
//   CreateProcessW program=<system path> line=<command line> -> <outcome>
// where the outcome is "started", "recorded" or "failed <error>".

typedef struct _STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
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
} STARTUPINFOW, *LPSTARTUPINFOW;

// STARTUPINFOW.dwFlags: wShowWindow holds the show command.
#define STARTF_USESHOWWINDOW 0x00000001u

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

static_assert(sizeof(void*) != 8 || sizeof(STARTUPINFOW) == 104);
static_assert(sizeof(void*) != 8 || sizeof(PROCESS_INFORMATION) == 24);

// CreateProcessW: starts a program. The program is applicationName, else
// the first token of commandLine (quoted, or up to the first blank), a
// system path mapped through the machine root (a name without a drive is
// not found). commandLine (may be null: the
// program alone) is passed whole. Security attributes, inheritance, flags,
// environment and folder are not used. On success both handles (closed
// with CloseHandle) and ids are filled. FALSE with ERROR_INVALID_PARAMETER
// (no program, null out records), ERROR_FILE_NOT_FOUND (no such file) or
// the spawn's error. With plat_SetProcessRecordOnly nothing is started and
// the call succeeds (the process handle is signalled, exit code 0). The
// child lives on the caller's machine root and in its logon session. The
// process handle is waitable (WaitFor*Objects): signalled once the child
// has ended.
PLATAPI BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                            LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                            LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                            LPPROCESS_INFORMATION processInformation);

// GetExitCodeProcess: the child's exit code, STILL_ACTIVE while it runs (a
// child ended by a signal answers 128 + the signal, or the code
// TerminateProcess gave). GetCurrentProcess(): STILL_ACTIVE. FALSE with
// ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER (null out).
PLATAPI BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// TerminateProcess: ends a running child at once with exitCode. FALSE with
// ERROR_INVALID_HANDLE, or ERROR_ACCESS_DENIED when it has ended already.
PLATAPI BOOL TerminateProcess(HANDLE process, UINT exitCode);

// GetCommandLineW: the command line a CreateProcessW of this layer gave the
// process (DRV_COMMAND_LINE), else the host's arguments joined by blanks.
PLATAPI LPWSTR GetCommandLineW(void);

// plat_SetProcessRecordOnly: CreateProcessW records its starts only (as
// DRV_PROCESS_RECORD_ONLY=1 does for a whole process). Default FALSE; a
// machine reset returns to the environment's setting.
PLATAPI void plat_SetProcessRecordOnly(BOOL recordOnly);

// ---------------------------------------------------------------------------
// Global atoms of the logon session: 16-bit numbers for case-insensitive
// names, 0xC000 and above, counted across every process of the session (an
// atom stays when the process that added it ends); "#123" and
// MAKEINTATOM(123) are integer atoms.

#define MAXINTATOM 0xC000u
#define MAKEINTATOM(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))

// GlobalAddAtomW: the atom of name (counted once more when it exists).
// 0 with ERROR_INVALID_PARAMETER for an empty name or one over 255 characters.
PLATAPI ATOM GlobalAddAtomW(LPCWSTR name);
// GlobalFindAtomW: the atom of name, 0 with ERROR_FILE_NOT_FOUND when none.
PLATAPI ATOM GlobalFindAtomW(LPCWSTR name);
// GlobalGetAtomNameW: copies the atom's name (truncated to size-1, NUL-ended);
// its length, or 0 with ERROR_INVALID_HANDLE for an unknown atom.
PLATAPI UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size);
// GlobalDeleteAtom: drops one count of the atom; 0 on success, the atom otherwise.
PLATAPI ATOM GlobalDeleteAtom(ATOM atom);

// ---------------------------------------------------------------------------
// The clock (fixed by plat_SetFixedTime or DRV_FIXED_TIME).

// GetLocalTime / GetSystemTime: the local and UTC time now. Null: nothing.
PLATAPI void GetLocalTime(LPSYSTEMTIME time);
PLATAPI void GetSystemTime(LPSYSTEMTIME time);
// GetSystemTimeAsFileTime: UTC now as a FILETIME.
PLATAPI void GetSystemTimeAsFileTime(LPFILETIME time);
// FileTimeToSystemTime / SystemTimeToFileTime: conversions (with day of week);
// FALSE with ERROR_INVALID_PARAMETER for out-of-range input or null pointers.
PLATAPI BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
PLATAPI BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
// FileTimeToLocalFileTime / LocalFileTimeToFileTime: shift by the machine's bias.
PLATAPI BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
PLATAPI BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime);
// CompareFileTime: -1, 0 or 1.
PLATAPI LONG CompareFileTime(const FILETIME* first, const FILETIME* second);
// plat_time: seconds since 1970-01-01 UTC now, as C time(); stored to *out when not null.
PLATAPI LONGLONG plat_time(LONGLONG* out);
// plat_LocalBiasMinutes: minutes the local time is ahead of UTC now.
PLATAPI LONG plat_LocalBiasMinutes(void);

// ---------------------------------------------------------------------------
// User, computer, version, locale.

#define UNLEN 256
#define MAX_COMPUTERNAME_LENGTH 15

// GetUserNameW: the user's name; *size in characters, set to the length
// with its NUL. A short buffer: FALSE, ERROR_INSUFFICIENT_BUFFER, *size = needed.
PLATAPI BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
// GetUserNameA: GetUserNameW's rules, the name in the ANSI code page.
PLATAPI BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
// GetComputerNameW: the computer's name; *size set to its length without
// NUL. A short buffer: FALSE, ERROR_BUFFER_OVERFLOW, *size = needed with NUL.
PLATAPI BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);

#define VER_PLATFORM_WIN32_NT 2u
#define VER_NT_WORKSTATION 0x0000001u
#define VER_NT_DOMAIN_CONTROLLER 0x0000002u
#define VER_NT_SERVER 0x0000003u
#define VER_MINORVERSION 0x0000001u
#define VER_MAJORVERSION 0x0000002u
#define VER_BUILDNUMBER 0x0000004u
#define VER_PLATFORMID 0x0000008u
#define VER_SERVICEPACKMINOR 0x0000010u
#define VER_SERVICEPACKMAJOR 0x0000020u
#define VER_SUITENAME 0x0000040u
#define VER_PRODUCT_TYPE 0x0000080u
#define VER_EQUAL 1
#define VER_GREATER 2
#define VER_GREATER_EQUAL 3
#define VER_LESS 4
#define VER_LESS_EQUAL 5
#define VER_AND 6
#define VER_OR 7

typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *POSVERSIONINFOW, *LPOSVERSIONINFOW;

typedef struct _OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXW, *POSVERSIONINFOEXW, *LPOSVERSIONINFOEXW;

// GetVersionExW: fills an OSVERSIONINFOW or OSVERSIONINFOEXW chosen by
// dwOSVersionInfoSize; another size: FALSE with ERROR_INSUFFICIENT_BUFFER.
PLATAPI BOOL GetVersionExW(LPOSVERSIONINFOW info);
// VerSetConditionMask: adds the condition for each type bit to the mask.
PLATAPI ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition);
// VerifyVersionInfoW: TRUE when the machine meets every tested field;
// FALSE with ERROR_OLD_WIN_VERSION when not, ERROR_BAD_ARGUMENTS-like
// ERROR_INVALID_PARAMETER for an empty type mask or a missing condition.
PLATAPI BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW info, DWORD typeMask, ULONGLONG conditionMask);

typedef DWORD LCTYPE;
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_RETURN_NUMBER 0x20000000u
#define LOCALE_ILANGUAGE 0x0001u
#define LOCALE_ICOUNTRY 0x0005u
#define LOCALE_IMEASURE 0x000Du
#define LOCALE_IDATE 0x0021u
#define LOCALE_IDEFAULTANSICODEPAGE 0x1004u

// GetLocaleInfoW: one fact of the user's locale as text (or, with
// LOCALE_RETURN_NUMBER, a DWORD in two characters): LOCALE_ILANGUAGE,
// LOCALE_ICOUNTRY, LOCALE_IMEASURE, LOCALE_IDATE. Returns characters with
// the NUL (size 0: the size needed); 0 with ERROR_INSUFFICIENT_BUFFER or
// ERROR_INVALID_FLAGS for an unknown fact.
PLATAPI int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
// The user's and system's language and locale ids: the locale setting's
// language (default 0x0409); a locale id is the language id, default sort.
PLATAPI LCID GetUserDefaultLCID(void);
PLATAPI LCID GetSystemDefaultLCID(void);
PLATAPI LANGID GetUserDefaultLangID(void);
PLATAPI LANGID GetSystemDefaultLangID(void);
PLATAPI LANGID GetUserDefaultUILanguage(void);
PLATAPI LANGID GetSystemDefaultUILanguage(void);
// IsUserAnAdmin: the administrator setting (plat_SetAdministrator).
// No arguments; TRUE or FALSE.
PLATAPI BOOL IsUserAnAdmin(void);

// ---------------------------------------------------------------------------
// Message boxes (no window system: calls are recorded and answered from a
// script) and the debugger output sink.

#ifndef MB_OK
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR 0x00000010u
#define MB_ICONSTOP 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION 0x00000040u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u
#endif
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#endif

// MessageBoxW, MessageBoxA and their test records are in user-dialogs.h.

// OutputDebugStringW / OutputDebugStringA: appends the text to the debug sink.
PLATAPI void OutputDebugStringW(LPCWSTR text);
PLATAPI void OutputDebugStringA(LPCSTR text);
// plat_DebugSinkRead: copies the sink (truncated to outChars-1 and NUL-ended;
// null/0: nothing copied). Returns the sink's whole length in characters.
PLATAPI DWORD plat_DebugSinkRead(WCHAR* out, DWORD outChars);
// plat_DebugSinkClear: empties the sink.
PLATAPI void plat_DebugSinkClear(void);
