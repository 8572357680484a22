// Saving field-map sessions: what reaches the spooler and the registry,
// compared with golden text, and what a reopened session reads back; the
// printer's data lock the save shares with the driver.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ddm-fixture.h"
#include "ddm-seed.h"
#include "common/lock.h"
#include "common/ndev.h"
#include "host-print.h"

namespace {

constexpr const char16_t* kUserKey = DDMTEST_USER_KEY;
// DMAID 0x0203, the NonDevBlock text the changes set, is DDMID 0x0703.
constexpr WORD kSavedTextDdmid = 0x0703;

class DdmSaveTest : public DdmTest {
 protected:
  // Forks a process that opens the printer, takes its data lock (waiting up
  // to waitMs) and writes 'y' (had it) or 'n' to the pipe end tell; with hold
  // it keeps the lock until it is killed, else it ends at once. The child's
  // id, or -1 when there is no fork.
  static pid_t forkLockTaker(int tell, DWORD waitMs, bool hold) {
    const pid_t child = fork();
    if (child != 0) return child;
    HANDLE printer = nullptr;
    HANDLE lock = OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr)
                      ? cmn_LockPrinter(printer, CMN_LOCK_PRINTER_DATA, waitMs)
                      : nullptr;
    if (write(tell, lock ? "y" : "n", 1) != 1) _exit(2);
    if (hold) sleep(60);
    _exit(0);
  }

  // *holder: a child that takes the printer's data lock and holds it until
  // killed; back once it has it.
  static void startLockHolder(const int ready[2], pid_t* holder) {
    *holder = forkLockTaker(ready[1], CMN_LOCK_WAIT_MS, true);
    ASSERT_GE(*holder, 0);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
  }

  // What a save left: the printer's data, its devmode at a level, and the
  // per-user tree.
  std::string stores(DWORD level) {
    return "[printer data]\n" + test_DumpPrinterData(kPrinter) + "[devmode level " + std::to_string(level) + "]\n" +
           test_HexOf(storedDevmode(kPrinter, level)) + "\n[registry]\n" + test_DumpUserKeys(kUserKey);
  }
  // Changes of every kind: a devmode value, a NonDevBlock text, a
  // printer-data value and a text of the per-user record.
  void change(DDMHANDLE h) {
    ASSERT_EQ(ddm_.setValue(h, 0x0102, 7), 1);
    ASSERT_EQ(ddm_.setStringData(h, 0x0203, "Saved", 5), 1);
    ASSERT_EQ(ddm_.setValue(h, 0x0403, 2), 1);
    ASSERT_EQ(ddm_.setStringData(h, 0x0409, "Sales", 5), 1);
  }
  // A user's save leaves the printer's data (0x0403) as it was.
  void expectChanged(DDMHANDLE h, bool printerData) {
    DWORD v = 0;
    ASSERT_EQ(ddm_.getValue(h, 0x0102, &v), 1);
    EXPECT_EQ(v, 7u);
    ASSERT_EQ(ddm_.getValue(h, 0x0403, &v), 1);
    EXPECT_EQ(v, printerData ? 2u : 0u);
    CHAR text[130];
    DWORD size = sizeof text;
    ASSERT_EQ(ddm_.getStringData(h, 0x0203, text, &size), 1);
    EXPECT_STREQ(text, "Saved");
    size = sizeof text;
    ASSERT_EQ(ddm_.getStringData(h, 0x0409, text, &size), 1);
    EXPECT_STREQ(text, "Sales");
  }
  static std::string golden(const char* name) { return std::string(DRV_DDMBRIDGE_TEST_DATA) + "/" + name; }
};

TEST_F(DdmSaveTest, TheAdministratorsSaveWritesThePrinterDefaults) {
  DDMHANDLE h = open(kPrinterA, DDM_MODE_ADMINISTRATOR);
  ASSERT_NE(h, nullptr);
  change(h);
  ASSERT_EQ(ddm_.saveData(h), 1);
  test_CompareGolden(stores(8), golden("save-administrator.txt"));
  // The driver's own reader finds the saved NonDevBlock.
  EXPECT_EQ(ddmtest_StoredPrivateText(kPrinter, NDEV_STORE_PRINTER_DATA, kSavedTextDdmid), u"Saved");
  close(h);
  DDMHANDLE again = open(kPrinterA, DDM_MODE_ADMINISTRATOR);
  ASSERT_NE(again, nullptr);
  expectChanged(again, true);
}

TEST_F(DdmSaveTest, TheUsersSaveWritesTheUsersOwnStore) {
  const std::string before = test_DumpPrinterData(kPrinter);
  DDMHANDLE h = open(kPrinterA, DDM_MODE_CURRENT_USER);
  ASSERT_NE(h, nullptr);
  change(h);
  ASSERT_EQ(ddm_.saveDataForUser(h), 1);
  // The printer's data has the same values; the user's devmode, N_Dev and
  // TMB block and record are in the user's store.
  EXPECT_EQ(test_DumpPrinterData(kPrinter), before);
  test_CompareGolden(stores(9), golden("save-user.txt"));
  EXPECT_EQ(ddmtest_StoredPrivateText(kPrinter, NDEV_STORE_USER, kSavedTextDdmid), u"Saved");
  EXPECT_EQ(ddmtest_StoredPrivateText(kPrinter, NDEV_STORE_PRINTER_DATA, kSavedTextDdmid), u"");
  close(h);
  DDMHANDLE again = open(kPrinterA, DDM_MODE_CURRENT_USER);
  ASSERT_NE(again, nullptr);
  expectChanged(again, false);
}

// A version-3 administrator session has no user to save for.
TEST_F(DdmSaveTest, TheUsersSaveOfAnAdministratorSessionIsRefused) {
  DDMHANDLE h = open(kPrinterA, DDM_MODE_ADMINISTRATOR);
  ASSERT_NE(h, nullptr);
  change(h);
  const std::string before = stores(8) + stores(9);
  EXPECT_EQ(ddm_.saveDataForUser(h), DDM_ERR_FAILED);
  EXPECT_EQ(stores(8) + stores(9), before);
}

// A user's save of a version-2 driver writes only the user record (and the
// user's item lists), never the devmode or the printer's data.
TEST_F(DdmSaveTest, TheUsersSaveOfAnOlderDriverWritesOnlyTheUserRecord) {
  std::error_code ec;
  std::filesystem::create_directories(machinePath("c/drv/2"), ec);
  std::filesystem::copy_file(machinePath("c/drv/fieldmap64.dll"), machinePath("c/drv/2/fieldmap64.dll"), ec);
  ASSERT_TRUE(plat_SpoolerSetDriverInfo(kPrinter, 2, u"Windows NT x86", u"c:\\drv\\ORIMC5.DDD\0"));
  DDMHANDLE h = open(kPrinterA, DDM_MODE_CURRENT_USER);
  ASSERT_NE(h, nullptr);
  change(h);
  const std::string printerData = test_DumpPrinterData(kPrinter);
  const std::vector<BYTE> devmode = storedDevmode(kPrinter, 8);
  ASSERT_EQ(ddm_.saveDataForUser(h), 1);
  EXPECT_EQ(test_DumpPrinterData(kPrinter), printerData);
  EXPECT_EQ(storedDevmode(kPrinter, 8), devmode);
  EXPECT_TRUE(storedDevmode(kPrinter, 9).empty());
  const std::string user = test_DumpUserKeys(kUserKey);
  EXPECT_NE(user.find("\nUserSettingInfo REG_BINARY 980 "), std::string::npos) << user;
  EXPECT_EQ(user.find("N_Dev"), std::string::npos) << user;
}

// With the system's field map a save writes no item lists and no font
// table; an empty margin list leaves the stored margins alone.
TEST_F(DdmSaveTest, SavesWriteOnlyWhatTheFieldMapCanName) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &defaults));
  ASSERT_EQ(DeletePrinterDataW(printer, const_cast<LPWSTR>(u"FontSubTableSize")), ERROR_SUCCESS);
  std::vector<BYTE> margins(40, 0x4D);
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"PaperMarginArray1"), REG_BINARY, margins.data(), 40),
            ERROR_SUCCESS);
  DWORD forty = 40;
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"PaperMarginArraySize"), REG_DWORD,
                            reinterpret_cast<BYTE*>(&forty), 4),
            ERROR_SUCCESS);
  ClosePrinter(printer);
  for (bool full : {false, true}) {
    SCOPED_TRACE(full);
    if (full) useFullFieldMap();
    DDMHANDLE h = open();
    ASSERT_NE(h, nullptr);
    const char fonts[] = "Arial\0Helvetica\0\0";
    ASSERT_EQ(ddm_.setFontTable(h, sizeof fonts - 1, fonts), 1);
    ASSERT_EQ(ddm_.saveData(h), 1);
    const std::string data = test_DumpPrinterData(kPrinter);
    EXPECT_EQ(data.find("FontSubTableSize") != std::string::npos, full) << data;
    std::string hex;
    for (int i = 0; i < 40; ++i) hex += "4d";
    EXPECT_NE(data.find("PaperMarginArray1 REG_BINARY 40 " + hex + "\n"), std::string::npos) << data;
    EXPECT_EQ(test_DumpUserKeys((std::u16string(kUserKey) + u"\\Stamps").c_str()), "");
    close(h);
  }
}

}  // namespace

// The back end writes the printer's chunked data under the lock the
// driver's settings core takes: while another process holds it the save
// fails after its bounded wait; once that process is killed it goes on.
TEST_F(DdmSaveTest, TheSaveWaitsForTheDriversPrinterDataLock) {
  DDMHANDLE h = open(kPrinterA, DDM_MODE_ADMINISTRATOR);
  ASSERT_NE(h, nullptr);
  change(h);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = -1;
  ASSERT_NO_FATAL_FAILURE(startLockHolder(ready, &holder));
  plat_SetWaitScale(2);
  EXPECT_NE(ddm_.saveData(h), 1);
  plat_SetWaitScale(100);
  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(ddm_.saveData(h), 1);
  close(h);
  DDMHANDLE again = open(kPrinterA, DDM_MODE_ADMINISTRATOR);
  ASSERT_NE(again, nullptr);
  expectChanged(again, true);
}

// The open reads its chunked blocks under the printer's data lock: while
// another process holds it the open fails after its bounded waits, and an
// open that had it lets it go whole, so another process takes it at once.
TEST_F(DdmSaveTest, TheOpenTakesThePrinterDataLockAndLetsItGoWhole) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = -1;
  ASSERT_NO_FATAL_FAILURE(startLockHolder(ready, &holder));
  plat_SetWaitScale(1);
  EXPECT_EQ(open(kPrinterA, DDM_MODE_ADMINISTRATOR), nullptr) << "the lock is another process's";
  plat_SetWaitScale(100);
  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  DDMHANDLE h = open(kPrinterA, DDM_MODE_ADMINISTRATOR);
  ASSERT_NE(h, nullptr);
  char c = 0;
  for (int round = 0; round < 2; ++round) {
    const pid_t taker = forkLockTaker(ready[1], 0, false);
    ASSERT_GE(taker, 0);
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    waitpid(taker, &status, 0);
    EXPECT_EQ(c, 'y') << "free after the open, round " << round;
    // A save takes it again and lets it go as well.
    if (round == 0) {
      EXPECT_EQ(ddm_.saveData(h), 1);
    }
  }
  close(h);
  ::close(ready[0]);
  ::close(ready[1]);
}
