// Settings database reader: opening the main and linked files, the header,
// the header tables and the encoded strings with their resource references.
#include <cstring>

#include "common/module.h"
#include "common/text.h"
#include "common/units.h"
#include "ddd-internal.h"
#include "platform/platform.h"

DWORD ddd_CurrentFormatVersion = 0;

namespace {

constexpr DWORD kLoadFlags = 9;  // no references resolved, altered search path

bool local_EndsWithDdd(const WCHAR* path) {
  size_t n = 0;
  while (path[n]) ++n;
  if (n < 4 || path[n - 4] != u'.') return false;
  for (size_t i = n - 3; i < n; ++i) {
    if (path[i] != u'D' && path[i] != u'd') return false;
  }
  return true;
}

// A file name from the database must name a file beside it, nothing else.
bool local_IsPlainName(const WCHAR* name) {
  if (!name || !name[0]) return false;
  if ((name[0] == u'.' && name[1] == 0) || (name[0] == u'.' && name[1] == u'.' && name[2] == 0)) return false;
  for (const WCHAR* p = name; *p; ++p) {
    if (*p == u'\\' || *p == u'/' || *p == u':') return false;
  }
  return true;
}

// ANSI bytes (not necessarily terminated) to UTF-16 in out (chars).
void local_AnsiField(const BYTE* bytes, DWORD size, WCHAR* out, int outChars) {
  char text[260] = {};
  DWORD n = size < sizeof text - 1 ? size : static_cast<DWORD>(sizeof text - 1);
  memcpy(text, bytes, n);
  cmn_AnsiToWideCount(0, out, text, outChars);
}

void local_FreeCache(DddStringCache* cache) {
  if (!cache) return;
  for (DddStringBuffer& b : cache->buffers) {
    if (b.data) GlobalFree(b.data);
  }
  ddd_FreeShelf(cache->shelf);
  ddd_FreeDefaults(cache->defaults);
  ddd_FreeMatches(cache->matches);
  if (cache->library) FreeLibrary(cache->library);
  for (const DddOtherLibrary& other : cache->others)
    if (other.module) FreeLibrary(other.module);
  GlobalFree(cache);
}

// Leaves the position at table id's first element (behind a stored count)
// and gives the count.
bool local_SeekTable(DddFile* file, int id, DWORD* count) {
  DWORD at = 0;
  if (!ddd_TableSpot(file, id, &at, count)) return false;
  file->pos = at;
  return true;
}

// Leaves the position at element n's data; gives its size.
bool local_SeekElement(DddFile* file, int id, DWORD n, DWORD* size) {
  DWORD count = 0;
  if (!local_SeekTable(file, id, &count) || n >= count) return false;
  const DddTableShape shape = ddd_kTableShapes[static_cast<size_t>(id)];
  if (shape.size != 0) {
    *size = shape.size;
    return ddd_Skip(file, n * shape.size) && ddd_Left(file) >= shape.size;
  }
  for (DWORD e = 0;; ++e) {
    WORD stored = 0;
    if (!ddd_ReadU16(file, &stored)) return false;
    if (e == n) {
      *size = stored;
      return ddd_Left(file) >= stored;
    }
    if (!ddd_Skip(file, stored)) return false;
  }
}

ULONGLONG local_Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

DddStringBuffer* local_TakeBuffer(DddStringCache* cache, DWORD n) {
  for (DddStringBuffer& b : cache->buffers) {
    if (b.inUse) continue;
    DWORD need = n + 1 > DDD_STRING_BUFFER_MIN ? n + 1 : DDD_STRING_BUFFER_MIN;
    if (b.size < need) {
      BYTE* bigger = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, need));
      if (!bigger) return nullptr;
      if (b.data) GlobalFree(b.data);
      b.data = bigger;
      b.size = need;
    }
    b.inUse = TRUE;
    return &b;
  }
  return nullptr;
}

// The file name of library number `number` (1-based) from table 35 of file,
// read on a copy so that the caller's position stays.
bool local_LibraryPath(DddFile* file, DWORD number, WCHAR* path) {
  DddFile copy = *file;
  WCHAR* name = nullptr;
  int status = ddd_ReadTableString(&copy, 35, number - 1, &name);
  bool ok = status == DDD_OK && local_IsPlainName(name);
  if (ok) {
    WCHAR dir[MAX_PATH] = {};
    ok = mod_GetDirectory(dir, sizeof dir) != 0;
    size_t dl = 0, nl = 0;
    while (ok && dir[dl]) ++dl;
    while (ok && name[nl]) ++nl;
    ok = ok && dl + nl < MAX_PATH;
    if (ok) {
      memcpy(path, dir, dl * sizeof(WCHAR));
      memcpy(path + dl, name, (nl + 1) * sizeof(WCHAR));
    }
  }
  ddd_FreeMemory(name);
  return ok;
}

// Text S of a library into an allocated copy; false when the library is missing.
bool local_ResourceText(DddFile* holder, DddStringCache* cache, DWORD library, DWORD number, WCHAR** out,
                        DWORD* bytes) {
  ++cache->resourceTexts;
  HMODULE module = nullptr;
  bool held = library == 1;  // freed with the cache, not here
  if (held) {
    if (!cache->library) {
      WCHAR path[MAX_PATH];
      if (local_LibraryPath(ddd_MainOf(holder), 1, path)) cache->library = LoadLibraryExW(path, nullptr, kLoadFlags);
      if (!cache->library) {
        cache->resourcesAllowed = FALSE;
        return false;
      }
    }
    module = cache->library;
  } else {
    // Another library is looked for again and again in one open (a page's
    // texts): it stays loaded until the open ends, while there is room.
    DddOtherLibrary* kept = nullptr;
    for (DddOtherLibrary& other : cache->others) {
      if (other.kind == holder->kind && other.number == library) {
        kept = &other;
        break;
      }
      if (!kept && other.kind == 0) kept = &other;
    }
    if (kept && kept->kind != 0) {
      module = kept->module;
    } else {
      WCHAR path[MAX_PATH];
      if (!local_LibraryPath(holder, library, path)) return false;
      module = LoadLibraryExW(path, nullptr, kLoadFlags);
      if (!module) return false;
      if (kept) *kept = DddOtherLibrary{holder->kind, static_cast<WORD>(library), module};
    }
    held = kept != nullptr;
  }
  WCHAR text[DDD_RESSTRING_MAX + 1] = {};
  int n = LoadStringW(module, number, text, DDD_RESSTRING_MAX + 1);
  if (n < 0) n = 0;
  text[n] = 0;
  if (!held) FreeLibrary(module);
  *out = ddd_CopyText(text);
  *bytes = static_cast<DWORD>(n) * 2 + 2;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- helpers

bool ddd_ReadU8(DddFile* file, BYTE* out) {
  if (ddd_Left(file) < 1) return false;
  *out = file->image[file->pos++];
  return true;
}

bool ddd_ReadU16(DddFile* file, WORD* out) {
  if (ddd_Left(file) < 2) return false;
  const BYTE* p = file->image + file->pos;
  *out = static_cast<WORD>(p[0] | (p[1] << 8));
  file->pos += 2;
  return true;
}

bool ddd_ReadU32(DddFile* file, DWORD* out) {
  if (ddd_Left(file) < 4) return false;
  const BYTE* p = file->image + file->pos;
  *out = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
  file->pos += 4;
  return true;
}

bool ddd_Skip(DddFile* file, DWORD n) {
  if (ddd_Left(file) < n) return false;
  file->pos += n;
  return true;
}

DWORD ddd_Left(const DddFile* file) {
  if (!file || !file->open || !file->image || file->pos > file->size) return 0;
  return file->size - file->pos;
}

DddFile* ddd_MainOf(DddFile* file) { return file && file->main ? file->main : file; }

void* ddd_Alloc(size_t bytes) { return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes ? bytes : 1); }

WCHAR* ddd_CopyText(const WCHAR* text) {
  if (!text) return nullptr;
  size_t n = 0;
  while (text[n]) ++n;
  WCHAR* copy = static_cast<WCHAR*>(ddd_Alloc((n + 1) * sizeof(WCHAR)));
  if (copy) memcpy(copy, text, (n + 1) * sizeof(WCHAR));
  return copy;
}

// ddd_FreeMemory: frees a block the reader handed out.
// block: the text or value; null is ignored.
void ddd_FreeMemory(void* block) {
  if (block) GlobalFree(block);
}

// ddd_FreeBuffer: frees a buffer of the reader (GlobalFree).
// buffer: may be null. Returns 1 freed, 0 for null.
BOOL ddd_FreeBuffer(void* buffer) {
  if (!buffer) return FALSE;
  GlobalFree(buffer);
  return TRUE;
}

// ddd_PackVersion: a version a.b.n as one number, (a << 24) + (b << 16) + n.
DWORD ddd_PackVersion(DWORD a, DWORD b, DWORD n) { return (a << 24) + (b << 16) + n; }

// ----------------------------------------------------------------- files

// ddd_ParseVersionText: reads ":" a ":" b ":" n from the version field.
// text/size: the field; a, b, n: out (0 on failure). Returns 0 or 8.
int ddd_ParseVersionText(const BYTE* text, DWORD size, DWORD* a, DWORD* b, DWORD* n) {
  DWORD parts[3] = {0, 0, 0};
  if (a) *a = 0;
  if (b) *b = 0;
  if (n) *n = 0;
  if (!text) return DDD_ERR_VERSION;
  DWORD i = 0;
  while (i < size && text[i] && text[i] != ':') ++i;
  if (i >= size || text[i] != ':') return DDD_ERR_VERSION;
  ++i;
  for (int part = 0; part < 3; ++part) {
    if (part > 0) {
      // The character after the digits separates the parts.
      if (i >= size || text[i] == 0) return DDD_ERR_VERSION;
      ++i;
      if (part == 2 && (i >= size || text[i] == 0)) return DDD_ERR_VERSION;
    }
    DWORD v = 0;
    while (i < size && text[i] >= '0' && text[i] <= '9') {
      v = v * 10 + static_cast<DWORD>(text[i] - '0');
      if (v > 0xFFFFF) return DDD_ERR_VERSION;
      ++i;
    }
    parts[part] = v;
  }
  if (parts[0] > 255 || parts[1] > 255 || parts[2] > 65535) return DDD_ERR_VERSION;
  if (a) *a = parts[0];
  if (b) *b = parts[1];
  if (n) *n = parts[2];
  return DDD_OK;
}

// ddd_OpenImage: reads a whole database file into memory. A file that has
// settled shares the image (and index) of an earlier open of the same
// unchanged file.
// path: the file; file: zeroed out-file; mainFile: null for a main file.
// Returns 0, or 1 when the file cannot be read, 4 without memory.
int ddd_OpenImage(const WCHAR* path, DddFile* file, DddFile* mainFile) {
  if (!path || !file) return DDD_ERR_BAD;
  memset(file, 0, sizeof *file);
  CmnFileStamp stamp{};
  const bool shareable = cmn_GetFileStamp(path, &stamp) && stamp.exists && stamp.settled;
  DddSharedImage* shared = shareable ? ddd_FindSharedImage(path, stamp) : nullptr;
  const bool reused = shared != nullptr;
  BYTE* image = reused ? shared->bytes.data() : nullptr;
  DWORD size = reused ? static_cast<DWORD>(shared->bytes.size()) : 0;
  bool unchangedByRead = false;
  if (!reused) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || !h) return DDD_ERR_BAD;
    DWORD high = 0;
    size = GetFileSize(h, &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size == 0) {
      CloseHandle(h);
      return DDD_ERR_BAD;
    }
    // One read straight into the image's bytes.
    if (shareable) shared = ddd_NewSharedImage(path, stamp, size);
    image = shared ? shared->bytes.data() : static_cast<BYTE*>(ddd_Alloc(size));
    int status = image ? DDD_OK : DDD_ERR_NO_MEMORY;
    DWORD got = 0;
    if (image && (!ReadFile(h, image, size, &got, nullptr) || got != size)) status = DDD_ERR_BAD;
    // The file read still has the stamp taken before (its handle's times,
    // which a write during the read changes): only then is it shared.
    if (status == DDD_OK && shared) {
      FILETIME created{}, written{};
      unchangedByRead = GetFileTime(h, &created, nullptr, &written) && stamp.size == size &&
                        local_Ticks(written) == stamp.written && local_Ticks(created) == stamp.created;
    }
    CloseHandle(h);
    if (status != DDD_OK) {
      if (shared) ddd_ReleaseSharedImage(shared);
      else if (image) GlobalFree(image);
      return status;
    }
  }
  DddStringCache* cache = mainFile ? mainFile->cache : static_cast<DddStringCache*>(ddd_Alloc(sizeof(DddStringCache)));
  if (!cache) {
    if (shared) ddd_ReleaseSharedImage(shared);
    else GlobalFree(image);
    return DDD_ERR_NO_MEMORY;
  }
  if (!mainFile) cache->resourcesAllowed = TRUE;
  file->open = TRUE;
  file->image = image;
  file->size = size;
  file->pos = 0;
  file->kind = mainFile ? DDD_FILE_LINKED : DDD_FILE_MAIN;
  file->main = mainFile;
  file->cache = cache;
  file->shared = shared;
  file->index = reused ? shared->index : ddd_BuildIndex(file);
  if (!file->index) {
    ddd_CloseFile(file);
    return DDD_ERR_NO_MEMORY;
  }
  if (shared && !reused) {
    shared->index = file->index;
    if (unchangedByRead) ddd_AddSharedImage(shared);
  }
  ddd_TraceDamage(path, file);
  return DDD_OK;
}

// ddd_CloseFile: closes one file; a main file also frees the string cache.
// file: the file. Returns 0 when it was open, else 1.
int ddd_CloseFile(DddFile* file) {
  if (!file || !file->open) return 1;
  if (file->shared) {
    ddd_ReleaseSharedImage(file->shared);
  } else {
    if (file->image) GlobalFree(file->image);
    ddd_FreeIndex(file->index);
  }
  if (!file->main) local_FreeCache(file->cache);
  if (file->main && file->main->linked == file) file->main->linked = nullptr;
  memset(file, 0, sizeof *file);
  return 0;
}

// ddd_CloseFiles: closes the linked file, then the main file.
// Returns the OR of both results.
int ddd_CloseFiles(DddFile* main, DddFile* linked) {
  int r = ddd_CloseFile(linked);
  return r | ddd_CloseFile(main);
}

// ddd_ReadHeader: the header record of a file.
// file: an open file; out: the record (free with ddd_FreeRecord). Status 0,
// 1 for a short or closed file, 8 for a version text that does not parse.
int ddd_ReadHeader(DddFile* file, DddHeaderRecord** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  if (!file || !file->open || file->size < DDD_DIRECTORY_BASE) return DDD_ERR_BAD;
  const BYTE* img = file->image;
  DWORD a = 0, b = 0, n = 0;
  int status = ddd_ParseVersionText(img + DDD_VERSION_TEXT_OFFSET, DDD_VERSION_TEXT_SIZE, &a, &b, &n);
  if (status != DDD_OK) return status;
  DddHeaderRecord* h = static_cast<DddHeaderRecord*>(ddd_AllocRecord(file, 1));
  if (!h) return DDD_ERR_NO_MEMORY;
  memcpy(h->headerText, img, 63);
  local_AnsiField(img + DDD_MODEL_NAME_OFFSET, DDD_MODEL_NAME_SIZE, h->modelName, 64);
  local_AnsiField(img + DDD_LINKED_NAME_OFFSET, DDD_LINKED_NAME_SIZE, h->linkedName, 64);
  h->a = a;
  h->b = b;
  h->n = n;
  const BYTE* f = img + DDD_FORMAT_VERSION_OFFSET;
  h->formatVersion = (static_cast<DWORD>(f[0]) << 24) | (f[1] << 16) | (f[2] << 8) | f[3];
  file->pos = DDD_DIRECTORY_BASE;
  *out = h;
  return DDD_OK;
}

namespace {

int local_CheckHeader(DddFile* file, DddHeaderRecord** header) {
  int status = ddd_ReadHeader(file, header);
  if (status != DDD_OK) return status;
  DddHeaderRecord* h = *header;
  // Packed a.b.n must lie in 0.0.0 .. 255.255.65535 (parsing already bounds it).
  file->packedVersion = ddd_PackVersion(h->a, h->b, h->n);
  file->formatVersion = h->formatVersion;
  return DDD_OK;
}

}  // namespace

// ddd_OpenFile: opens a model's main database and its linked file.
// path: the main file ("...\NAME.DDD"); main, linked: out-files.
// Returns 0; 1 bad name or unreadable; 8 bad version. Both closed on failure.
int ddd_OpenFile(const WCHAR* path, DddFile* main, DddFile* linked) {
  if (main) memset(main, 0, sizeof *main);
  if (linked) memset(linked, 0, sizeof *linked);
  if (!path || !main || !linked || !local_EndsWithDdd(path)) return DDD_ERR_BAD;
  int status = ddd_OpenImage(path, main, nullptr);
  if (status != DDD_OK) return status;
  DddHeaderRecord* header = nullptr;
  status = local_CheckHeader(main, &header);
  if (status == DDD_OK && header->linkedName[0]) {
    if (!local_IsPlainName(header->linkedName)) {
      status = DDD_ERR_BAD;
    } else {
      WCHAR linkedPath[MAX_PATH] = {};
      size_t n = 0, cut = 0;
      while (path[n]) {
        if (path[n] == u'\\' || path[n] == u'/') cut = n + 1;
        ++n;
      }
      size_t ln = 0;
      while (header->linkedName[ln]) ++ln;
      if (cut + ln >= MAX_PATH) {
        status = DDD_ERR_BAD;
      } else {
        memcpy(linkedPath, path, cut * sizeof(WCHAR));
        memcpy(linkedPath + cut, header->linkedName, (ln + 1) * sizeof(WCHAR));
        status = ddd_OpenImage(linkedPath, linked, main);
        DddHeaderRecord* linkedHeader = nullptr;
        if (status == DDD_OK) status = local_CheckHeader(linked, &linkedHeader);
        DddRecord* lh = linkedHeader;
        ddd_FreeRecord(&lh, -1);
        if (status == DDD_OK) main->linked = linked;
      }
    }
  }
  DddRecord* h = header;
  ddd_FreeRecord(&h, -1);
  if (status != DDD_OK) {
    ddd_CloseFiles(main, linked);
    return status;
  }
  ddd_CurrentFormatVersion = main->formatVersion;
  main->pos = 0;
  return DDD_OK;
}

// ddd_Seek: moves the read position.
// mode 1: by value; other modes: to value. Returns 0, or 1 for a closed file.
int ddd_Seek(DddFile* file, int mode, LONG value) {
  if (!file || !file->open) return 1;
  int64_t target = mode == 1 ? static_cast<int64_t>(file->pos) + value : static_cast<int64_t>(static_cast<DWORD>(value));
  if (target < 0 || target > 0xFFFFFFFFll) return 1;
  file->pos = static_cast<DWORD>(target);
  return 0;
}

// ddd_Read: copies n bytes from the position and advances.
// Returns 0, or 1 for a closed file, a null buffer, n 0 or a read past the end.
int ddd_Read(DddFile* file, void* buffer, DWORD n) {
  if (!file || !file->open || !buffer || n == 0 || ddd_Left(file) < n) return 1;
  memcpy(buffer, file->image + file->pos, n);
  file->pos += n;
  return 0;
}

// ------------------------------------------------------------------ tables

// ddd_GetTableCount: the element count of header table id; 0 when absent.
DWORD ddd_GetTableCount(DddFile* file, int id) {
  DWORD count = 0;
  return local_SeekTable(file, id, &count) ? count : 0;
}

// ddd_ReadTable: copies width bytes of element n of table id into buffer.
// Returns 0, or 1 when the element is missing or smaller than width.
int ddd_ReadTable(DddFile* file, int id, DWORD width, DWORD n, void* buffer) {
  DWORD size = 0;
  if (!buffer || width == 0 || !local_SeekElement(file, id, n, &size) || size < width) return 1;
  return ddd_Read(file, buffer, width);
}

// ddd_GetTableValue: element n of table id as a number (width 1, 2 or 4).
// Returns 0 on failure.
DWORD ddd_GetTableValue(DddFile* file, int id, DWORD width, DWORD n) {
  BYTE bytes[4] = {};
  if (width == 0 || width > 4 || ddd_ReadTable(file, id, width, n, bytes) != 0) return 0;
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<DWORD>(bytes[3]) << 24);
}

// ddd_ReadTableArray: every element of a fixed-size table in one block.
// out: allocated array (count x width bytes); count: elements. Status 0/1/4.
int ddd_ReadTableArray(DddFile* file, int id, DWORD width, BYTE** out, DWORD* count) {
  if (out) *out = nullptr;
  if (count) *count = 0;
  DWORD n = 0;
  if (!out || !count || width == 0 || !local_SeekTable(file, id, &n)) return DDD_ERR_BAD;
  const DddTableShape shape = ddd_kTableShapes[static_cast<size_t>(id)];
  if (shape.size == 0 || width > shape.size) return DDD_ERR_BAD;
  if (ddd_Left(file) / shape.size < n) return DDD_ERR_BAD;
  BYTE* block = static_cast<BYTE*>(ddd_Alloc(static_cast<size_t>(n) * width));
  if (!block) return DDD_ERR_NO_MEMORY;
  for (DWORD e = 0; e < n; ++e) {
    memcpy(block + e * width, file->image + file->pos, width);
    file->pos += shape.size;
  }
  *out = block;
  *count = n;
  return DDD_OK;
}

// ddd_ReadTableString: the text of element n of a text table.
// out: allocated text (null for an empty one). Status 0, 1, 4.
int ddd_ReadTableString(DddFile* file, int id, DWORD n, WCHAR** out) {
  if (!out) return DDD_ERR_BAD;
  *out = nullptr;
  DWORD size = 0;
  if (!local_SeekElement(file, id, n, &size) || size < 2) return DDD_ERR_BAD;
  WORD length = 0;
  if (!ddd_ReadU16(file, &length) || static_cast<DWORD>(length) + 2 > size) return DDD_ERR_BAD;
  DWORD bytes = 0;
  return ddd_ReadEncodedString(file, length, out, &bytes);
}

// ddd_GetString: ddd_ReadTableString, null on any failure.
WCHAR* ddd_GetString(DddFile* file, int id, DWORD n) {
  WCHAR* text = nullptr;
  if (ddd_ReadTableString(file, id, n, &text) != DDD_OK) return nullptr;
  return text;
}

// ddd_GetTextByKind: a model text of kind 0-14. Status 1 for other kinds.
int ddd_GetTextByKind(DddFile* file, int kind, WCHAR** out) {
  if (out) *out = nullptr;
  if (kind >= 0 && kind <= 5) return ddd_ReadTableString(file, 17 + kind, 0, out);
  if (kind >= 6 && kind <= 14) return ddd_ReadTableString(file, 36, static_cast<DWORD>(kind - 6), out);
  return DDD_ERR_BAD;
}

// ddd_GetNamedText: named text 0 (table 30) or 1 (table 33).
int ddd_GetNamedText(DddFile* file, int which, WCHAR** out) {
  if (out) *out = nullptr;
  if (which == 0) return ddd_ReadTableString(file, 30, 0, out);
  if (which == 1) return ddd_ReadTableString(file, 33, 0, out);
  return DDD_ERR_BAD;
}

// ----------------------------------------------------------------- strings

// ddd_ReadEncodedString: reads the n bytes of an encoded string at the
// position (behind its length word) as a text. out: allocated text, null for
// n 0; bytes: its byte length with terminator. Status 0, 1 past the end,
// 4 without memory or a free buffer.
int ddd_ReadEncodedString(DddFile* file, DWORD n, WCHAR** out, DWORD* bytes) {
  if (out) *out = nullptr;
  if (bytes) *bytes = 0;
  if (!file || !file->open || !out || !bytes || !file->cache) return DDD_ERR_BAD;
  if (n == 0) return DDD_OK;
  if (ddd_Left(file) < n) return DDD_ERR_BAD;
  DddStringCache* cache = file->cache;
  DddStringBuffer* buffer = local_TakeBuffer(cache, n);
  if (!buffer) return DDD_ERR_NO_MEMORY;
  BYTE* b = buffer->data;
  memcpy(b, file->image + file->pos, n);
  file->pos += n;
  int status = DDD_OK;
  bool done = false;
  if (cache->resourcesAllowed && n > DDD_RESREF_TAIL && b[n - 1] == 0) {
    DWORD library = b[n - 5] | (b[n - 4] << 8);
    DWORD number = b[n - 3] | (b[n - 2] << 8);
    if (library != 0 && number != 0) {
      done = local_ResourceText(file, cache, library, number, out, bytes);
      if (done && !*out) status = DDD_ERR_NO_MEMORY;
    }
  }
  if (!done) {
    for (DWORD i = 0; i < n; ++i) b[i] = static_cast<BYTE>(~b[i]);
    b[n] = 0;
    int count = 0;
    WCHAR* text = cmn_AnsiToWideAlloc(0, reinterpret_cast<const char*>(b), &count);
    if (!text) {
      status = DDD_ERR_NO_MEMORY;
    } else {
      *out = text;
      *bytes = static_cast<DWORD>(count) * 2 + 2;
    }
  }
  buffer->inUse = FALSE;
  return status;
}
