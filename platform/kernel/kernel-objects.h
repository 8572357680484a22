// Private to the platform: what lives across the processes of one machine
// root (named objects, the session's atoms and windows) and the waits that
// watch them together with the objects of this process.
//
// Layout under the machine root:
//   objects/Global/             "Global\" names (world-writable, sticky)
//   objects/Session<n>/         "Local\" names and names without a prefix,
//                               the session's atom table and window list
//   objects/*/.lock             taken (flock) while an object file is made
//                               or opened
// Each named object is one file, held by every process with a handle to it
// through a shared flock on its open file; when the last one lets go (a
// process that dies lets go by itself) the file is no object any more and
// the next maker writes it anew.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kernel-private.h"
#include "platform/handles.h"

// ---------------------------------------------------------------- switches

// A switch of this process that a test sets by a call; until then (and
// after kern_SwitchForget, which a machine-reset hook calls) the environment
// variable decides: on when it is "1".
struct KernSwitch {
  const char* variable;
  std::atomic<int> setting{-1};  // -1: not set by a call
};
inline void kern_SwitchSet(KernSwitch* sw, bool on) { sw->setting = on ? 1 : 0; }
inline void kern_SwitchForget(KernSwitch* sw) { sw->setting = -1; }
inline bool kern_SwitchOn(const KernSwitch* sw) {
  const int setting = sw->setting;
  if (setting >= 0) return setting != 0;
  const char* value = std::getenv(sw->variable);
  return value && std::strcmp(value, "1") == 0;
}

// ------------------------------------------------------------ name spaces

// kern_SessionId: the logon session of this process (plat_SetSessionId,
// else DRV_SESSION_ID, else 1).
DWORD kern_SessionId();

// kern_ObjectFolder: the host folder of the session's name space (global:
// of "Global\"), made when missing; empty when it cannot be made.
std::string kern_ObjectFolder(bool global);

// kern_EncodeFileName: a host file name for text that never leaves its
// folder: letters, digits, '-' and '_' stay, every other unit is "%xxxx";
// a long result is cut and ended by a hash of the whole text.
std::string kern_EncodeFileName(std::u16string_view text);

// Where a named object lives.
struct KernObjectName {
  std::string folder;   // host folder of its name space
  std::string file;     // host path of its file
  std::u16string key;   // name space and name, one key per object in this process
  std::u16string name;  // the name without its prefix
  bool global = false;
};

// kern_ParseObjectName: the place of name ("Global\x", "Local\x" or "x").
// Answers 0, ERROR_PATH_NOT_FOUND for a '\' after the prefix, or
// ERROR_INVALID_PARAMETER for an empty name.
DWORD kern_ParseObjectName(std::u16string_view name, KernObjectName* out);

// kern_DescriptorGrantsEveryone: whether a security descriptor (absolute
// or self-relative; null: none) lets everyone at the object: a DACL with
// an access-allowed entry of GENERIC_ALL for Everyone, or a null DACL.
bool kern_DescriptorGrantsEveryone(const void* descriptor);

// -------------------------------------------------------- shared objects

enum KernObjectKind : uint32_t {
  KERN_OBJECT_EVENT = 1,
  KERN_OBJECT_MUTEX = 2,
  KERN_OBJECT_SEMAPHORE = 3,
};

// This process's hold on a named object's file.
struct KernShared;

struct KernSharedInit {
  KernObjectKind kind = KERN_OBJECT_EVENT;
  bool create = true;        // false: open an existing object only
  bool manualReset = false;  // events made here
  bool initialState = false;
  bool everyone = false;     // the file is world-writable; else the user's own
};

// kern_SharedAttach: makes or opens the object file of name. *existed says
// whether another process held it already. Null with *error:
// ERROR_FILE_NOT_FOUND (open of a missing object), ERROR_INVALID_HANDLE
// (the name is an object of another kind), ERROR_ACCESS_DENIED,
// ERROR_PATH_NOT_FOUND (the name space cannot be made).
KernShared* kern_SharedAttach(const KernObjectName& name, const KernSharedInit& init, bool* existed, DWORD* error);
// kern_SharedDetach: lets go of the hold; the file stays for the next maker.
void kern_SharedDetach(KernShared* shared);

// The host path of the object's file (watched by waits).
const std::string& kern_SharedPath(const KernShared* shared);
// The reset mode of an event, as its maker chose it.
bool kern_SharedManualReset(const KernShared* shared);
// An event's state: read, set or cleared, taken (set: true, and cleared
// for an automatic-reset event), each one step across processes.
bool kern_SharedIsSet(KernShared* shared);
void kern_SharedSetState(KernShared* shared, bool set);
bool kern_SharedTake(KernShared* shared);
// For a wait on all of several events: lock their states across processes
// (in a fixed order, by the caller), read and take them, then unlock.
void kern_SharedLockState(KernShared* shared, bool lock);
bool kern_SharedIsSetLocked(KernShared* shared);
void kern_SharedTakeLocked(KernShared* shared);
// A mutex's ownership across processes: TryOwn takes it when no other
// process owns it (never waits; *abandoned when its last owner ended while
// holding it); LetGo gives it up, marked abandoned or released.
bool kern_SharedMutexTryOwn(KernShared* shared, bool* abandoned);
void kern_SharedMutexLetGo(KernShared* shared, bool abandoned);

// ---------------------------------------------------- outside waitables

// A waitable object whose state another part of the platform keeps (for
// example a printer change notification): waits ask it whether it is
// signalled and watch its file for changes.
struct KernWaitOps {
  // Whether a wait is satisfied now; consume: take what a satisfied wait
  // takes. Called with the wait lock held; must not wait for anything.
  bool (*ready)(void* object, bool consume);
  // The host file whose changes may signal the object ("": none).
  std::string (*watch)(void* object);
  // Frees the object when its last handle and wait are gone.
  void (*destroy)(void* object);
};

// kern_WaitableCreate: a handle of kind for object; null (destroying it)
// when the table is full.
HANDLE kern_WaitableCreate(PlatHandleKind kind, const KernWaitOps* ops, void* object);
// kern_WaitableObject: the object of such a handle, or null.
void* kern_WaitableObject(HANDLE handle, PlatHandleKind kind);
// kern_WaitsLookAgain: every wait of this process checks its objects again
// (after a change that no watched file shows).
void kern_WaitsLookAgain();

// ----------------------------------------------------------- small files

// kern_FolderLock: holds the flock of <folder>/.lock while it lives.
class KernFolderLock {
 public:
  explicit KernFolderLock(const std::string& folder);
  ~KernFolderLock();
  KernFolderLock(const KernFolderLock&) = delete;
  KernFolderLock& operator=(const KernFolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// kern_MakeFolder: mkdir -p with mode for what it makes; true when the
// folder exists afterwards.
bool kern_MakeFolder(const std::string& folder, unsigned mode);
// kern_ReadFile / kern_ReplaceFile: a whole small file (replace: a new file
// beside it, then a rename, so readers see the old or the new one).
bool kern_ReadFile(const std::string& path, std::string* bytes);
bool kern_ReplaceFile(const std::string& path, std::string_view bytes, unsigned mode);
// kern_Lines: the lines of a small line-oriented file, without their line
// feeds (a last line without one counts too).
std::vector<std::string> kern_Lines(std::string_view text);
// Hex of UTF-8 text and back (for names kept in line-oriented files).
std::string kern_HexOf(std::u16string_view text);
std::u16string kern_FromHex(std::string_view hex);
