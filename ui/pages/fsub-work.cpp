// The font substitution dialog's work record: the screen's TrueType faces,
// the printer's substitution table and the database's device fonts.
#include <cstring>
#include <string>

#include "common/ddd.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/stp.h"
#include "fsub.h"

namespace {

// The same type number goes to the count and to the record fetch, so index i of one always refers
// to the other.
constexpr int kDeviceFontType = 11;

// Ties the list's release to a scope, so stp_FreeFontList runs on each way out, also after a
// failed build.
struct LocalFaces {
  StpFontList list{};
  ~LocalFaces() { stp_FreeFontList(&list); }
};

// Returns a GlobalAlloc copy with its terminator, or null when memory is short; the caller
// releases it with GlobalFree.
WCHAR* local_Copy(const WCHAR* text) {
  const size_t chars = std::char_traits<char16_t>::length(text) + 1;
  auto* copy = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED, chars * sizeof(WCHAR)));
  if (copy) memcpy(copy, text, chars * sizeof(WCHAR));
  return copy;
}

// The faces of the list into the work record's chain, in their order.
bool local_TakeFaces(FontSubstWork* work, const StpFontList& list) {
  // link points at the slot the next node goes into, so the first face needs no case of its own.
  FontSubstFace** link = &work->faces;
  for (const StpFontName* n = list.head; n; n = n->next) {
    // The zeroed node joins the chain before its name is copied, so fsub_FreeWork still finds it
    // when the copy fails.
    auto* face = static_cast<FontSubstFace*>(GlobalAlloc(GPTR, sizeof(FontSubstFace)));
    if (!face) return false;
    *link = face;
    link = &face->next;
    face->name = local_Copy(n->name ? n->name : u"");
    if (!face->name) {
      work->enumOk = 0;
      return false;
    }
    ++work->faceCount;
    // Counts bytes with the terminator: "Arial" adds (5 + 1) * 2 = 12.
    work->nameBytes += static_cast<LONG>((std::char_traits<char16_t>::length(face->name) + 1) * sizeof(WCHAR));
  }
  return true;
}

bool local_TakeDeviceFonts(FontSubstWork* work, DdmSession* session) {
  const DWORD n = ddd_GetTypeCount(&session->main, kDeviceFontType);
  if (n == 0) return true;
  // deviceCount is a WORD, so 65535 fonts are the limit.
  if (n > 0xFFFF) return false;
  work->deviceNames =
      static_cast<WCHAR*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(n) * FSUB_DEVICE_NAME_CHARS * sizeof(WCHAR)));
  if (!work->deviceNames) return false;
  for (DWORD i = 1; i <= n; ++i) {
    DddRecord* record = nullptr;
    if (ddd_GetNthRecord(DDD_PARSE_SHORT, &session->main, &session->linked, kDeviceFontType, i, &record) != DDD_OK ||
        !record)
      return false;
    const WCHAR* name = nullptr;
    ddd_GetRecordText(record, &name);
    // Records count from 1 and places from 0: i = 3 starts at character 66. At most 32 characters
    // are copied into a zeroed place, so a cut name stays terminated.
    WCHAR* place = work->deviceNames + (i - 1) * FSUB_DEVICE_NAME_CHARS;
    for (int c = 0; name && c < FSUB_DEVICE_NAME_CHARS - 1 && name[c]; ++c) place[c] = name[c];
    ddd_FreeRecord(&record, -1);
    work->deviceCount = static_cast<WORD>(i);
  }
  return true;
}

}  // namespace

void fsub_FreeWork(UiState* state) {
  FontSubstWork* work = state ? state->fontSubstWork : nullptr;
  if (!work) return;
  for (FontSubstFace* face = work->faces; face;) {
    // next is read before its node is freed.
    FontSubstFace* next = face->next;
    if (face->name) GlobalFree(face->name);
    GlobalFree(face);
    face = next;
  }
  if (work->table) GlobalFree(work->table);
  if (work->deviceNames) GlobalFree(work->deviceNames);
  GlobalFree(work);
  state->fontSubstWork = nullptr;
}

BOOL fsub_CreateWork(UiState* state) {
  if (!state || !state->session) return FALSE;
  // A work record left from before starts afresh.
  fsub_FreeWork(state);
  auto* work = static_cast<FontSubstWork*>(GlobalAlloc(GPTR, sizeof(FontSubstWork)));
  if (!work) return FALSE;
  state->fontSubstWork = work;
  work->screen = GetDC(nullptr);
  work->enumOk = 1;
  bool ok = false;
  {
    LocalFaces faces;
    ok = work->screen && stp_BuildFontList(work->screen, &faces.list) && !faces.list.failed &&
         local_TakeFaces(work, faces.list) && work->enumOk;
  }
  if (work->screen) ReleaseDC(nullptr, work->screen);
  work->screen = nullptr;
  if (ok) work->table = spl_GetFontSubTable(state->printer);
  ok = ok && work->table && local_TakeDeviceFonts(work, state->session);
  // The record was zeroed at allocation, so fsub_FreeWork can release it after a failure at any of
  // the steps.
  if (!ok) {
    fsub_FreeWork(state);
    return FALSE;
  }
  return TRUE;
}
