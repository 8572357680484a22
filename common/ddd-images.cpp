// Database images shared by every open of a file that has not changed: the
// bytes and the index are read once and kept while the file's stamp stays
// the same. Only settled files are shared (a file written moments ago is
// read afresh each time), so the same stamp means the same bytes. Unused
// images are kept, the most recent first, up to a small number.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ddd-internal.h"

namespace {

constexpr size_t kUnusedKept = 8;

void local_Free(DddSharedImage* image) {
  ddd_FreeIndex(image->index);
  delete image;
}

// Set when the cache is gone (the module is unloading): a file closed
// after that no longer touches it.
bool g_cacheGone = false;

struct ImageCache {
  std::mutex lock;
  std::vector<DddSharedImage*> images;  // most recently used first
  ULONGLONG generations = 0;
  ~ImageCache() {
    for (DddSharedImage* image : images) local_Free(image);
    images.clear();
    g_cacheGone = true;
  }
};

ImageCache& local_Cache() {
  static ImageCache cache;
  return cache;
}

// Drops the unused images past the ones kept (lock held).
void local_Trim(ImageCache& cache) {
  size_t unused = 0;
  for (auto it = cache.images.begin(); it != cache.images.end();) {
    if ((*it)->users == 0 && ++unused > kUnusedKept) {
      local_Free(*it);
      it = cache.images.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

// ddd_FindSharedImage: the image of path read when the file had this stamp,
// with one more user; null when there is none. Unused images of path with
// another stamp are dropped.
DddSharedImage* ddd_FindSharedImage(const WCHAR* path, const CmnFileStamp& stamp) {
  if (!path || !stamp.exists || !stamp.settled || g_cacheGone) return nullptr;
  ImageCache& cache = local_Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  const std::u16string key(path);
  DddSharedImage* found = nullptr;
  for (auto it = cache.images.begin(); it != cache.images.end();) {
    DddSharedImage* image = *it;
    if (image->path != key) {
      ++it;
    } else if (cmn_SameFileStamp(image->stamp, stamp)) {
      found = image;
      cache.images.erase(it);
      break;
    } else if (image->users == 0) {
      local_Free(image);
      it = cache.images.erase(it);
    } else {
      ++it;
    }
  }
  if (!found) return nullptr;
  ++found->users;
  cache.images.insert(cache.images.begin(), found);
  return found;
}

// ddd_NewSharedImage: an empty image of size bytes for path, to be filled
// and then added; null without memory.
DddSharedImage* ddd_NewSharedImage(const WCHAR* path, const CmnFileStamp& stamp, DWORD size) {
  if (!path) return nullptr;
  std::unique_ptr<DddSharedImage> image(new (std::nothrow) DddSharedImage());
  if (!image) return nullptr;
  image->path = path;
  image->stamp = stamp;
  image->bytes.assign(size, 0);
  return image.release();
}

// ddd_AddSharedImage: shares a filled image (with its index) under its
// stamp; its first user is the caller.
void ddd_AddSharedImage(DddSharedImage* image) {
  if (!image || g_cacheGone) return;
  ImageCache& cache = local_Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  image->generation = ++cache.generations;
  image->users = 1;
  cache.images.insert(cache.images.begin(), image);
  local_Trim(cache);
}

// ddd_ReleaseSharedImage: one user fewer; an image never added is freed.
void ddd_ReleaseSharedImage(DddSharedImage* image) {
  if (!image || g_cacheGone) return;
  if (image->generation == 0) {
    local_Free(image);
    return;
  }
  ImageCache& cache = local_Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  if (image->users > 0) --image->users;
  local_Trim(cache);
}

// ddd_GetImageNumber: the shared image's number, 0 for a private one.
ULONGLONG ddd_GetImageNumber(const DddFile* file) {
  return file && file->open && file->shared ? file->shared->generation : 0;
}
