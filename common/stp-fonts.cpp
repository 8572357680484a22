// The TrueType face list of the stamp dialog: a family pass over the
// installed fonts, then a face pass over each TrueType family, keeping each
// full face name once.
#include <cstring>

#include "common/stp.h"
#include "platform/platform.h"
#include "platform/gdi-engine.h"

namespace {

// The full name the enumeration hands behind the LOGFONTW.
void local_FullName(const LOGFONTW* font, WCHAR out[LF_FULLFACESIZE]) {
  memcpy(out, reinterpret_cast<const BYTE*>(font) + offsetof(ENUMLOGFONTW, elfFullName),
         LF_FULLFACESIZE * sizeof(WCHAR));
  out[LF_FULLFACESIZE - 1] = 0;
}

bool local_Contains(const StpFontList* list, const WCHAR* name) {
  for (const StpFontName* n = list->head; n; n = n->next)
    if (plat_wcscmp(n->name, name) == 0) return true;
  return false;
}

// Appends a name at the end (enumeration order); false without memory.
bool local_Append(StpFontList* list, const WCHAR* name) {
  size_t bytes = (plat_wcslen(name) + 1) * sizeof(WCHAR);
  StpFontName* node = static_cast<StpFontName*>(GlobalAlloc(GPTR, sizeof(StpFontName)));
  WCHAR* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes));
  if (!node || !copy) {
    if (node) GlobalFree(node);
    if (copy) GlobalFree(copy);
    return false;
  }
  memcpy(copy, name, bytes);
  node->name = copy;
  StpFontName** tail = &list->head;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  list->count += 1;
  list->totalBytes += static_cast<DWORD>(bytes);
  return true;
}

}  // namespace

// stp_EnumFontFamilyProc: for a TrueType family, runs the face pass.
// data: the StpFontList*. 0 stops the enumeration (allocation failure).
int CALLBACK stp_EnumFontFamilyProc(const LOGFONTW* font, const tagTEXTMETRICW* metrics, DWORD fontType,
                                    LPARAM data) {
  (void)metrics;
  StpFontList* list = reinterpret_cast<StpFontList*>(data);
  if (!list || !font) return 0;
  if (!(fontType & TRUETYPE_FONTTYPE)) return 1;
  WCHAR family[LF_FACESIZE];
  memcpy(family, font->lfFaceName, sizeof family);
  family[LF_FACESIZE - 1] = 0;
  EnumFontFamiliesW(list->dc, family, stp_EnumFontFaceProc, data);
  return list->failed ? 0 : 1;
}

// stp_EnumFontFaceProc: adds a TrueType face's full name once.
// data: the StpFontList*. 0 stops the enumeration (allocation failure).
int CALLBACK stp_EnumFontFaceProc(const LOGFONTW* font, const tagTEXTMETRICW* metrics, DWORD fontType,
                                  LPARAM data) {
  (void)metrics;
  StpFontList* list = reinterpret_cast<StpFontList*>(data);
  if (!list || !font) return 0;
  if (!(fontType & TRUETYPE_FONTTYPE)) return 1;
  WCHAR name[LF_FULLFACESIZE];
  local_FullName(font, name);
  if (!name[0] || local_Contains(list, name)) return 1;
  if (!local_Append(list, name)) {
    list->failed = TRUE;
    return 0;
  }
  return 1;
}

// stp_BuildFontList: both passes on dc into a cleared list. 1, or 0.
// dc: the context to enumerate on; list: cleared and filled.
BOOL stp_BuildFontList(HDC dc, StpFontList* list) {
  if (!list) return FALSE;
  stp_FreeFontList(list);
  list->dc = dc;
  EnumFontFamiliesW(dc, nullptr, stp_EnumFontFamilyProc, reinterpret_cast<LPARAM>(list));
  return list->failed ? FALSE : TRUE;
}

// stp_FreeFontList: frees every name and clears the list. Null: nothing.
// list: the list to clear.
void stp_FreeFontList(StpFontList* list) {
  if (!list) return;
  for (StpFontName* n = list->head; n;) {
    StpFontName* next = n->next;
    if (n->name) GlobalFree(n->name);
    GlobalFree(n);
    n = next;
  }
  *list = StpFontList{};
}
