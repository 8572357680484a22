// DrvDeviceCapabilities and DrvQueryColorProfile: what the printer can do
// and which colour profile describes it, from the model and the printer's
// settings, without a sheet.
#include <cstring>
#include <string>

#include "common/ddd.h"
#include "common/devcaps.h"
#include "common/merge.h"
#include "common/session.h"
#include "common/trace.h"
#include "ui.h"

namespace {

constexpr int kProfileTable = 13;

// The capability's answer; flags say what could be built for it.
DWORD local_Capabilities(HANDLE printer, WORD capability, void* output, DEVMODEW* devmode) {
  UiSession session(ddm_OpenSession(printer));
  UiSettings settings;
  if (!settings.ok()) return static_cast<DWORD>(DC_FAILED);
  DWORD flags = session.session ? DC_HAVE_SESSION : 0;
  if (session.session && ui_BuildPrinterSettings(printer, session.session, &settings) &&
      (!devmode || ddm_MergeDevmode(session.session, settings.devmode, reinterpret_cast<DriverDevmode*>(devmode),
                                    settings.printerData, printer, DM_MERGE_PLAUSIBLE)))
    flags |= DC_HAVE_DEVMODE | DC_HAVE_PRINTERDATA;
  return static_cast<DWORD>(dc_Dispatch(printer, capability, output, flags, settings.devmode, settings.printerData,
                                        session.session));
}

BOOL local_ColorProfile(HANDLE printer, ULONG queryMode, void* profile, ULONG* size, ULONG* flags) {
  if (queryMode != QCP_DEVICEPROFILE) return FALSE;
  UiSession session(ddm_OpenSession(printer));
  if (!session.session) return FALSE;
  WCHAR* name = nullptr;
  if (ddd_ReadTableString(&session.session->main, kProfileTable, 0, &name) != DDD_OK || !name) {
    ddd_FreeMemory(name);
    return FALSE;
  }
  const ULONG bytes = static_cast<ULONG>((std::char_traits<WCHAR>::length(name) + 1) * sizeof(WCHAR));
  BOOL result = FALSE;
  if (*size < bytes) {
    *size = bytes;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
  } else {
    std::memcpy(profile, name, bytes);
    *flags = QCP_PROFILEDISK;
    result = TRUE;
  }
  ddd_FreeMemory(name);
  return result;
}

}  // namespace

// DrvDeviceCapabilities: one DC_* query. printer: the printer; deviceName:
// not used; capability: the code; output: the caller's buffer or null (a
// count or size query); devmode: merged into the printer's settings first
// when given. Returns the answer, 0xFFFFFFFF for an unknown capability or
// a failure.
DRV_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR /*deviceName*/, WORD capability, void* output,
                                              DEVMODEW* devmode) {
  trc_In(u"DrvDeviceCapabilities");
  const DWORD result = local_Capabilities(printer, capability, output, devmode);
  trc_Out(u"DrvDeviceCapabilities RetValue = 0x%08lX, wCap = %d", result, static_cast<int>(capability));
  return result;
}

// DrvQueryColorProfile: the file name of the device's colour profile
// (string 0 of the model's table 13). queryMode must be QCP_DEVICEPROFILE;
// profile: *size bytes. Returns TRUE with the name and its NUL copied and
// *flags QCP_PROFILEDISK; FALSE with *size the bytes needed and
// ERROR_INSUFFICIENT_BUFFER for a short buffer; FALSE for a missing
// argument, another mode, no settings database or no profile name.
DRV_EXPORT BOOL WINAPI DrvQueryColorProfile(HANDLE printer, DEVMODEW* devmode, ULONG queryMode, void* profile,
                                            ULONG* size, ULONG* flags) {
  trc_In(u"DrvQueryColorProfile");
  BOOL result = FALSE;
  if (printer && devmode && profile && size && flags) result = local_ColorProfile(printer, queryMode, profile, size, flags);
  trc_Out(u"DrvQueryColorProfile RetValue = %d", result);
  return result;
}
