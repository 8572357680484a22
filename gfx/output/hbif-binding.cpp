// Binding of the rendering back end: the counting allocator of a session,
// the error sink, the file-name rules and the table of entry points bound
// by name.
#include <atomic>

#include "common/devmode-save.h"
#include "common/text.h"
#include "hbif.h"

namespace {

std::atomic<HbifErrorObserver> g_errorObserver{nullptr};

constexpr const WCHAR* HBIF_TEXT_LOAD = u"bandcodec.DLL Load Error!";
constexpr const WCHAR* HBIF_TEXT_NAME = u"bandcodec.DLL Name missing Error!";
constexpr const WCHAR* HBIF_CAPTION_NAME = u"ddd_GetDLLName Error";

size_t local_Length(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

// CD_MALLOC: a zero-filled block of the session, counted in *counter.
// stream, counter (null: not counted), size (0: none). Returns the block or null.
void* CD_MALLOC(OutputStream* /*stream*/, DWORD* counter, size_t size) {
  if (size == 0) return nullptr;
  void* block = GlobalAlloc(GPTR, size);
  if (block && counter) ++*counter;
  return block;
}

// CD_FREE: frees a block of the session and counts it down.
// stream, counter (null: not counted), block (null: nothing). No result.
void CD_FREE(OutputStream* /*stream*/, DWORD* counter, void* block) {
  if (!block) return;
  if (counter) --*counter;
  GlobalFree(block);
}

// hbif_ErrorSink: takes an error text and caption of the binding and drops them.
// code, text, caption, flags (null texts allowed). No result; a test observer sees them.
void hbif_ErrorSink(int /*code*/, const WCHAR* text, const WCHAR* caption, DWORD /*flags*/) {
  HbifErrorObserver observer = g_errorObserver.load();
  if (observer) observer(text ? text : u"", caption ? caption : u"");
}

// hbif_SetErrorObserverForTests: sets the observer of the error sink.
// observer (null: none). No result.
void hbif_SetErrorObserverForTests(HbifErrorObserver observer) { g_errorObserver.store(observer); }

// hbif_RewriteBackendName: turns the "?S" mark of the back end's path into "zd".
// path (null: no mark), rewritten in place. Returns HBIF_NAME_REWRITTEN, _NO_MARK or _OTHER_LETTER.
int hbif_RewriteBackendName(WCHAR* path) {
  if (!path) return HBIF_NAME_NO_MARK;
  const size_t n = local_Length(path);
  if (n < 5) return HBIF_NAME_NO_MARK;
  // From the fourth-last character down to the second.
  for (size_t i = n - 4; i >= 1; --i) {
    if (path[i] != u'?') continue;
    if (path[i + 1] == u'S' || path[i + 1] == u's') {
      path[i] = u'z';
      path[i + 1] = u'd';
      return HBIF_NAME_REWRITTEN;
    }
    return HBIF_NAME_OTHER_LETTER;
  }
  return HBIF_NAME_NO_MARK;
}

// hbif_RewriteCompanionName: the last "?" of a name (down to its second character) becomes "I".
// name (null: nothing), rewritten in place. Returns 1 when a mark was replaced, else 0.
int hbif_RewriteCompanionName(WCHAR* name) {
  if (!name) return 0;
  for (size_t i = local_Length(name); i-- > 1;) {
    if (name[i] == u'?') {
      name[i] = u'I';
      return 1;
    }
  }
  return 0;
}

// hbif_BindBackend: loads the back end from a path and binds its 59 entry points.
// stream, counter, path, out (the table). Returns 0, or -1 after a text to the sink (out null).
int hbif_BindBackend(OutputStream* stream, DWORD* counter, const WCHAR* path, HbFunctionTable** out) {
  if (!out) return -1;
  *out = nullptr;
  if (!path) {
    hbif_ErrorSink(0, HBIF_TEXT_LOAD, HBIF_CAPTION_NAME, MB_OK);
    return -1;
  }
  auto* table = static_cast<HbFunctionTable*>(CD_MALLOC(stream, counter, sizeof(HbFunctionTable)));
  if (!table) {
    hbif_ErrorSink(0, HBIF_TEXT_LOAD, u"CD_MALLOC Error", MB_OK);
    return -1;
  }
  table->module = LoadLibraryW(path);
  if (!table->module) {
    WCHAR text[1024];
    wsprintfW(text, u"bandcodec.DLL Load Error!(%d)\n%s", static_cast<int>(GetLastError()), path);
    hbif_ErrorSink(0, text, u"LoadLibrary Error", MB_OK);
    CD_FREE(stream, counter, table);
    return -1;
  }
  bool complete = true;
  // Through void (*)(void), which converts to every function type.
#define HBIF_BIND_SLOT(name)                                                                             \
  table->p##name = reinterpret_cast<decltype(&name)>(                                                    \
      reinterpret_cast<void (*)(void)>(GetProcAddress(table->module, #name)));                           \
  if (!table->p##name) complete = false;
  HB_FOR_EACH_ENTRY(HBIF_BIND_SLOT)
#undef HBIF_BIND_SLOT
  if (!complete) {
    hbif_ErrorSink(0, HBIF_TEXT_LOAD, u"GetProcAddress Error", MB_OK);
    FreeLibrary(table->module);
    CD_FREE(stream, counter, table);
    return -1;
  }
  *out = table;
  return 0;
}

// hbif_UnbindBackend: unloads the back end and frees its table.
// stream, counter, table (null: nothing). No result.
void hbif_UnbindBackend(OutputStream* stream, DWORD* counter, HbFunctionTable* table) {
  if (!table) return;
  if (table->module) FreeLibrary(table->module);
  CD_FREE(stream, counter, table);
}

// hbif_LoadBackendFromPath: applies the name rule to the path, then binds the back end.
// stream, counter, path (rewritten in place; null: the name error), out. Returns 0 or -1.
int hbif_LoadBackendFromPath(OutputStream* stream, DWORD* counter, WCHAR* path, HbFunctionTable** out) {
  if (out) *out = nullptr;
  if (!path) {
    hbif_ErrorSink(0, HBIF_TEXT_LOAD, HBIF_CAPTION_NAME, MB_OK);
    return -1;
  }
  if (hbif_RewriteBackendName(path) == HBIF_NAME_OTHER_LETTER) {
    hbif_ErrorSink(0, HBIF_TEXT_NAME, HBIF_CAPTION_NAME, MB_OK);
  }
  return hbif_BindBackend(stream, counter, path, out);
}

// hbif_LoadBackend: binds the back end named by the printer's driver-data string 12.
// context (null: -1), counter, out. Returns 0 or -1; the path is freed in every case.
int hbif_LoadBackend(PdevContext* context, DWORD* counter, HbFunctionTable** out) {
  if (out) *out = nullptr;
  if (!context || !out) return -1;
  WCHAR* path = hbif_DriverFilePath(context, 12);
  const int result = hbif_LoadBackendFromPath(context->output, counter, path, out);
  if (path) cmn_SafeGlobalFree(path);
  return result;
}
