// The settings check of the sheets: before the pages show, and again when a
// page or dialog asks, the paper must be one the printer has, the model's
// rules must hold for the important settings, the positions derived from
// the binding edge must agree, a secure job needs its text, the paper
// margins must fit every custom-size paper and the scaled printable area
// must fit the device. What can be repaired is; the changes are described
// in up to two message texts the first page shows.
#pragma once

#include "common/cst.h"
#include "platform/platform.h"

struct DdmSession;
struct PaperMarginList;
struct ControlContext;

// The texts of a check: allocated wide texts (GlobalAlloc), the second used
// only when the first is taken.
struct CheckMessages {
  WCHAR* text0;
  WCHAR* text1;
};

// Results of the steps.
constexpr int CHK_ERROR = 1;
constexpr int CHK_NO_MESSAGE = 3;
constexpr int CHK_MESSAGE = 4;
constexpr int CHK_DEVICE_FINE = 12;
constexpr int CHK_DEVICE_MESSAGE = 11;
constexpr int CHK_FITS = 1;
constexpr int CHK_DOES_NOT_FIT = -1;
constexpr int CHK_FAILED = 0;

// Check flags of chk_RunChecks.
constexpr int CHK_SETTINGS = 1;  // settings and margins
constexpr int CHK_DEVICE = 2;    // the device options

// The margin index of chk_CheckMarginValue that stands for all four.
constexpr int CHK_ALL_MARGINS = 4;
// The most custom-size papers the margin check looks at.
constexpr int CHK_MAX_CUSTOM_PAPERS = 20;
// Characters of a device-options message.
constexpr int CHK_DEVICE_MESSAGE_CHARS = 512;

// Resource strings of the messages.
constexpr UINT CHK_STR_LINE = 706;
constexpr UINT CHK_STR_CHANGED = 711;
constexpr UINT CHK_STR_POSTER_LARGE = 713;
constexpr UINT CHK_STR_POSTER_SMALL = 714;
constexpr UINT CHK_STR_MARGIN_NOTE = 729;
constexpr UINT CHK_STR_BY = 736;
constexpr UINT CHK_STR_MILLIMETRES = 460;

// ----------------------------------------------------------- the record

// chk_GetMessage: text index (0 or 1) of the record with *status 0; an
// index above 1 gives null with *status 1; a null record null with status 0.
const WCHAR* chk_GetMessage(const CheckMessages* record, int index, int* status);
// chk_FreeMessages: frees both texts and the record and clears *record.
// Returns 1, or 0 for a null pointer.
BOOL chk_FreeMessages(CheckMessages** record);

// ------------------------------------------------------------ the checks

// chk_RunChecks: the whole check of the settings (devmode 5,456 bytes,
// printerData 5,312): with CHK_SETTINGS the paper, the rules, the secure
// job and, when marginCheck is set, the margins of the custom-size papers;
// with CHK_DEVICE the scaled printable area. pageWindow: a page of the
// sheet (its host decides the margin store), or null (setting 463 does).
// *out receives the texts, or null when nothing is to be said. Returns 1,
// or 0 when a setting could not be read (*out null).
int chk_RunChecks(HMODULE resources, HANDLE printer, DdmSession* session, DriverDevmode* devmode,
                  PrinterDataBuffer* printerData, int paperCheck, int checkFlags, int marginCheck, int messageId,
                  const DWORD* unitSettings, HWND pageWindow, CheckMessages** out);

// chk_CheckSettings: the paper, the rule sweep and the secure job, with the
// settings it changed described in *text (allocated) from string
// messageId. Returns 4 with a text, 3 without one, 1 on an error or a rule
// conflict.
int chk_CheckSettings(int paperCheck, HMODULE resources, HANDLE printer, DdmSession* session, DriverDevmode* devmode,
                      PrinterDataBuffer* printerData, int messageId, const DWORD* unitSettings, WCHAR** text);

// chk_CheckPaper: the paper (8) is reset to its default and listed unless
// the paper check is off or chk_CheckPaperSize took it, and the model has
// the paper. changed / count: the changed-setting list (inline capacity 5).
// Returns 0, or 1 when the reset failed.
int chk_CheckPaper(int paperCheck, HANDLE printer, const ConstraintContext* context, WORD** changed, WORD* count);

// chk_CheckPaperSize: the spooler form the paper setting names: a built-in
// form the model has stays; another form takes the model's paper of the
// same name. Returns 0 when the paper stays or was replaced, 2 for a form
// without a name, another value when no paper matches or on a failure.
int chk_CheckPaperSize(HANDLE printer, const ConstraintContext* context);

// chk_SweepConstraints: every set of the sweep ranges the model has an item
// for is checked against its rules with its value and alone (orientation
// with the other orientation set meanwhile); then the binding, staple and
// punch positions are derived again and repaired (listed). Returns 0, or 1
// for a conflict, a value without its option record, or a failed read or
// write.
int chk_SweepConstraints(HANDLE printer, const ConstraintContext* context, WORD** changed, WORD* count);

// chk_CheckDeviceOptions: the scaled printable area. Returns 12 when it
// fits, 11 with the message in *text (allocated), 1 on an error.
int chk_CheckDeviceOptions(HMODULE resources, const ConstraintContext* context, const DWORD* unitSettings,
                           WCHAR** text);

// --------------------------------------------------------------- margins

// chk_CheckMargins: whether the paper's margins fit it on one axis: index 0
// the left and right margins, 1 the top and bottom ones, against the
// paper's extent across that axis of the page (its width or, in landscape,
// its length for index 0). margins: left, top, right, bottom, or null to
// take the paper's stored ones (fromStore: per user or from list, which may
// be null). size: {width, length} in 0.1 mm, or null for the paper's own.
// Returns 1 fits, -1 does not, 0 when a value cannot be had.
int chk_CheckMargins(HANDLE printer, const ConstraintContext* context, WORD paperCode, int index, const LONG* margins,
                     const CstPaperSize* size, const PaperMarginList* list, BOOL perUser, BOOL fromStore);

// chk_CheckAllPaperMargins: the stored margins of the model's custom-size
// papers (at most 20) on both axes; the papers that do not fit go to
// misfits (CHK_MAX_CUSTOM_PAPERS codes) and their count to *count. Returns
// -1 when one does not fit, 0 when a check could not be made, 1 when all fit.
int chk_CheckAllPaperMargins(HANDLE printer, const ConstraintContext* context, BOOL perUser, WORD* misfits,
                             int* count);

// chk_StoreMargins: the default margins for every listed paper, per user
// or in the printer's margin array, then setting 463 says which. Returns
// 1, or 0 on a failed write.
int chk_StoreMargins(HANDLE printer, const ConstraintContext* context, const WORD* papers, int count, BOOL perUser);

// chk_BuildMarginMessage: one line per listed paper (string 706 with the
// paper and its new margins) appended to *text, or, without a text, copied
// (messageId -3) or formatted into string messageId. Returns 1, or 0.
int chk_BuildMarginMessage(HMODULE resources, const ConstraintContext* context, const WORD* papers, int count,
                           int messageId, WCHAR** text);

// chk_FormatUserPaperText: "name (width x length mm) note" of a custom
// paper into out (chars). Returns 1, or 0.
int chk_FormatUserPaperText(HMODULE resources, const ConstraintContext* context, WORD paperCode, WCHAR* out,
                            int chars);
// chk_FormatDefaultMargin: the default margin in millimetres with one
// decimal ("4.6 mm") into out (chars). Returns 1, or 0.
int chk_FormatDefaultMargin(HMODULE resources, const ConstraintContext* context, WCHAR* out, int chars);

// chk_CheckMarginSettings: one edited value against the stored or given
// margins of a paper. sizeEdit: value is the paper's width (index 0) or
// length (1) and the margins are the stored ones; otherwise it replaces
// margin index (0-3 of left, top, right, bottom; 4 all four) of margins.
// The store is the per-user one when setting 463 is 1, else the printer's
// margin array. Returns 1 fits, -1 does not, 0 on an error.
int chk_CheckMarginSettings(HANDLE printer, const ConstraintContext* context, const LONG* margins, WORD paperCode,
                            int index, LONG value, BOOL sizeEdit);

// chk_CheckMarginValue: chk_CheckMarginSettings over the settings of a
// page's message context, on the printer of the page's sheet.
int chk_CheckMarginValue(const ControlContext* context, const LONG* margins, WORD paperCode, int index, LONG value,
                         BOOL sizeEdit);
