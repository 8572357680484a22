// Printer data under keys: the keyed calls keep their values beside the
// plain ones, with the same sizing, access and failure rules, and the
// driver's own key is the one of the plain calls.
#include "spooler-fixture.h"

namespace {

// An empty vector is passed as a null pointer with length 0. The bytes come by value because the
// call takes a non-const pointer.
DWORD local_SetEx(HANDLE printer, const char16_t* key, const char16_t* name, DWORD type, std::vector<BYTE> bytes) {
  return SetPrinterDataExW(printer, key, name, type, bytes.empty() ? nullptr : bytes.data(),
                           static_cast<DWORD>(bytes.size()));
}

// A keyed value's bytes; empty with *status on failure.
std::vector<BYTE> local_GetEx(HANDLE printer, const char16_t* key, const char16_t* name, DWORD* status,
                              DWORD* type = nullptr) {
  DWORD needed = 0;
  *status = GetPrinterDataExW(printer, key, name, type, nullptr, 0, &needed);
  // Asking with no buffer normally answers ERROR_MORE_DATA; success is let through too, for a
  // value of no bytes. Any other status ends here and stays in *status for the test to check.
  if (*status != ERROR_MORE_DATA && *status != ERROR_SUCCESS) return {};
  std::vector<BYTE> bytes(needed);
  *status = GetPrinterDataExW(printer, key, name, type, bytes.data(), needed, &needed);
  if (*status != ERROR_SUCCESS) return {};
  bytes.resize(needed);
  return bytes;
}

}  // namespace

// Stores one name under three keys with different bytes, so that a mix-up between keys would show
// in the value read back.
TEST_F(SpoolerTest, KeyedValuesLiveBesideThePlainOnes) {
  BYTE one = 1, zero = 0;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"printDuplexSupported"), REG_DWORD,
                            (LPBYTE) "\x07\0\0\0", 4), 0u);
  ASSERT_EQ(local_SetEx(printer_, u"DsDriver", u"printDuplexSupported", REG_BINARY, {one}), 0u);
  ASSERT_EQ(local_SetEx(printer_, u"DsSpooler", u"printDuplexSupported", REG_BINARY, {zero}), 0u);
  DWORD status = 0, type = 0;
  // Key and name are both written in another case than when stored, so this also checks that
  // lookup ignores case.
  EXPECT_EQ(local_GetEx(printer_, u"dsdriver", u"PRINTDUPLEXSUPPORTED", &status, &type), std::vector<BYTE>{1});
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(local_GetEx(printer_, u"DsSpooler", u"printDuplexSupported", &status), std::vector<BYTE>{0});
  EXPECT_EQ(value(u"printDuplexSupported"), (std::vector<BYTE>{7, 0, 0, 0}));
  // The driver's own key is the plain calls' one.
  EXPECT_EQ(local_GetEx(printer_, u"PrinterDriverData", u"printDuplexSupported", &status),
            (std::vector<BYTE>{7, 0, 0, 0}));
  // The sharing is checked in the other direction here: a keyed write, with the key in lower case,
  // is read back by the plain call.
  ASSERT_EQ(local_SetEx(printer_, u"printerdriverdata", u"Plain", REG_BINARY, {9}), 0u);
  EXPECT_EQ(value(u"Plain"), std::vector<BYTE>{9});
  // Replacing keeps the place of the first write.
  ASSERT_EQ(local_SetEx(printer_, u"DsDriver", u"printDuplexSupported", REG_BINARY, {zero}), 0u);
  // The rewritten DsDriver value shows 00 instead of 01 yet stays on the second line, ahead of the
  // later Plain. Values of the driver's own key are listed without a key prefix.
  EXPECT_EQ(dump(),
            "printDuplexSupported REG_DWORD 4 07000000\n"
            "DsDriver\\printDuplexSupported REG_BINARY 1 00\n"
            "DsSpooler\\printDuplexSupported REG_BINARY 1 00\n"
            "Plain REG_BINARY 1 09\n");
  // Enumeration walks the driver's key alone.
  WCHAR name[64];
  DWORD nameNeeded = 0, dataNeeded = 0;
  BYTE data[16];
  std::vector<std::u16string> names;
  // The name size is given in bytes, 128 for 64 characters. Any status but success ends the loop,
  // so a value too big for these buffers would cut the list short and fail the comparison below.
  for (DWORD i = 0; EnumPrinterDataW(printer_, i, name, sizeof name, &nameNeeded, &type, data, sizeof data,
                                     &dataNeeded) == ERROR_SUCCESS;
       ++i)
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"printDuplexSupported", u"Plain"}));
}

// Goes through the refusals one by one and ends with a dump, which proves that none of the refused
// or failed writes left anything behind.
TEST_F(SpoolerTest, KeyedCallsSizeRefuseAndFailAsThePlainOnes) {
  ASSERT_EQ(local_SetEx(printer_, u"DsDriver", u"Blob", REG_BINARY, test_Pattern(900, 3, 1, 5)), 0u);
  DWORD needed = 0, type = 0;
  BYTE small[4];
  // Even when the buffer is too small, the full size of 900 is reported, which is what lets a
  // caller size its buffer and try again.
  EXPECT_EQ(GetPrinterDataExW(printer_, u"DsDriver", u"Blob", &type, small, sizeof small, &needed),
            static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 900u);
  // The pointer for the needed size is mandatory, even though the value exists.
  EXPECT_EQ(GetPrinterDataExW(printer_, u"DsDriver", u"Blob", &type, nullptr, 0, nullptr),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD status = 0;
  EXPECT_EQ(local_GetEx(printer_, u"DsDriver", u"Blob", &status), test_Pattern(900, 3, 1, 5));
  local_GetEx(printer_, u"DsDriver", u"Missing", &status);
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Blob exists only under DsDriver: an unknown key and the plain call must both miss it rather
  // than fall back to another key.
  local_GetEx(printer_, u"OtherKey", u"Blob", &status);
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  value(u"Blob", &status);
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  BYTE b = 1;
  // The cast gives both list elements the same type; a bare nullptr beside u"" would keep the
  // list's type from being deduced.
  for (const char16_t* key : {static_cast<const char16_t*>(nullptr), u""}) {
    EXPECT_EQ(SetPrinterDataExW(printer_, key, u"X", REG_BINARY, &b, 1), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetPrinterDataExW(printer_, key, u"X", nullptr, &b, 1, &needed),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(SetPrinterDataExW(printer_, u"K", u"", REG_BINARY, &b, 1), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetPrinterDataExW(printer_, u"K", u"X", REG_BINARY, nullptr, 1),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetPrinterDataExW(reinterpret_cast<HANDLE>(0x7777), u"K", u"X", REG_BINARY, &b, 1),
            static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Handle and key are both bad here, and the handle's error is the one expected, so the handle
  // must be checked before the key.
  EXPECT_EQ(GetPrinterDataExW(nullptr, nullptr, u"X", nullptr, &b, 1, &needed), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // Each failure is armed right before the call meant to meet it, since another printer data call
  // in between could use it up.
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, 1);
  EXPECT_EQ(SetPrinterDataExW(printer_, u"K", u"X", REG_BINARY, &b, 1), static_cast<DWORD>(ERROR_WRITE_FAULT));
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_READ, 1);
  local_GetEx(printer_, u"DsDriver", u"Blob", &status);
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_READ_FAULT));

  addPrinter(u"Locked");
  // Opening the locked printer still succeeds; the refusal comes only when data is written.
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(u"Locked", PLAT_SPL_DENY_DATA_WRITE));
  HANDLE locked = open(u"Locked");
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(SetPrinterDataExW(locked, u"DsDriver", u"X", REG_BINARY, &b, 1), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // An empty text means the printer exists and holds nothing; a missing printer would give "(no
  // printer)".
  EXPECT_EQ(dump(u"Locked"), "");
  EXPECT_EQ(dump(), std::string("DsDriver\\Blob REG_BINARY 900 ") + test_Hex(test_Pattern(900, 3, 1, 5)) + "\n");
}

// The failure is armed for one call: the first AddFormW fails with the chosen error and the same
// form is accepted at the end.
TEST_F(SpoolerTest, AnAddFormCanBeMadeToFail) {
  FORM_INFO_1W form{};
  form.pName = const_cast<LPWSTR>(u"Ticket");
  form.Size = {80000, 150000};
  form.ImageableArea = {0, 0, 80000, 150000};
  plat_SpoolerFailCall(PLAT_SPL_CALL_ADDFORM, 1, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DWORD needed = 0;
  // ERROR_INVALID_FORM_NAME shows that the failed add stored nothing; a stored form would answer
  // this sizing call with ERROR_INSUFFICIENT_BUFFER.
  EXPECT_FALSE(GetFormW(printer_, const_cast<LPWSTR>(u"Ticket"), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  EXPECT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
}
