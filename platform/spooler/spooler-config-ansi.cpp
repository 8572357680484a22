// The ANSI forms of the calls answered through the printer's configuration
// module: names and devmodes through the ANSI code page, over the wide calls.
#include <cstring>
#include <vector>

#include "platform/kernel.h"
#include "platform/text.h"
#include "spooler-internal.h"

namespace {

// Bytes per entry of the capabilities that answer lists of names.
DWORD local_NameEntryChars(WORD capability) {
  // The width is in characters of a wide entry and equally in bytes of an ANSI one. Zero marks a
  // capability that is not a name list and needs no conversion.
  switch (capability) {
    case DC_BINNAMES: return 24;
    case DC_PERSONALITY: return 32;
    case DC_FILEDEPENDENCIES:
    case DC_PAPERNAMES:
    case DC_MEDIAREADY:
    case DC_MEDIATYPENAMES: return 64;
    default: return 0;
  }
}

}  // namespace

PLATAPI LONG DocumentPropertiesA(HWND window, HANDLE printer, LPSTR deviceName, PDEVMODEA devmodeOutput,
                                 PDEVMODEA devmodeInput, DWORD mode) {
  std::u16string name = splint_FromAnsi(deviceName);
  LPWSTR wideName = deviceName ? name.data() : nullptr;
  std::vector<BYTE> input;
  // The input devmode is looked at only when the mode asks for it; one that fails to convert ends
  // the call before the wide one.
  if ((mode & DM_IN_BUFFER) && devmodeInput &&
      !splint_DevmodeToWide(reinterpret_cast<const BYTE*>(devmodeInput), splint_DevmodeBytes(devmodeInput, true),
                            &input)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // This size query serves twice: as the basis of the mode 0 answer and as the length of the wide
  // output buffer.
  const LONG wideSize = DocumentPropertiesW(window, printer, wideName, nullptr, nullptr, 0);
  if (mode == 0 || wideSize <= 0) {
    // The cast keeps the comparison signed, so a negative error is returned unchanged.
    if (wideSize < static_cast<LONG>(sizeof(DEVMODEW))) return wideSize;
    // The two forms differ only in their name fields, and the driver's private bytes count the
    // same in both. With 220 and 156 byte structures, a wide size of 320 becomes 256.
    return wideSize - static_cast<LONG>(sizeof(DEVMODEW) - sizeof(DEVMODEA));
  }
  std::vector<BYTE> output;
  if ((mode & DM_OUT_BUFFER) && devmodeOutput) output.assign(static_cast<size_t>(wideSize), 0);
  const LONG rc = DocumentPropertiesW(window, printer, wideName,
                                      output.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(output.data()),
                                      input.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(input.data()), mode);
  // The caller's buffer is written only after a positive result, so a failed call leaves it as it
  // was.
  if (rc > 0 && !output.empty()) {
    std::vector<BYTE> ansi;
    if (!splint_DevmodeToAnsi(output.data(), output.size(), &ansi)) {
      SetLastError(ERROR_INVALID_DATA);
      return -1;
    }
    // No buffer length is passed in, so the caller must have sized it from a mode 0 call.
    memcpy(devmodeOutput, ansi.data(), ansi.size());
  }
  return rc;
}

PLATAPI int DeviceCapabilitiesA(LPCSTR device, LPCSTR port, WORD capability, LPSTR output,
                                const DEVMODEA* devmode) {
  const std::u16string wideDevice = splint_FromAnsi(device);
  const std::u16string widePort = splint_FromAnsi(port);
  std::vector<BYTE> wideDevmode;
  if (devmode && !splint_DevmodeToWide(reinterpret_cast<const BYTE*>(devmode), splint_DevmodeBytes(devmode, true),
                                       &wideDevmode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Null stays null, so the wide call can tell a missing name from an empty one.
  LPCWSTR wd = device ? wideDevice.c_str() : nullptr;
  LPCWSTR wp = port ? widePort.c_str() : nullptr;
  const DEVMODEW* dm = wideDevmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(wideDevmode.data());
  const DWORD chars = local_NameEntryChars(capability);
  // Without an output buffer the result is just a count or number, the same for both forms.
  if (chars == 0 || !output) return DeviceCapabilitiesW(wd, wp, capability, reinterpret_cast<LPWSTR>(output), dm);
  // Lists of names: the wide entries, each as an ANSI entry of as many bytes.
  const int count = DeviceCapabilitiesW(wd, wp, capability, nullptr, dm);
  if (count <= 0) return count;
  // Sized from the count just asked for; three bin names take 3 * 24 characters, plus one spare
  // zero.
  std::vector<WCHAR> names(static_cast<size_t>(count) * chars + 1, 0);
  const int got = DeviceCapabilitiesW(wd, wp, capability, names.data(), dm);
  if (got <= 0) return got;
  // Bounded by both results, so a list that grew between the two calls is not read past the
  // buffer.
  for (int i = 0; i < got && i < count; ++i) {
    // A name may fill its entry with no NUL, so the scan stops at the entry's width.
    const std::u16string entry(names.data() + static_cast<size_t>(i) * chars,
                               plat_wcsnlen(names.data() + static_cast<size_t>(i) * chars, chars));
    const std::string ansi = splint_Ansi(entry);
    CHAR* slot = output + static_cast<size_t>(i) * chars;
    memset(slot, 0, chars);
    // Multibyte code pages can make the ANSI text longer than its slot, so it is cut there. A name
    // that fills the slot has no NUL.
    memcpy(slot, ansi.data(), ansi.size() < chars ? ansi.size() : chars);
  }
  return got;
}
