// Printer and driver information from the spooler, in allocated buffers.
#include "common/spl.h"
#include "platform/kernel.h"

// spl_GetPrinterInfo: allocated GetPrinterW answer of the level, or null.
void* spl_GetPrinterInfo(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  if (GetPrinterW(printer, level, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || !needed) {
    return nullptr;
  }
  BYTE* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, needed));
  if (!buffer) return nullptr;
  if (!GetPrinterW(printer, level, buffer, needed, &needed)) {
    GlobalFree(buffer);
    return nullptr;
  }
  return buffer;
}

// spl_GetDriverInfo: allocated GetPrinterDriverW answer (current environment), or null.
void* spl_GetDriverInfo(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  if (GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      !needed) {
    return nullptr;
  }
  BYTE* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, needed));
  if (!buffer) return nullptr;
  if (!GetPrinterDriverW(printer, nullptr, level, buffer, needed, &needed)) {
    GlobalFree(buffer);
    return nullptr;
  }
  return buffer;
}
