/*
 * Prepares a printer on the sample model inside the test program itself and gives the tests their
 * input: settings blocks built from the model's defaults, made-up fax sections and readable dumps
 * of setting values. Set-up opens the printer before it builds and stores the defaults, since both
 * steps work on the opened printer. The job contexts' lock is made last and deleted first.
 */
#include "uicore-inner.h"

#include <cstring>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/ndev.h"
#include "common/values.h"
#include "ui-actctx.h"

void UiInnerTest::SetUp() {
  DriverTest::SetUp();
  if (HasFatalFailure()) return;
  installDriverFiles({"models"});
  startDriverModule(DRV_RESET_LOCALE | DRV_RESET_TRACE);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openPrinter(kInnerPrinter, "ORIMC5.DDD"));
  storeDefault(defaults());
  docev_InitLock();
}

void UiInnerTest::TearDown() {
  docev_DeleteLock();
  // As the module's detach does: the activation context made on first use.
  ui_ReleaseModuleActCtx();
  DriverTest::TearDown();
}

std::vector<BYTE> UiInnerTest::defaults(std::initializer_list<std::pair<DDMID, long>> settings) {
  std::vector<BYTE> bytes(PESC_SETTINGS_BYTES, 0);
  EXPECT_TRUE(ddm_BuildDefaults(session_, dm(bytes), nullptr, kInnerPrinter));
  // The helper writes each number in the field's own type, so callers can pass plain longs
  // whatever the field's width.
  for (const auto& [id, value] : settings) EXPECT_TRUE(test_SetTypedNumber(dm(bytes), nullptr, id, value)) << id;
  return bytes;
}

void UiInnerTest::storeDefault(const std::vector<BYTE>& settings) {
  DWORD needed = 0;
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  ASSERT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
  // As SetPrinterW at level 2 takes the whole record, everything but the devmode is handed back as
  // it was read.
  PRINTER_INFO_2W info;
  std::memcpy(&info, buffer.data(), sizeof info);
  // Only the public part and driver part of the block up to CMN_DEVMODE_SIZE are stored; settings
  // has to be at least that long.
  std::vector<BYTE> devmode(settings.begin(), settings.begin() + CMN_DEVMODE_SIZE);
  info.pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&info), 0));
}

long UiInnerTest::number(std::vector<BYTE>& settings, DDMID id) {
  LONG value = 0;
  return docev_ReadNumber(dm(settings), nullptr, id, &value) ? value : -99999;
}

std::vector<BYTE> test_FaxSection(WORD count) {
  std::vector<BYTE> section(NDEV_FAX_HEADER_BYTES + NDEV_FAX_ENTRY_BYTES * count, 0);
  const char16_t tag[] = u"RFAX001";
  // sizeof takes the terminator along: eight characters, 16 bytes.
  std::memcpy(section.data(), tag, sizeof tag);
  // The count is stored low byte first: 87 gives 57 00, and 300 would give 2C 01.
  section[NDEV_FAX_COUNT_OFFSET] = static_cast<BYTE>(count);
  section[NDEV_FAX_COUNT_OFFSET + 1] = static_cast<BYTE>(count >> 8);
  // The index runs from the start of the section, not of the entries, so the first entry byte has
  // the value of the header size's low byte.
  for (size_t i = NDEV_FAX_HEADER_BYTES; i < section.size(); ++i) section[i] = static_cast<BYTE>(i);
  return section;
}

std::vector<std::string> test_SettingEntries(const SettingValue* values, WORD count) {
  std::vector<std::string> out;
  for (WORD i = 0; i < count; ++i) {
    const SettingValue& v = values[i];
    // An id of 0 marks an empty entry. It is passed over, not taken as the end, so entries after
    // it are still listed.
    if (v.id == 0) continue;
    if (v.type == CMN_TYPE_WSTR)
      out.push_back(std::to_string(v.id) + "=\"" + (v.value.text ? test_Utf8(v.value.text) : "(dropped)") + "\"");
    else
      out.push_back(std::to_string(v.id) + "=" + std::to_string(val_GetUInt(v.type, &v.value)));
  }
  return out;
}

std::string test_SettingText(const SettingValue* value) {
  if (!value || value->type != CMN_TYPE_WSTR || !value->value.text) return "(none)";
  return test_Utf8(value->value.text);
}
