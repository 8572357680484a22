// The sample printer's stored settings as the user-interface module writes
// them (default devmode, printer data, N_Dev and TMB blocks, a fixed PRNID,
// font table), for the driver-data library's tests and benchmark. Runs the
// common library's own code, whose field map must be loaded.
#pragma once

#include <string>

#include "platform/platform.h"

// The PRNID every seeded printer gets, and its per-user key.
extern const BYTE ddmtest_PrnId[16];
constexpr const char16_t* DDMTEST_USER_KEY =
    u"Software\\Orim\\Orim Printer Driver Data\\1032547698BADCFE0123456789ABCDEF";

// ddmtest_SeedPrinter: writes the settings of printer name, with a TMB
// payload of tmbBytes bytes (0: an empty one). Empty on success, else what
// failed; *version gets the devmode version word.
std::string ddmtest_SeedPrinter(const char16_t* name, DWORD tmbBytes, WORD* version);

// ddmtest_StoredPrivateText: a text of the NonDevBlock (by DDMID) as the
// driver's own reader loads it from the printer's store (storeType 2) or
// the user's (3); "(none)" when the store cannot be read.
std::u16string ddmtest_StoredPrivateText(const char16_t* name, int storeType, WORD ddmid);
