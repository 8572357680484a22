// The device context: its creation from the caller's devmode, the surface,
// the reset that moves a job to a new context, the document entry points,
// and the job owner's name.
#include <cstring>
#include <vector>

#include "common/convert.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/spl.h"
#include "doc.h"
#include "esc.h"
#include "gfx-bodies.h"

namespace {

constexpr DWORD kMarginBlockBytes = 10;
constexpr WORD kPublicBytes = 220;

WORD local_Word(const BYTE* bytes, size_t offset) {
  WORD v = 0;
  memcpy(&v, bytes + offset, sizeof v);
  return v;
}

// Releases what pdev_Init made, then the heap and the field map's count.
void local_FailFree(PdevContext* context) {
  pdev_Free(context);
  fmap_Release();
}

// A session over copies of the context's two database records.
DdmSession* local_CloneSession(PdevContext* context) {
  DdmSession* session = ddm_AllocSession();
  if (!session) return nullptr;
  session->main = *context->mainFile;
  session->linked = *context->linkedFile;
  return session;
}

// The settings: the caller's own devmode as written, or the model's
// defaults with the caller's devmode merged in.
BOOL local_TakeSettings(PdevContext* context, DdmSession* session, const DEVMODEW* devmode, const WCHAR* name) {
  std::vector<BYTE> caller(PDEV_SETTINGS_BYTES, 0);
  bool usable = false;
  if (devmode) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
    const WORD size = local_Word(bytes, DMO_SIZE);
    const WORD extra = local_Word(bytes, DMO_DRIVER_EXTRA);
    DWORD total = static_cast<DWORD>(size) + extra;
    // Only what the caller's header says is there is read.
    DWORD copy = total < PDEV_DEVMODE_BYTES ? total : PDEV_DEVMODE_BYTES;
    if (size < DMO_SIZE + 4) copy = DMO_SIZE + 4;
    memcpy(caller.data(), bytes, copy);
    if (total < PDEV_DEVMODE_BYTES) memset(caller.data() + size, 0, PDEV_SETTINGS_BYTES - size);
    DriverDevmode* dm = reinterpret_cast<DriverDevmode*>(caller.data());
    SHORT quality = 0;
    memcpy(&quality, caller.data() + DMO_PRINT_QUALITY, sizeof quality);
    usable = total >= PDEV_DEVMODE_BYTES && quality > 0 && ddm_IsOwnDevmode(session, dm, context->printerData);
  }
  if (usable) {
    memcpy(context->settings, caller.data(), PDEV_DEVMODE_BYTES);
    return TRUE;
  }
  DriverDevmode* target = pdev_Devmode(context);
  if (!ddm_BuildDefaults(session, target, nullptr, name ? name : u"")) return FALSE;
  memset(context->settings + PDEV_DEVMODE_BYTES, 0, PDEV_SETTINGS_BYTES - PDEV_DEVMODE_BYTES);
  if (devmode) {
    BOOL merged = ddm_MergeDevmode(session, target, reinterpret_cast<DriverDevmode*>(caller.data()),
                                   context->printerData, context->printer, 16);
    memset(context->settings + PDEV_DEVMODE_BYTES, 0, PDEV_SETTINGS_BYTES - PDEV_DEVMODE_BYTES);
    if (!merged) return FALSE;
  }
  return TRUE;
}

// pdev_Init: the tag, the printer data, the settings, the forms and the
// font-substitution list. Returns 1 / 0.
BOOL local_Init(PdevContext* context, const DEVMODEW* devmode, const WCHAR* name) {
  context->tag = PDEV_TAG;
  context->tailTag = PDEV_TAG;
  context->entryFlags = 0;
  context->printerData =
      static_cast<PrinterDataBuffer*>(HeapAlloc(context->heap, HEAP_ZERO_MEMORY, PDEV_PRINTERDATA_BYTES));
  if (!context->printerData) return FALSE;
  DdmSession* session = local_CloneSession(context);
  if (!session) return FALSE;
  BOOL ok = dm_InitFromPrinterData(context->printer, context->printerData, session) &&
            local_TakeSettings(context, session, devmode, name) && pdev_ResolveForms(context);
  if (ok) {
    context->copies = static_cast<DWORD>(pdev_GetDmShort(context, DMO_COPIES));
    context->fonts.fontSubList = spl_GetFontSubTable(context->printer);
    if (!context->fonts.fontSubList) {
      context->fonts.fontSubList = spl_BuildFontSubList(context->mainFile, context->linkedFile);
    }
    ok = context->fonts.fontSubList != nullptr;
  }
  ddm_FreeSession(session);
  if (!ok) return FALSE;
  LONG d = pdev_GetDmShort(context, DMO_PRINT_QUALITY);
  context->logicalResolution = static_cast<DWORD>(d * pdev_EffectiveScale(context) / 100);
  context->documentEventFlag = 0;
  context->fax.faxJob = ddm_GetTable23Kind(context->mainFile) == 2 ? 1 : 0;
  return TRUE;
}

// Reads the printer's driver information and opens its settings database.
BOOL local_OpenDatabase(PdevContext* context) {
  context->mainFile = static_cast<DddFile*>(HeapAlloc(context->heap, HEAP_ZERO_MEMORY, sizeof(DddFile)));
  context->linkedFile = static_cast<DddFile*>(HeapAlloc(context->heap, HEAP_ZERO_MEMORY, sizeof(DddFile)));
  if (!context->mainFile || !context->linkedFile) return FALSE;
  DWORD needed = 0;
  if (GetPrinterDriverW(context->printer, nullptr, 2, nullptr, 0, &needed) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(DRIVER_INFO_2W)) {
    return FALSE;
  }
  BYTE* info = static_cast<BYTE*>(HeapAlloc(context->heap, HEAP_ZERO_MEMORY, needed));
  if (!info) return FALSE;
  BOOL ok = FALSE;
  if (GetPrinterDriverW(context->printer, nullptr, 2, info, needed, &needed)) {
    DRIVER_INFO_2W driver{};
    memcpy(&driver, info, sizeof driver);
    ok = driver.pDataFile && ddd_OpenFile(driver.pDataFile, context->mainFile, context->linkedFile) == DDD_OK;
  }
  HeapFree(context->heap, 0, info);
  return ok;
}

}  // namespace

// pdev_IsValid: 1 when the record is present with the tag at both ends.
BOOL pdev_IsValid(const PdevContext* context) {
  return context && context->tag == PDEV_TAG && context->tailTag == PDEV_TAG;
}

PdevContext* pdev_FromSurface(SURFOBJ* surface) {
  return surface ? reinterpret_cast<PdevContext*>(surface->dhpdev) : nullptr;
}

// pdev_Free: frees what the record holds and destroys its heap.
void pdev_Free(PdevContext* context) {
  if (!context) return;
  if (context->feedSession) ddm_CloseSession(context->feedSession);
  context->feedSession = nullptr;
  context->feedPrinter = nullptr;
  if (context->fonts.fontSubList) GlobalFree(context->fonts.fontSubList);
  context->fonts.fontSubList = nullptr;
  dfnt_FreeTables(context);
  if (context->palette) EngDeletePalette(context->palette);
  context->palette = nullptr;
  if (context->mainFile && context->linkedFile) ddd_CloseFiles(context->mainFile, context->linkedFile);
  pdev_FreeFormPaper(&context->logicalForm);
  pdev_FreeFormPaper(&context->physicalForm);
  // The blocks the escapes keep that no job release took.
  esc_FreeKeptBlocks(context);
  HANDLE heap = context->heap;
  HeapDestroy(heap);
}

// pdev_EnablePdev: body of DrvEnablePDEV.
DHPDEV pdev_EnablePdev(DEVMODEW* devmode, LPWSTR /*logicalAddress*/, ULONG patternCount, HSURF* patterns,
                       ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV device,
                       LPWSTR deviceName, HANDLE printer) {
  if (!gdiInfo || !devInfo || !device || !printer) return nullptr;
  HANDLE heap = HeapCreate(0, 8192, 0);
  if (!heap) return nullptr;
  PdevContext* context = static_cast<PdevContext*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(PdevContext)));
  if (!context) {
    HeapDestroy(heap);
    return nullptr;
  }
  context->heap = heap;
  context->printer = printer;
  context->engineDevice = device;
  if (!fmap_Load(mod_GetInstance())) {
    fmap_Release();
    HeapDestroy(heap);
    return nullptr;
  }
  // An escape margin block behind the 1,568 bytes of the caller's devmode.
  const BYTE* marginBlock = nullptr;
  if (devmode) {
    BYTE* bytes = reinterpret_cast<BYTE*>(devmode);
    const WORD extra = local_Word(bytes, DMO_DRIVER_EXTRA);
    if (kPublicBytes + static_cast<DWORD>(extra) == PDEV_DEVMODE_BYTES + kMarginBlockBytes &&
        local_Word(bytes, DMO_SIZE) == kPublicBytes) {
      std::vector<BYTE> probe(PDEV_SETTINGS_BYTES, 0);
      memcpy(probe.data(), bytes, PDEV_DEVMODE_BYTES);
      if (dm_GetEffectiveValue(reinterpret_cast<DriverDevmode*>(probe.data()), nullptr, 387) == 1) {
        const WORD lowered = static_cast<WORD>(extra - kMarginBlockBytes);
        memcpy(bytes + DMO_DRIVER_EXTRA, &lowered, sizeof lowered);
        marginBlock = bytes + PDEV_DEVMODE_BYTES;
      }
    }
  }
  EnterCriticalSection(gfx_DriverDataLock());
  BOOL opened = local_OpenDatabase(context);
  LeaveCriticalSection(gfx_DriverDataLock());
  if (!opened) {
    local_FailFree(context);
    return nullptr;
  }
  dfnt_BuildTables(context);
  if (!local_Init(context, devmode, deviceName)) {
    local_FailFree(context);
    return nullptr;
  }
  context->imageCounters[0] = context->imageCounters[1] = 0;
  context->rotate = nullptr;
  context->stampTexts = nullptr;
  context->jobInfo = nullptr;
  if (!pdev_FillGdiInfo(context, marginBlock, gdiInfoSize, gdiInfo) ||
      !pdev_FillDevInfo(context, devInfoSize, devInfo)) {
    local_FailFree(context);
    return nullptr;
  }
  for (ULONG i = 0; patterns && i < patternCount; ++i) patterns[i] = nullptr;
  WCHAR* root = nullptr;
  if (ddd_GetNamedText(context->mainFile, 0, &root) == DDD_OK && root) wkf_SetRegistryRoot(root);
  ddd_FreeMemory(root);
  return reinterpret_cast<DHPDEV>(context);
}

// pdev_CompletePdev: body of DrvCompletePDEV.
void pdev_CompletePdev(DHPDEV pdev, HDEV device) {
  PdevContext* context = reinterpret_cast<PdevContext*>(pdev);
  if (!pdev_IsValid(context)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  context->engineDevice = device;
}

// pdev_EnableSurface: body of DrvEnableSurface.
HSURF pdev_EnableSurface(DHPDEV pdev) {
  PdevContext* context = reinterpret_cast<PdevContext*>(pdev);
  if (!pdev_IsValid(context)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const ULONG r = static_cast<ULONG>(pdev_GetDmShort(context, DMO_PRINT_QUALITY));
  const FormGeometry& form = context->logicalForm;
  // A paper smaller than its margins has a negative printable extent: it
  // stays negative, so that no surface is made, instead of wrapping round
  // to an immense size.
  const auto pixels = [r](LONG extent) {
    const LONG length = static_cast<LONG>(len_UnitsToPixels(static_cast<ULONG>(extent < 0 ? -extent : extent), r));
    return extent < 0 ? -length : length;
  };
  SIZEL size{pixels(form.imageRight - form.imageLeft), pixels(form.imageBottom - form.imageTop)};
  HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(context), size, BMF_24BPP);
  if (!surface) return nullptr;
  context->surface = surface;
  if (!EngAssociateSurface(surface, context->engineDevice, PDEV_SURFACE_HOOKS)) {
    EngDeleteSurface(surface);
    context->surface = nullptr;
    return nullptr;
  }
  return surface;
}

// pdev_DisableSurface: body of DrvDisableSurface.
void pdev_DisableSurface(DHPDEV pdev) {
  PdevContext* context = reinterpret_cast<PdevContext*>(pdev);
  if (!pdev_IsValid(context)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  hbif_EndSession(context->output);
  doc_CloseJob(context);
  if (context->surface) EngDeleteSurface(context->surface);
  context->surface = nullptr;
}

// pdev_DisablePdev: body of DrvDisablePDEV.
void pdev_DisablePdev(DHPDEV pdev) {
  PdevContext* context = reinterpret_cast<PdevContext*>(pdev);
  if (!pdev_IsValid(context)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  hbif_EndSession(context->output);
  doc_CloseJob(context);
  if (context->palette) EngDeletePalette(context->palette);
  context->palette = nullptr;
  pdev_Free(context);
  fmap_Release();
}

namespace {

// Moves the job objects of a document from the old context to the new one.
BOOL local_MoveJob(PdevContext* from, PdevContext* to) {
  to->job = from->job;
  to->page = from->page;
  to->pageState = from->pageState;
  to->output = from->output;
  to->fax = from->fax;
  to->escape = from->escape;
  to->imageCounters[0] = from->imageCounters[0];
  to->imageCounters[1] = from->imageCounters[1];
  to->writer = from->writer;
  to->colour = from->colour;
  to->colourResult = from->colourResult;
  to->spillFile = from->spillFile;
  to->imageQueue = from->imageQueue;
  to->rotate = from->rotate;
  to->jobAttributes = from->jobAttributes;
  to->jobId = from->jobId;
  to->jobMonitor = from->jobMonitor;
  to->stampTexts = from->stampTexts;
  to->fonts.carry = from->fonts.carry;
  to->jobInfo = from->jobInfo;
  from->output = nullptr;
  from->stampTexts = nullptr;
  from->fax.sendList = nullptr;
  from->jobInfo = nullptr;
  from->writer = nullptr;
  from->jobMonitor = 0;
  from->imageCounters[0] = from->imageCounters[1] = 0;
  from->colour = nullptr;
  from->colourResult = nullptr;
  from->spillFile = nullptr;
  from->imageQueue = nullptr;
  from->rotate = nullptr;
  from->jobAttributes = nullptr;
  from->fonts.carry = DeviceFontCarry{};

  BOOL ok = TRUE;
  if (doc_IsPageOpen(to)) {
    // The job's output has begun: keep its settings but the new paper.
    std::vector<BYTE> fresh(to->settings, to->settings + PDEV_SETTINGS_BYTES);
    memcpy(to->settings, from->settings, PDEV_SETTINGS_BYTES);
    for (size_t offset : {DMO_ORIENTATION, DMO_PAPER_SIZE, DMO_PAPER_LENGTH, DMO_PAPER_WIDTH, DMO_DEFAULT_SOURCE}) {
      SHORT v = 0;
      memcpy(&v, fresh.data() + offset, sizeof v);
      pdev_SetDmShort(to, offset, v);
    }
    memcpy(to->settings + DMO_FORM_NAME, fresh.data() + DMO_FORM_NAME, 32 * sizeof(WCHAR));
    if (to->job.samePaper == 0) {
      pdev_FreeFormPaper(&to->physicalForm);
      to->physicalForm = from->physicalForm;
      from->physicalForm.paper = nullptr;
    }
  } else {
    memcpy(to->settings + PDEV_DEVMODE_BYTES, from->settings + PDEV_DEVMODE_BYTES,
           PDEV_SETTINGS_BYTES - PDEV_DEVMODE_BYTES);
    if (to->fax.faxJob) doc_CopyJobOptions(pdev_Devmode(to), pdev_Devmode(from));
  }
  to->entryFlags |= PDEV_RESET_IN_DOC;
  to->entryFlags |= from->entryFlags & (PDEV_DOC_STARTED | PDEV_PAGE_OPENED | PDEV_RESET_IN_DOC);
  if (doc_MarkReset(to, from) != 0) ok = FALSE;
  return ok;
}

}  // namespace

// pdev_ResetPdev: body of DrvResetPDEV.
BOOL pdev_ResetPdev(DHPDEV oldPdev, DHPDEV newPdev) {
  PdevContext* from = reinterpret_cast<PdevContext*>(oldPdev);
  PdevContext* to = reinterpret_cast<PdevContext*>(newPdev);
  if (!pdev_IsValid(from) || !pdev_IsValid(to)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((from->entryFlags & PDEV_DOC_STARTED) || from->documentEventFlag) {
    if (!local_MoveJob(from, to)) return FALSE;
  }
  memcpy(to->savedSettings, from->savedSettings, PDEV_SETTINGS_BYTES);
  // The carried text stays inside its 49-byte field: up to and including
  // its terminator, or all 49 bytes of a text that fills the field.
  BYTE* target = to->settings + DMO_CARRIED_TEXT;
  const BYTE* source = from->settings + DMO_CARRIED_TEXT;
  size_t n = 0;
  while (n < DMO_CARRIED_TEXT_BYTES && source[n] != 0) ++n;
  size_t copy = n < DMO_CARRIED_TEXT_BYTES ? n + 1 : DMO_CARRIED_TEXT_BYTES;
  memcpy(target, source, copy);
  return TRUE;
}

namespace {

PdevContext* local_DocContext(SURFOBJ* surface) {
  if (!surface) return nullptr;
  PdevContext* context = pdev_FromSurface(surface);
  if (!pdev_IsValid(context)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return context;
}

}  // namespace

// pdev_StartDoc: body of DrvStartDoc.
BOOL pdev_StartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
  PdevContext* context = local_DocContext(surface);
  if (!context) return FALSE;
  context->entryFlags |= PDEV_DOC_STARTED;
  if (context->entryFlags & PDEV_RESET_IN_DOC) return TRUE;
  // An earlier document of this context that was aborted (or never
  // started) left its session and job objects for the disable; a new
  // document ends them and starts clean, or its pages would all fail.
  if (context->entryFlags & PDEV_DOC_FAILED) {
    hbif_EndSession(context->output);
    doc_CloseJob(context);
    context->entryFlags &= ~PDEV_DOC_FAILED;
  }
  int failed = 0;
  failed |= doc_StartDocument(context, context->printer);
  failed |= doc_OpenJob(context, documentName, nullptr);
  failed |= doc_SetJobId(context, jobId);
  context->entryFlags &= ~(PDEV_PAGE_OPENED | PDEV_PAGE_STARTED);
  int session = hbif_StartSession(context);
  if (failed != 0 || session == -1) {
    context->entryFlags |= PDEV_DOC_FAILED;
    return FALSE;
  }
  return TRUE;
}

// pdev_StartPage: body of DrvStartPage.
BOOL pdev_StartPage(SURFOBJ* surface) {
  PdevContext* context = local_DocContext(surface);
  if (!context) return FALSE;
  if (context->entryFlags & PDEV_DOC_FAILED) return FALSE;
  if (context->entryFlags & PDEV_PAGE_STARTED) return TRUE;
  if (doc_IsPageOpen(context) == 0) context->entryFlags |= PDEV_PAGE_OPENED;
  drw_ResetClipCache(context);
  context->entryFlags |= PDEV_PAGE_STARTED;
  context->entryFlags &= ~PDEV_RESET_IN_DOC;
  return TRUE;
}

// pdev_SendPage: body of DrvSendPage.
BOOL pdev_SendPage(SURFOBJ* surface) {
  PdevContext* context = local_DocContext(surface);
  if (!context) return FALSE;
  if (context->entryFlags & PDEV_DOC_FAILED) return FALSE;
  bool ok = true;
  if (!(context->pageState.pageFlags & DOC_PAGE_ABORTED)) ok = imq_Flush(context, 1) == 0;
  ok = doc_SendPage(context) == 0 && ok;
  context->entryFlags &= ~PDEV_PAGE_STARTED;
  return ok ? TRUE : FALSE;
}

// pdev_EndDoc: body of DrvEndDoc. A failed end of document is FALSE; the
// flags are cleared and the job closed either way.
BOOL pdev_EndDoc(SURFOBJ* surface, FLONG flags) {
  PdevContext* context = local_DocContext(surface);
  if (!context) return FALSE;
  BOOL result = TRUE;
  if (flags != ED_ABORTDOC) {
    if (context->entryFlags & PDEV_PAGE_OPENED) {
      if (doc_EndDocument(context) == -1) result = FALSE;
      hbif_EndSession(context->output);
    }
    doc_CloseJob(context);
  } else {
    // Nothing more of this job may reach the back end or the spooler: the
    // page and drawing calls that follow fail.
    context->entryFlags |= PDEV_DOC_FAILED;
  }
  context->entryFlags &= ~(PDEV_DOC_STARTED | PDEV_PAGE_OPENED | PDEV_RESET_IN_DOC);
  return result;
}

// pdev_GetJobOwnerName: the job owner's name into buffer (65 characters):
// the user's name, or for "SYSTEM" the Winlogon default user. Returns 0,
// -1 with an empty buffer when the Winlogon value cannot be read.
int pdev_GetJobOwnerName(const DWORD* /*jobRecord*/, HANDLE /*printer*/, WCHAR* buffer) {
  if (!buffer) return -1;
  buffer[0] = 0;
  WCHAR user[64] = {};
  DWORD size = 64;
  static constexpr char16_t kSystem[] = u"SYSTEM";
  if (GetUserNameW(user, &size)) {
    size_t i = 0;
    while (user[i] && kSystem[i] && user[i] == kSystem[i]) ++i;
    bool system = user[i] == 0 && kSystem[i] == 0;
    if (!system) {
      size_t n = 0;
      for (; n < 64 && user[n]; ++n) buffer[n] = user[n];
      buffer[n] = 0;
      return 0;
    }
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0, KEY_READ,
                    &key) != ERROR_SUCCESS) {
    return -1;
  }
  DWORD type = 0, bytes = 0;
  int result = -1;
  if (RegQueryValueExW(key, u"DefaultUserName", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && bytes > 0) {
    std::vector<WCHAR> value(bytes / sizeof(WCHAR) + 1, 0);
    if (RegQueryValueExW(key, u"DefaultUserName", nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &bytes) ==
        ERROR_SUCCESS) {
      size_t n = 0;
      for (; n < 64 && n < value.size() && value[n]; ++n) buffer[n] = value[n];
      buffer[n] = 0;
      result = 0;
    }
  }
  RegCloseKey(key);
  return result;
}
