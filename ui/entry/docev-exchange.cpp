// The settings exchange with the graphics module: at the start of the
// document the job context is refilled and the settings (with the job's
// side data) go over once; at each page the paper-margin block; after the
// start of the document, and again at a reset, the full job settings
// inside one transfer bracket. Every escape result of 0 or less is a
// failure; a sequence goes on with its remaining escapes and reports -1 at
// the end.
#include <cstring>
#include <span>
#include <vector>

#include "common/ddd.h"
#include "common/fax.h"
#include "common/fmap.h"
#include "common/migrate.h"
#include "common/ndev.h"
#include "common/pjl.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/text.h"
#include "common/units.h"
#include "docev.h"

namespace {

constexpr DDMID kSideDataPath = 374;
constexpr DDMID kPerUserStore = 439;
constexpr DDMID kMarginsPerUser = 463;
constexpr DDMID kPaperSize = 8;
constexpr DDMID kHeadersWanted = 1333;
constexpr DDMID kFaxOneHeading = 379;
constexpr DDMID kFaxDestinations = 380;
constexpr DWORD kMeasureAskedFeature = 0x400000;
constexpr WCHAR kPipePrefix[] = u"\\\\.\\pipe\\";

// Closes a driver-data session at the end of a scope.
struct SessionGuard {
  DdmSession* session;
  explicit SessionGuard(HANDLE printer) : session(ddm_OpenSession(printer)) {}
  ~SessionGuard() {
    if (session) ddm_CloseSession(session);
  }
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;
};

bool local_Ok(int escapeResult) { return escapeResult > 0; }

bool local_GetSettings(HDC dc, BYTE* devmode) {
  return local_Ok(docev_Escape(dc, PESC_GET_SETTINGS, 0, nullptr, PESC_SETTINGS_BYTES, devmode));
}

bool local_SendSwitch(HDC dc, WORD code, WORD value) {
  BYTE bytes[PESC_SWITCH_BYTES];
  pesc_Put16(std::as_writable_bytes(std::span(bytes)), 0, value);
  return local_Ok(docev_Escape(dc, code, sizeof bytes, bytes, 0, nullptr));
}

// Whether text begins with the pipe prefix, compared without regard to case.
bool local_IsPipePath(const WCHAR* text) {
  for (size_t i = 0; kPipePrefix[i]; ++i) {
    WCHAR c = text[i];
    WCHAR p = kPipePrefix[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c - u'A' + u'a');
    if (c != p) return false;
  }
  return true;
}

// The job's private settings into the devmode's NonDevBlock: from the side
// data file the devmode names, else the store setting 439 names, else the
// defaults.
void local_LoadPrivateSettings(JobEventContext* context, DdmSession* session) {
  DriverDevmode* devmode = docev_Devmode(context);
  BYTE* nonDev = context->devmode + CMN_DEVMODE_SIZE;
  WORD type = 0;
  DWORD size = 0;
  DdmValue path{};
  if (fmap_GetValue(kSideDataPath, devmode, docev_PrinterData(context), &type, &size, &path) == 0 &&
      type == CMN_TYPE_WSTR && path.text && path.text[0] && !local_IsPipePath(path.text)) {
    // The path lies inside the buffer that the load overwrites.
    WCHAR copy[MAX_PATH] = {};
    if (cmn_WideLengthMax(path.text, MAX_PATH) < MAX_PATH) {
      std::memcpy(copy, path.text, (cmn_WideLengthMax(path.text, MAX_PATH) + 1) * sizeof(WCHAR));
      if (ndev_LoadSettings(context->printer, session, copy, 0, nullptr, nonDev, nullptr, nullptr)) return;
    }
  }
  LONG perUser = 0;
  docev_ReadNumber(devmode, docev_PrinterData(context), kPerUserStore, &perUser);
  const int store = perUser == 1 ? NDEV_STORE_USER : NDEV_STORE_PRINTER_DATA;
  if (ndev_LoadSettings(context->printer, session, nullptr, store, nullptr, nonDev, nullptr, nullptr)) return;
  ndev_GetDefaultNonDevDataFor(session, nonDev);
}

// The fax ranges of the job's headers: one slot for every destination, or
// one for all of them under one heading; none (one plain slot) when the
// send data cannot be had.
std::vector<PjlFaxRange> local_FaxRanges(JobEventContext* context, BYTE* sendData, DWORD sendSize, DWORD count) {
  std::vector<PjlFaxRange> ranges;
  LONG destinations = 0;
  LONG oneHeading = 0;
  docev_ReadNumber(docev_Devmode(context), docev_PrinterData(context), kFaxDestinations, &destinations);
  docev_ReadNumber(docev_Devmode(context), docev_PrinterData(context), kFaxOneHeading, &oneHeading);
  if (!sendData || count == 0 || destinations <= 0) return ranges;
  if (oneHeading != 0) {
    ranges.push_back(PjlFaxRange{0, static_cast<WORD>(destinations - 1), sendData, sendSize});
    return ranges;
  }
  for (LONG i = 0; i < destinations && i <= 0xFFFF; ++i)
    ranges.push_back(PjlFaxRange{static_cast<WORD>(i), static_cast<WORD>(i), sendData, sendSize});
  return ranges;
}

}  // namespace

// docev_SendFlag: a 4-byte flag escape. Returns true when answered.
bool docev_SendFlag(HDC dc, WORD code, DWORD value) {
  BYTE bytes[PESC_FLAG_BYTES];
  pesc_Put32(std::as_writable_bytes(std::span(bytes)), 0, value);
  return docev_Escape(dc, code, sizeof bytes, bytes, 0, nullptr) > 0;
}

// docev_Escape: one private escape on dc through ExtEscape. Returns its
// result (0 or less: failed; -1 without a device context).
int docev_Escape(HDC dc, WORD code, DWORD inSize, const void* in, DWORD outSize, void* out) {
  if (!dc) return DOCEV_FAIL;
  return ExtEscape(dc, code, static_cast<int>(inSize), static_cast<LPCSTR>(in), static_cast<int>(outSize),
                   static_cast<LPSTR>(out));
}

// docev_OnStartDocPre: resets and refills the job context and sends the
// settings once. docInfo: a pointer to the DOCINFOW pointer (may be null).
// Returns 1, or -1.
int docev_OnStartDocPre(HANDLE printer, HDC dc, const void* docInfo, DWORD docInfoSize) {
  JobEventContext* context = docev_FindContext(printer);
  if (!dc || !context) return DOCEV_FAIL;
  docev_ClearJobData(context);
  context->faxJob = 0;
  context->documentStarted = 0;
  context->sharedWarningConfirmed = 0;
  context->pageBlockKept = 0;  // a new job reads its papers' blocks afresh
  std::memset(context->documentName, 0, sizeof context->documentName);
  std::memset(context->userName, 0, sizeof context->userName);
  std::memset(context->stampText, 0, sizeof context->stampText);
  std::memset(context->escapeState, 0, sizeof context->escapeState);
  context->documentEventFlag = 1;
  if (!docev_SendFlag(dc, PESC_DOC_EVENT_ACTIVE, context->documentEventFlag) ||
      !local_GetSettings(dc, context->devmode))
    return DOCEV_FAIL;
  if (docInfo && docInfoSize >= sizeof(void*)) {
    const DOCINFOW* info = nullptr;
    std::memcpy(&info, docInfo, sizeof info);
    if (info && info->lpszDocName) {
      const int n = cmn_WideLengthMax(info->lpszDocName, PESC_DOCUMENT_NAME_CHARS);
      std::memcpy(context->documentName, info->lpszDocName, static_cast<size_t>(n) * sizeof(WCHAR));
    }
  }
  SessionGuard driverData(printer);
  if (!driverData.session || !dm_InitFromPrinterData(printer, docev_PrinterData(context), driverData.session))
    return DOCEV_FAIL;
  DWORD length = DOCEV_USER_CHARS;
  const int fromSystem = docev_GetUserName(context->userName, &length);
  const bool state = local_Ok(docev_Escape(dc, PESC_GET_ESCAPE_STATE, 0, nullptr, PESC_ESCAPE_STATE_BYTES,
                                           context->escapeState));
  if (!fromSystem || !state) return DOCEV_FAIL;
  fax_SetTempFileKey(&driverData.session->main);
  fax_CleanupTempFiles();
  local_LoadPrivateSettings(context, driverData.session);
  BYTE flag[PESC_FLAG_BYTES] = {};
  if (!local_Ok(docev_Escape(dc, PESC_GET_FAX_FLAG, 0, nullptr, sizeof flag, flag))) return DOCEV_FAIL;
  context->faxJob = pesc_Get32(std::as_bytes(std::span(flag)), 0);
  const int asked = docev_ShowPrintDialog(printer, dc, docev_Devmode(context), docev_PrinterData(context),
                                          driverData.session, context->faxJob);
  const bool sent = local_Ok(docev_Escape(dc, PESC_SET_SETTINGS, PESC_SETTINGS_BYTES, context->devmode, 0, nullptr));
  const int stamped = docev_FillStampStrings(context->stampText, printer, dc, docev_Devmode(context),
                                             docev_PrinterData(context), context->documentName, driverData.session);
  return asked == DOCEV_FAIL || stamped == DOCEV_FAIL || !sent ? DOCEV_FAIL : DOCEV_OK;
}

// docev_OnStartPage: the page's paper-margin block {driver paper code,
// left, right, top, bottom}, or {256, 46, 46, 46, 46} when the form has no
// driver paper. Returns 1, or -1.
int docev_OnStartPage(HANDLE printer, HDC dc) {
  if (!dc) return DOCEV_FAIL;
  std::vector<BYTE> settings(PESC_SETTINGS_BYTES);
  if (!local_GetSettings(dc, settings.data())) return DOCEV_FAIL;
  auto* devmode = reinterpret_cast<DriverDevmode*>(settings.data());
  WORD block[5] = {PESC_TRAY_NO_DRIVER_PAPER, DOCEV_DEFAULT_MARGIN, DOCEV_DEFAULT_MARGIN, DOCEV_DEFAULT_MARGIN,
                   DOCEV_DEFAULT_MARGIN};
  LONG paper = 0;
  DWORD driverPaper = 0;
  LONG perUser = 0;
  const bool hasPaper = docev_ReadNumber(devmode, nullptr, kPaperSize, &paper);
  if (hasPaper) docev_ReadNumber(devmode, nullptr, kMarginsPerUser, &perUser);
  JobEventContext* context = docev_FindContext(printer);
  if (context && context->pageBlockKept && hasPaper && context->pagePaper == paper &&
      context->pagePerUser == perUser) {
    std::memcpy(block, context->pageBlock, sizeof block);
  } else {
    if (hasPaper && spl_FindDriverPaperForForm(printer, static_cast<DWORD>(paper), &driverPaper) == 1) {
      // The per-user store is named by the driver data.
      DdmSession* session = perUser != 0 ? ddm_OpenSession(printer) : nullptr;
      WORD margins[4];
      if (docev_GetPaperMargins(printer, session, static_cast<WORD>(driverPaper), perUser != 0, margins) == 0) {
        block[0] = static_cast<WORD>(driverPaper);
        std::memcpy(block + 1, margins, sizeof margins);
      }
      if (session) ddm_CloseSession(session);
    }
    if (context && hasPaper) {
      context->pageBlockKept = 1;
      context->pagePaper = paper;
      context->pagePerUser = perUser;
      std::memcpy(context->pageBlock, block, sizeof block);
    }
  }
  BYTE bytes[PESC_TRAY_INFO_BYTES];
  auto out = std::as_writable_bytes(std::span(bytes));
  pesc_Put16(out, PESC_TRAY_PAPER, block[0]);
  for (DWORD i = 0; i < PESC_TRAY_MARGIN_COUNT; ++i) pesc_Put16(out, PESC_TRAY_MARGINS + 2 * i, block[1 + i]);
  return local_Ok(docev_Escape(dc, PESC_SET_TRAY_INFO, sizeof bytes, bytes, 0, nullptr)) ? DOCEV_OK : DOCEV_FAIL;
}

// docev_SendJobSettings: the job settings inside one transfer bracket.
// Returns 1 (also without a document begun through the events), or -1.
int docev_SendJobSettings(HANDLE printer, HDC dc) {
  JobEventContext* context = docev_FindContext(printer);
  if (!context) return DOCEV_FAIL;
  if (!context->documentEventFlag) return DOCEV_OK;
  local_GetSettings(dc, context->devmode);
  int result = docev_BuildJobHeaders(printer, dc);
  const bool begun = local_SendSwitch(dc, PESC_JOB_DATA_TRANSFER, PESC_TRANSFER_BEGIN);
  {
    SessionGuard driverData(printer);
    bool measured = false;
    if (driverData.session) {
      const BOOL asked = cmn_HasFeature(&driverData.session->main, kMeasureAskedFeature);
      measured = local_SendSwitch(dc, PESC_SET_MEASURE_SYSTEM, static_cast<WORD>(cmn_GetMeasureDefault(asked)));
    }
    if (!begun || !measured) result = DOCEV_FAIL;
  }
  BYTE name[PESC_DOCUMENT_NAME_BYTES];
  pesc_PutText(std::as_writable_bytes(std::span(name)), 0, DOCEV_NAME_CHARS, context->documentName);
  const struct {
    WORD code;
    DWORD size;
    const void* data;
  } blocks[] = {
      {PESC_SET_DOCUMENT_NAME, PESC_DOCUMENT_NAME_BYTES, name},
      {PESC_SET_SETTINGS, PESC_SETTINGS_BYTES, context->devmode},
      {PESC_SET_OPTION_BLOCK, PESC_OPTION_BLOCK_BYTES, context->printerData},
      {PESC_SET_STAMP_TEXT, PESC_STAMP_BYTES, context->stampText},
      {PESC_SET_ESCAPE_STATE, PESC_ESCAPE_STATE_BYTES, context->escapeState},
  };
  for (const auto& block : blocks)
    if (!local_Ok(docev_Escape(dc, block.code, block.size, block.data, 0, nullptr))) result = DOCEV_FAIL;
  if (context->sharedWarningConfirmed && !docev_SendFlag(dc, PESC_SET_DOC_EVENT_FLAG, context->sharedWarningConfirmed))
    result = DOCEV_FAIL;
  if (context->faxJob &&
      !local_Ok(docev_Escape(dc, PESC_SET_FAX_DATA, context->faxDataSize, context->faxData, 0, nullptr)))
    result = DOCEV_FAIL;
  if (context->headerBlock && !local_Ok(docev_Escape(dc, PESC_SET_JOB_ATTRIBUTES, context->headerBlock->size,
                                                     context->headerBlock->bytes, 0, nullptr)))
    result = DOCEV_FAIL;
  if (!local_SendSwitch(dc, PESC_JOB_DATA_TRANSFER, PESC_TRANSFER_END)) result = DOCEV_FAIL;
  return result;
}

// docev_BuildJobHeaders: the context's block of prepared job headers, one
// header per fax slot. Returns 1 (also when no block is wanted or can be
// made), -1 when a header failed (the context is then left without one).
int docev_BuildJobHeaders(HANDLE printer, HDC dc) {
  JobEventContext* context = docev_FindContext(printer);
  if (!context) return DOCEV_OK;
  LONG wanted = 0;
  if (!docev_ReadNumber(docev_Devmode(context), docev_PrinterData(context), kHeadersWanted, &wanted) || wanted == 0)
    return DOCEV_OK;
  BYTE flag[PESC_FLAG_BYTES] = {};
  if (!local_Ok(docev_Escape(dc, PESC_GET_FAX_FLAG, 0, nullptr, sizeof flag, flag))) return DOCEV_OK;
  const bool fax = pesc_Get32(std::as_bytes(std::span(flag)), 0) != 0;
  SessionGuard driverData(printer);
  if (!driverData.session) return DOCEV_OK;
  DddFile* main = &driverData.session->main;
  DddFile* linked = &driverData.session->linked;
  if (pjl_GetHeaderSize(main, linked) < 0) return DOCEV_OK;
  PjlJobContext job{};
  job.devmode = docev_Devmode(context);
  job.printerData = docev_PrinterData(context);
  job.documentName = context->documentName;
  job.ownerLines = 1;
  job.printer = printer;
  LONG paper = 0;
  docev_ReadNumber(job.devmode, nullptr, kPaperSize, &paper);
  job.paperCode = static_cast<SHORT>(paper);
  DWORD count = 0;
  DWORD sendSize = 0;
  BYTE* sendData = fax ? fax_LoadSendData(printer, 0, nullptr, &count, &sendSize) : nullptr;
  const std::vector<PjlFaxRange> ranges = local_FaxRanges(context, sendData, sendSize, count);
  DWORD size = 0;
  int built = 0;
  BYTE* bytes = pjl_BuildHeaderBlock(main, linked, &job, ranges.empty() ? 1 : static_cast<DWORD>(ranges.size()),
                                     ranges.empty() ? nullptr : ranges.data(), &size, &built);
  if (sendData) fax_FreeBuffer(sendData);
  if (!bytes) {
    if (built == PJL_ERR_MEMORY) return DOCEV_OK;
    docev_ClearJobData(context);
    return DOCEV_FAIL;
  }
  auto* block = static_cast<PjlHeaderBlock*>(GlobalAlloc(GPTR, sizeof(PjlHeaderBlock)));
  if (!block) {
    cmn_SafeGlobalFree(bytes);
    return DOCEV_OK;
  }
  block->bytes = bytes;
  block->size = size;
  docev_ClearJobData(context);
  context->headerBlock = block;
  return DOCEV_OK;
}
