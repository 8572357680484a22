// Label texts of controls: names with their access key marked, extra and
// access-key texts and suffixes, all bounded by the label's 256 characters.
#include "label-texts.h"

#include <cwctype>

#include "common/module.h"
#include "common/session.h"
#include "sheet.h"
#include "ui-utils.h"

namespace {

void local_Load(HMODULE resources, LONG id, WCHAR* out) {
  out[0] = 0;
  if (id == UI_NONE || id <= 0) return;
  if (LoadStringW(resources, static_cast<UINT>(id), out, UI_LABEL_PART_CHARS) <= 0) out[0] = 0;
}

void local_Copy(WCHAR* destination, const WCHAR* source) {
  destination[0] = 0;
  if (source) ui_AppendText(destination, source, UI_LABEL_CHARS);
}

}  // namespace

// ui_InsertMnemonic: see the header.
BOOL ui_InsertMnemonic(WCHAR* destination, const WCHAR* source, const WCHAR* accessKey, const WCHAR* marker) {
  if (!destination || !source || !accessKey) return FALSE;
  WCHAR key = 0;
  if (marker && marker[0] != 0) {
    for (const WCHAR* p = accessKey; *p; ++p) {
      if (*p == marker[0]) {
        key = p[1];
        break;
      }
    }
  }
  const WCHAR upper = static_cast<WCHAR>(std::towupper(key));
  const WCHAR lower = static_cast<WCHAR>(std::towlower(key));
  for (int p = 0; key != 0 && source[p]; ++p) {
    if (source[p] != upper && source[p] != lower) continue;
    int n = 0;
    for (; n < p && n < UI_LABEL_CHARS - 1; ++n) destination[n] = source[n];
    destination[n] = 0;
    ui_AppendText(destination, u"&", UI_LABEL_CHARS);
    ui_AppendText(destination, source + p, UI_LABEL_CHARS);
    return TRUE;
  }
  local_Copy(destination, source);
  return FALSE;
}

// ui_ComposeLabelText: see the header.
BOOL ui_ComposeLabelText(HMODULE resources, WCHAR* destination, const WCHAR* source, LONG accessKeyId, LONG suffixId,
                         const WCHAR* extra) {
  if (!resources || !destination) return FALSE;
  WCHAR accessKey[UI_LABEL_PART_CHARS];
  WCHAR suffix[UI_LABEL_PART_CHARS];
  WCHAR marker[UI_LABEL_PART_CHARS];
  local_Load(resources, accessKeyId, accessKey);
  local_Load(resources, suffixId, suffix);
  local_Load(resources, static_cast<LONG>(UI_STR_ACCESS_MARKER), marker);
  destination[0] = 0;
  BOOL inserted = ui_InsertMnemonic(destination, source ? source : u"", accessKey, marker);
  if (extra) ui_AppendText(destination, extra, UI_LABEL_CHARS);
  if (!inserted) ui_AppendText(destination, accessKey, UI_LABEL_CHARS);
  ui_AppendText(destination, suffix, UI_LABEL_CHARS);
  return TRUE;
}

// ui_GetItemLabelText: see the header. The item record is freed again.
BOOL ui_GetItemLabelText(HWND page, WCHAR* destination, DDMID id, LONG accessKeyId, LONG suffixId,
                         const WCHAR* extra) {
  UiState* state = ui_GetUiState(page);
  HMODULE resources = cmn_GetResourceModule();
  if (!state || !resources || !destination) return FALSE;
  WORD type = 0;
  WORD options = 0;
  const WCHAR* name = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  if (!ddm_GetItemInfo(state->session, id, &type, &options, &name, &item, &status)) return FALSE;
  BOOL composed = ui_ComposeLabelText(resources, destination, name, accessKeyId, suffixId, extra);
  ddm_FreeItem(&item);
  return composed;
}
