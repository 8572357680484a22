// The settings session: opening a printer's database with its lock profile,
// and the query wrappers over the reader.
#include <cstring>

#include "common/cfg.h"
#include "common/ddd.h"
#include "common/session.h"
#include "platform/platform.h"

namespace {

void local_Status(SHORT* status, SHORT value) {
  if (status) *status = value;
}

SHORT local_FromReader(int s) { return ddm_StatusOf(s); }

bool local_Usable(DdmSession* session) { return session && session->main.open; }

// The paper record an option value refers to and its two size pairs.
bool local_PaperOf(DdmSession* session, DDMID id, const void* value, DddPaperRecord** paper, SHORT* status) {
  *paper = nullptr;
  DddRecord* sub = ddm_GetOptionSubRecord(session, id, value, status);
  if (!sub) return false;
  if (sub->type != 10) {
    ddm_FreeRecord(&sub);
    local_Status(status, DDM_STATUS_ERROR);
    return false;
  }
  *paper = static_cast<DddPaperRecord*>(sub);
  return true;
}

bool local_Within(int a, int b) { return a - b <= 10 && b - a <= 10; }

// The match of a found record (freed here): its key, its size when it is a
// paper, and a copy of its text.
BOOL local_PaperMatch(DddRecord* sub, DdmPaperMatch* match, SHORT* status) {
  const WCHAR* text = nullptr;
  ddd_GetRecordText(sub, &text);
  DddSizePair size{0, 0};
  if (sub->type == 10) size = static_cast<DddPaperRecord*>(sub)->size;
  match->paperCode = sub->key;
  match->width = size.first;
  match->length = size.second;
  match->name = ddd_CopyText(text ? text : u"");
  ddm_FreeRecord(&sub);
  if (!match->name) {
    local_Status(status, DDM_STATUS_NO_MEMORY);
    return FALSE;
  }
  local_Status(status, DDM_STATUS_OK);
  return TRUE;
}

}  // namespace

SHORT ddm_StatusOf(int readerStatus) {
  if (readerStatus == DDD_OK) return DDM_STATUS_OK;
  if (readerStatus == DDD_ERR_NOT_FOUND) return DDM_STATUS_NOT_FOUND;
  if (readerStatus == DDD_ERR_NO_MEMORY) return DDM_STATUS_NO_MEMORY;
  return DDM_STATUS_ERROR;
}

// ddm_AllocSession: a session with both files zeroed and no rules.
// Returns null without memory.
DdmSession* ddm_AllocSession(void) {
  return static_cast<DdmSession*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(DdmSession)));
}

// ddm_FreeSession: frees the session and its rules; files stay as they are.
// session: null is ignored.
void ddm_FreeSession(DdmSession* session) {
  if (!session) return;
  ddm_FreeCheckPlan(session->checkPlan);
  stp_FreeNameCache(session->stampNames);
  cst_FreeRecordIndex(session->recordIndex);
  cfg_FreeSpecialSettings(session->rules);
  GlobalFree(session);
}

// ddm_GetDataFilePath: the printer's driver data file, sized by a first call.
// printer: a printer handle. Returns the allocated path, or null.
WCHAR* ddm_GetDataFilePath(HANDLE printer) {
  DWORD needed = 0;
  if (GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      needed < sizeof(DRIVER_INFO_2W)) {
    return nullptr;
  }
  BYTE* buffer = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, needed));
  if (!buffer) return nullptr;
  WCHAR* path = nullptr;
  DWORD again = 0;
  if (GetPrinterDriverW(printer, nullptr, 2, buffer, needed, &again)) {
    DRIVER_INFO_2W info;
    memcpy(&info, buffer, sizeof info);
    if (info.pDataFile && info.pDataFile[0]) path = ddd_CopyText(info.pDataFile);
  }
  GlobalFree(buffer);
  return path;
}

// ddm_OpenSession: opens the settings database of a printer and reads the
// lock profile. printer: a printer handle. Returns the session, or null.
DdmSession* ddm_OpenSession(HANDLE printer) {
  DdmSession* session = ddm_AllocSession();
  if (!session) return nullptr;
  WCHAR* path = ddm_GetDataFilePath(printer);
  size_t n = 0;
  while (path && path[n]) ++n;
  if (!path || n >= MAX_PATH || ddd_OpenFile(path, &session->main, &session->linked) != DDD_OK) {
    ddd_FreeMemory(path);
    ddm_FreeSession(session);
    return nullptr;
  }
  memcpy(session->dataFile, path, (n + 1) * sizeof(WCHAR));
  ddd_FreeMemory(path);
  SHORT status = 0;
  WCHAR* model = ddm_GetModelName(session, &status);
  WCHAR* cfgPath = cfg_GetConfigPath(session);
  if (model && cfgPath) session->rules = cfg_ReadSpecialSettingsOnce(model, cfgPath, &session->rulesRead);
  ddd_FreeMemory(model);
  ddd_FreeMemory(cfgPath);
  return session;
}

// ddm_CloseSession: closes both files and frees the session.
// Returns 1, or 0 when either file was not open (a database without linked
// file closes with 0) or for a null session.
int ddm_CloseSession(DdmSession* session) {
  if (!session) return 0;
  int r = ddd_CloseFiles(&session->main, &session->linked);
  ddm_FreeSession(session);
  return r == 0 ? 1 : 0;
}

// ddm_GetItemValue: a setting's default value. Returns 1, or 0 with status.
BOOL ddm_GetItemValue(DdmSession* session, DDMID id, DdmValue* value, WORD* valueType, SHORT* status) {
  if (value) value->u32 = 0;
  if (value) value->text = nullptr;
  if (valueType) *valueType = 0;
  local_Status(status, DDM_STATUS_ERROR);
  if (!local_Usable(session) || !value || !valueType) return FALSE;
  BYTE number[8] = {};
  WCHAR* text = nullptr;
  WORD type = 0;
  int s = ddd_GetDefault(&session->main, &session->linked, id, number, &text, &type);
  local_Status(status, local_FromReader(s));
  if (s != DDD_OK) return FALSE;
  if (type == DDD_VT_WSTRING) {
    value->text = text;
  } else {
    memcpy(&value->u32, number, 4);
  }
  *valueType = type;
  return TRUE;
}

// ddm_FreeItemValue: frees a type-6 value's text. Returns 1 for a value that
// is not null.
BOOL ddm_FreeItemValue(DdmValue* value, WORD valueType) {
  if (!value) return FALSE;
  if (valueType == DDD_VT_WSTRING && value->text) {
    ddd_FreeMemory(const_cast<WCHAR*>(value->text));
    value->text = nullptr;
  }
  return TRUE;
}

// ddm_GetItemInfo: the item record of a setting and its main facts.
BOOL ddm_GetItemInfo(DdmSession* session, DDMID id, WORD* valueType, WORD* optionCount, const WCHAR** text,
                     DddRecord** item, SHORT* status) {
  if (valueType) *valueType = 0;
  if (optionCount) *optionCount = 0;
  if (text) *text = nullptr;
  if (item) *item = nullptr;
  local_Status(status, DDM_STATUS_ERROR);
  if (!local_Usable(session) || !item) return FALSE;
  DddRecord* rec = nullptr;
  WCHAR* name = nullptr;
  int s = ddd_GetItemRecord(DDD_PARSE_FULL, &session->main, &session->linked, id, nullptr, &rec, nullptr, &name);
  if (name) {
    ddd_FreeMemory(name);
    return FALSE;
  }
  local_Status(status, local_FromReader(s));
  if (s != DDD_OK) return FALSE;
  if (rec->type != 3 && rec->type != 4) {
    ddd_FreeRecord(&rec, -1);
    local_Status(status, DDM_STATUS_ERROR);
    return FALSE;
  }
  const DddItemRecord* it = static_cast<const DddItemRecord*>(rec);
  if (valueType) *valueType = it->valueType;
  if (optionCount) *optionCount = static_cast<WORD>(it->options.size());
  if (text) *text = it->text.get();
  *item = rec;
  return TRUE;
}

void ddm_FreeItem(DddRecord** item) { ddm_FreeRecord(item); }

// ddm_GetOption: the value record of option n (0: the item).
BOOL ddm_GetOption(DdmSession* session, DDMID id, DWORD n, DddOptionValueRecord** out, SHORT* status) {
  if (out) *out = nullptr;
  local_Status(status, DDM_STATUS_ERROR);
  if (!local_Usable(session) || !out) return FALSE;
  int s = ddd_BuildOptionValue(&session->main, &session->linked, id, n, out);
  local_Status(status, local_FromReader(s));
  return s == DDD_OK;
}

// ddm_GetOptionParts: the value, text, type and icon of a value record.
BOOL ddm_GetOptionParts(const DddOptionValueRecord* record, const void** value, const WCHAR** text, WORD* valueType,
                        const DddBlobRecord** icon) {
  if (value) *value = nullptr;
  if (text) *text = nullptr;
  if (valueType) *valueType = 0;
  if (icon) *icon = nullptr;
  if (!record || record->type != DDD_KIND_OPTION_VALUE) return FALSE;
  if (value) *value = record->value.count ? record->value.data : nullptr;
  if (text) *text = record->text.get();
  if (valueType) *valueType = record->valueType;
  if (icon) *icon = record->icon;
  return TRUE;
}

void ddm_FreeRecord(DddRecord** slot) {
  if (slot && *slot) ddd_FreeRecord(slot, -1);
}

// ddm_HasItemRecord: the item record ddm_GetItemInfo finds, looked for
// without parsing it. Returns 1 when there is one of type 3 or 4.
BOOL ddm_HasItemRecord(DdmSession* session, DDMID id) {
  if (!local_Usable(session)) return FALSE;
  return ddd_ItemRules(&session->main, &session->linked, id) >= 0;
}

// ddm_ItemHasRules: 1 when the item or an option lists constraint records
// (or cannot be read); 0 when none does or there is no item record.
BOOL ddm_ItemHasRules(DdmSession* session, DDMID id) {
  if (!local_Usable(session)) return FALSE;
  return ddd_ItemRules(&session->main, &session->linked, id) == 1;
}

// ddm_HasItem: 1 when the setting has a record for the value.
BOOL ddm_HasItem(DdmSession* session, DDMID id, const void* value) {
  if (!local_Usable(session)) return FALSE;
  DddRecord* rec = nullptr;
  WCHAR* name = nullptr;
  int s = ddd_GetItemRecord(DDD_PARSE_SHORT, &session->main, &session->linked, id, value, &rec, nullptr, &name);
  ddd_FreeMemory(name);
  ddd_FreeRecord(&rec, -1);
  return s == DDD_OK;
}

// ddm_GetOptionSubRecord: the record the option holding value refers to.
DddRecord* ddm_GetOptionSubRecord(DdmSession* session, DDMID id, const void* value, SHORT* status) {
  local_Status(status, DDM_STATUS_ERROR);
  if (!local_Usable(session)) return nullptr;
  DddRecord* option = nullptr;
  WCHAR* name = nullptr;
  int s = ddd_GetItemRecord(DDD_PARSE_SHORT, &session->main, &session->linked, id, value, &option, nullptr, &name);
  ddd_FreeMemory(name);
  if (s != DDD_OK || !option) {
    local_Status(status, s == DDD_OK ? DDM_STATUS_ERROR : local_FromReader(s));
    return nullptr;
  }
  DddRecord* sub = nullptr;
  s = ddd_GetSubRecord(DDD_PARSE_SHORT, &session->main, &session->linked, option, &sub, nullptr);
  ddd_FreeRecord(&option, -1);
  local_Status(status, local_FromReader(s));
  return s == DDD_OK ? sub : nullptr;
}

// ddm_GetDefaultRaw: the allocated default value.
BOOL ddm_GetDefaultRaw(DdmSession* session, DDMID id, void** value, SHORT* status) {
  if (value) *value = nullptr;
  local_Status(status, DDM_STATUS_ERROR);
  if (!local_Usable(session) || !value) return FALSE;
  WORD type = 0;
  int s = ddd_GetDefaultValue(&session->main, &session->linked, id, value, &type);
  local_Status(status, local_FromReader(s));
  return s == DDD_OK;
}

// ddm_GetPaperSizes: the paper's size and maximum size.
BOOL ddm_GetPaperSizes(DdmSession* session, DDMID id, const void* value, SHORT* width, SHORT* length,
                       SHORT* maxWidth, SHORT* maxLength, SHORT* status) {
  for (SHORT* p : {width, length, maxWidth, maxLength}) {
    if (p) *p = 0;
  }
  DddPaperRecord* paper = nullptr;
  if (!local_PaperOf(session, id, value, &paper, status)) return FALSE;
  if (width) *width = paper->size.first;
  if (length) *length = paper->size.second;
  if (maxWidth) *maxWidth = paper->maxSize.first;
  if (maxLength) *maxLength = paper->maxSize.second;
  ddm_FreeRecord(&paper);
  local_Status(status, DDM_STATUS_OK);
  return TRUE;
}

// ddm_GetDefaultPaperSizes: the sizes of the setting's default paper.
BOOL ddm_GetDefaultPaperSizes(DdmSession* session, DDMID id, SHORT* width, SHORT* length, SHORT* status) {
  if (width) *width = 0;
  if (length) *length = 0;
  void* value = nullptr;
  if (!ddm_GetDefaultRaw(session, id, &value, status)) return FALSE;
  BOOL ok = ddm_GetPaperSizes(session, id, value, width, length, nullptr, nullptr, status);
  ddd_FreeMemory(value);
  return ok;
}

// ddm_GetDefaultOptionText: the text of the default option.
WCHAR* ddm_GetDefaultOptionText(DdmSession* session, DDMID id, SHORT* status) {
  void* value = nullptr;
  if (!ddm_GetDefaultRaw(session, id, &value, status)) return nullptr;
  WCHAR* text = nullptr;
  int s = ddd_GetItemText(&session->main, &session->linked, id, value, &text);
  ddd_FreeMemory(value);
  local_Status(status, local_FromReader(s));
  return s == DDD_OK ? text : nullptr;
}

// ddm_IsSameSize: two sizes match within 10 (1 mm) in each direction, the
// second rotated unless both have the same orientation.
BOOL ddm_IsSameSize(SHORT width1, SHORT length1, SHORT width2, SHORT length2) {
  bool portrait = width1 < length1 && width2 < length2;
  bool landscape = width1 > length1 && width2 > length2;
  if (portrait || landscape) return local_Within(width1, width2) && local_Within(length1, length2);
  return local_Within(width1, length2) && local_Within(length1, width2);
}

// ddm_FindPaper: the first option of the setting whose paper fits the query.
BOOL ddm_FindPaper(DdmSession* session, DDMID id, int mode, const DdmPaperMatch* query, DdmPaperMatch* match,
                   SHORT* status) {
  if (match) memset(match, 0, sizeof *match);
  local_Status(status, DDM_STATUS_ERROR);
  if (!local_Usable(session) || !query || !match || mode < 1 || mode > 3) return FALSE;
  if (mode == DDM_FIND_BY_NAME && !query->name) return FALSE;
  // Only the option count of the item: its texts are not read.
  WORD count = 0;
  const int counted = ddd_GetOptionCount(&session->main, &session->linked, id, &count);
  if (counted != DDD_OK) {
    local_Status(status, local_FromReader(counted));
    return FALSE;
  }
  for (DWORD n = 1; n <= count; ++n) {
    DddOptionValueRecord* option = nullptr;
    SHORT s = 0;
    if (!ddm_GetOption(session, id, n, &option, &s)) {
      if (s == DDM_STATUS_NO_MEMORY) {
        local_Status(status, s);
        return FALSE;
      }
      continue;
    }
    const void* value = nullptr;
    ddm_GetOptionParts(option, &value, nullptr, nullptr, nullptr);
    DddRecord* sub = value ? ddm_GetOptionSubRecord(session, id, value, &s) : nullptr;
    ddm_FreeRecord(&option);
    if (!sub) continue;
    const WCHAR* text = nullptr;
    ddd_GetRecordText(sub, &text);
    DddSizePair size{0, 0};
    if (sub->type == 10) size = static_cast<DddPaperRecord*>(sub)->size;
    bool hit = false;
    if (mode == DDM_FIND_BY_CODE) hit = sub->key == query->paperCode;
    if (mode == DDM_FIND_BY_SIZE) hit = ddm_IsSameSize(size.first, size.second, query->width, query->length);
    if (mode == DDM_FIND_BY_NAME) {
      const WCHAR* a = text ? text : u"";
      size_t i = 0;
      while (a[i] && a[i] == query->name[i]) ++i;
      hit = a[i] == query->name[i];
    }
    if (hit) return local_PaperMatch(sub, match, status);
    ddm_FreeRecord(&sub);
  }
  local_Status(status, DDM_STATUS_NOT_FOUND);
  return FALSE;
}

void ddm_FreePaperMatch(DdmPaperMatch* match) {
  if (!match) return;
  ddd_FreeMemory(match->name);
  match->name = nullptr;
}

// ddm_GetModelName: the model name of the main file's header.
WCHAR* ddm_GetModelName(DdmSession* session, SHORT* status) {
  local_Status(status, DDM_STATUS_ERROR);
  if (!local_Usable(session)) return nullptr;
  DddHeaderRecord* h = nullptr;
  DWORD pos = session->main.pos;
  int s = ddd_ReadHeader(&session->main, &h);
  session->main.pos = pos;
  if (s != DDD_OK) {
    local_Status(status, local_FromReader(s));
    return nullptr;
  }
  WCHAR* name = ddd_CopyText(h->modelName);
  DddRecord* r = h;
  ddd_FreeRecord(&r, 1);
  local_Status(status, name ? DDM_STATUS_OK : DDM_STATUS_NO_MEMORY);
  return name;
}

WORD ddm_GetMaxCopies(DdmSession* session) {
  if (!local_Usable(session)) return 0;
  return static_cast<WORD>(ddd_GetTableValue(&session->main, 4, 2, 0));
}

WORD ddm_GetColorKind(DdmSession* session) {
  if (!local_Usable(session)) return 0xFFFF;
  BYTE kind = 0;
  if (ddd_ReadTable(&session->main, 5, 1, 0, &kind) != 0 || kind == 0) return 0xFFFF;
  return kind == 2 ? 2 : 1;
}

int ddm_GetTable7Byte(DdmSession* session) {
  if (!local_Usable(session)) return -1;
  BYTE b = 0;
  if (ddd_ReadTable(&session->main, 7, 1, 0, &b) != 0) return -1;
  return b;
}

int ddm_GetTable23Kind(DddFile* main) {
  BYTE b = 0;
  if (!main || !main->open || ddd_ReadTable(main, 23, 1, 0, &b) != 0 || b == 0) return 1;
  return b == 1 ? 2 : 0;
}
