// Read-only file mappings over mmap. A mapping keeps its own descriptor of
// the file, so it outlives the file handle, and a view outlives the mapping.

// 64-bit file offsets on 32-bit hosts too.
#define _FILE_OFFSET_BITS 64

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "files-private.h"
#include "platform/handles.h"

namespace {

// Gives read-only views of files through two steps, a mapping handle and then views of it.
// CreateFileMappingW checks the file handle's access and size and stores a duplicated descriptor
// with the mapped size; MapViewOfFile checks the range against that size and calls mmap. Views are
// recorded in a process-wide table under a lock, apart from the mapping, and UnmapViewOfFile works
// from that table alone.
struct Mapping {
  int fd = -1;
  uint64_t size = 0;
};

// Maps the start address of a view to its length, because the caller unmaps by address only while
// munmap also needs the length.
struct ViewState {
  std::mutex lock;
  std::map<const void*, size_t> views;
};

// Allocated once and not deleted, so views can still be unmapped while static objects are being
// destroyed.
ViewState& local_Views() {
  static ViewState* state = new ViewState;
  return *state;
}

void local_FreeMapping(void* object) {
  auto* mapping = static_cast<Mapping*>(object);
  if (mapping->fd >= 0) close(mapping->fd);
  delete mapping;
}

constexpr uint64_t kGranularity = 65536;

}  // namespace

PLATAPI HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD sizeHigh,
                                  DWORD sizeLow, LPCWSTR name) {
  (void)security;
  (void)name;
  DWORD access = 0;
  int fd = files_HandleFd(file, &access);
  if (fd < 0) return nullptr;
  // Only the low byte names the page protection; flags in the higher bits are ignored.
  if ((protect & 0xFF) != PAGE_READONLY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!(access & files_kRead)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    SetLastError(files_ErrnoToError(errno));
    return nullptr;
  }
  // A size of zero asks for the whole file. High 1 with low 0 is 4 GiB.
  uint64_t wanted = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
  uint64_t fileSize = static_cast<uint64_t>(info.st_size);
  if (wanted == 0 && fileSize == 0) {
    SetLastError(ERROR_FILE_INVALID);
    return nullptr;
  }
  // A read-only mapping cannot grow the file.
  if (wanted > fileSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* mapping = new Mapping;
  mapping->fd = dup(fd);
  mapping->size = wanted ? wanted : fileSize;
  if (mapping->fd < 0) {
    delete mapping;
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return nullptr;
  }
  HANDLE handle = plat_HandleAlloc(PLAT_HK_MAPPING, mapping, local_FreeMapping);
  if (!handle) {
    local_FreeMapping(mapping);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Callers of this function test for ERROR_ALREADY_EXISTS after success, so a stale error must
  // not remain.
  SetLastError(NO_ERROR);
  return handle;
}

PLATAPI LPVOID MapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  auto* mapping = static_cast<Mapping*>(plat_HandleGet(handle, PLAT_HK_MAPPING));
  if (!mapping) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (access & FILE_MAP_WRITE) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
  if (offset % kGranularity != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  // The offset is tested first so that the subtraction cannot wrap, and no sum is formed that
  // could overflow. With size 100000 and offset 65536, up to 34464 bytes may be asked for.
  if (offset >= mapping->size || (bytes != 0 && bytes > mapping->size - offset)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  size_t length = bytes ? bytes : static_cast<size_t>(mapping->size - offset);
  void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, mapping->fd, static_cast<off_t>(offset));
  if (view == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  ViewState& state = local_Views();
  std::lock_guard<std::mutex> guard(state.lock);
  state.views[view] = length;
  return view;
}

PLATAPI BOOL UnmapViewOfFile(LPCVOID address) {
  ViewState& state = local_Views();
  size_t length = 0;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.views.find(address);
    if (found == state.views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    length = found->second;
    // The entry goes before the munmap: once unmapped, the address may be given to a new view in
    // another thread, whose entry would then be the one erased.
    state.views.erase(found);
  }
  munmap(const_cast<void*>(address), length);
  return TRUE;
}
