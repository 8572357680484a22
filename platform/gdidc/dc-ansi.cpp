// The ANSI form of device-context creation: the names through the ANSI code
// page and an ANSI devmode made wide, then CreateDCW.
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/gdi-dc.h"
#include "platform/kernel.h"
#include "../spooler/spooler-devmode.h"

namespace {

// An ANSI text as wide text; null stays null.
struct WideText {
  explicit WideText(LPCSTR text) : present(text != nullptr) {
    if (!text) return;
    const int chars = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    wide.assign(chars > 0 ? static_cast<size_t>(chars) : 1, u'\0');
    if (chars > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), chars);
  }
  LPCWSTR get() const { return present ? wide.c_str() : nullptr; }
  bool present;
  std::u16string wide;
};

}  // namespace

PLATAPI HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode) {
  const WideText wideDriver(driver), wideDevice(device), wideOutput(output);
  std::vector<BYTE> wideDevmode;
  if (devmode && !splint_DevmodeToWide(static_cast<const BYTE*>(devmode), splint_DevmodeBytes(devmode, true),
                                       &wideDevmode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateDCW(wideDriver.get(), wideDevice.get(), wideOutput.get(),
                   wideDevmode.empty() ? nullptr : wideDevmode.data());
}
