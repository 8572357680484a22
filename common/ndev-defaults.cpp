// The default NonDevBlock, and the completion of a stored block of an older,
// shorter layout by it.
#include <cstring>
#include <vector>

#include "common/defaults.h"
#include "common/migrate.h"
#include "common/ndev.h"
#include "common/session.h"
#include "common/usr.h"

// ndev_GetDefaultNonDevDataFor: the NonDevBlock of a default devmode.
// out: 3888 bytes. Returns 1, or 0.
BOOL ndev_GetDefaultNonDevDataFor(DdmSession* session, BYTE* out) {
  if (!session || !out) return FALSE;
  std::vector<BYTE> devmode(DDM_FULL_DEVMODE_BYTES);
  if (!ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(devmode.data()), nullptr, DM_DUMMY_PRINTER_NAME))
    return FALSE;
  std::memcpy(out, devmode.data() + CMN_DEVMODE_SIZE, NDEV_BLOCK_BYTES);
  return TRUE;
}

// ndev_GetDefaultNonDevData: the default NonDevBlock for the printer's model.
// out: 3888 bytes. Returns 1, or 0.
BOOL ndev_GetDefaultNonDevData(HANDLE printer, BYTE* out) {
  if (!printer || !out) return FALSE;
  DdmSession* session = ddm_OpenSession(printer);
  if (!session) return FALSE;
  const BOOL ok = ndev_GetDefaultNonDevDataFor(session, out);
  ddm_CloseSession(session);
  return ok;
}

// ndev_CompleteOlderNonDev: defaults under an older NDEV001 section.
// Returns 1 (nothing needed or filled), 0 when the defaults failed.
BOOL ndev_CompleteOlderNonDev(HANDLE printer, DdmSession* session, std::span<const std::byte> section,
                              BYTE* nonDev) {
  if (!nonDev) return FALSE;
  if (section.size() < NDEV_SECTION_HEADER_BYTES) return TRUE;
  for (size_t i = 0; i < NDEV_TAG_BYTES / 2; ++i) {
    const WCHAR expected = NDEV_TAG_NONDEV[i];
    if (usr_GetLe(section, 2 * i, 2) != expected) return TRUE;
    if (expected == 0) break;
  }
  if (usr_GetLe(section, NDEV_TAG_BYTES, 4) >= NDEV_VERSION) return TRUE;
  return session ? ndev_GetDefaultNonDevDataFor(session, nonDev) : ndev_GetDefaultNonDevData(printer, nonDev);
}
