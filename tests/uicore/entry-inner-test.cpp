// The entry points' inner operations over the module's static build: the
// error texts of the print query, the model's forms, the private settings
// with the fax section, and the upgrade without its full flag.
#include <cstring>
#include <string>
#include <vector>
#include <functional>

#include "common/devmode.h"
#include "common/module.h"
#include "common/ndev.h"
#include "common/spl.h"
#include "uicore-inner.h"
#include "ui.h"

namespace {

using EntryInnerTest = UiInnerTest;

// One row of the table. The text "untouched" doubles as a mark: the buffer keeps its earlier
// content and the call returns 0. The needed size counts the terminator, so the 26 characters of
// "Invalid DEVMODE structure." need 27.
struct ErrorTextCase {
  const char* what;
  DWORD size;                                              // of the buffer given
  bool withBuffer;
  std::function<int(WCHAR*, DWORD, DWORD*)> format;        // the call
  std::u16string text;                                     // what the buffer holds
  DWORD needed;
};

// Packs loose arguments into the va_list that ui_FormatErrorTextV takes, so each row can pass its
// own insertions. The arguments must match the escapes in type, as nothing converts them on the
// way.
int local_Format(HMODULE resources, WCHAR* buffer, DWORD size, DWORD* needed, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = ui_FormatErrorTextV(resources, buffer, size, needed, format, args);
  va_end(args);
  return written;
}

}  // namespace

TEST_F(EntryInnerTest, ErrorTextsByEscapeAndSize) {
  HMODULE res = cmn_GetResourceModule();
  ASSERT_NE(res, nullptr);
  const auto plain = [res](const WCHAR* format) {
    return [res, format](WCHAR* b, DWORD s, DWORD* n) { return local_Format(res, b, s, n, format); };
  };
  // The needed size is that of the whole text even when the buffer cuts it: with size 10, nine
  // characters and the terminator fit, yet 27 is reported. "x=123456" likewise needs 9 but leaves
  // "x=123" in a buffer of 6. An unknown escape loses its percent sign and keeps its letter, and a
  // lone percent sign at the end disappears.
  const ErrorTextCase cases[] = {
      {"cut to the buffer", 10, true, plain(UI_TEXT_INVALID_DEVMODE), u"Invalid D", 27},
      {"exact", 27, true, plain(UI_TEXT_INVALID_DEVMODE), u"Invalid DEVMODE structure.", 27},
      {"one short", 26, true, plain(UI_TEXT_INVALID_DEVMODE), u"Invalid DEVMODE structure", 27},
      {"room for the terminator", 1, true, plain(UI_TEXT_INVALID_DEVMODE), u"", 27},
      {"size 0", 0, true, plain(UI_TEXT_INVALID_DEVMODE), u"untouched", 27},
      {"no buffer", 40, false, plain(UI_TEXT_INVALID_DEVMODE), u"untouched", 27},
      {"null format", 40, true, plain(nullptr), u"", 1},
      {"resource string", 40, true,
       [res](WCHAR* b, DWORD s, DWORD* n) { return local_Format(res, b, s, n, u"[%!]", 265u); },
       u"[Orim Printer Driver]", 22},
      {"unknown resource string", 40, true,
       [res](WCHAR* b, DWORD s, DWORD* n) { return local_Format(res, b, s, n, u"[%!]", 65000u); }, u"[]", 3},
      {"no resource module", 40, true,
       [](WCHAR* b, DWORD s, DWORD* n) { return local_Format(nullptr, b, s, n, u"[%!]", 265u); }, u"[]", 3},
      {"texts", 40, true,
       [res](WCHAR* b, DWORD s, DWORD* n) {
         // A null text is inserted as one blank, which makes 8 characters and the terminator. The
         // cast gives the variadic call a pointer of the type that %s reads.
         return local_Format(res, b, s, n, u"%s|%s", u"Tray 1", static_cast<const WCHAR*>(nullptr));
       },
       u"Tray 1| ", 9},
      {"character", 40, true, [res](WCHAR* b, DWORD s, DWORD* n) { return local_Format(res, b, s, n, u"<%c>", 'Z'); },
       u"<Z>", 4},
      {"numbers", 60, true,
       [res](WCHAR* b, DWORD s, DWORD* n) {
         return local_Format(res, b, s, n, u"%X %x %u %d", 0xBEEFu, 0xBEEFu, 4294967295u, -5);
       },
       u"BEEF beef 4294967295 -5", 24},
      {"other escapes", 40, true, plain(u"100%% %q%"), u"100% q", 7},
      {"a cut inside an insertion", 6, true,
       [res](WCHAR* b, DWORD s, DWORD* n) { return local_Format(res, b, s, n, u"x=%d", 123456); }, u"x=123", 9},
  };
  for (const ErrorTextCase& c : cases) {
    SCOPED_TRACE(c.what);
    WCHAR buffer[64];
    // The known content shows whether a call wrote to the buffer at all; with size 0 or no buffer
    // it must survive.
    std::memcpy(buffer, u"untouched", sizeof u"untouched");
    // A start value that no row expects, so a call that leaves the needed size unset fails its
    // row.
    DWORD needed = 12345;
    const int written = c.format(c.withBuffer ? buffer : nullptr, c.size, &needed);
    EXPECT_EQ(std::u16string(buffer), c.text);
    EXPECT_EQ(needed, c.needed);
    // The return value counts the characters stored, without the terminator and after any cut: 9
    // for "Invalid D", not 26.
    EXPECT_EQ(written, c.text == u"untouched" ? 0 : static_cast<int>(c.text.size()));
  }
  // The needed size may be left out.
  WCHAR buffer[8];
  EXPECT_EQ(ui_FormatErrorText(res, buffer, 8, nullptr, u"abc"), 3);
}

TEST_F(EntryInnerTest, FormsOfThePapersTheSpoolerLacks) {
  // Lists the names in the spooler's order, which the checks below rely on to tell which form came
  // last.
  const auto userForms = [this] {
    std::vector<std::string> names;
    DWORD needed = 0, count = 0;
    EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> all(needed);
    EXPECT_TRUE(EnumFormsW(printer_, 1, all.data(), needed, &needed, &count));
    for (DWORD i = 0; i < count; ++i) {
      FORM_INFO_1W form;
      std::memcpy(&form, all.data() + i * sizeof form, sizeof form);
      if (!(form.Flags & FORM_BUILTIN)) names.push_back(test_Ascii(form.pName));
    }
    return names;
  };
  EXPECT_EQ(ui_RegisterForms(nullptr, session_), 0);
  EXPECT_EQ(ui_RegisterForms(printer_, nullptr), 0);
  // The first form is refused: the answer is 0, the next one still comes.
  plat_SpoolerFailCall(PLAT_SPL_CALL_ADDFORM, 1, ERROR_WRITE_FAULT);
  EXPECT_EQ(ui_RegisterForms(printer_, session_), 0);
  // The twenty custom-size papers give their slots' forms.
  std::vector<std::string> slots;
  for (int slot = 1; slot <= 20; ++slot) slots.push_back("Custom Size " + std::to_string(slot));
  EXPECT_EQ(userForms(), slots);
  // The second run adds just the form refused before. It lands behind the twenty slots, at index
  // 20, because those were already there.
  EXPECT_EQ(ui_RegisterForms(printer_, session_), 1);
  const std::vector<std::string> both = userForms();
  ASSERT_EQ(both.size(), 21u);
  EXPECT_EQ(both[20].substr(0, 8), "Postcard");
  // Nothing more to add.
  EXPECT_EQ(ui_RegisterForms(printer_, session_), 1);
  EXPECT_EQ(userForms(), both);
}

// The form list read once: every form the spooler lists, found by its name
// as GetFormW finds it (without regard to case), and nothing for a name
// that is only a part or more of one.
TEST_F(EntryInnerTest, TheFormListFindsAFormAsTheSpoolerDoes) {
  UiFormList forms;
  ui_ReadFormList(printer_, &forms);
  DWORD needed = 0, count = 0;
  EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
  // Stops here on an empty list, since two empty lists would agree on their count and prove
  // nothing.
  ASSERT_GT(forms.count, 0u);
  std::vector<BYTE> all(needed);
  ASSERT_TRUE(EnumFormsW(printer_, 1, all.data(), needed, &needed, &count));
  EXPECT_EQ(forms.count, count);
  struct Case {
    const char16_t* name;
    const char16_t* found;  // the listed name, or null
  };
  const Case cases[] = {
      {u"A4", u"A4"},          {u"a4", u"A4"},   {u"LETTER", u"Letter"}, {u"A", nullptr},
      {u"A4 ", nullptr},       {u"", nullptr},   {u"Letterx", nullptr},
  };
  for (const Case& c : cases) {
    const FORM_INFO_1W* form = ui_FindListedForm(&forms, c.name);
    DWORD spoolerNeeded = 0;
    // With no buffer given, GetFormW fails even for a form it knows, and then reports
    // ERROR_INSUFFICIENT_BUFFER. That error therefore counts as found, and it has to be read
    // straight after the failed call.
    const BOOL spoolerHas = GetFormW(printer_, const_cast<LPWSTR>(c.name), 1, nullptr, 0, &spoolerNeeded) ||
                            GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    EXPECT_EQ(form != nullptr, spoolerHas != FALSE) << test_Ascii(c.name);
    if (c.found) {
      ASSERT_NE(form, nullptr) << test_Ascii(c.name);
      EXPECT_EQ(std::u16string(form->pName), c.found);
    } else {
      EXPECT_EQ(form, nullptr) << test_Ascii(c.name);
    }
  }
  EXPECT_EQ(ui_FindListedForm(&forms, nullptr), nullptr);
  EXPECT_EQ(ui_FindListedForm(nullptr, u"A4"), nullptr);
  // Freeing also resets the pointer and the count, so the same structure can be read into again
  // below.
  ui_FreeFormList(&forms);
  EXPECT_EQ(forms.forms, nullptr);
  EXPECT_EQ(forms.count, 0u);
  // A spooler that gives none leaves the list empty.
  ui_ReadFormList(nullptr, &forms);
  EXPECT_EQ(forms.count, 0u);
  EXPECT_EQ(ui_FindListedForm(&forms, u"A4"), nullptr);
}

TEST_F(EntryInnerTest, PrivateSettingsWithTheFaxSection) {
  std::vector<BYTE> settings = defaults();
  BYTE* nonDev = settings.data() + DM_EXCHANGE_BYTES;
  // Bytes 100 to 199 each hold their own index, so a load that drops or shifts them shows up. The
  // loaded settings start as zeros, which leaves the store as the source of the pattern.
  for (DWORD i = 100; i < 200; ++i) nonDev[i] = static_cast<BYTE>(i);
  const std::vector<BYTE> section = test_FaxSection(2);
  ASSERT_EQ(fax_SaveSendList(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, dm(settings),
                             static_cast<WORD>(section.size()), section.data()),
            1);
  std::vector<BYTE> loaded(DM_FULL_BYTES, 0);
  WORD size = 0;
  BYTE* extra = nullptr;
  ASSERT_EQ(fax_LoadSendList(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, dm(loaded), &size, &extra), 1);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(std::vector<BYTE>(extra, extra + size), section);
  // The loaded section is global memory that passes to the caller, who has to free it.
  GlobalFree(extra);
  EXPECT_EQ(std::vector<BYTE>(loaded.begin() + DM_EXCHANGE_BYTES + 100, loaded.begin() + DM_EXCHANGE_BYTES + 200),
            std::vector<BYTE>(nonDev + 100, nonDev + 200));

  // No extra data: none saved, none loaded.
  ASSERT_EQ(fax_SaveSendList(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, dm(settings), 0, nullptr), 1);
  // The size and the pointer still hold the first load's values here, so the zero and the null
  // checked next must come from this call.
  ASSERT_EQ(fax_LoadSendList(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, dm(loaded), &size, &extra), 1);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(extra, nullptr);
  // A length without data is refused, whereas length 0 without data is a valid save.
  EXPECT_EQ(fax_SaveSendList(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, dm(settings), 10, nullptr), 0);
  EXPECT_EQ(fax_LoadSendList(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, nullptr, &size, &extra), 0);

  // A section past 65,535 bytes cannot be the sheet's extra data.
  const std::vector<BYTE> large = test_FaxSection(87);
  ASSERT_GT(large.size(), 65535u);
  // Stored through the lower call because its size is a DWORD; fax_SaveSendList takes a WORD,
  // which cannot carry a length above 65,535.
  ASSERT_TRUE(ndev_SaveSettings(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, large.data(),
                                static_cast<DWORD>(large.size()), nonDev, nullptr, 0));
  // A value other than 0 shows that the failing load itself clears the size.
  size = 7;
  EXPECT_EQ(fax_LoadSendList(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, dm(loaded), &size, &extra), 0);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(extra, nullptr);
  // The counts 86 and 87 sit on either side of the limit, and the assertions on their sizes keep
  // that true if the section's layout changes.
  const std::vector<BYTE> largest = test_FaxSection(86);
  ASSERT_LE(largest.size(), 65535u);
  ASSERT_TRUE(ndev_SaveSettings(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, largest.data(),
                                static_cast<DWORD>(largest.size()), nonDev, nullptr, 0));
  EXPECT_EQ(fax_LoadSendList(printer_, session_, nullptr, NDEV_STORE_PRINTER_DATA, dm(loaded), &size, &extra), 1);
  EXPECT_EQ(size, largest.size());
  GlobalFree(extra);
}

TEST_F(EntryInnerTest, UpgradeWithoutItsFullFlagMakesOnlyTheFontTable) {
  EXPECT_EQ(upg_UpgradePrinterData(nullptr, session_, TRUE), 0);
  EXPECT_EQ(upg_UpgradePrinterData(printer_, nullptr, TRUE), 0);
  // Without the flag the call still succeeds, but the chunked printer data stays absent while the
  // font table can be read back.
  EXPECT_EQ(upg_UpgradePrinterData(printer_, session_, FALSE), 1);
  DWORD size = 0;
  void* holder = nullptr;
  EXPECT_TRUE(spl_GetChunkedData(printer_, &size, SPL_KIND_FONTSUB, 0, &holder, FALSE));
  GlobalFree(holder);
  EXPECT_FALSE(spl_GetChunkedData(printer_, &size, SPL_KIND_PRINTERDATA, 0, &holder, FALSE));
  // The printer refuses data writes: the full upgrade fails.
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kInnerPrinter, PLAT_SPL_DENY_DATA_WRITE));
  EXPECT_EQ(upg_UpgradePrinterData(printer_, session_, TRUE), 0);
  // Access has to be given back before the next call, which shows that a failed full upgrade can
  // be repeated with success on the same printer.
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kInnerPrinter, 0));
  EXPECT_EQ(upg_UpgradePrinterData(printer_, session_, TRUE), 1);
  EXPECT_TRUE(spl_GetChunkedData(printer_, &size, SPL_KIND_PRINTERDATA, 0, &holder, FALSE));
  GlobalFree(holder);
}
