// The spooler a process keeps in memory: once a printer's files have
// settled (past the file system's clock tick of their last change, so this
// process answers from its copy), what another process writes - a value,
// a keyed value, chunked data, the printer's driver information - is seen
// at the next call through the handle this process already holds.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "common/text.h"
#include "common/spl.h"
#include "spooler-fixture.h"
#include "peer-process.h"

namespace {

void local_LetFilesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

// The other process's own handle of the printer.
HANDLE local_OpenOwn() {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer, &defaults);
  return printer;
}

std::vector<BYTE> local_Keyed(HANDLE printer, const char16_t* key, const char16_t* name) {
  DWORD needed = 0;
  DWORD type = 0;
  GetPrinterDataExW(printer, key, name, &type, nullptr, 0, &needed);
  std::vector<BYTE> out(needed);
  if (GetPrinterDataExW(printer, key, name, &type, out.data(), needed, &needed) != ERROR_SUCCESS) out.clear();
  return out;
}

std::vector<BYTE> local_Chunked(HANDLE printer) {
  DWORD size = 0;
  void* data = nullptr;
  std::vector<BYTE> out;
  if (spl_GetChunkedData(printer, &size, SPL_KIND_PRINTERDATA, 0, &data, FALSE)) {
    out.assign(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
    cmn_SafeGlobalFree(data);
  }
  return out;
}

std::u16string local_HelpFile(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed)) return u"(none)";
  DRIVER_INFO_3W info;
  memcpy(&info, buffer.data(), sizeof info);
  return info.pHelpFile ? std::u16string(info.pHelpFile) : std::u16string();
}

DWORD local_Enumerated(HANDLE printer) {
  DWORD count = 0;
  WCHAR name[128];
  BYTE data[64];
  DWORD nameNeeded = 0, dataNeeded = 0, type = 0;
  // The chunks do not fit the buffer: they count all the same.
  for (DWORD status = ERROR_SUCCESS; status == ERROR_SUCCESS || status == ERROR_MORE_DATA; ++count)
    status = EnumPrinterDataW(printer, count, name, sizeof name, &nameNeeded, &type, data, sizeof data, &dataNeeded);
  return count - 1;
}

}  // namespace

TEST_F(SpoolerTest, AnotherProcessesWritesAreSeenThroughAKeptCopy) {
  DWORD one = 1;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Level"), REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            ERROR_SUCCESS);
  ASSERT_EQ(SetPrinterDataExW(printer_, u"DsDriver", u"printColor", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            ERROR_SUCCESS);
  const std::vector<BYTE> firstChunks = test_Pattern(2000, 3, 1, 5);
  ASSERT_TRUE(spl_SetChunkedData(printer_, firstChunks.data(), static_cast<DWORD>(firstChunks.size()),
                                 SPL_KIND_PRINTERDATA));
  ASSERT_TRUE(plat_SpoolerSetHelpFile(kPrinter, u"c:\\driver\\first.hlp"));
  local_LetFilesSettle();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(value(u"Level"), (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(local_Keyed(printer_, u"DsDriver", u"printColor"), (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(local_Chunked(printer_), firstChunks);
    EXPECT_EQ(local_HelpFile(printer_), u"c:\\driver\\first.hlp");
  }
  const DWORD valuesBefore = local_Enumerated(printer_);

  // A value of the driver's key.
  ASSERT_EQ(test_InOtherProcess([] {
              HANDLE own = local_OpenOwn();
              DWORD two = 2;
              DWORD status = SetPrinterDataW(own, const_cast<LPWSTR>(u"Level"), REG_DWORD,
                                             reinterpret_cast<BYTE*>(&two), 4);
              ClosePrinter(own);
              return static_cast<int>(status);
            }),
            0);
  EXPECT_EQ(value(u"Level"), (std::vector<BYTE>{2, 0, 0, 0}));
  local_LetFilesSettle();

  // A value under a key of its own, and one more value to enumerate.
  ASSERT_EQ(test_InOtherProcess([] {
              HANDLE own = local_OpenOwn();
              DWORD zero = 0;
              DWORD a = SetPrinterDataExW(own, u"DsDriver", u"printColor", REG_DWORD,
                                          reinterpret_cast<BYTE*>(&zero), 4);
              DWORD b = SetPrinterDataW(own, const_cast<LPWSTR>(u"Added"), REG_DWORD,
                                        reinterpret_cast<BYTE*>(&zero), 4);
              ClosePrinter(own);
              return a == ERROR_SUCCESS && b == ERROR_SUCCESS ? 0 : 1;
            }),
            0);
  EXPECT_EQ(local_Keyed(printer_, u"DsDriver", u"printColor"), (std::vector<BYTE>{0, 0, 0, 0}));
  EXPECT_EQ(local_Enumerated(printer_), valuesBefore + 1);
  local_LetFilesSettle();

  // Chunked data of another size and other bytes.
  const std::vector<BYTE> secondChunks = test_Pattern(3100, 7, 2, 9);
  ASSERT_EQ(test_InOtherProcess([&secondChunks] {
              HANDLE own = local_OpenOwn();
              BOOL ok = spl_SetChunkedData(own, secondChunks.data(), static_cast<DWORD>(secondChunks.size()),
                                           SPL_KIND_PRINTERDATA);
              ClosePrinter(own);
              return ok ? 0 : 1;
            }),
            0);
  EXPECT_EQ(local_Chunked(printer_), secondChunks);
  local_LetFilesSettle();

  // The printer's driver information.
  ASSERT_EQ(test_InOtherProcess([] { return plat_SpoolerSetHelpFile(u"Orim Office", u"c:\\driver\\second.hlp") ? 0 : 1; }),
            0);
  EXPECT_EQ(local_HelpFile(printer_), u"c:\\driver\\second.hlp");
}

TEST_F(SpoolerTest, ChangesWithinTheClockTickOfTheLastAreSeen) {
  // Each write of the other process replaces the files with others of the
  // same size, read at once (within the tick of the last change): the bytes
  // tell every change, whether or not the stamp does.
  HANDLE ansi = nullptr;
  ASSERT_TRUE(OpenPrinterA(const_cast<LPSTR>("Orim Office"), &ansi, nullptr));
  for (DWORD round = 0; round < 12; ++round) {
    const DWORD level = round % 3;  // a value seen before comes back too
    const DWORD attributes = PRINTER_ATTRIBUTE_LOCAL | (round % 2 ? PRINTER_ATTRIBUTE_SHARED : 0);
    ASSERT_EQ(test_InOtherProcess([level, attributes] {
                HANDLE own = local_OpenOwn();
                DWORD copy = level;
                DWORD status = SetPrinterDataW(own, const_cast<LPWSTR>(u"Level"), REG_DWORD,
                                               reinterpret_cast<BYTE*>(&copy), 4);
                DWORD needed = 0;
                GetPrinterW(own, 2, nullptr, 0, &needed);
                std::vector<BYTE> two(needed);
                PRINTER_INFO_2W info{};
                if (GetPrinterW(own, 2, two.data(), needed, &needed)) {
                  memcpy(&info, two.data(), sizeof info);
                  info.Attributes = attributes;
                  info.pDevMode = nullptr;
                  if (!SetPrinterW(own, 2, reinterpret_cast<BYTE*>(&info), 0)) status = 1;
                } else {
                  status = 1;
                }
                ClosePrinter(own);
                return static_cast<int>(status);
              }),
              0) << round;
    EXPECT_EQ(value(u"Level"), (std::vector<BYTE>{static_cast<BYTE>(level), 0, 0, 0})) << round;
    BYTE bytes[4] = {};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataA(ansi, const_cast<LPSTR>("Level"), &type, bytes, sizeof bytes, &needed), ERROR_SUCCESS);
    EXPECT_EQ(bytes[0], level) << round;
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> two(needed);
    ASSERT_TRUE(GetPrinterW(printer_, 2, two.data(), needed, &needed));
    PRINTER_INFO_2W info;
    memcpy(&info, two.data(), sizeof info);
    EXPECT_EQ(info.Attributes, attributes) << round;
  }
  ClosePrinter(ansi);
}

TEST_F(SpoolerTest, AFormAnotherProcessAddsIsSeenThroughTheKeptList) {
  auto formExists = [this](const char16_t* name) {
    DWORD needed = 0;
    GetFormW(printer_, const_cast<LPWSTR>(name), 1, nullptr, 0, &needed);
    return needed > 0;
  };
  EXPECT_TRUE(formExists(u"A4"));
  local_LetFilesSettle();
  // Twice: the second answer comes from the kept list.
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(formExists(u"Kept Form"));
  ASSERT_EQ(test_InOtherProcess([] {
              HANDLE own = local_OpenOwn();
              FORM_INFO_1W form{FORM_USER, const_cast<LPWSTR>(u"Kept Form"), PLAT_FORM_SIZE{100000, 150000},
                                PLAT_FORM_RECT{0, 0, 100000, 150000}};
              BOOL ok = AddFormW(own, 1, reinterpret_cast<BYTE*>(&form));
              ClosePrinter(own);
              return ok ? 0 : 1;
            }),
            0);
  EXPECT_TRUE(formExists(u"Kept Form"));
  local_LetFilesSettle();
  ASSERT_EQ(test_InOtherProcess([] {
              HANDLE own = local_OpenOwn();
              BOOL ok = DeleteFormW(own, const_cast<LPWSTR>(u"Kept Form"));
              ClosePrinter(own);
              return ok ? 0 : 1;
            }),
            0);
  EXPECT_FALSE(formExists(u"Kept Form"));
}
