// The option lists that the item ops give: the copy-count range (12), the
// stamp choice (298) and the two settings whose choices the caller supplies
// (305, 358).
#include "common/items.h"
#include "common/opt.h"
#include "common/session.h"
#include "platform/platform.h"
#include "platform/thread-value.h"

namespace {

constexpr DDMID kIdCopies = 12;
constexpr DDMID kIdStamp = 298;
constexpr DDMID kIdCallerA = 305;
constexpr DDMID kIdCallerB = 358;

// The text and value an operation-8 answer points at; the caller copies both
// before the next call.
struct OptionAnswer {
  WCHAR text[256];
  DdmValue value;
};
ThreadValue<OptionAnswer> t_answer;

// Entries of a multi-string up to its empty end.
DWORD local_CountMulti(const WCHAR* list) {
  DWORD n = 0;
  if (!list) return 0;
  for (const WCHAR* p = list; *p; p += plat_wcslen(p) + 1) ++n;
  return n;
}

// Entry i (0-based) of a multi-string, null past its end.
const WCHAR* local_MultiEntry(const WCHAR* list, DWORD i) {
  if (!list) return nullptr;
  const WCHAR* p = list;
  for (DWORD k = 0; *p; p += plat_wcslen(p) + 1, ++k) {
    if (k == i) return p;
  }
  return nullptr;
}

BOOL local_Shape(DdmSession* session, DDMID id, ItemListShapeParams* p) {
  if (!p->list) return FALSE;
  switch (id) {
    case kIdCopies:
      (void)session;
      p->list->kind = OPT_KIND_RANGE;
      p->list->count = 3;
      return TRUE;
    case kIdStamp: {
      DWORD stamps = local_CountMulti(static_cast<const WCHAR*>(p->record));
      if (stamps == 0) return FALSE;
      p->list->kind = OPT_KIND_LIST;
      p->list->count = static_cast<LONG>(stamps + 1);
      return TRUE;
    }
    case kIdCallerA:
    case kIdCallerB:
      if (p->countHint == 0) return FALSE;
      p->list->kind = OPT_KIND_LIST;
      p->list->count = p->countHint;
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL local_Option(DdmSession* session, DDMID id, ItemOptionParams* p) {
  if (!p->text || !p->value || p->index < 0) return FALSE;
  OptionAnswer& a = t_answer.get();
  a.text[0] = 0;
  a.value = DdmValue{};
  *p->text = nullptr;
  *p->value = &a.value;
  switch (id) {
    case kIdCopies: {
      if (p->index > 2) return FALSE;
      WORD maximum = ddm_GetMaxCopies(session);
      a.value.i16 = p->index == 1 ? static_cast<SHORT>(maximum) : SHORT{1};
      p->type = CMN_TYPE_SHORT;
      return TRUE;
    }
    case kIdStamp: {
      const WCHAR* names = static_cast<const WCHAR*>(p->record);
      p->type = CMN_TYPE_WSTR;
      if (p->index == 0) {
        if (!p->resources || LoadStringW(p->resources, OPT_STR_NO_STAMP, a.text, 256) <= 0) a.text[0] = 0;
        *p->text = a.text;
        a.value.text = u"";
        return TRUE;
      }
      const WCHAR* name = local_MultiEntry(names, static_cast<DWORD>(p->index - 1));
      if (!name) return FALSE;
      *p->text = const_cast<WCHAR*>(name);
      a.value.text = name;
      return TRUE;
    }
    case kIdCallerA:
    case kIdCallerB: {
      const WCHAR* const* texts = static_cast<const WCHAR* const*>(p->texts);
      if (!texts || !texts[p->index]) return FALSE;
      *p->text = const_cast<WCHAR*>(texts[p->index]);
      a.value.text = texts[p->index];
      p->type = CMN_TYPE_WSTR;
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

// opt_ItemListCallback: operations 4 (shape) and 8 (choice) of 12, 298, 305
// and 358. Returns 1, or 0 for another operation or DDMID and a null params.
BOOL opt_ItemListCallback(DdmSession* session, WORD operation, DDMID id, void* params) {
  if (!params) return FALSE;
  if (operation == ITEM_OP_LIST_SHAPE) return local_Shape(session, id, static_cast<ItemListShapeParams*>(params));
  if (operation == ITEM_OP_OPTION) return local_Option(session, id, static_cast<ItemOptionParams*>(params));
  return FALSE;
}
