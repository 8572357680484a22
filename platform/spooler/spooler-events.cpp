// The spooler's document events: DocumentEvent hands one event of a
// printer handle to the DrvDocumentEvent of the printer's configuration
// module, the one the spooler keeps loaded for the printer's driver.
#include "platform/loader.h"
#include "spooler-internal.h"

namespace {

typedef int (*PFN_DRV_DOCUMENT_EVENT)(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                       PVOID out);

}  // namespace

PLATAPI int DocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  SplPrinterHandle* handle = splint_HandleObject(printer);
  SplPrinterRecord record;
  if (!handle || !splint_LoadPrinter(handle->name, &record)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return DOCUMENTEVENT_FAILURE;
  }
  uint64_t use = 0;
  HMODULE module = splint_UseDriverModule(record, &use);
  if (!module) return DOCUMENTEVENT_FAILURE;
  auto handler = reinterpret_cast<PFN_DRV_DOCUMENT_EVENT>(
      reinterpret_cast<void*>(GetProcAddress(module, "DrvDocumentEvent")));
  const int result = handler ? handler(printer, dc, event, inSize, in, outSize, out) : DOCUMENTEVENT_UNSUPPORTED;
  splint_DoneDriverModule(use);
  return result;
}
