// The constraint engine's index of a session: for each DDMID the item record
// its checks start from and the option records its values were matched to,
// and the constraint records by position, each found in the database once
// and then taken from here. The records are the database shelf's (borrowed):
// the index holds while the shelf it was filled from does and is emptied
// when another one lends.
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "common/cst.h"
#include "common/ddd.h"
#include "common/ddd-format.h"
#include "common/session.h"
#include "common/units.h"

namespace {

// An option record matched to a value: the first bytes of the value the
// match compares (as many as the option's value type has).
struct CstOptionMatch {
  BYTE width = 0;
  BYTE bytes[4] = {};
  DddRecord* record = nullptr;
};

struct CstItemEntry {
  bool found = false;  // the item record was looked up (status below)
  int status = 0;
  DddRecord* record = nullptr;
  std::vector<CstOptionMatch> options;
};

// The bytes of a value an option of this value type is compared by; 0 for
// a type whose matches are not kept (texts, and what compares as nothing).
BYTE local_MatchWidth(BYTE valueType) {
  switch (valueType) {
    case 1:
    case 4:
    case 5:
    case 10:
      return 4;
    case 2:
    case 3:
      return 2;
    case 8:
      return 1;
    default:
      return 0;
  }
}

// Settings whose record is found by a key inside the value, and the model
// name, which is no record: looked up each time.
bool local_Indexed(DDMID id) { return id != 1 && id != 259 && (id < 0x8001 || id > 0x800B); }

}  // namespace

// A record found by a key (paper, tray and size-pair records).
struct CstKeyedEntry {
  int status = 0;
  DddRecord* record = nullptr;
};

// The item entries found last, by the low bits of their DDMID: a map's
// entries stay where they are until the map is emptied, which empties this.
struct CstRecentItem {
  DDMID id = 0;
  CstItemEntry* entry = nullptr;
};
constexpr unsigned kRecentItems = 64;  // a power of two

struct CstRecordIndex {
  ULONGLONG shelf = 0;
  std::unordered_map<DDMID, CstItemEntry> items;
  CstRecentItem recent[kRecentItems];
  std::vector<DddConstraintRecord*> records[2];  // [type 8][index - 1]
  std::unordered_map<DWORD, CstKeyedEntry> keyed;  // (DDMID or record type) << 16 | key
  std::unordered_map<DDMID, std::pair<WORD, DdmValue>> defaults;  // number defaults: type, value
  std::unordered_map<DDMID, bool> noDefault;  // settings whose default cannot be read
  int featuresRead = -1;  // -1 not yet, else cmn_GetFeatureBits's answer
  DWORD features[2] = {};
};

void cst_FreeRecordIndex(CstRecordIndex* index) { delete index; }

namespace {

// This thread's check: the session and buffers it looks at, the session's
// index once found current in it (the shelf does not change inside one
// check), and the settings it read (nothing writes them while it runs; a
// write through the engine forgets them).
// The thread's state starts zeroed (no constructor runs for it).
struct CstReadSlot {
  DDMID id;
  WORD rc;
  unsigned round;  // the check the slot was filled in
  CstSetting value;
};
constexpr unsigned kReadSlots = 128;  // a power of two

// A setting's check of its current value inside a chain's check.
struct CstResetSlot {
  DDMID id;
  int answer;
  unsigned round;
  HANDLE printer;
};
constexpr unsigned kResetSlots = 32;

// A custom paper's size read in a check.
struct CstPaperSizeSlot {
  unsigned round;
  WORD code;
  LONG width;
  LONG length;
};
constexpr unsigned kPaperSizeSlots = 4;

struct CstCheckState {
  const DdmSession* session;
  const DriverDevmode* devmode;
  const PrinterDataBuffer* printerData;
  CstRecordIndex* index;
  unsigned round;  // 0: no reads kept
  unsigned rounds;
  bool statusOnly;
  unsigned paperRound;  // the round the paper context below was read in
  BOOL paperRead;
  PaperContext paper;
  CstReadSlot reads[kReadSlots];
  CstResetSlot resets[kResetSlots];
  CstPaperSizeSlot paperSizes[kPaperSizeSlots];
};
thread_local CstCheckState t_check;

CstRecordIndex* local_FindIndex(DdmSession* session);

// The session's index for the shelf that lends now; null without memory or
// an open database. Inside a check it was found current at its first use.
inline CstRecordIndex* local_Index(DdmSession* session) {
  if (session && session == t_check.session && t_check.index) return t_check.index;
  return local_FindIndex(session);
}

CstRecordIndex* local_FindIndex(DdmSession* session) {
  if (!session || !session->main.open) return nullptr;
  const ULONGLONG shelf = ddd_ShelfGeneration(&session->main);
  if (shelf == 0) return nullptr;
  CstRecordIndex* index = session->recordIndex;
  if (index && index->shelf != shelf) {
    index->items.clear();
    for (CstRecentItem& r : index->recent) r = CstRecentItem{};
    index->records[0].clear();
    index->records[1].clear();
    index->keyed.clear();
    index->defaults.clear();
    index->noDefault.clear();
    index->featuresRead = -1;
    index->shelf = shelf;
  }
  if (!index) {
    index = new (std::nothrow) CstRecordIndex();
    if (!index) return nullptr;
    index->shelf = shelf;
    session->recordIndex = index;
  }
  if (session == t_check.session) t_check.index = index;
  return index;
}

}  // namespace

namespace {

// The round counter wrapped: no slot may answer for a later round.
void local_ClearSlots() {
  for (CstReadSlot& slot : t_check.reads) slot.round = 0;
  for (CstResetSlot& slot : t_check.resets) slot.round = 0;
  for (CstPaperSizeSlot& slot : t_check.paperSizes) slot.round = 0;
  t_check.paperRound = 0;
  t_check.round = t_check.rounds = 1;
}

}  // namespace

// cst_BeginCheck / cst_EndCheck: see the header.
CstCheckScope cst_BeginCheck(const ConstraintContext* context, BOOL statusOnly) {
  CstCheckScope outer{t_check.session,    t_check.devmode, t_check.printerData, t_check.index,
                      t_check.statusOnly, t_check.round,   true};
  if (context && context->session == t_check.session && context->devmode == t_check.devmode &&
      context->printerData == t_check.printerData && t_check.session)
    return outer;  // inside a check of the same settings: it goes on
  outer.inner = false;
  t_check.statusOnly = statusOnly != FALSE;
  t_check.session = context ? context->session : nullptr;
  t_check.devmode = context ? context->devmode : nullptr;
  t_check.printerData = context ? context->printerData : nullptr;
  t_check.index = nullptr;
  // A new round: the slots of earlier ones no longer answer.
  t_check.round = ++t_check.rounds;
  if (t_check.round == 0) local_ClearSlots();
  return outer;
}

void cst_EndCheck(const CstCheckScope& outer) {
  if (outer.inner) return;
  t_check.session = outer.session;
  t_check.devmode = outer.devmode;
  t_check.printerData = outer.printerData;
  t_check.index = outer.index;
  t_check.statusOnly = outer.statusOnly;
  // The outer check's reads were put aside with its round: read afresh.
  t_check.round = 0;
}

WORD cst_KeptRead(const ConstraintContext* context, DDMID id, CstSetting* out) {
  if (t_check.round == 0 || context->session != t_check.session || context->devmode != t_check.devmode ||
      context->printerData != t_check.printerData)
    return cst_ReadSettingNow(context, id, out);
  unsigned at = (id * 40503u) & (kReadSlots - 1);
  for (unsigned probe = 0; probe < kReadSlots; ++probe, at = (at + 1) & (kReadSlots - 1)) {
    CstReadSlot& slot = t_check.reads[at];
    if (slot.round == t_check.round && slot.id == id) {
      *out = slot.value;
      return slot.rc;
    }
    if (slot.round != t_check.round) {
      const WORD rc = cst_ReadSettingNow(context, id, out);
      slot.id = id;
      slot.rc = rc;
      slot.value = *out;
      slot.round = t_check.round;
      return rc;
    }
  }
  return cst_ReadSettingNow(context, id, out);  // every slot taken
}

BOOL cst_KeptPaperContext(const ConstraintContext* context, PaperContext* out, BOOL* read) {
  if (t_check.round == 0 || t_check.paperRound != t_check.round || context->session != t_check.session ||
      context->devmode != t_check.devmode || context->printerData != t_check.printerData)
    return FALSE;
  *out = t_check.paper;
  *read = t_check.paperRead;
  return TRUE;
}

void cst_KeepPaperContext(const ConstraintContext* context, const PaperContext& paper, BOOL read) {
  if (t_check.round == 0 || context->session != t_check.session || context->devmode != t_check.devmode ||
      context->printerData != t_check.printerData)
    return;
  t_check.paper = paper;
  t_check.paperRead = read;
  t_check.paperRound = t_check.round;
}

BOOL cst_KeptCustomPaperSize(const ConstraintContext* context, WORD paperCode, LONG* width, LONG* length) {
  if (t_check.round == 0 || context->session != t_check.session || context->devmode != t_check.devmode ||
      context->printerData != t_check.printerData)
    return FALSE;
  for (const CstPaperSizeSlot& slot : t_check.paperSizes) {
    if (slot.round == t_check.round && slot.code == paperCode) {
      *width = slot.width;
      *length = slot.length;
      return TRUE;
    }
  }
  return FALSE;
}

void cst_KeepCustomPaperSize(const ConstraintContext* context, WORD paperCode, LONG width, LONG length) {
  if (t_check.round == 0 || context->session != t_check.session || context->devmode != t_check.devmode ||
      context->printerData != t_check.printerData)
    return;
  // A slot of an earlier round, else the first one.
  CstPaperSizeSlot* at = &t_check.paperSizes[0];
  for (CstPaperSizeSlot& slot : t_check.paperSizes) {
    if (slot.round != t_check.round) {
      at = &slot;
      break;
    }
  }
  *at = CstPaperSizeSlot{t_check.round, paperCode, width, length};
}

BOOL cst_CheckWantsStatusOnly(const ConstraintContext* context) {
  return t_check.statusOnly && context && context->session == t_check.session &&
         context->devmode == t_check.devmode && context->printerData == t_check.printerData;
}

void cst_ForgetReads(void) {
  if (t_check.round == 0) return;
  t_check.round = ++t_check.rounds;
  if (t_check.round == 0) local_ClearSlots();
}

namespace {

bool local_InCheck(const ConstraintContext* context) {
  return t_check.round != 0 && context->session == t_check.session && context->devmode == t_check.devmode &&
         context->printerData == t_check.printerData;
}

}  // namespace

BOOL cst_KeptResetAnswer(const ConstraintContext* context, HANDLE printer, DDMID id, int* answer) {
  if (!local_InCheck(context)) return FALSE;
  for (const CstResetSlot& slot : t_check.resets) {
    if (slot.round == t_check.round && slot.id == id && slot.printer == printer) {
      *answer = slot.answer;
      return TRUE;
    }
  }
  return FALSE;
}

void cst_KeepResetAnswer(const ConstraintContext* context, HANDLE printer, DDMID id, int answer) {
  if (!local_InCheck(context)) return;
  CstResetSlot* free = nullptr;
  for (CstResetSlot& slot : t_check.resets) {
    if (slot.round != t_check.round) {
      free = &slot;
      break;
    }
  }
  if (free) *free = CstResetSlot{id, answer, t_check.round, printer};
}

// cst_BorrowItemRecord: ddd_BorrowItemRecord (full parse) for the session,
// found once for each DDMID and value. Statuses as ddd_BorrowItemRecord's.
int cst_BorrowItemRecord(DdmSession* session, DDMID id, const void* value, DddRecord** out) {
  *out = nullptr;
  if (!session) return DDD_ERR_BAD;
  auto lookUp = [&] {
    int type = 0;
    return ddd_BorrowItemRecord(DDD_PARSE_FULL, &session->main, &session->linked, id, value, out, &type);
  };
  CstRecordIndex* index = local_Indexed(id) ? local_Index(session) : nullptr;
  if (!index) return lookUp();
  CstRecentItem& recent = index->recent[id & (kRecentItems - 1)];
  CstItemEntry* entry = recent.entry;
  if (!entry || recent.id != id) {
    entry = &index->items[id];
    recent = CstRecentItem{id, entry};
  }
  if (!value) {
    if (!entry->found) {
      entry->status = lookUp();
      entry->record = *out;
      // Without memory the next look-up may find it.
      entry->found = entry->status != DDD_ERR_NO_MEMORY;
      return entry->status;
    }
    *out = entry->record;
    return entry->status;
  }
  // The options of one item are compared by the value type of its first:
  // every match kept for it has the same width.
  for (const CstOptionMatch& m : entry->options) {
    if (memcmp(m.bytes, value, m.width) == 0) {
      *out = m.record;
      return DDD_OK;
    }
  }
  const int s = lookUp();
  if (s != DDD_OK || !*out || ((*out)->type != 13 && (*out)->type != 14)) return s;
  const DddValue& v = static_cast<const DddOptionRecord*>(*out)->value;
  CstOptionMatch m;
  m.width = local_MatchWidth(static_cast<BYTE>(v.type));
  if (m.width == 0 || (!entry->options.empty() && entry->options.front().width != m.width)) return s;
  memcpy(m.bytes, value, m.width);
  m.record = *out;
  entry->options.push_back(m);
  return s;
}

// cst_BorrowRecord: the constraint record of the index, lent by the session.
int cst_BorrowRecord(DdmSession* session, int type, WORD index, DddConstraintRecord** out) {
  *out = nullptr;
  if (!session) return DDD_ERR_BAD;
  CstRecordIndex* kept = (type == 7 || type == 8) && index > 0 ? local_Index(session) : nullptr;
  std::vector<DddConstraintRecord*>* lent = kept ? &kept->records[type == 8] : nullptr;
  if (lent && index <= lent->size() && (*lent)[index - 1]) {
    *out = (*lent)[index - 1];
    return DDD_OK;
  }
  DddRecord* rec = nullptr;
  int s = ddd_BorrowNthRecord(DDD_PARSE_FULL, &session->main, &session->linked, type, index, &rec);
  if (s != DDD_OK) return s;
  *out = static_cast<DddConstraintRecord*>(rec);
  if (lent) {
    if (lent->size() < index) lent->resize(index, nullptr);
    (*lent)[index - 1] = *out;
  }
  return DDD_OK;
}

namespace {

// A keyed look-up kept in the index; lookUp answers a status and *out.
template <typename LookUp>
int local_Keyed(DdmSession* session, DWORD tag, WORD key, DddRecord** out, LookUp lookUp) {
  *out = nullptr;
  CstRecordIndex* index = local_Index(session);
  if (!index) return lookUp();
  const DWORD at = tag << 16 | key;
  auto it = index->keyed.find(at);
  if (it != index->keyed.end()) {
    *out = it->second.record;
    return it->second.status;
  }
  const int s = lookUp();
  if (s != DDD_ERR_NO_MEMORY) index->keyed.emplace(at, CstKeyedEntry{s, *out});
  return s;
}

}  // namespace

// cst_BorrowKeyedItemRecord: see the header.
int cst_BorrowKeyedItemRecord(DdmSession* session, DDMID id, WORD key, DddRecord** out) {
  *out = nullptr;
  if (!session || id < 0x8001 || id > 0x8003) return DDD_ERR_BAD;
  return local_Keyed(session, id, key, out, [&] {
    DdmValue holder{};
    holder.u16 = key;
    int type = 0;
    return ddd_BorrowItemRecord(DDD_PARSE_SHORT, &session->main, &session->linked, id, &holder, out, &type);
  });
}

// cst_BorrowKeyedRecord: see the header.
int cst_BorrowKeyedRecord(DdmSession* session, int type, WORD key, DddRecord** out) {
  *out = nullptr;
  if (!session || type <= 0 || type >= 0x8000) return DDD_ERR_BAD;
  return local_Keyed(session, static_cast<DWORD>(type), key, out, [&] {
    return ddd_BorrowRecordByKey(DDD_PARSE_SHORT, &session->main, &session->linked, type, key, out);
  });
}

// cst_HasFeature: see the header.
BOOL cst_HasFeature(DdmSession* session, DWORD selector) {
  if (!session) return FALSE;
  CstRecordIndex* index = local_Index(session);
  if (!index) return cmn_HasFeature(&session->main, selector);
  if (index->featuresRead < 0) index->featuresRead = cmn_GetFeatureBits(&session->main, index->features) ? 1 : 0;
  return index->featuresRead == 1 && cmn_TestFeatureBit(index->features, selector);
}

// cst_GetItemDefault: see the header.
BOOL cst_GetItemDefault(DdmSession* session, DDMID id, DdmValue* value, WORD* type, BOOL* owned) {
  *owned = FALSE;
  CstRecordIndex* index = local_Index(session);
  if (index) {
    auto it = index->defaults.find(id);
    if (it != index->defaults.end()) {
      *type = it->second.first;
      *value = it->second.second;
      return TRUE;
    }
    if (index->noDefault.count(id)) {
      *value = DdmValue{};
      *type = 0;
      return FALSE;
    }
  }
  SHORT status = 0;
  if (!ddm_GetItemValue(session, id, value, type, &status)) {
    // Without memory a later look-up may find it.
    if (index && status != DDM_STATUS_NO_MEMORY) index->noDefault.emplace(id, true);
    return FALSE;
  }
  if (*type == CMN_TYPE_WSTR) {
    *owned = TRUE;
  } else if (index) {
    index->defaults.emplace(id, std::make_pair(*type, *value));
  }
  return TRUE;
}
