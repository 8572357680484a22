// The engine's bookkeeping: the object registry, the engine log, engine
// memory, the driver's registered function table and the host's devices.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gdi-private.h"
#include "platform/machine.h"

namespace {

struct RegistryEntry {
  GdiKind kind;
  void* state;
};

std::mutex g_registryLock;
std::unordered_map<const void*, RegistryEntry>& local_Registry() {
  static std::unordered_map<const void*, RegistryEntry> registry;
  return registry;
}

std::mutex g_logLock;
std::string g_logPath;
// The lines are gathered in call order and written at the end of a
// document, when a device comes or the last one goes, when a reader asks
// for the log's path, when the machine root moves or the machine's facts are
// reset, every 64 KB and at exit. While devices live the log stays open
// (opened again by each new device's first line, or when the machine root
// moves) and a run of identical translation lines is one line with its
// count; with no device the log is open only while gathered lines are
// written. Under g_logLock.
FILE* g_logFile = nullptr;
std::string g_logFilePath;
unsigned g_liveDevices = 0;
std::string g_logPending;      // lines not yet written
std::string g_logPendingPath;  // the log they belong to
pid_t g_logPendingOwner = 0;   // a forked child drops what its parent gathered
std::string g_runLine;         // the line of the current run, without its end
unsigned long g_runCount = 0;
std::string g_runKey;          // what makes the run's line, when its caller gave it
constexpr size_t kLogPendingBytes = size_t{1} << 16;

// This process's id, kept current in a forked child by its fork handler:
// the log asks for it at every line (a translation line per image row),
// and getpid is a system call each time.
pid_t g_selfPid = 0;
pid_t local_SelfPid() {
  static const bool known = [] {
    g_selfPid = getpid();
    pthread_atfork(nullptr, nullptr, [] { g_selfPid = getpid(); });
    return true;
  }();
  (void)known;
  return g_selfPid;
}

void local_CloseLogLocked() {
  if (g_logFile != nullptr) fclose(g_logFile);
  g_logFile = nullptr;
  g_logFilePath.clear();
}

void local_EndRunLocked() {
  if (g_runCount == 0) return;
  g_logPending += g_runLine;
  if (g_runCount > 1) g_logPending += " (x" + std::to_string(g_runCount) + ")";
  g_logPending += '\n';
  g_runCount = 0;
  g_runLine.clear();
  g_runKey.clear();
}

void local_FlushLogLocked() {
  local_EndRunLocked();
  if (g_logPending.empty()) return;
  if (g_logPendingOwner != local_SelfPid()) {
    g_logPending.clear();
    return;
  }
  const std::string& path = g_logPendingPath;
  if (g_logFile == nullptr || g_logFilePath != path) {
    local_CloseLogLocked();
    // The log's folder is made only when the log cannot be opened without
    // it, and only inside a machine root that is still there: lines written
    // at exit never bring back a root that was removed.
    g_logFile = fopen(path.c_str(), "abe");
    if (g_logFile == nullptr && mkdir(path.substr(0, path.rfind('/')).c_str(), 0777) == 0)
      g_logFile = fopen(path.c_str(), "abe");
    if (g_logFile != nullptr) g_logFilePath = path;
  }
  if (g_logFile != nullptr) {
    fwrite(g_logPending.data(), 1, g_logPending.size(), g_logFile);
    fflush(g_logFile);
  }
  g_logPending.clear();
  if (g_liveDevices == 0) local_CloseLogLocked();
}

// One line (without its end) into the log; a repeatable one may join a run.
void local_AppendLogLocked(std::string line, bool repeatable) {
  const std::string path = std::string(plat_GetMachineRoot()) + "/log/engine.log";
  if ((!g_logPending.empty() || g_runCount) && (path != g_logPendingPath || g_logPendingOwner != local_SelfPid()))
    local_FlushLogLocked();
  g_logPendingPath = path;
  g_logPendingOwner = local_SelfPid();
  // Runs are counted only while devices live, as their lines always were.
  if (g_liveDevices == 0) repeatable = false;
  if (repeatable && g_runCount > 0 && line == g_runLine) {
    ++g_runCount;
  } else {
    local_EndRunLocked();
    if (repeatable) {
      g_runLine = std::move(line);
      g_runCount = 1;
    } else {
      g_logPending += line;
      g_logPending += '\n';
    }
  }
  if (g_logPending.size() >= kLogPendingBytes) local_FlushLogLocked();
}

// What is gathered reaches the file when the process ends normally.
struct LogAtExit {
  ~LogAtExit() {
    std::lock_guard<std::mutex> guard(g_logLock);
    local_FlushLogLocked();
    local_CloseLogLocked();
  }
} g_logAtExit;

// A new machine root, or the machine's facts reset (a test's end, before
// its root is removed): what was gathered goes to the log it belongs to.
void local_FlushAtReset() {
  std::lock_guard<std::mutex> guard(g_logLock);
  local_FlushLogLocked();
}
[[maybe_unused]] const bool g_logFlushHooked = (plat_AddResetHook(local_FlushAtReset), true);

std::mutex g_driverLock;
std::vector<DRVFN> g_driverTable;

// Every handle object is deleted as its own type.
void local_DestroyHandleObject(void* object) {
  auto* base = static_cast<GdiHandleObject*>(object);
  gdi_Unregister(base);
  switch (base->kind) {
    case GDI_KIND_SURFACE: delete static_cast<GdiSurface*>(base); break;
    case GDI_KIND_PALETTE: delete static_cast<GdiPalette*>(base); break;
    case GDI_KIND_DEVICE: {
      delete static_cast<GdiDevice*>(base);
      std::lock_guard<std::mutex> guard(g_logLock);
      if (g_liveDevices > 0 && --g_liveDevices == 0) {
        local_FlushLogLocked();
        local_CloseLogLocked();
      }
      break;
    }
    default: break;
  }
}

}  // namespace

void gdi_Register(GdiKind kind, const void* object, void* state) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  local_Registry()[object] = RegistryEntry{kind, state};
}

void gdi_Unregister(const void* object) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  local_Registry().erase(object);
}

void* gdi_Find(GdiKind kind, const void* object) {
  if (object == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(g_registryLock);
  auto found = local_Registry().find(object);
  if (found == local_Registry().end() || found->second.kind != kind) return nullptr;
  return found->second.state;
}

HANDLE gdi_NewHandle(GdiHandleObject* object) {
  gdi_Register(object->kind, object, object);
  HANDLE handle = plat_HandleAlloc(PLAT_HK_GDI, object, local_DestroyHandleObject);
  if (handle == nullptr) local_DestroyHandleObject(object);
  return handle;
}

PLATAPI ULONG plat_EngLivePathCount(void) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  ULONG count = 0;
  for (const auto& entry : local_Registry()) count += entry.second.kind == GDI_KIND_PATH ? 1 : 0;
  return count;
}

GdiHandleObject* gdi_HandleObject(HANDLE handle, GdiKind kind) {
  if (handle == nullptr) return nullptr;
  // The window system's objects share the handle kind: only the registry
  // tells ours, without reading a foreign record.
  void* object = plat_HandleGet(handle, PLAT_HK_GDI);
  return static_cast<GdiHandleObject*>(gdi_Find(kind, object));
}

GdiSurface* gdi_SurfaceOf(const SURFOBJ* so) {
  if (so == nullptr) return nullptr;
  auto* surface = static_cast<GdiSurface*>(gdi_HandleObject(so->hsurf, GDI_KIND_SURFACE));
  // A foreign record may carry a live handle: it must be that handle's record.
  if (surface == nullptr || &surface->so != so) return nullptr;
  return surface;
}

// ---------------------------------------------------------------------------
// The log.

PLATAPI const char* plat_EngLogPath(void) {
  std::lock_guard<std::mutex> guard(g_logLock);
  // A reader of the file sees every line so far.
  local_FlushLogLocked();
  g_logPath = std::string(plat_GetMachineRoot()) + "/log/engine.log";
  return g_logPath.c_str();
}

namespace {

std::string local_Format(const char* format, va_list args) {
  char buffer[2048];
  va_list again;
  va_copy(again, args);
  int length = vsnprintf(buffer, sizeof buffer, format, args);
  if (length < 0) {
    va_end(again);
    return std::string();
  }
  std::string line(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1));
  if (static_cast<size_t>(length) >= sizeof buffer) {
    // A long line (a large table) is written whole.
    std::vector<char> big(static_cast<size_t>(length) + 1);
    vsnprintf(big.data(), big.size(), format, again);
    line.assign(big.data(), static_cast<size_t>(length));
  }
  va_end(again);
  return line;
}

}  // namespace

void gdi_Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string line = local_Format(format, args);
  va_end(args);
  std::lock_guard<std::mutex> guard(g_logLock);
  local_AppendLogLocked(std::move(line), false);
}

bool gdi_LogRepeat(const void* key, size_t keyBytes) {
  std::lock_guard<std::mutex> guard(g_logLock);
  if (g_runCount == 0 || g_liveDevices == 0 || g_logPendingOwner != local_SelfPid()) return false;
  if (g_runKey.size() != keyBytes || std::memcmp(g_runKey.data(), key, keyBytes) != 0) return false;
  const size_t rootChars = g_logPendingPath.size() - std::strlen("/log/engine.log");
  if (g_logPendingPath.compare(0, rootChars, plat_GetMachineRoot()) != 0) return false;
  ++g_runCount;
  return true;
}

void gdi_LogRepeatedText(const void* key, size_t keyBytes, std::string line) {
  std::lock_guard<std::mutex> guard(g_logLock);
  local_AppendLogLocked(std::move(line), true);
  if (g_runCount == 1) g_runKey.assign(static_cast<const char*>(key), keyBytes);
}

void gdi_LogFlush() {
  std::lock_guard<std::mutex> guard(g_logLock);
  local_FlushLogLocked();
}

const char* gdi_Pointer(const void* pointer) { return pointer == nullptr ? "null" : "ptr"; }

std::string gdi_DescribeHandle(const void* handle) {
  if (handle == nullptr) return "null";
  char text[32];
  snprintf(text, sizeof text, "0x%08" PRIXPTR, reinterpret_cast<uintptr_t>(handle));
  return text;
}

std::string gdi_DescribeRect(const RECTL* rect) {
  if (rect == nullptr) return "null";
  char text[96];
  snprintf(text, sizeof text, "(%d,%d,%d,%d)", rect->left, rect->top, rect->right, rect->bottom);
  return text;
}

std::string gdi_DescribePoint(const POINTL* point) {
  if (point == nullptr) return "null";
  char text[48];
  snprintf(text, sizeof text, "(%d,%d)", point->x, point->y);
  return text;
}

std::string gdi_DescribeSurface(const SURFOBJ* so) {
  if (so == nullptr) return "null";
  char text[160];
  snprintf(text, sizeof text, "surf{hsurf=%s,type=%u,fmt=%u,size=%dx%d,delta=%d}",
           gdi_DescribeHandle(so->hsurf).c_str(), so->iType, so->iBitmapFormat, so->sizlBitmap.cx,
           so->sizlBitmap.cy, so->lDelta);
  return text;
}

std::string gdi_DescribeClip(const CLIPOBJ* co) {
  if (co == nullptr) return "null";
  char text[128];
  snprintf(text, sizeof text, "clip{dc=%u,bounds=%s}", co->iDComplexity, gdi_DescribeRect(&co->rclBounds).c_str());
  return text;
}

std::string gdi_DescribeXlate(const XLATEOBJ* xo) {
  if (xo == nullptr) return "null";
  char text[96];
  snprintf(text, sizeof text, "xlate{fl=0x%X,src=%u,dst=%u,entries=%u}", xo->flXlate, xo->iSrcType, xo->iDstType,
           xo->cEntries);
  return text;
}

std::string gdi_DescribeBrush(const BRUSHOBJ* bo) {
  if (bo == nullptr) return "null";
  char text[96];
  const GdiBrush* brush = gdi_Lookup<GdiBrush>(GDI_KIND_BRUSH, bo);
  snprintf(text, sizeof text, "brush{solid=0x%08X,hatch=%u}", bo->iSolidColor,
           brush != nullptr ? brush->hatch : HS_DDI_MAX);
  return text;
}

std::string gdi_DescribeAdjustment(const COLORADJUSTMENT* ca) {
  if (ca == nullptr) return "null";
  char text[96];
  snprintf(text, sizeof text, "ca{size=%u,flags=0x%X,illuminant=%u}", ca->caSize, ca->caFlags,
           ca->caIlluminantIndex);
  return text;
}

std::string gdi_DescribePath(const PATHOBJ* po) {
  if (po == nullptr) return "null";
  const GdiPath* path = gdi_Lookup<GdiPath>(GDI_KIND_PATH, po);
  // Paths are only made by the engine: an unknown one may be freed already.
  if (path == nullptr) return "path{unknown}";
  char text[96];
  snprintf(text, sizeof text, "path{fl=0x%X,curves=%u,records=%zu}", po->fl, po->cCurves, path->records.size());
  return text;
}

// ---------------------------------------------------------------------------
// Engine memory.

PLATAPI PVOID EngAllocMem(ULONG flags, ULONG bytes, ULONG tag) {
  void* block = bytes == 0 ? nullptr : calloc(1, bytes);
  gdi_Log("EngAllocMem(flags=0x%X, size=%u, tag=0x%08X) = %s", flags, bytes, tag, gdi_Pointer(block));
  return block;
}

PLATAPI VOID EngFreeMem(PVOID block) {
  gdi_Log("EngFreeMem(%s)", gdi_Pointer(block));
  free(block);
}

// ---------------------------------------------------------------------------
// The driver's table and the host's devices.

PLATAPI VOID plat_EngRegisterDriver(const DRVFN* table, ULONG count) {
  {
    std::lock_guard<std::mutex> guard(g_driverLock);
    g_driverTable.clear();
    if (table != nullptr) g_driverTable.assign(table, table + count);
  }
  gdi_Log("plat_EngRegisterDriver(rows=%u)", table != nullptr ? count : 0u);
}

PLATAPI PFN plat_EngDriverFunction(ULONG index) {
  std::lock_guard<std::mutex> guard(g_driverLock);
  for (const DRVFN& row : g_driverTable) {
    if (row.iFunc == index) return row.pfn;
  }
  return nullptr;
}

PLATAPI HDEV plat_EngCreateDevice(void) {
  {
    // Counted before the handle is made: a handle that cannot be made
    // destroys its device, which counts it off again.
    std::lock_guard<std::mutex> guard(g_logLock);
    local_FlushLogLocked();
    local_CloseLogLocked();
    ++g_liveDevices;
  }
  HANDLE handle = gdi_NewHandle(new GdiDevice());
  gdi_Log("plat_EngCreateDevice() = %s", gdi_DescribeHandle(handle).c_str());
  gdi_LogFlush();  // the log is open from the device's first line on
  return static_cast<HDEV>(handle);
}

PLATAPI BOOL plat_EngSetDevicePdev(HDEV device, DHPDEV pdev) {
  auto* object = static_cast<GdiDevice*>(gdi_HandleObject(device, GDI_KIND_DEVICE));
  if (object != nullptr) object->pdev = pdev;
  gdi_Log("plat_EngSetDevicePdev(%s, %s) = %d", gdi_DescribeHandle(device).c_str(), gdi_Pointer(pdev),
          object != nullptr);
  return object != nullptr;
}

PLATAPI BOOL plat_EngDeleteDevice(HDEV device) {
  BOOL done = gdi_HandleObject(device, GDI_KIND_DEVICE) != nullptr && plat_HandleFree(device, PLAT_HK_GDI);
  gdi_Log("plat_EngDeleteDevice(%s) = %d", gdi_DescribeHandle(device).c_str(), done);
  return done;
}
