// Locks over one printer's stored data shared by every process that works
// on it: named mutexes of the driver's own, one per printer and kind of
// data. A lock is taken with a bounded wait; a process that ends while it
// holds one lets it go (the next taker finds it abandoned and takes it).
#pragma once

#include "platform/wintypes.h"

// How long a taker waits for a lock another process holds.
constexpr DWORD CMN_LOCK_WAIT_MS = 5000;
// Characters of a lock name, its end included.
constexpr DWORD CMN_LOCK_NAME_CHARS = 320;

// The kinds of lock: the chunked values of the printer's data (one lock for
// every user of the machine) and the favourites of the user (one for the
// user's session).
enum CmnLockKind : DWORD {
  CMN_LOCK_PRINTER_DATA = 0,
  CMN_LOCK_FAVORITES = 1,
};

// cmn_PrinterLockName: the mutex name of the printer's lock of kind:
// "Global\PrnDrvData.<printer>" or "Local\PrnDrvFavorites.<printer>", each
// '\' of the printer's name written as '/'. 1, or 0 (bad printer handle,
// unknown kind, a name that does not fit in outChars).
BOOL cmn_PrinterLockName(HANDLE printer, DWORD kind, WCHAR* out, DWORD outChars);

// cmn_LockPrinter: takes the printer's lock of kind within waitMs. Returns
// the held mutex for cmn_UnlockPrinter, or null (the lock could not be made
// or was not had in time; the last error says which: WAIT_TIMEOUT's 258 for
// a lock held too long).
HANDLE cmn_LockPrinter(HANDLE printer, DWORD kind, DWORD waitMs);
// cmn_UnlockPrinter: lets go of a lock of cmn_LockPrinter (nothing for null).
void cmn_UnlockPrinter(HANDLE lock);
