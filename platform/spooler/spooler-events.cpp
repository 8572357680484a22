// The spooler's document events: DocumentEvent hands one event of a
// printer handle to the DrvDocumentEvent of the printer's configuration
// module, loaded by its file name for the call.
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
  const std::u16string& file = record.configFile.empty() ? record.driverPath : record.configFile;
  HMODULE module = file.empty() ? nullptr : LoadLibraryW(file.c_str());
  if (!module) return DOCUMENTEVENT_FAILURE;
  auto handler = reinterpret_cast<PFN_DRV_DOCUMENT_EVENT>(
      reinterpret_cast<void*>(GetProcAddress(module, "DrvDocumentEvent")));
  const int result = handler ? handler(printer, dc, event, inSize, in, outSize, out) : DOCUMENTEVENT_UNSUPPORTED;
  FreeLibrary(module);
  return result;
}
