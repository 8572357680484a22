// DrvDocumentEvent: the system calls it at every step of an application's
// print job on the application's side. Each event code has its handler;
// codes without one answer 0.
#include <cstring>

#include "common/trace.h"
#include "docev.h"

namespace {

// The pointer an input or output buffer of pointer size holds; null when the
// buffer is too small to hold one.
template <typename T>
T* local_PointerIn(const void* buffer, ULONG size) {
  if (!buffer || size < sizeof(void*)) return nullptr;
  T* value = nullptr;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

// CREATEDCPRE's input: {driver, device, devmode, information context}.
const DEVMODEW* local_CreateDcDevmode(const void* input, ULONG size) {
  if (!input || size < sizeof(DOCEVENT_CREATEDCPRE)) return nullptr;
  DOCEVENT_CREATEDCPRE record;
  std::memcpy(&record, input, sizeof record);
  return record.pdm;
}

// The handed-out devmode goes through the output, a DEVMODEW* slot.
int local_Prepare(HANDLE printer, const DEVMODEW* devmode, ULONG outSize, void* out) {
  DEVMODEW* prepared = nullptr;
  const int result = docev_PrepareDevmode(printer, devmode, &prepared);
  if (out && outSize >= sizeof(DEVMODEW*)) {
    std::memcpy(out, &prepared, sizeof prepared);
  } else if (prepared) {
    GlobalFree(prepared);
  }
  return result;
}

// A POST event frees the devmode its PRE event handed out.
void local_FreeHandedOut(const void* input, ULONG size) {
  if (DEVMODEW* devmode = local_PointerIn<DEVMODEW>(input, size)) GlobalFree(devmode);
}

int local_Dispatch(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  switch (event) {
    case DOCEV_CREATEDCPRE: {
      const int result = local_Prepare(printer, local_CreateDcDevmode(in, inSize), outSize, out);
      if (result == DOCEV_FAIL) return result;
      if (!docev_CreateContext(printer)) {
        // The devmode handed out goes back: the call fails.
        if (out && outSize >= sizeof(DEVMODEW*)) {
          local_FreeHandedOut(out, outSize);
          std::memset(out, 0, sizeof(DEVMODEW*));
        }
        return DOCEV_FAIL;
      }
      return result;
    }
    case DOCEV_CREATEDCPOST:
      local_FreeHandedOut(in, inSize);
      return DOCEV_OK;
    case DOCEV_RESETDCPRE:
      return local_Prepare(printer, local_PointerIn<const DEVMODEW>(in, inSize), outSize, out);
    case DOCEV_RESETDCPOST:
      local_FreeHandedOut(in, inSize);
      return docev_SendJobSettings(printer, dc);
    case DOCEV_STARTDOCPRE: return docev_OnStartDocPre(printer, dc, in, inSize);
    case DOCEV_STARTPAGE: return docev_OnStartPage(printer, dc);
    case DOCEV_ENDPAGE: return dc ? docev_DrawOverlays(dc, 0) : DOCEV_FAIL;
    case DOCEV_ENDDOCPRE: return dc ? docev_DrawOverlays(dc, 1) : DOCEV_FAIL;
    case DOCEV_DELETEDC: return docev_DeleteContext(printer);
    case DOCEV_STARTDOCPOST: {
      if (!dc) return DOCEV_FAIL;
      const int warned = docev_WarnSharedPrinter(printer, dc);
      if (warned != DOCEV_OK) return warned;
      // Without a job id (an input below 4 bytes) the guide is not started.
      if (in && inSize >= sizeof(DWORD)) {
        DWORD jobId = 0;
        std::memcpy(&jobId, in, sizeof jobId);
        docev_LaunchDuplexAid(printer, dc, jobId);
      }
      return docev_SendJobSettings(printer, dc);
    }
    default: return DOCEV_NOT_HANDLED;
  }
}

}  // namespace

// DrvDocumentEvent: one document event of a printer handle.
// printer: the job's printer handle (null: -1 after the entry line); dc:
// the device context or null; event: DOCUMENTEVENT_* code; the input and
// output as the event defines them. Returns 1 done, 0 not handled, -1
// failure.
DRV_EXPORT int APIENTRY DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                         PVOID out) {
  trc_In(u"DrvDocumentEvent");
  if (!printer) return DOCEV_FAIL;
  const int result = local_Dispatch(printer, dc, event, inSize, in, outSize, out);
  trc_Out(u"DrvDocumentEvent RetValue = %d, iEsc = %d", result, event);
  return result;
}
