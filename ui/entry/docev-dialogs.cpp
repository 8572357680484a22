// The print-time dialogs of the document events: the user and account
// dialog at the start of the document, and the warning after it for a
// printer that is shared on the network. Cancelling either fails the
// event, so the system cancels the job.
#include <cstring>
#include <span>

#include "acct.h"
#include "common/defaults.h"
#include "common/devmode-save.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/text.h"
#include "common/usr.h"
#include "docev.h"
#include "sheet-help.h"
#include "ui-actctx.h"
#include "ui-utils.h"

namespace {

constexpr DDMID kSharedWarning = 336;
constexpr DDMID kDeviceName = 1;
constexpr UINT kSharedText = 3;
constexpr int kSharedTextChars = 260;

// A zero-filled GlobalAlloc block freed at the end of a scope.
struct LocalBlock {
  void* bytes;
  explicit LocalBlock(SIZE_T size) : bytes(GlobalAlloc(GPTR, size)) {}
  ~LocalBlock() {
    if (bytes) GlobalFree(bytes);
  }
  LocalBlock(const LocalBlock&) = delete;
  LocalBlock& operator=(const LocalBlock&) = delete;
};

// Whether the printer is both shared and a network printer; false when its
// PRINTER_INFO_2 cannot be had.
bool local_IsSharedNetworkPrinter(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  LocalBlock buffer(needed);
  if (!buffer.bytes || !GetPrinterW(printer, 2, static_cast<LPBYTE>(buffer.bytes), needed, &needed)) return false;
  PRINTER_INFO_2W info;
  std::memcpy(&info, buffer.bytes, sizeof info);
  constexpr DWORD both = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
  return (info.Attributes & both) == both;
}

}  // namespace

// docev_ShowPrintDialog: the user and account dialog when the switch of the
// account mode asks for it. On OK the edited devmode goes back into the
// job's and the settings are stored for the user. Returns 1 (also when not
// shown), -1 for Cancel, a dialog that cannot run or no memory.
int docev_ShowPrintDialog(HANDLE printer, HDC /*dc*/, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                          DdmSession* session, DWORD faxJob) {
  if (!devmode || !printerData) return DOCEV_FAIL;
  LONG accountMode = 0;
  docev_ReadNumber(devmode, printerData, ACCT_ACCOUNT_MODE, &accountMode);
  LONG wanted = 0;
  docev_ReadNumber(devmode, printerData, accountMode != 0 ? ACCT_SHOW_UNLOCKED : ACCT_SHOW_LOCKED, &wanted);
  if (wanted != 1) return DOCEV_OK;
  LocalBlock copy(DDM_FULL_DEVMODE_BYTES);
  LocalBlock helpState(sizeof(UiState));
  if (!copy.bytes || !helpState.bytes) return DOCEV_FAIL;
  std::memcpy(copy.bytes, devmode, DDM_FULL_DEVMODE_BYTES);
  auto* state = static_cast<UiState*>(helpState.bytes);
  state->printer = printer;
  ui_LoadHelpFilePath(state);
  LONG variantOff = 0;
  docev_ReadNumber(devmode, printerData, ACCT_FAX_VARIANT_OFF, &variantOff);
  AcctDialogRecord record{};
  record.printer = printer;
  record.devmode = static_cast<DriverDevmode*>(copy.bytes);
  record.printerData = printerData;
  record.session = session;
  record.modeLocked = accountMode == 0 ? 1 : 0;
  record.faxVariant = faxJob != 0 && variantOff != 1 ? 1 : 0;
  record.helpState = state;
  const INT_PTR answer = ui_DialogBoxActCtx(cmn_GetResourceModule(), MAKEINTRESOURCEW(ACCT_DIALOG),
                                            GetActiveWindow(), acct_DialogProc, reinterpret_cast<LPARAM>(&record));
  if (answer != TRUE) return DOCEV_FAIL;
  std::memcpy(devmode, copy.bytes, DDM_FULL_DEVMODE_BYTES);
  LocalBlock userRecord(USR_RECORD_BYTES);
  if (!userRecord.bytes) return DOCEV_FAIL;
  auto* bytes = static_cast<BYTE*>(userRecord.bytes);
  if (dm_ReadUserSettingFields(printer, session, printerData, bytes)) usr_SaveUserSettingInfo(printer, session, bytes, 0);
  return DOCEV_OK;
}

// docev_WarnSharedPrinter: after the start of the document, asks whether
// to go on when the graphics module has no document open, the warning is
// wanted (336) and the printer is a shared network printer. OK is recorded
// in the context for the job settings. Returns 1 to go on, -1 for Cancel,
// no context, no document begun through the events or a failed query.
int docev_WarnSharedPrinter(HANDLE printer, HDC dc) {
  JobEventContext* context = docev_FindContext(printer);
  if (!context || !context->documentEventFlag) return DOCEV_FAIL;
  BYTE answer[PESC_FLAG_BYTES] = {};
  if (docev_Escape(dc, PESC_QUERY_DOC_STARTED, 0, nullptr, sizeof answer, answer) <= 0) return DOCEV_FAIL;
  context->documentStarted = pesc_Get32(std::as_bytes(std::span(answer)), 0);
  if (context->documentStarted == 0) return DOCEV_OK;
  DriverDevmode* devmode = docev_Devmode(context);
  LONG wanted = 0;
  if (!docev_ReadNumber(devmode, docev_PrinterData(context), kSharedWarning, &wanted) || wanted != 1)
    return DOCEV_OK;
  if (!local_IsSharedNetworkPrinter(printer)) return DOCEV_OK;
  WCHAR text[kSharedTextChars + 1] = {};
  LoadStringW(cmn_GetResourceModule(), kSharedText, text, kSharedTextChars + 1);
  WORD type = 0;
  DWORD size = 0;
  DdmValue name{};
  const WCHAR* caption = fmap_GetValue(kDeviceName, devmode, nullptr, &type, &size, &name) == 0 &&
                                 type == CMN_TYPE_WSTR && name.text
                             ? name.text
                             : u"";
  UINT style = MB_OKCANCEL | MB_ICONWARNING;
  if (ui_IsRtlResource()) style |= MB_RTLREADING | MB_RIGHT;
  if (MessageBoxW(GetActiveWindow(), text, caption, style) != IDOK) return DOCEV_FAIL;
  context->sharedWarningConfirmed = 1;
  return DOCEV_OK;
}
