// The device-capability table and its dispatch, with the handlers that
// answer from one value: the devmode's stamps, header tables of the settings
// database, printer-data settings and fixed answers.
#include <cstring>

#include "common/cst.h"
#include "common/ddd.h"
#include "common/defaults.h"
#include "common/devcaps.h"
#include "common/devmode.h"
#include "common/fmap.h"
#include "common/session.h"
#include "common/values.h"
#include "platform/platform.h"

namespace {

// Answers without a devmode or a session.
constexpr LONG kDefaultSpecVersion = 1280;
constexpr LONG kDefaultDriverVersion = 8546;
constexpr LONG kPublicSize = 220;
// This is what remains of CMN_DEVMODE_SIZE after the public 220 bytes, so the fallback answers for
// DC_SIZE and DC_EXTRA add up to the whole devmode.
constexpr LONG kPrivateSize = static_cast<LONG>(CMN_DEVMODE_SIZE) - kPublicSize;
constexpr LONG kDefaultFields = 0x1FF13;
constexpr LONG kDefaultCopies = 999;

constexpr DDMID kIdSpecVersion = 2;
constexpr DDMID kIdSize = 4;
constexpr DDMID kIdDriverExtra = 5;
constexpr DDMID kIdFields = 6;
constexpr DDMID kIdDriverVersion = 258;
constexpr DDMID kIdDuplexUnit = 0x1007;
constexpr DDMID kIdStapleUnit = 0x1005;
constexpr DDMID kIdStapleEnabled = 0x140E;

// Both the flag and the pointer are needed: a devmode passed without DC_HAVE_DEVMODE counts as
// absent, and so does a set flag with a null pointer.
bool local_HasDevmode(DWORD flags, const DriverDevmode* devmode) { return (flags & DC_HAVE_DEVMODE) && devmode; }
bool local_HasSession(DWORD flags, const DdmSession* session) { return (flags & DC_HAVE_SESSION) && session; }

// A devmode stamp (16-bit) with the devmode, else the fixed answer.
LONG local_Stamp(DDMID id, LONG fallback, DWORD flags, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  if (!local_HasDevmode(flags, devmode)) return fallback;
  DWORD value = 0;
  // A devmode that is present but cannot be read gives DC_FAILED instead of the fallback, so the
  // caller does not take a default for the devmode's own value.
  if (!fmap_GetNumber(id, devmode, printerData, &value)) return DC_FAILED;
  // Keeping the low 16 bits puts the answer in 0 to 65535, so a stamp cannot look like the -1 of
  // DC_FAILED; 0xFFFF comes back as 65535.
  return static_cast<LONG>(value & 0xFFFF);
}

LONG local_Version(HANDLE, WORD, void*, DWORD flags, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                   DdmSession*) {
  return local_Stamp(kIdSpecVersion, kDefaultSpecVersion, flags, devmode, printerData);
}

LONG local_Driver(HANDLE, WORD, void*, DWORD flags, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                  DdmSession*) {
  return local_Stamp(kIdDriverVersion, kDefaultDriverVersion, flags, devmode, printerData);
}

LONG local_Size(HANDLE, WORD, void*, DWORD flags, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                DdmSession*) {
  return local_Stamp(kIdSize, kPublicSize, flags, devmode, printerData);
}

LONG local_Extra(HANDLE, WORD, void*, DWORD flags, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                 DdmSession*) {
  return local_Stamp(kIdDriverExtra, kPrivateSize, flags, devmode, printerData);
}

// The sources are tried in order: devmode, session defaults, fixed mask. The first one present
// decides, and if reading it fails the answer is DC_FAILED without trying the next.
LONG local_Fields(HANDLE, WORD, void*, DWORD flags, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                  DdmSession* session) {
  if (local_HasDevmode(flags, devmode)) {
    DWORD value = 0;
    // The value is not cut to 16 bits as in local_Stamp: a mask like 0x1FF13 has a bit above the
    // low word and would shrink to 0xFF13.
    return fmap_GetNumber(kIdFields, devmode, printerData, &value) ? static_cast<LONG>(value) : DC_FAILED;
  }
  if (local_HasSession(flags, session)) {
    DWORD mask = 0;
    return ddm_GetDefaultFields(session, &mask, DDM_FIELDS_DEFAULT) ? static_cast<LONG>(mask) : DC_FAILED;
  }
  return kDefaultFields;
}

LONG local_TrueType(HANDLE, WORD, void*, DWORD, DriverDevmode*, PrinterDataBuffer*, DdmSession*) { return 6; }

LONG local_Copies(HANDLE, WORD, void*, DWORD flags, DriverDevmode*, PrinterDataBuffer*, DdmSession* session) {
  if (!local_HasSession(flags, session)) return kDefaultCopies;
  return static_cast<LONG>(ddd_GetTableValue(&session->main, 4, 2, 0) & 0xFFFF);
}

LONG local_Duplex(HANDLE, WORD, void*, DWORD flags, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                  DdmSession*) {
  // Comparing the masked flags with both bits rejects a call that has just one of them. Unlike the
  // stamps, this answer has no fixed fallback.
  if ((flags & (DC_HAVE_DEVMODE | DC_HAVE_PRINTERDATA)) != (DC_HAVE_DEVMODE | DC_HAVE_PRINTERDATA) || !printerData)
    return DC_FAILED;
  DWORD value = 0;
  if (!fmap_GetNumber(kIdDuplexUnit, devmode, printerData, &value)) return DC_FAILED;
  return value != 0 ? 1 : 0;
}

LONG local_Orientation(HANDLE, WORD, void*, DWORD, DriverDevmode*, PrinterDataBuffer*, DdmSession*) { return 90; }

LONG local_FileDependencies(HANDLE, WORD, void* output, DWORD, DriverDevmode*, PrinterDataBuffer*, DdmSession*) {
  // The answer is an empty list: a count of 0 and, when a buffer was passed, a lone terminator. A
  // null output is accepted and gets the count alone.
  if (output) {
    WCHAR empty = 0;
    memcpy(output, &empty, sizeof empty);
  }
  return 0;
}

LONG local_ColorDevice(HANDLE, WORD, void*, DWORD flags, DriverDevmode*, PrinterDataBuffer*, DdmSession* session) {
  if (!local_HasSession(flags, session)) return DC_FAILED;
  BYTE kind = 0;
  if (ddd_ReadTable(&session->main, 5, 1, 0, &kind) != 0) return DC_FAILED;
  // Kind 1 answers 0, kinds 2 and 18 answer 1. Another value, such as 0, fails instead of being
  // taken for either.
  if (kind == 1) return 0;
  if (kind == 2 || kind == 18) return 1;
  return DC_FAILED;
}

LONG local_PrintRate(HANDLE, WORD code, void*, DWORD flags, DriverDevmode*, PrinterDataBuffer*,
                     DdmSession* session) {
  // The unit is answered before the session test, so it works without a session. The code matters
  // here because three table rows share this handler.
  if (code == DC_PRINTRATEUNIT) return 1;  // pages per minute
  if (!local_HasSession(flags, session)) return DC_FAILED;
  WORD rate = 0;
  if (ddd_ReadTable(&session->main, 16, 2, 0, &rate) != 0) return DC_FAILED;
  return rate;
}

LONG local_Staple(HANDLE, WORD, void*, DWORD flags, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                  DdmSession* session) {
  // The session is only a gate here; both staple values come from fmap_GetNumber.
  if (!local_HasSession(flags, session) || !(flags & DC_HAVE_PRINTERDATA) || !printerData) return DC_FAILED;
  DWORD unit = 0, enabled = 0;
  if (!fmap_GetNumber(kIdStapleUnit, devmode, printerData, &unit) ||
      !fmap_GetNumber(kIdStapleEnabled, devmode, printerData, &enabled))
    return DC_FAILED;
  // Both values must be exactly 1: unit 2 with enabled 1 answers 0, not DC_FAILED.
  return unit == 1 && enabled == 1 ? 1 : 0;
}

LONG local_Collate(HANDLE, WORD, void*, DWORD, DriverDevmode*, PrinterDataBuffer*, DdmSession*) {
  // An older system gets DC_FAILED, the same answer as a code without a row, rather than 0.
  return dm_IsWinXPOrLater() ? 1 : DC_FAILED;
}

}  // namespace

// The bins (6, 12) join the table with the constraint engine; until then
// they answer -1 as codes without a row.
const DcHandlerRow DcHandlerTable[] = {
    {DC_PAPERNAMES, dc_PaperList},
    {DC_PAPERSIZE, dc_PaperList},
    {DC_PAPERS, dc_PaperList},
    {DC_BINS, dc_BinList},
    {DC_BINNAMES, dc_BinList},
    {DC_ENUMRESOLUTIONS, dc_Resolutions},
    {DC_TRUETYPE, local_TrueType},
    {DC_VERSION, local_Version},
    {DC_DRIVER, local_Driver},
    {DC_SIZE, local_Size},
    {DC_EXTRA, local_Extra},
    {DC_FIELDS, local_Fields},
    {DC_COPIES, local_Copies},
    {DC_DUPLEX, local_Duplex},
    {DC_ORIENTATION, local_Orientation},
    {DC_FILEDEPENDENCIES, local_FileDependencies},
    {DC_MINEXTENT, dc_Extent},
    {DC_MAXEXTENT, dc_Extent},
    {DC_COLORDEVICE, local_ColorDevice},
    {DC_MEDIAREADY, dc_MediaReady},
    {DC_PRINTRATE, local_PrintRate},
    {DC_PRINTRATEPPM, local_PrintRate},
    {DC_PRINTRATEUNIT, local_PrintRate},
    {DC_STAPLE, local_Staple},
    {DC_COLLATE, local_Collate},
    {0, nullptr},
};

// dc_Dispatch: runs the handler whose code equals code as 16 bits.
// Returns its answer, -1 when no row has the code.
LONG dc_Dispatch(HANDLE printer, DWORD code, void* output, DWORD flags, DriverDevmode* devmode,
                 PrinterDataBuffer* printerData, DdmSession* session) {
  // The high word is dropped, so 0x10006 is looked up as 6, and the handler receives this cut key
  // too.
  WORD key = static_cast<WORD>(code);
  // The loop stops at the null handler, not at code 0, so the {0, nullptr} row must stay last; a
  // row placed after it would not be reached.
  for (const DcHandlerRow* row = DcHandlerTable; row->handler; ++row) {
    if (row->code == key) return row->handler(printer, key, output, flags, devmode, printerData, session);
  }
  return DC_FAILED;
}
