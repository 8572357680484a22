/*
 * Gives settings tests zeroed devmode and printer-data buffers and reads and writes them as plain
 * numbers and texts. A write first reads the setting to learn its type, converts the number to
 * that type and stores it through the checked setter.
 */
#include "settings-fixture.h"

#include <cstring>

#include "common/fmap.h"
#include "common/units.h"

void SettingsTest::SetUp() {
  DriverTest::SetUp();
  installDriverFiles({"models", "settings-models"});
  startDriverModule(DRV_RESET_LOCALE | DRV_RESET_TRACE);
  // A fatal failure in a called helper returns from that helper alone, so it is tested for here.
  if (HasFatalFailure()) return;
  devmode_.assign(DDM_FULL_DEVMODE_BYTES, 0);
  printerData_.assign(DDM_PRINTERDATA_BYTES, 0);
}

bool SettingsTest::open(const char16_t* printerName, const std::string& db) {
  return openPrinter(printerName, db);
}

bool SettingsTest::read(DDMID id, WORD* type, DdmValue* value, DriverDevmode* devmode) {
  DWORD size = 0;
  alignas(8) BYTE raw[8] = {};
  if (fmap_GetValue(id, devmode ? devmode : dm(), pd(), type, &size, raw) != 0) return false;
  memcpy(value, raw, sizeof *value);
  return true;
}

long SettingsTest::number(DDMID id, DriverDevmode* devmode) {
  WORD type = 0;
  DdmValue v{};
  if (!read(id, &type, &v, devmode)) return -99999;
  return val_GetInt(type, &v);
}

std::u16string SettingsTest::text(DDMID id, DriverDevmode* devmode) {
  WORD type = 0;
  DdmValue v{};
  if (!read(id, &type, &v, devmode) || type != CMN_TYPE_WSTR || !v.text) return u"(unreadable)";
  return v.text;
}

bool SettingsTest::setNumber(DDMID id, long n, DriverDevmode* devmode) {
  WORD type = 0;
  DdmValue v{};
  if (!read(id, &type, &v, devmode)) return false;
  // val_Copy is handed a 32-bit source, and long may be 64 bits wide on the host.
  LONG n32 = static_cast<LONG>(n);
  DdmValue holder{};
  if (!val_Copy(type, &holder, &n32)) return false;
  return ddm_SetValueChecked(id, devmode ? devmode : dm(), pd(), -1, type, &holder) != 0;
}

std::string test_U8(const std::u16string& text) { return test_Ascii(text); }
