// The installed sample printer's sheets in the three hosts with a
// configuration file that locks every setting it can: each control of a
// locked setting and its label grey, the controls beside them as they are
// without the locks, and what a person can do that would change a locked
// setting (a favourite, the defaults restored; the grey controls take no
// input) leaves the settings as the administrator fixed them.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "entry-fixture.h"

namespace {

constexpr const char* kSection = "[Orim_C5_500_PS_Color]\n";
// Each feature key enforced and, in the dimmed form, dimmed; the plain keys
// that lock settings of their own.
constexpr const char* kLocks =
    "Special1.enforced=on\nColorMode.enforced=gray\nJobType.enforced=normal_print\nduplex.enforced=1\n"
    "banner.enforced=1\nstaple.enforced=1\npunch.enforced=1\nfonttype.enforced=true\nfont_subst.enforced=0\n"
    "AccountMode.enforced=1\npopup_admin.enforced=0\npopup_user.enforced=0\nUSE_SPECIAL1=on\nMONOCOLOR_PRINT=1\n";
constexpr const char* kDimmed =
    "Special1.display=dimout\nColorMode.display=dimout\nJobType.display=dimout\nduplex.display=dimout\n"
    "banner.display=dimout\nstaple.display=dimout\npunch.display=dimout\nfonttype.display=dimout\n"
    "font_subst.display=dimout\nAccountMode.display=dimout\npopup_admin.display=dimout\npopup_user.display=dimout\n";

// A control and its label (the label -1: none), and whether a locked
// setting is behind it.
struct Shown {
  LONG control;
  LONG label;
  bool locked;
};

// The paper page of the document sheets: 2-sided (16), colour mode (270)
// and job kind (334) locked; the paper size and the copies beside them free.
constexpr Shown kPaperPage[] = {
    {1012, 1179, true}, {1615, 1616, true}, {1699, 1698, true}, {1006, 1174, false}, {1011, 1327, false}};
// What a person can do that would change the locked settings: the
// favourite "Standard" chosen, the page's defaults restored, Landscape.
constexpr const char* kPaperTries = "choose 1013 0\nclick 1090\nclick 3837\n";
// The account page of the device sheet: the account mode (5163) locked, the
// stamp options' restriction free.
constexpr Shown kAccountPage[] = {{3474, 3473, true}};

// A read line without its script line: "read ID: state".
std::string local_Read(const std::string& line) {
  const size_t at = line.find("read ");
  return at == std::string::npos ? line : line.substr(at);
}

std::vector<std::string> local_SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class LockSheetTest : public UiEntryTest {
 protected:
  void SetUp() override {
    UiEntryTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(test_ReadHostFile(rootPath("c/drv/ORIMC5.cfg")).find(kSection), std::string::npos);
  }
  void useConfig(const std::string& lines) {
    ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/ORIMC5.cfg"), std::string(kSection) + lines));
  }
  // The read steps of the controls.
  static std::string reads(const Shown* shown, size_t count) {
    std::string steps;
    for (size_t i = 0; i < count; ++i) {
      steps += "read " + std::to_string(shown[i].control) + "\n";
      if (shown[i].label >= 0) steps += "read " + std::to_string(shown[i].label) + "\n";
    }
    return steps;
  }
  // The reads of one run against the table, from its first read on: each
  // locked control and its label grey, each free one enabled, all shown.
  static void expectStates(const ShtResult& result, size_t first, const Shown* shown, size_t count) {
    size_t at = first;
    for (size_t i = 0; i < count; ++i) {
      for (LONG id : {shown[i].control, shown[i].label}) {
        if (id < 0) continue;
        ASSERT_LT(at, result.reads.size());
        const std::string& line = result.reads[at++];
        SCOPED_TRACE(std::to_string(id) + ": " + line);
        EXPECT_NE(line.find(" visible"), std::string::npos);
        EXPECT_NE(line.find(shown[i].locked ? " disabled" : " enabled"), std::string::npos);
      }
    }
  }
};

}  // namespace

TEST_F(LockSheetTest, TheDocumentSheetsShowEveryLockedSettingGreyAndKeepIt) {
  const std::string script = reads(kPaperPage, std::size(kPaperPage)) + kPaperTries +
                             reads(kPaperPage, std::size(kPaperPage)) + "ok\n";
  for (const std::string& lines : {std::string(kLocks) + kDimmed, std::string(kLocks)}) {
    useConfig(lines);
    for (ShtHostKind host : {SHT_HOST_APP, SHT_HOST_PREFS}) {
      SCOPED_TRACE(testing::Message() << "host " << host << (lines.size() > std::string(kLocks).size() ? " dimmed"
                                                                                                       : " shown"));
      const ShtResult result = runSheet(host, script);
      ASSERT_TRUE(result.ok);
      const size_t reads = result.reads.size() / 2;
      expectStates(result, 0, kPaperPage, std::size(kPaperPage));
      // The tries changed nothing a person sees.
      expectStates(result, reads, kPaperPage, std::size(kPaperPage));
      for (size_t i = 0; i < reads; ++i) EXPECT_EQ(local_Read(result.reads[reads + i]), local_Read(result.reads[i]));
      // The returned devmode holds what the administrator fixed: Long Edge,
      // grey, a normal job.
      EXPECT_EQ(number(result.devmodeOut, 16), 2);
      EXPECT_EQ(number(result.devmodeOut, 270), 1);
      EXPECT_EQ(number(result.devmodeOut, 334), 0);
      ASSERT_GE(result.devmodeOut.size(), sizeof(DEVMODEW));
      EXPECT_EQ(result.devmodeOut[offsetof(DEVMODEW, dmDuplex)], 2);
    }
  }
}

// Without the locks the same controls are all enabled: the table's free
// controls are free, and the locked ones grey for the locks alone.
TEST_F(LockSheetTest, WithoutTheLocksThePaperPagesControlsAreEnabled) {
  useConfig("");
  const ShtResult result = runSheet(SHT_HOST_APP, reads(kPaperPage, std::size(kPaperPage)) + "ok\n");
  ASSERT_TRUE(result.ok);
  std::vector<Shown> free(std::begin(kPaperPage), std::end(kPaperPage));
  for (Shown& s : free) s.locked = false;
  expectStates(result, 0, free.data(), free.size());
}

// The device sheet: the account mode grey with its label, and in the account
// details the two print-time dialog switches (5164, 5165) grey, also after
// the dialog's defaults; the page's defaults restored leave the printer's
// data as a sheet closed without a try leaves it. The details close with
// OK: with the print-time dialog locked off and the authentication type
// "Logon Name", which has no user identifier to type, none is asked for.
TEST_F(LockSheetTest, TheDeviceSheetShowsTheLockedAccountSettingsGreyAndKeepsThem) {
  for (const std::string& lines : {std::string(kLocks) + kDimmed, std::string(kLocks)}) {
    useConfig(lines);
    SCOPED_TRACE(lines.size());
    const ShtResult plain = runSheet(SHT_HOST_DEVICE, "ok\n");
    ASSERT_TRUE(plain.ok);
    const std::string stored = printerData();
    const std::string script = "tab \"Account\"\n" + reads(kAccountPage, std::size(kAccountPage)) +
                               "click 1090\nclick 3581\nexpect dialog 3520 {\nread 3521\nread 3524\nclick 3533\n"
                               "read 3521\nread 3524\nkey esc\n}\n" +
                               reads(kAccountPage, std::size(kAccountPage)) + "ok\n";
    const ShtResult tried = runSheet(SHT_HOST_DEVICE, script);
    ASSERT_TRUE(tried.ok);
    ASSERT_EQ(tried.reads.size(), 8u);
    expectStates(tried, 0, kAccountPage, std::size(kAccountPage));
    expectStates(tried, 6, kAccountPage, std::size(kAccountPage));
    for (size_t i = 2; i < 6; ++i) {
      SCOPED_TRACE(tried.reads[i]);
      EXPECT_NE(tried.reads[i].find(" disabled visible"), std::string::npos);
    }
    EXPECT_EQ(local_Read(tried.reads[4]), local_Read(tried.reads[2]));
    EXPECT_EQ(local_Read(tried.reads[5]), local_Read(tried.reads[3]));
    // The same values (written in another order).
    const std::vector<std::string> before = local_SortedLines(stored);
    const std::vector<std::string> after = local_SortedLines(printerData());
    std::string changed;
    for (const std::string& line : after)
      if (!std::binary_search(before.begin(), before.end(), line)) changed += " " + line.substr(0, line.find(' '));
    EXPECT_EQ(before.size(), after.size());
    EXPECT_TRUE(changed.empty()) << "changed:" << changed;
    // OK closes the details as they open.
    const ShtResult closed =
        runSheet(SHT_HOST_DEVICE, "tab \"Account\"\nclick 3581\nexpect dialog 3520 {\nread 1061\nclick 3534\n}\nok\n");
    EXPECT_TRUE(closed.ok);
    ASSERT_EQ(closed.reads.size(), 1u);
    EXPECT_NE(closed.reads[0].find("text=\"Logon Name\""), std::string::npos) << closed.reads[0];
  }
}

// The read-only device sheet (a user who may not write the printer's data)
// under the locks: the locked controls and their labels grey as on every
// read-only page. In the account details (account mode 1, whose fields
// stay editable there) the user and password fields of the authentication
// type "Logon Name", which has neither, stay unseen as the editable sheet
// shows them, not empty boxes.
TEST_F(LockSheetTest, TheReadOnlyDeviceSheetKeepsTheLockedLabelsGreyWithTheirControls) {
  useConfig(std::string(kLocks));
  const std::string details = "click 3581\nexpect dialog 3520 {\nread 1061\nread 1343\nread 1299\nread 1347\n"
                              "read 1300\nkey esc\n}\n";
  const ShtResult editable = runSheet(SHT_HOST_DEVICE, "tab \"Account\"\n" + details + "cancel\n");
  ASSERT_EQ(editable.reads.size(), 5u);
  ASSERT_NE(editable.reads[0].find("text=\"Logon Name\""), std::string::npos) << editable.reads[0];
  // Nothing of them a person sees: the edits hidden, the labels hidden or
  // without a text.
  const auto unseen = [](const ShtResult& run, size_t first) {
    for (size_t i = first; i < first + 4; ++i) {
      const std::string& line = run.reads[i];
      const bool edit = (i - first) % 2 == 0;
      EXPECT_TRUE(line.find(" hidden") != std::string::npos || (!edit && line.find("text=\"\"") != std::string::npos))
          << line;
    }
  };
  unseen(editable, 1);
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kSamplePrinter, PLAT_SPL_DENY_DATA_WRITE));
  const ShtResult result = runSheet(
      SHT_HOST_DEVICE, "tab \"Account\"\n" + reads(kAccountPage, std::size(kAccountPage)) + details + "cancel\n");
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kSamplePrinter, 0));
  ASSERT_TRUE(result.opened);
  expectStates(result, 0, kAccountPage, std::size(kAccountPage));
  ASSERT_EQ(result.reads.size(), 7u);
  unseen(result, 3);
}
