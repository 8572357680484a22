// The item callbacks: defaults and checks of the settings that the settings
// database cannot describe (the public devmode's fixed fields, the version
// and size stamps, name- and system-dependent defaults, custom paper slots).
//
// One callback serves every ops row; it dispatches by DDMID through a table
// of handlers. A handler left null answers 0 (failure or invalid).
#include <cstring>

#include "common/defaults.h"
#include "common/devmode.h"
#include "common/items.h"
#include "common/session.h"
#include "common/stp.h"
#include "common/text.h"
#include "platform/platform.h"

namespace {

using DefaultFn = BOOL (*)(DdmSession* session, DDMID id, ItemDefaultParams* p);
using CheckFn = BOOL (*)(DdmSession* session, DDMID id, const ItemCheckParams* p);

// One row of the dispatch table. A handler that serves a span of several ids gets the id too, so
// it can tell them apart.
struct ItemHandler {
  WORD first;  // inclusive DDMID span
  WORD last;
  DefaultFn defaultOf;
  CheckFn model;      // operation 2
  CheckFn plausible;  // operation 16
};

// Hands a number to the caller.
BOOL local_Number(ItemDefaultParams* p, WORD type, DWORD number) {
  // The source is the address of a DWORD, so a 16-bit type comes from its low bytes, which relies
  // on little-endian order. The caller's three outputs are written only after the copy succeeds,
  // so a failure leaves them as they were.
  DdmValue v{};
  v.u32 = 0;
  if (!val_Copy(type, &v, &number)) return FALSE;
  *p->value = v;
  *p->type = type;
  *p->size = val_GetSize(&v, type, static_cast<DWORD>(-1));
  return TRUE;
}

// Hands an allocated zero-filled buffer of bytes to the caller as a text.
WCHAR* local_TextBuffer(ItemDefaultParams* p, DWORD bytes) {
  // The buffer passes to the caller through p->value and is not freed here. The size reported is
  // the whole allocation in bytes, not the length of the text in it.
  WCHAR* text = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes));
  if (!text) return nullptr;
  p->value->text = text;
  *p->type = CMN_TYPE_WSTR;
  *p->size = bytes;
  return text;
}

// Copies at most maxChars characters of text into a new text buffer.
BOOL local_CopiedText(ItemDefaultParams* p, const WCHAR* text, DWORD bytes, int maxChars) {
  // A null text becomes an empty one. With bytes 0 the buffer is made to fit: 5 characters take (5
  // + 1) * 2 = 12 bytes. With a fixed size the caller must keep maxChars below bytes / 2, since
  // nothing here checks that the copy and its terminator fit.
  int n = text ? cmn_WideLengthMax(text, maxChars) : 0;
  if (bytes == 0) bytes = static_cast<DWORD>(n + 1) * sizeof(WCHAR);
  WCHAR* out = local_TextBuffer(p, bytes);
  if (!out) return FALSE;
  if (n > 0) memcpy(out, text, static_cast<size_t>(n) * sizeof(WCHAR));
  return TRUE;
}

// A missing value reads as 0, so the checks whose range starts at 1 refuse it without a null test
// of their own.
SHORT local_Short(const ItemCheckParams* p) { return p->value ? p->value->i16 : 0; }

// -------------------------------------------------------------- defaults

BOOL local_DefDeviceName(DdmSession*, DDMID, ItemDefaultParams* p) {
  // 64 bytes hold 32 characters: 31 of the name and the zero that the allocation leaves behind
  // them. A printer name of 40 characters is cut to its first 31.
  return local_CopiedText(p, p->printerName, 64, 31);
}
BOOL local_DefSpecVersion(DdmSession*, DDMID, ItemDefaultParams* p) { return local_Number(p, CMN_TYPE_WORD, 0x401); }
// 220 is the size of the public DEVMODEW. Item 5 below gives the rest of CMN_DEVMODE_SIZE, so the
// two defaults must always add up to the whole structure.
BOOL local_DefSize(DdmSession*, DDMID, ItemDefaultParams* p) { return local_Number(p, CMN_TYPE_WORD, 220); }
BOOL local_DefDriverExtra(DdmSession*, DDMID, ItemDefaultParams* p) {
  return local_Number(p, CMN_TYPE_WORD, CMN_DEVMODE_SIZE - 220);
}
BOOL local_DefFields(DdmSession* session, DDMID, ItemDefaultParams* p) {
  DWORD mask = 0;
  // The mask is worked out from the session's defaults, so a failure there fails the item instead
  // of handing out an empty mask.
  if (!ddm_GetDefaultFields(session, &mask, DDM_FIELDS_DEFAULT)) return FALSE;
  return local_Number(p, CMN_TYPE_DWORD, mask);
}
// 9 is the length, 10 the width of item 8's default paper.
BOOL local_DefPaperSize(DdmSession* session, DDMID id, ItemDefaultParams* p) {
  SHORT width = 0, length = 0, status = 0;
  if (!ddm_GetDefaultPaperSizes(session, 8, &width, &length, &status)) return FALSE;
  // The cast to WORD stops a negative SHORT from being sign-extended when it widens to the DWORD
  // that local_Number takes.
  return local_Number(p, CMN_TYPE_SHORT, static_cast<WORD>(id == 9 ? length : width));
}
BOOL local_DefCopies(DdmSession*, DDMID, ItemDefaultParams* p) { return local_Number(p, CMN_TYPE_SHORT, 1); }
BOOL local_DefColor(DdmSession* session, DDMID, ItemDefaultParams* p) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue v{};
  // The colour default is derived from the default of item 345, so the two agree: 1 there gives 1
  // here, and any other number, such as 0 or 3, gives 2. The number must be read before
  // ddm_FreeDefault releases the value.
  if (ddm_GetDefaultById(session, 345, &type, &size, &v) != 1) return FALSE;
  LONG color = val_GetInt(type, &v);
  ddm_FreeDefault(345, &v, type);
  return local_Number(p, CMN_TYPE_SHORT, color == 1 ? 1 : 2);
}
BOOL local_DefFormName(DdmSession* session, DDMID, ItemDefaultParams* p) {
  SHORT status = 0;
  WCHAR* name = ddm_GetDefaultOptionText(session, 8, &status);
  if (!name) return FALSE;
  // The name is copied because the caller gets its text in a GlobalAlloc buffer, while this one
  // has to go back through ddd_FreeMemory. Size 0 makes the new buffer fit the name.
  BOOL ok = local_CopiedText(p, name, 0, 0x7FFF);
  ddd_FreeMemory(name);
  return ok;
}
BOOL local_DefIcm(DdmSession*, DDMID, ItemDefaultParams* p) { return local_Number(p, CMN_TYPE_DWORD, 1); }
// local_IsLayoutStamp accepts just this number, so the two must change together or the default
// would fail its own check.
BOOL local_DefLayoutStamp(DdmSession*, DDMID, ItemDefaultParams* p) { return local_Number(p, CMN_TYPE_WORD, 8546); }
BOOL local_DefModelName(DdmSession* session, DDMID, ItemDefaultParams* p) {
  SHORT status = 0;
  WCHAR* model = ddm_GetModelName(session, &status);
  if (!model) return FALSE;
  BOOL ok = local_CopiedText(p, model, 0, 0x7FFF);
  ddd_FreeMemory(model);
  return ok;
}
// The text is empty, but the full 66 bytes (33 characters) are allocated and reported as its size.
BOOL local_DefEmpty66(DdmSession*, DDMID, ItemDefaultParams* p) { return local_TextBuffer(p, 66) != nullptr; }
BOOL local_DefEmpty64(DdmSession*, DDMID, ItemDefaultParams* p) { return local_TextBuffer(p, 64) != nullptr; }
BOOL local_DefStampFont(DdmSession*, DDMID, ItemDefaultParams* p) {
  auto* font = static_cast<LOGFONTW*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(LOGFONTW)));
  if (!font) return FALSE;
  // Until the font is stored in p->value it belongs to this function, so a failed load has to free
  // it here.
  if (!stp_LoadDefaultStampFont(font)) {
    GlobalFree(font);
    return FALSE;
  }
  p->value->font = font;
  *p->type = CMN_TYPE_LOGFONT;
  *p->size = sizeof(LOGFONTW);
  return TRUE;
}
BOOL local_DefStampFace(DdmSession*, DDMID, ItemDefaultParams* p) {
  LOGFONTW font{};
  if (!stp_LoadDefaultStampFont(&font)) return FALSE;
  // The face name comes from the same stamp font that item 357 hands out whole, which keeps the
  // two defaults in step. LF_FACESIZE is 32, so 31 characters and a terminator fill the 64 bytes.
  return local_CopiedText(p, font.lfFaceName, 64, LF_FACESIZE - 1);
}
// 5889-5908 widths, 5909-5928 lengths: the size of paper code 9, looked
// for once per session (a failure other than "none" is looked for again).
BOOL local_DefSlotSize(DdmSession* session, DDMID id, ItemDefaultParams* p) {
  // slotPaper holds the state of the search: 0 not settled yet, 1 found with the size kept beside
  // it, 2 no such paper. All 40 size ids share the one result. Without a session the search still
  // runs, but its result cannot be kept.
  if (!session || session->finds.slotPaper == 0) {
    DdmPaperMatch query{9, 0, 0, nullptr};
    DdmPaperMatch match{};
    SHORT status = 0;
    // The walk reads the options' texts, but the size it answers does not
    // depend on them: the texts it looks for in resource libraries do not
    // count as read for the defaults run.
    DddStringCache* texts = session ? session->main.cache : nullptr;
    const DWORD resourceTexts = texts ? texts->resourceTexts : 0;
    BOOL found = ddm_FindPaper(session, 8, DDM_FIND_BY_CODE, &query, &match, &status);
    // The count is put back before any of the returns below, so it is restored whether or not the
    // paper was found.
    if (texts) texts->resourceTexts = resourceTexts;
    if (!session) {
      ddm_FreePaperMatch(&match);
      return FALSE;
    }
    if (found) {
      // Width and length are copied out as plain numbers, so they outlive the match that is freed
      // below.
      session->finds = DdmSessionFinds{1, match.width, match.length};
    } else if (status == DDM_STATUS_NOT_FOUND) {
      // State 2 lets each later slot id fail at the test below without walking the papers again.
      // Other failures leave the state at 0.
      session->finds.slotPaper = 2;
    }
    ddm_FreePaperMatch(&match);
    if (!found) return FALSE;
  }
  if (session->finds.slotPaper != 1) return FALSE;
  // The id picks the side: 5908 is the last width and 5909 the first length.
  const SHORT size = id <= 5908 ? session->finds.slotWidth : session->finds.slotLength;
  return local_Number(p, CMN_TYPE_WORD, static_cast<WORD>(size));
}
BOOL local_DefSlotName(DdmSession*, DDMID id, ItemDefaultParams* p) {
  WCHAR name[CMN_USER_PAPER_NAME_CHARS] = {};
  // Ids 5929 to 5948 become slot indexes 0 to 19, so 5931 asks for the name of index 2. The
  // 30-byte buffer holds 14 characters and a terminator.
  if (!cmn_MakeUserPaperName(id - 5929, name)) return FALSE;
  return local_CopiedText(p, name, 30, 14);
}

// -------------------------------------------------------------- checks

BOOL local_IsSpecVersion(DdmSession*, DDMID, const ItemCheckParams* p) { return p->value && p->value->u16 == 0x401; }
BOOL local_IsSize(DdmSession*, DDMID, const ItemCheckParams* p) {
  if (!p->value) return FALSE;
  WORD v = p->value->u16;
  // Wider than the default: besides 220 it takes 212 and the size of the whole devmode.
  return v == 220 || v == 212 || v == CMN_DEVMODE_SIZE;
}
BOOL local_IsDriverExtra(DdmSession*, DDMID, const ItemCheckParams* p) {
  return p->value && p->value->u16 == CMN_DEVMODE_SIZE - 220;
}
BOOL local_IsOneOrTwo(DdmSession*, DDMID, const ItemCheckParams* p) {
  SHORT v = local_Short(p);
  return v == 1 || v == 2;
}
// The value is read as signed, so 0x8000 and above count as negative and are refused.
BOOL local_IsPositive(DdmSession*, DDMID, const ItemCheckParams* p) { return local_Short(p) > 0; }
BOOL local_IsModelCopies(DdmSession* session, DDMID, const ItemCheckParams* p) {
  if (!p->value) return FALSE;
  WORD v = p->value->u16;
  // Item 12 uses this check against the model and local_IsPositive for plausibility. With a
  // maximum of 99, a count of 100 is therefore plausible but not valid for the model.
  return v != 0 && v <= ddm_GetMaxCopies(session);
}
BOOL local_IsDuplex(DdmSession*, DDMID, const ItemCheckParams* p) {
  SHORT v = local_Short(p);
  return v >= 1 && v <= 3;
}
BOOL local_IsTrueType(DdmSession*, DDMID, const ItemCheckParams* p) {
  SHORT v = local_Short(p);
  return v >= 1 && v <= 4;
}
BOOL local_IsCollate(DdmSession*, DDMID, const ItemCheckParams* p) {
  SHORT v = local_Short(p);
  return v == 0 || v == 1;
}
// The oldest classes take any method or intent.
BOOL local_IsIcm(DdmSession*, DDMID, const ItemCheckParams* p) {
  WORD osClass = 0;
  // The class is needed before any value can be judged, so an unknown class refuses them all.
  if (!p->value || dm_GetOsClass(&osClass) != 1) return FALSE;
  if (osClass == DM_OSCLASS_9X_40 || osClass == DM_OSCLASS_NT_4) return TRUE;
  return p->value->u32 >= 1 && p->value->u32 <= 4;
}
// Items 24 and 25 accept whatever they hold, even a missing value. They need a real handler for
// that, because a null entry would answer 0.
BOOL local_IsAlways(DdmSession*, DDMID, const ItemCheckParams*) { return TRUE; }
BOOL local_IsLayoutStamp(DdmSession*, DDMID, const ItemCheckParams* p) { return p->value && p->value->u16 == 8546; }
BOOL local_IsModelName(DdmSession* session, DDMID, const ItemCheckParams* p) {
  if (!p->value || !p->value->text) return FALSE;
  SHORT status = 0;
  WCHAR* model = ddm_GetModelName(session, &status);
  if (!model) return FALSE;
  // val_Compare takes the addresses of values, so the model's text is passed as the address of its
  // pointer, matching the text member of p->value.
  BOOL same = val_Compare(CMN_TYPE_WSTR, p->value, &model) == 0;
  ddd_FreeMemory(model);
  return same;
}

// The spans do not overlap, so the first match is the only one. The rows are not sorted by id
// (8203 stands before 259), so the lookup must stay a linear scan. The ids have to agree with
// local_OpsOf in common/items-table.cpp: an id sent to itm_ItemCallback there without a row here
// would answer 0.
constexpr ItemHandler kHandlers[] = {
    {1, 1, local_DefDeviceName, nullptr, nullptr},
    {2, 2, local_DefSpecVersion, local_IsSpecVersion, nullptr},
    {4, 4, local_DefSize, local_IsSize, nullptr},
    {5, 5, local_DefDriverExtra, local_IsDriverExtra, nullptr},
    {6, 6, local_DefFields, nullptr, nullptr},
    {7, 7, nullptr, local_IsOneOrTwo, local_IsOneOrTwo},
    {9, 10, local_DefPaperSize, nullptr, nullptr},
    {11, 11, nullptr, local_IsPositive, local_IsPositive},
    {12, 12, local_DefCopies, local_IsModelCopies, local_IsPositive},
    {13, 13, nullptr, nullptr, local_IsPositive},
    {15, 15, local_DefColor, local_IsOneOrTwo, local_IsOneOrTwo},
    {16, 16, nullptr, nullptr, local_IsDuplex},
    {17, 17, nullptr, local_IsTrueType, local_IsTrueType},
    {18, 18, nullptr, local_IsCollate, local_IsCollate},
    {19, 19, local_DefFormName, nullptr, nullptr},
    {22, 22, local_DefIcm, local_IsIcm, local_IsIcm},
    {23, 23, nullptr, local_IsIcm, local_IsIcm},
    {24, 25, nullptr, nullptr, local_IsAlways},
    {258, 258, local_DefLayoutStamp, local_IsLayoutStamp, nullptr},
    {8203, 8203, local_DefLayoutStamp, local_IsLayoutStamp, nullptr},
    {259, 259, local_DefModelName, local_IsModelName, nullptr},
    {298, 298, local_DefEmpty66, nullptr, nullptr},
    {305, 305, local_DefEmpty64, nullptr, nullptr},
    {357, 357, local_DefStampFont, nullptr, nullptr},
    {358, 358, local_DefStampFace, nullptr, nullptr},
    {5889, 5928, local_DefSlotSize, nullptr, nullptr},
    {5929, 5948, local_DefSlotName, nullptr, nullptr},
};

const ItemHandler* local_HandlerOf(DDMID id) {
  for (const ItemHandler& h : kHandlers) {
    if (id >= h.first && id <= h.last) return &h;
  }
  return nullptr;
}

}  // namespace

// itm_ItemCallback: one item operation for a DDMID with ops.
// params: the operation's record. Returns 1 success or valid, else 0.
BOOL itm_ItemCallback(DdmSession* session, WORD operation, DDMID id, void* params) {
  if (!params) return FALSE;
  // The list operations leave before the handler lookup, so they also reach opt_ItemListCallback
  // for ids that have no row.
  if (operation == ITEM_OP_LIST_SHAPE || operation == ITEM_OP_OPTION) {
    return opt_ItemListCallback(session, operation, id, params);
  }
  const ItemHandler* h = local_HandlerOf(id);
  if (!h) return FALSE;
  if (operation == ITEM_OP_DEFAULT) {
    auto* p = static_cast<ItemDefaultParams*>(params);
    // The default handlers write through these three pointers without testing them, so this is the
    // one place that guards them.
    if (!h->defaultOf || !p->type || !p->value || !p->size) return FALSE;
    return h->defaultOf(session, id, p);
  }
  // Any operation other than these two yields a null check and so answers 0.
  CheckFn check = operation == ITEM_OP_VALIDATE ? h->model : operation == ITEM_OP_PLAUSIBLE ? h->plausible : nullptr;
  return check ? check(session, id, static_cast<const ItemCheckParams*>(params)) : FALSE;
}
