// Devmode and text conversion: the interface is ANSI while drivers of
// versions 2 and 3 keep wide devmodes and texts.
#include <array>

#include "ddm-internal.h"

namespace {

constexpr DWORD kWidePublic = sizeof(DEVMODEW);  // 220
constexpr DWORD kAnsiPublic = sizeof(DEVMODEA);  // 156

// One public field copied as it is between the two layouts.
struct DevmodeField {
  WORD wide;
  WORD ansi;
  WORD bytes;
};

// Every public field but the names, dmSize and the panning fields (which
// stay 0 in a converted devmode).
constexpr std::array<DevmodeField, 22> kCopiedFields = {{
    {offsetof(DEVMODEW, dmSpecVersion), offsetof(DEVMODEA, dmSpecVersion), 2},
    {offsetof(DEVMODEW, dmDriverVersion), offsetof(DEVMODEA, dmDriverVersion), 2},
    {offsetof(DEVMODEW, dmDriverExtra), offsetof(DEVMODEA, dmDriverExtra), 2},
    {offsetof(DEVMODEW, dmFields), offsetof(DEVMODEA, dmFields), 4},
    // dmOrientation to dmPrintQuality, eight SHORTs
    {offsetof(DEVMODEW, dmOrientation), offsetof(DEVMODEA, dmOrientation), 16},
    {offsetof(DEVMODEW, dmColor), offsetof(DEVMODEA, dmColor), 2},
    {offsetof(DEVMODEW, dmDuplex), offsetof(DEVMODEA, dmDuplex), 2},
    {offsetof(DEVMODEW, dmYResolution), offsetof(DEVMODEA, dmYResolution), 2},
    {offsetof(DEVMODEW, dmTTOption), offsetof(DEVMODEA, dmTTOption), 2},
    {offsetof(DEVMODEW, dmCollate), offsetof(DEVMODEA, dmCollate), 2},
    {offsetof(DEVMODEW, dmLogPixels), offsetof(DEVMODEA, dmLogPixels), 2},
    {offsetof(DEVMODEW, dmBitsPerPel), offsetof(DEVMODEA, dmBitsPerPel), 4},
    {offsetof(DEVMODEW, dmPelsWidth), offsetof(DEVMODEA, dmPelsWidth), 4},
    {offsetof(DEVMODEW, dmPelsHeight), offsetof(DEVMODEA, dmPelsHeight), 4},
    {offsetof(DEVMODEW, dmNup), offsetof(DEVMODEA, dmNup), 4},
    {offsetof(DEVMODEW, dmDisplayFrequency), offsetof(DEVMODEA, dmDisplayFrequency), 4},
    {offsetof(DEVMODEW, dmICMMethod), offsetof(DEVMODEA, dmICMMethod), 4},
    {offsetof(DEVMODEW, dmICMIntent), offsetof(DEVMODEA, dmICMIntent), 4},
    {offsetof(DEVMODEW, dmMediaType), offsetof(DEVMODEA, dmMediaType), 4},
    {offsetof(DEVMODEW, dmDitherType), offsetof(DEVMODEA, dmDitherType), 4},
    {offsetof(DEVMODEW, dmReserved1), offsetof(DEVMODEA, dmReserved1), 4},
    {offsetof(DEVMODEW, dmReserved2), offsetof(DEVMODEA, dmReserved2), 4},
}};
static_assert(offsetof(DEVMODEW, dmPrintQuality) - offsetof(DEVMODEW, dmOrientation) == 14);
static_assert(offsetof(DEVMODEA, dmPrintQuality) - offsetof(DEVMODEA, dmOrientation) == 14);

// The private part's length, when it fits behind both public parts.
bool local_PrivatePart(WORD extra, DWORD sourcePublic, DWORD sourceSize, DWORD targetPublic, DWORD targetSize) {
  return ddm_Fits(sourceSize, sourcePublic, extra) && ddm_Fits(targetSize, targetPublic, extra);
}

// Wide text of at most maxChars characters (up to a NUL) into the wide
// name field of a devmode: at most 31 characters, the rest zero.
void local_PutWideName(BYTE* field, const WCHAR* text, size_t maxChars) {
  memset(field, 0, CCHDEVICENAME * sizeof(WCHAR));
  size_t n = 0;
  while (n < maxChars && n < CCHDEVICENAME - 1 && text[n] != 0) ++n;
  memcpy(field, text, n * sizeof(WCHAR));
}

}  // namespace

// DdmUtil_ConvertSizeDevmodeA: the ANSI size of a wide devmode of wideSize
// bytes (the public part shrinks by 64 bytes); 0 below 220.
DWORD DdmUtil_ConvertSizeDevmodeA(DWORD wideSize) {
  return wideSize >= kWidePublic ? wideSize - (kWidePublic - kAnsiPublic) : 0;
}

// DdmUtil_DevmodeWtoDevmodeA: the ANSI form of a wide devmode; its device
// name becomes deviceName. sourceSize / targetSize: the buffers' bytes.
// Returns 1, or 0 for null buffers, a private part that does not fit both
// buffers or a failing conversion (target then unchanged or partly filled).
INT DdmUtil_DevmodeWtoDevmodeA(const CHAR* deviceName, const DEVMODEW* source, DWORD sourceSize, DEVMODEA* target,
                               DWORD targetSize) {
  if (!source || !target || sourceSize < kWidePublic || targetSize < kAnsiPublic) return 0;
  const BYTE* s = reinterpret_cast<const BYTE*>(source);
  BYTE* t = reinterpret_cast<BYTE*>(target);
  const WORD extra = ddm_Load16(s + offsetof(DEVMODEW, dmDriverExtra));
  if (!local_PrivatePart(extra, kWidePublic, sourceSize, kAnsiPublic, targetSize)) return 0;

  // The form name may fill its 32 characters without a terminator.
  WCHAR form[CCHFORMNAME + 1] = {};
  memcpy(form, s + offsetof(DEVMODEW, dmFormName), CCHFORMNAME * sizeof(WCHAR));
  CHAR* ansiForm = nullptr;
  if (!DdmUtil_WideCharToMultiByte(form, &ansiForm, nullptr, 0)) return 0;

  memset(t, 0, kAnsiPublic);
  ddm_Store16(t + offsetof(DEVMODEA, dmSize), static_cast<WORD>(kAnsiPublic));
  ddm_CopyAnsi(reinterpret_cast<CHAR*>(t + offsetof(DEVMODEA, dmDeviceName)), deviceName ? deviceName : "",
               CCHDEVICENAME);
  ddm_CopyAnsi(reinterpret_cast<CHAR*>(t + offsetof(DEVMODEA, dmFormName)), ansiForm, CCHFORMNAME);
  GlobalFree(ansiForm);
  for (const DevmodeField& f : kCopiedFields) memcpy(t + f.ansi, s + f.wide, f.bytes);
  memcpy(t + kAnsiPublic, s + kWidePublic, extra);
  return 1;
}

// DdmUtil_DevmodeAtoDevmodeW: the wide form of an ANSI devmode; its device
// name becomes deviceName (at most 31 characters). Returns 1, or 0 as
// DdmUtil_DevmodeWtoDevmodeA.
INT DdmUtil_DevmodeAtoDevmodeW(const CHAR* deviceName, const DEVMODEA* source, DWORD sourceSize, DEVMODEW* target,
                               DWORD targetSize) {
  if (!source || !target || sourceSize < kAnsiPublic || targetSize < kWidePublic) return 0;
  const BYTE* s = reinterpret_cast<const BYTE*>(source);
  BYTE* t = reinterpret_cast<BYTE*>(target);
  const WORD extra = ddm_Load16(s + offsetof(DEVMODEA, dmDriverExtra));
  if (!local_PrivatePart(extra, kAnsiPublic, sourceSize, kWidePublic, targetSize)) return 0;

  CHAR form[CCHFORMNAME + 1] = {};
  memcpy(form, s + offsetof(DEVMODEA, dmFormName), CCHFORMNAME);
  WCHAR* wideForm = nullptr;
  WCHAR* wideDevice = nullptr;
  if (!DdmUtil_MultiByteToWideChar(form, &wideForm, nullptr, 0) ||
      !DdmUtil_MultiByteToWideChar(deviceName ? deviceName : "", &wideDevice, nullptr, 0)) {
    GlobalFree(wideForm);
    return 0;
  }
  memset(t, 0, kWidePublic);
  ddm_Store16(t + offsetof(DEVMODEW, dmSize), static_cast<WORD>(kWidePublic));
  local_PutWideName(t + offsetof(DEVMODEW, dmDeviceName), wideDevice, CCHDEVICENAME);
  local_PutWideName(t + offsetof(DEVMODEW, dmFormName), wideForm, CCHFORMNAME);
  GlobalFree(wideForm);
  GlobalFree(wideDevice);
  for (const DevmodeField& f : kCopiedFields) memcpy(t + f.wide, s + f.ansi, f.bytes);
  memcpy(t + kWidePublic, s + kAnsiPublic, extra);
  return 1;
}

// local_getValidCodePage: the code page when the system knows it (and it is
// not 0), else the system ANSI code page.
UINT local_getValidCodePage(UINT codePage) {
  CPINFO info;
  if (codePage != 0 && GetCPInfo(codePage, &info)) return codePage;
  return GetACP();
}

// DdmUtil_MultiByteToWideChar: an allocated, zero-filled wide copy of text
// in the code page (0: the system's); *length (may be null) its characters
// without the terminator. 1, or 0 with nothing allocated.
INT DdmUtil_MultiByteToWideChar(const CHAR* text, WCHAR** wide, DWORD* length, UINT codePage) {
  if (!text || !wide) return 0;
  *wide = nullptr;
  const UINT cp = local_getValidCodePage(codePage);
  const int chars = MultiByteToWideChar(cp, 0, text, -1, nullptr, 0);
  if (chars <= 0) return 0;
  WCHAR* out = static_cast<WCHAR*>(ddm_Alloc(static_cast<uint64_t>(chars) * sizeof(WCHAR)));
  if (!out) return 0;
  if (MultiByteToWideChar(cp, 0, text, -1, out, chars) <= 0) {
    ddm_Free(out);
    return 0;
  }
  *wide = out;
  if (length) *length = static_cast<DWORD>(chars - 1);
  return 1;
}

// DdmUtil_WideCharToMultiByte: the same in the other direction (*length in
// bytes without the terminator).
INT DdmUtil_WideCharToMultiByte(const WCHAR* text, CHAR** ansi, DWORD* length, UINT codePage) {
  if (!text || !ansi) return 0;
  *ansi = nullptr;
  const UINT cp = local_getValidCodePage(codePage);
  const int bytes = WideCharToMultiByte(cp, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return 0;
  CHAR* out = static_cast<CHAR*>(ddm_Alloc(static_cast<uint64_t>(bytes)));
  if (!out) return 0;
  if (WideCharToMultiByte(cp, 0, text, -1, out, bytes, nullptr, nullptr) <= 0) {
    ddm_Free(out);
    return 0;
  }
  *ansi = out;
  if (length) *length = static_cast<DWORD>(bytes - 1);
  return 1;
}

void ddm_CopyAnsi(CHAR* target, const CHAR* source, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  while (source[n] != 0) {
    const size_t step = IsDBCSLeadByte(static_cast<BYTE>(source[n])) && source[n + 1] != 0 ? 2 : 1;
    if (n + step > capacity - 1) break;
    n += step;
  }
  memcpy(target, source, n);
  target[n] = 0;
}
