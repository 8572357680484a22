// The settings check as a whole and its settings and device-option parts.
#include <memory>

#include "chk.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/merge.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/ui-state.h"
#include "ui.h"

namespace {

// Corrects a job's settings in place and gathers the messages that tell the user about it.
// chk_RunChecks drives the parts in a fixed order: chk_CheckSettings for paper, constraints and
// secure jobs, then the margins, then chk_CheckDeviceOptions. The settings part collects the ids
// of changed settings in one list, from which its message is formatted. The texts end up in a
// CheckMessages record that passes to the caller, or in no record when there is nothing to say.
constexpr DDMID kPaper = 8;
constexpr DDMID kFirstTray = 265;
constexpr DDMID kJobType = 334;
constexpr DDMID kSecureText = 5129;
constexpr DDMID kMarginsPerUser = 463;
constexpr LONG kNormalJob = 0;
constexpr LONG kSecureJob = 1;
constexpr LONG kSampleJob = 2;
constexpr int kConflictLarge = 13;
constexpr int kConflictSmall = 14;
constexpr int kKindLarge = 19;  // string 713
constexpr int kKindSmall = 18;  // string 714

// The changed-setting list in its inline buffer of five.
struct LocalChanged {
  // list starts out pointing into the object itself, so the struct must not be copied: the copy's
  // list would still point at the original's array.
  WORD inlineIds[CST_CHANGED_INLINE] = {};
  WORD* list = inlineIds;
  WORD count = 0;
  ~LocalChanged() { cst_FreeIdList(CST_CHANGED_INLINE, inlineIds, &list, &count); }
};

struct LocalBlockFree {
  void operator()(void* block) const { cmn_SafeGlobalFree(block); }
};

// A secure or sample job without its text becomes a normal job.
int local_SecureJobRule(const ConstraintContext* context, LocalChanged* changed) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue text{};
  if (fmap_GetValue(kSecureText, context->devmode, context->printerData, &type, &size, &text) != 0 ||
      type != CMN_TYPE_WSTR)
    return CHK_ERROR;
  // A null text counts as empty, like a text of length 0. A setting that cannot be read or is not
  // a string is an error instead.
  if (text.text && text.text[0]) return 0;
  LONG job = 0;
  if (!dm_GetNumber(kJobType, context->devmode, context->printerData, &job)) return CHK_ERROR;
  if (job != kSecureJob && job != kSampleJob) return 0;
  if (!dm_SetNumber(kJobType, context->devmode, context->printerData, kNormalJob)) return CHK_ERROR;
  return cst_AddId(kJobType, CST_CHANGED_INLINE, &changed->list, &changed->count) == 0 ? 0 : CHK_ERROR;
}

// Whether the sheet's margins are kept per user: the host of the page's
// sheet, or without a page setting 463 (the margin check runs only then).
bool local_MarginsPerUser(HWND pageWindow, LONG marginsPerUser, bool* check) {
  // Without a page, check follows setting 463. With a page it is left untouched, so the caller
  // must set it beforehand.
  if (!pageWindow) {
    *check = marginsPerUser == 1;
    return marginsPerUser == 1;
  }
  const UiState* state = ui_GetUiState(pageWindow);
  return ui_IsPrintingPreferencesHost(pageWindow, state ? state->printerName : nullptr,
                                      state ? state->sheetMode : 0) != 0;
}

}  // namespace

int chk_CheckPaperSize(HANDLE printer, const ConstraintContext* context) {
  if (!context) return CHK_ERROR;
  LONG form = 0;
  if (!dm_GetNumber(kPaper, context->devmode, context->printerData, &form) || form <= 0) return CHK_ERROR;
  DWORD paper = 0;
  // Translates the stored form into the paper the driver knows. A form beyond the range answers 2,
  // a result of 0 becomes CHK_ERROR, and other codes are passed on.
  const int found = spl_FindDriverPaperInSession(printer, context->session, static_cast<DWORD>(form), &paper);
  if (found == SPL_FORM_BEYOND) return 2;
  if (found != 1) return found == 0 ? CHK_ERROR : found;
  // The setting is written back only if the translation gave a different number.
  if (paper == static_cast<DWORD>(form)) return 0;
  return dm_SetNumber(kPaper, context->devmode, context->printerData, static_cast<LONG>(paper)) ? 0 : CHK_ERROR;
}

int chk_CheckPaper(int paperCheck, HANDLE printer, const ConstraintContext* context, WORD** changed, WORD* count) {
  if (!context) return CHK_ERROR;
  // An error from chk_CheckPaperSize does not end the check; it only means the paper is not kept
  // and is reset below.
  bool keep = !paperCheck || chk_CheckPaperSize(printer, context) == 0;
  if (keep) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue value{};
    // The value is read after chk_CheckPaperSize because that call may have replaced it. It must
    // also be among the items the session offers for the setting.
    keep = fmap_GetValue(kPaper, context->devmode, context->printerData, &type, &size, &value) == 0 &&
           ddm_HasItem(context->session, kPaper, &value);
  }
  if (keep) return 0;
  // Only this reset is recorded as a change; a paper merely translated by chk_CheckPaperSize is
  // not added to the list.
  if (!ddm_ResetToDefault(context->session, context->devmode, kPaper, context->printerData)) return CHK_ERROR;
  return cst_AddId(kPaper, CST_CHANGED_INLINE, changed, count) == 0 ? 0 : CHK_ERROR;
}

int chk_CheckSettings(int paperCheck, HMODULE resources, HANDLE printer, DdmSession* session, DriverDevmode* devmode,
                      PrinterDataBuffer* printerData, int messageId, const DWORD* unitSettings, WCHAR** text) {
  if (text) *text = nullptr;
  if (!session || !devmode || !printerData || !text) return CHK_ERROR;
  const ConstraintContext context{session, devmode, printerData};
  LocalChanged changed;
  // The paper is settled first, so the constraint sweep works on the final one. The first error
  // skips the remaining steps, but corrections already made stay in the devmode and printer data.
  if (chk_CheckPaper(paperCheck, printer, &context, &changed.list, &changed.count) == CHK_ERROR ||
      chk_SweepConstraints(printer, &context, &changed.list, &changed.count) == CHK_ERROR ||
      local_SecureJobRule(&context, &changed) == CHK_ERROR)
    return CHK_ERROR;
  // Only the first entry is compared: a list that starts with setting 265 gives no message, even
  // if others follow. The corrections remain in force.
  if (changed.count == 0 || changed.list[0] == kFirstTray) return CHK_NO_MESSAGE;
  // The formatter answers 0 for lines that say nothing as well as on a
  // failure: neither is worth a message.
  if (!cst_FormatValueMessage(text, resources, &context, changed.list, changed.count, messageId, unitSettings) ||
      !*text)
    return CHK_NO_MESSAGE;
  // An empty text is released here, so CHK_MESSAGE always comes with a text that has content, and
  // the caller then owns it.
  if (!(*text)[0]) {
    cmn_SafeGlobalFree(*text);
    *text = nullptr;
    return CHK_NO_MESSAGE;
  }
  return CHK_MESSAGE;
}

int chk_CheckDeviceOptions(HMODULE resources, const ConstraintContext* context, const DWORD* unitSettings,
                           WCHAR** text) {
  if (text) *text = nullptr;
  if (!context || !text) return CHK_ERROR;
  WORD* ids = nullptr;
  const int fit = cst_CheckScaledSize(context, nullptr, &ids);
  // The guard releases the id list on each return below, the early ones included.
  std::unique_ptr<WORD, LocalBlockFree> idGuard(ids);
  if (fit == 0) return CHK_DEVICE_FINE;
  // Only the two known conflicts can be put into words: 13 selects kind 19 and 14 selects kind 18.
  // Other non-zero results are errors.
  if (fit != kConflictLarge && fit != kConflictSmall) return CHK_ERROR;
  auto* message = static_cast<WCHAR*>(GlobalAlloc(GPTR, CHK_DEVICE_MESSAGE_CHARS * sizeof(WCHAR)));
  if (!message) return CHK_ERROR;
  if (!cst_FormatConflictMessage(message, fit == kConflictLarge ? kKindLarge : kKindSmall, resources, context, ids,
                                 nullptr, unitSettings)) {
    GlobalFree(message);
    return CHK_ERROR;
  }
  *text = message;
  return CHK_DEVICE_MESSAGE;
}

int chk_RunChecks(HMODULE resources, HANDLE printer, DdmSession* session, DriverDevmode* devmode,
                  PrinterDataBuffer* printerData, int paperCheck, int checkFlags, int marginCheck, int messageId,
                  const DWORD* unitSettings, HWND pageWindow, CheckMessages** out) {
  if (out) *out = nullptr;
  if (!session || !devmode || !printerData || !out) return 0;
  // GPTR zeroes the record, so both texts start as null and chk_FreeMessages can release it at any
  // stage.
  auto* record = static_cast<CheckMessages*>(GlobalAlloc(GPTR, sizeof(CheckMessages)));
  if (!record) return 0;
  const ConstraintContext context{session, devmode, printerData};
  // Only a message counts here: a rule the stored settings break shows on
  // the pages instead of failing the sheet.
  if (checkFlags & CHK_SETTINGS) {
    WCHAR* text = nullptr;
    if (chk_CheckSettings(paperCheck, resources, printer, session, devmode, printerData, messageId, unitSettings,
                          &text) == CHK_MESSAGE)
      record->text0 = text;
    else
      cmn_SafeGlobalFree(text);
  }
  LONG marginsPerUser = 0;
  // An unreadable setting 463 fails the whole run, even when marginCheck is off, and drops a
  // settings message already made.
  if (!dm_GetNumber(kMarginsPerUser, devmode, printerData, &marginsPerUser)) {
    chk_FreeMessages(&record);
    return 0;
  }
  // Starts as true because local_MarginsPerUser sets it only when there is no page window.
  bool check = true;
  const bool perUser = local_MarginsPerUser(pageWindow, marginsPerUser, &check);
  if (marginCheck && check) {
    WORD misfits[CHK_MAX_CUSTOM_PAPERS] = {};
    int count = 0;
    const int fit = chk_CheckAllPaperMargins(printer, &context, perUser, misfits, &count);
    // The order inside the condition matters: the defaults are stored first, and only then is the
    // message built, so the user is not told of a replacement that failed. chk_BuildMarginMessage
    // appends to text0 if the settings check has already filled it.
    if (fit == CHK_FAILED || (fit == CHK_DOES_NOT_FIT &&
                              (!chk_StoreMargins(printer, &context, misfits, count, perUser) ||
                               !chk_BuildMarginMessage(resources, &context, misfits, count, messageId,
                                                       &record->text0)))) {
      chk_FreeMessages(&record);
      return 0;
    }
  }
  if (checkFlags & CHK_DEVICE) {
    WCHAR* text = nullptr;
    // The device text takes the first free place: text1 after a settings or margin message,
    // otherwise text0. A failed device check adds no text and does not fail the run.
    if (chk_CheckDeviceOptions(resources, &context, unitSettings, &text) == CHK_DEVICE_MESSAGE) {
      (record->text0 ? record->text1 : record->text0) = text;
    } else {
      cmn_SafeGlobalFree(text);
    }
  }
  // Nothing to report is still a success: the answer is 1 and *out stays null, so callers must
  // test the pointer as well as the result.
  if (!record->text0 && !record->text1) {
    chk_FreeMessages(&record);
    return 1;
  }
  *out = record;
  return 1;
}
