// Settings sets and the per-window SheetSession that holds three of them:
// the settings a window edits, the copy taken when it was made, and the copy
// an Apply (or a sub-dialog) leaves for a later reset.
#include <cstring>

#include "common/devmode.h"
#include "sheet.h"

namespace {

void local_FreeSet(SettingsSet** set) {
  if (!*set) return;
  ses_FreeSettingsSet(*set);
  GlobalFree(*set);
  *set = nullptr;
}

// A new set holding a copy of source; null on failure.
SettingsSet* local_NewSetFrom(const SettingsSet* source) {
  auto* set = static_cast<SettingsSet*>(GlobalAlloc(GPTR, sizeof(SettingsSet)));
  if (!set) return nullptr;
  if (!ses_CopySettingsSet(set, source)) {
    local_FreeSet(&set);
    return nullptr;
  }
  return set;
}

void local_FreeSession(SheetSession* session) {
  local_FreeSet(&session->current);
  local_FreeSet(&session->initial);
  local_FreeSet(&session->parent);
  if (session->states) {
    lst_Destroy(&session->states->controls);
    lst_Destroy(&session->states->constraints);
    GlobalFree(session->states);
    session->states = nullptr;
  }
  for (KeyedList*& list : session->itemLists) lst_Destroy(&list);
  GlobalFree(session);
}

}  // namespace

// ses_InitSettingsSet: allocates a zero-filled full devmode and printer data
// (the set is cleared first). Returns 1, or 0 with nothing held.
BOOL ses_InitSettingsSet(SettingsSet* set) {
  if (!set) return FALSE;
  *set = {};
  set->devmode = dm_AllocDevmode(DM_KIND_FULL);
  set->printerData = static_cast<PrinterDataBuffer*>(GlobalAlloc(GPTR, UI_PRINTERDATA_BYTES));
  if (!set->devmode || !set->printerData) {
    ses_FreeSettingsSet(set);
    return FALSE;
  }
  return TRUE;
}

// ses_FreeSettingsSet: frees the devmode, printer data and extra data of
// the set and clears it. Returns 1, 0 for null.
BOOL ses_FreeSettingsSet(SettingsSet* set) {
  if (!set) return FALSE;
  dm_FreeDevmode(set->devmode);
  if (set->printerData) GlobalFree(set->printerData);
  if (set->extra) GlobalFree(set->extra);
  *set = {};
  return TRUE;
}

// ses_IsSettingsSetValid: both the devmode and the printer data present.
BOOL ses_IsSettingsSetValid(const SettingsSet* set) { return set && set->devmode && set->printerData; }

// ses_CopySettingsSet: target := source (devmode, printer data, a fresh copy
// of the extra data, its size). The target's buffers are made when missing.
// Returns 1; 0 for an invalid source or no memory (the target keeps what it
// had, except that a missing buffer may now exist).
BOOL ses_CopySettingsSet(SettingsSet* target, const SettingsSet* source) {
  if (!target || !ses_IsSettingsSetValid(source)) return FALSE;
  if (target == source) return TRUE;
  if (!target->devmode && !(target->devmode = dm_AllocDevmode(DM_KIND_FULL))) return FALSE;
  if (!target->printerData &&
      !(target->printerData = static_cast<PrinterDataBuffer*>(GlobalAlloc(GPTR, UI_PRINTERDATA_BYTES))))
    return FALSE;
  void* extra = nullptr;
  if (source->extra && source->extraSize > 0) {
    extra = GlobalAlloc(GPTR, source->extraSize);
    if (!extra) return FALSE;
    memcpy(extra, source->extra, source->extraSize);
  }
  dm_CopyDevmode(target->devmode, source->devmode, DM_KIND_FULL);
  memcpy(target->printerData, source->printerData, UI_PRINTERDATA_BYTES);
  if (target->extra) GlobalFree(target->extra);
  target->extra = extra;
  target->extraSize = extra ? source->extraSize : 0;
  return TRUE;
}

// ses_Create: the SheetSession of a window. owner: the window that opened
// it (may be null); state: the sheet's state; current: the settings to edit
// (copied into the current and the initial set); parent: optional, copied
// into the parent set when valid. Returns null on any failure.
SheetSession* ses_Create(HWND owner, UiState* state, const SettingsSet* current, const SettingsSet* parent) {
  if (!ses_IsSettingsSetValid(current)) return nullptr;
  auto* session = static_cast<SheetSession*>(GlobalAlloc(GPTR, sizeof(SheetSession)));
  if (!session) return nullptr;
  session->uiState = state;
  session->owner = owner;
  bool ok = (session->current = local_NewSetFrom(current)) && (session->initial = local_NewSetFrom(current));
  if (ok && ses_IsSettingsSetValid(parent)) ok = (session->parent = local_NewSetFrom(parent)) != nullptr;
  for (KeyedList*& list : session->itemLists) ok = ok && (list = lst_Create()) != nullptr;
  if (ok) {
    session->states = static_cast<ControlStateLists*>(GlobalAlloc(GPTR, sizeof(ControlStateLists)));
    ok = session->states && (session->states->controls = lst_Create()) &&
         (session->states->constraints = lst_Create());
  }
  if (!ok) {
    local_FreeSession(session);
    return nullptr;
  }
  return session;
}

// ses_Destroy: frees the sets, the state lists and the item lists (their
// entries were released with the pages) and the session; clears *session.
// Returns 1, 0 for a null pointer.
BOOL ses_Destroy(SheetSession** session) {
  if (!session) return FALSE;
  if (*session) local_FreeSession(*session);
  *session = nullptr;
  return TRUE;
}

// ses_FreeSettingsSets: frees the contents of all three sets.
BOOL ses_FreeSettingsSets(SheetSession* session) {
  if (!session) return FALSE;
  ses_FreeSettingsSet(session->current);
  ses_FreeSettingsSet(session->initial);
  ses_FreeSettingsSet(session->parent);
  return TRUE;
}

// ses_RestoreCurrentSet: copies the parent set (when it exists and flag is
// 0), else the initial set, into the current set. Nothing when the current
// set has no devmode. Returns the copy's result (1 when nothing to do).
BOOL ses_RestoreCurrentSet(SheetSession* session, LONG flag) {
  if (!session || !session->current) return FALSE;
  if (!session->current->devmode) return TRUE;
  const SettingsSet* from = (flag == 0 && ses_IsSettingsSetValid(session->parent)) ? session->parent : session->initial;
  return ses_CopySettingsSet(session->current, from);
}

// ses_SaveParentSet: copies the current set into the parent set, made when
// needed. Returns 1, or 0 on failure.
BOOL ses_SaveParentSet(SheetSession* session) {
  if (!session || !ses_IsSettingsSetValid(session->current)) return FALSE;
  if (!session->parent) {
    session->parent = static_cast<SettingsSet*>(GlobalAlloc(GPTR, sizeof(SettingsSet)));
    if (!session->parent) return FALSE;
  }
  return ses_CopySettingsSet(session->parent, session->current);
}
