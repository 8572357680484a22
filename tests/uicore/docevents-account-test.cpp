// The user and account dialog at the start of a document and the warning
// for a shared network printer after it, driven inside the real StartDocW
// of a printer device context: the modal script answers the boxes and
// plays a person's clicks and keys on the dialog.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/devmode-save.h"
#include "common/fmap.h"
#include "common/migrate.h"
#include "common/pesc.h"
#include "common/text.h"
#include "common/usr.h"
#include "common/values.h"
#include "uicore-fixture.h"
#if defined(TEST_UICORE_PICTURES)
#include "pngw.h"
#include "script-steps.h"
#endif

namespace {

namespace fs = std::filesystem;

// Each test stores settings for a printer, queues the modal steps it expects, prints, and then
// reads what was left behind: StartDocW's result, the modal records, the escapes logged by the
// recording driver and the stored settings. The steps must be queued before the call that opens
// the window, because that call does not return until the window is closed. A dialog step carries
// an action that works the controls from inside the open dialog and has to end it with OK or
// Cancel. The fixture fails a test that leaves a queued step unused or a window or GDI object
// alive.
constexpr DWORD kDialog = 3550;
constexpr const char16_t* kCaption = u"Orim Printer Driver";
// MB_OK is 0, so comparing a box's style with this also proves that it has a lone OK button.
constexpr UINT kWarning = MB_ICONWARNING;

using Action = std::function<void(HWND)>;

// The script takes a plain function pointer, so a lambda with captures travels as the data
// pointer. The Action must stay alive until the print call has returned.
void CALLBACK test_RunAction(const PlatModalInfo* modal, void* data) { (*static_cast<Action*>(data))(modal->window); }

std::u16string test_Text(HWND control) {
  PlatControlState state{};
  plat_ReadControl(control, &state);
  return state.text;
}

class AccountDialogTest : public DocEventTest {
 protected:
  void SetUp() override {
    DocEventTest::SetUp();
    // A fatal failure in the base ends just its own SetUp, so it has to be asked for here before
    // going on.
    if (HasFatalFailure()) return;
    addRecPrinter();
    // The administrator's file of the sample keeps the dialog off; these
    // tests set its switches themselves.
    std::error_code ec;
    fs::remove(rootPath("c/drv/ORIMC5.cfg"), ec);
    // Counted after the printer has been added, so TearDown compares against what existed before
    // the test's own work.
    windowsBefore_ = plat_WindowCount();
    gdiBefore_ = plat_GdiLiveCount(PLAT_GDI_ALL);
    plat_ModalClear();
    plat_ScriptBegin();
  }
  void TearDown() override {
    // A step left over means that an expected dialog or box did not come up. It is read before the
    // script is ended.
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    // The HTML Help binding keeps the viewer loaded for the process.
    if (HMODULE viewer = GetModuleHandleW(u"c:\\windows\\system32\\hhctrl.ocx")) FreeLibrary(viewer);
    // Every dialog, box and device context went with its job.
    EXPECT_EQ(plat_WindowCount(), windowsBefore_);
    // Compared before the base class takes its own environment down.
    EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), gdiBefore_);
    DocEventTest::TearDown();
  }

  DWORD windowsBefore_ = 0;
  DWORD gdiBefore_ = 0;

  // The printer's stored settings and the user's record with the numbers
  // and texts given (in their own types).
  void configure(const std::vector<std::pair<DDMID, long>>& numbers,
                 const std::vector<std::pair<DDMID, const char16_t*>>& texts = {}) {
    HANDLE printer = openPrinter(kRecPrinter);
    DdmSession* session = test_OpenSession(printer);
    ASSERT_NE(session, nullptr);
    std::vector<BYTE> devmode(5456, 0);
    std::vector<BYTE> data(PESC_OPTION_BLOCK_BYTES, 0);
    auto* dm = reinterpret_cast<DriverDevmode*>(devmode.data());
    auto* pd = reinterpret_cast<PrinterDataBuffer*>(data.data());
    // Starts from what is stored now, so a setting that is not named keeps the value of an earlier
    // configure() in the same test. Tests that loop over cases rely on this or list every setting
    // they need.
    ASSERT_TRUE(dm_InitFromPrinterData(printer, pd, session));
    for (const auto& [id, value] : numbers) {
      WORD type = 0;
      DWORD size = 0;
      BYTE current[8] = {};
      // Read for the type alone: the number is then written back in the type the setting already
      // has.
      ASSERT_EQ(fmap_GetValue(id, dm, pd, &type, &size, current), 0) << id;
      ASSERT_EQ(fmap_SetTyped(dm, pd, id, type, static_cast<int>(value)), 0) << id;
    }
    for (const auto& [id, text] : texts)
      ASSERT_EQ(fmap_SetTyped(dm, pd, id, CMN_TYPE_WSTR, static_cast<const WCHAR*>(text)), 0) << id;
    // The printer's settings are saved first; the user's record is then built from the same
    // buffer, so both hold the same values when the next job starts.
    ASSERT_TRUE(dm_SaveSettings(printer, pd, session, true));
    std::vector<BYTE> record(USR_RECORD_BYTES, 0);
    ASSERT_TRUE(dm_ReadUserSettingFields(printer, session, pd, record.data()));
    ASSERT_TRUE(usr_SaveUserSettingInfo(printer, session, record.data(), 0));
    test_CloseSession(session);
  }
  // The printer data the next job starts from.
  std::vector<BYTE> storedPrinterData() {
    HANDLE printer = openPrinter(kRecPrinter);
    DdmSession* session = test_OpenSession(printer);
    std::vector<BYTE> data(PESC_OPTION_BLOCK_BYTES, 0);
    // Reads by the same call that configure() starts from, so a test sees the settings as merged
    // for a new job.
    EXPECT_TRUE(dm_InitFromPrinterData(printer, reinterpret_cast<PrinterDataBuffer*>(data.data()), session));
    test_CloseSession(session);
    return data;
  }
  // A setting of a printer-data buffer (a text points into data); false
  // when it cannot be read.
  static bool valueOf(std::vector<BYTE>& data, DDMID id, WORD* type, DdmValue* value) {
    // The values asked for here lie in the printer data; the empty devmode just fills the
    // parameter.
    std::vector<BYTE> devmode(5456, 0);
    DWORD size = 0;
    return fmap_GetValue(id, reinterpret_cast<DriverDevmode*>(devmode.data()),
                         reinterpret_cast<PrinterDataBuffer*>(data.data()), type, &size, value) == 0;
  }
  // The buffer comes by value because the text found points into it; the result is copied out
  // before the buffer goes.
  static std::u16string textOf(std::vector<BYTE> data, DDMID id) {
    WORD type = 0;
    DdmValue value{};
    // A marker instead of an empty text, so that a failed read cannot pass where a test expects an
    // empty one.
    return valueOf(data, id, &type, &value) && value.text ? std::u16string(value.text) : u"(unreadable)";
  }
  static long numberOf(std::vector<BYTE> data, DDMID id) {
    WORD type = 0;
    DdmValue value{};
    // The marker for a failed read is a number that none of the tests expects.
    return valueOf(data, id, &type, &value) ? val_GetInt(type, &value) : -99999;
  }
  static std::u16string decoded(const std::u16string& stored) {
    WCHAR* out = nullptr;
    // 2 asks for decoding. The buffer that comes back belongs to the caller, so it is copied and
    // then freed with GlobalFree.
    if (!cmn_EncodeDecodeString64(2, stored.c_str(), &out)) return u"(not decoded)";
    std::u16string text(out);
    GlobalFree(out);
    return text;
  }

  // The dialog's step: action runs inside it (and must end it).
  void expectDialog(Action* action) {
    // Bound to the dialog's template id. The script holds just the pointer, so the Action must
    // outlive the print() that follows.
    ASSERT_TRUE(test_ScriptAction(PLAT_MODAL_DIALOG, test_RunAction, action, kDialog));
  }
  // Steps are queued in the order in which the windows will come up. The tests of the shared
  // printer warning pass null for a part they look at later in the recorded box.
  void expectBox(const char16_t* caption, const char16_t* text, INT_PTR answer) {
    PlatModalStep step{};
    step.kind = PLAT_MODAL_MESSAGEBOX;
    step.caption = caption;
    step.text = text;
    step.action = PLAT_STEP_ANSWER;
    step.answer = answer;
    ASSERT_TRUE(plat_ScriptAdd(&step));
  }
  // One document of one page on the recording printer; StartDocW's result.
  int print(const std::vector<BYTE>& devmode = {}) {
    // With no devmode the device context takes the printer's own default settings, which is how
    // the values stored by configure() reach the job.
    HDC dc = CreateDCW(nullptr, kRecPrinter, nullptr, devmode.empty() ? nullptr : devmode.data());
    EXPECT_NE(dc, nullptr);
    if (!dc) return 0;
    DOCINFOW doc{sizeof(DOCINFOW), u"Report", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    // A job that was cancelled or refused gets no page, but its device context is still deleted
    // below, as the counts in TearDown require.
    if (job > 0) {
      StartPage(dc);
      EndPage(dc);
      EndDoc(dc);
    }
    EXPECT_TRUE(DeleteDC(dc));
    return job;
  }
  std::vector<PlatModalRecord> modals(DWORD kind) const {
    std::vector<PlatModalRecord> out;
    // Dialogs, boxes and WinHelp calls share one record list, so they are told apart by kind.
    for (DWORD i = 0; i < plat_ModalCount(); ++i) {
      PlatModalRecord r{};
      if (plat_ModalGet(i, &r) && r.kind == kind) out.push_back(r);
    }
    return out;
  }
  std::vector<EscapeRecord> sent(unsigned code) const {
    std::vector<EscapeRecord> out;
    for (const EscapeRecord& r : escapes())
      if (r.code == code) out.push_back(r);
    return out;
  }
  DWORD jobsOf(const char16_t* name) {
    HANDLE printer = openPrinter(name);
    DWORD needed = 0;
    // The first call has no room and just tells the size needed.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    // 99 instead of 0, because the tests expect 0 jobs and a failed query must not look like that.
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return 99;
    PRINTER_INFO_2W info;
    // Copied into a real structure, since a byte vector is not one.
    memcpy(&info, buffer.data(), sizeof info);
    return info.cJobs;
  }
  void setAttributes(const char16_t* name, DWORD attributes) {
    HANDLE printer = openPrinter(name);
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    PRINTER_INFO_2W info;
    memcpy(&info, buffer.data(), sizeof info);
    // The whole record is read, changed and written back. Its text pointers lead into buffer,
    // which therefore has to live until SetPrinterW returns; no devmode is handed over.
    info.Attributes = attributes;
    info.pDevMode = nullptr;
    ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0));
  }
  void installViewer() {
    std::error_code ec;
    fs::create_directories(rootPath("c/windows/system32"), ec);
    fs::copy_file(test_ProgramFolder() + "/viewer/hhctrl.ocx", rootPath("c/windows/system32/hhctrl.ocx"),
                  fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  std::vector<std::string> viewerLog() {
    std::vector<std::string> lines;
    // When the log does not exist the list is empty, which is what the help cases without the
    // viewer expect.
    std::ifstream in(rootPath("log/hhctrl.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

}  // namespace

TEST_F(AccountDialogTest, ShownExactlyWhenTheModesSwitchAsksForIt) {
  struct Case {
    long accountMode, locked, unlocked;
    bool shown;
  };
  // The account mode chooses which switch counts: 5164 in mode 0, 5165 in mode 1. The other one
  // has no effect, so {0, 0, 1} shows nothing while {1, 0, 1} shows the dialog.
  const Case cases[] = {{0, 0, 0, false}, {0, 0, 1, false}, {0, 1, 0, true}, {0, 1, 1, true},
                        {1, 0, 0, false}, {1, 1, 0, false}, {1, 0, 1, true}, {1, 1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.accountMode << c.locked << c.unlocked);
    // The first input mode with a user name already there, so OK is enabled as soon as the dialog
    // opens.
    configure({{5163, c.accountMode}, {5164, c.locked}, {5165, c.unlocked}, {5183, 0}}, {{5174, u"Ann"}});
    plat_ModalClear();
    Action ok = [](HWND dialog) { EXPECT_TRUE(plat_Click(item(dialog, 1092))); };
    // Queued just for the cases that show the dialog; an unused step would fail in TearDown.
    if (c.shown) expectDialog(&ok);
    EXPECT_GT(print(), 0);
    const std::vector<PlatModalRecord> dialogs = modals(PLAT_MODAL_DIALOG);
    ASSERT_EQ(dialogs.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(dialogs[0].answer, TRUE);
    }
    // STARTDOCPRE went on to send the settings.
    EXPECT_FALSE(sent(PESC_SET_SETTINGS).empty());
    // The log grows from job to job. Without this the check above could be met by the escapes of
    // an earlier case.
    removeLog("recdriver-escapes.log");
  }
}

TEST_F(AccountDialogTest, InitialStateByLockModeSwitchesAndJobKind) {
  struct Case {
    const char* what;
    std::vector<std::pair<DDMID, long>> numbers;
    bool fax;
    long faxVariantOff;
    int checked;
    bool radiosEnabled;
    bool secondMode;
    // The password character expected in each control: 0 is plain text, * is masked.
    WCHAR hidden1343, hidden3523, hidden3531;
    const char16_t* text1343;
    const char16_t* text3523;
  };
  // In a normal job 5171 masks all three texts. In a fax job 1343 goes by 5170, 3523 by 5171, and
  // 3531 is masked when 5172 is 0. With 381 at 1 a fax job follows the normal rule: 5170 is 1
  // there, yet nothing is masked, as 5171 is 0. The first row shows that account mode 0 forces the
  // first input mode although 5183 holds 1. The last two rows show that 5169 for a normal job and
  // 5168 for a fax job decide whether the stored texts appear.
  const Case cases[] = {
      {"locked, mode 1 forced to 0", {{5163, 0}, {5164, 1}, {5183, 1}}, false, 0, 3552, false, false, 0, 0, 0,
       u"Alice", u"Sales"},
      {"unlocked, mode 1", {{5163, 1}, {5165, 1}, {5183, 1}}, false, 0, 3553, true, true, 0, 0, 0, u"Alice",
       u"Sales"},
      {"normal job hides by 5171", {{5164, 1}, {5170, 1}, {5171, 1}, {5172, 0}}, false, 0, 3552, false, false, u'*',
       u'*', u'*', u"Alice", u"Sales"},
      {"fax job hides by 5170 and 5172", {{5164, 1}, {5170, 1}, {5171, 0}, {5172, 0}}, true, 0, 3552, false, false,
       u'*', 0, u'*', u"Alice", u"Sales"},
      {"fax job, third by 5172", {{5164, 1}, {5170, 0}, {5171, 1}, {5172, 1}}, true, 0, 3552, false, false, 0,
       u'*', 0, u"Alice", u"Sales"},
      {"fax job without the variant", {{5164, 1}, {5170, 1}, {5171, 0}, {5172, 1}}, true, 1, 3552, false, false, 0, 0,
       0, u"Alice", u"Sales"},
      {"keep-entries 0: model defaults", {{5164, 1}, {5169, 0}}, false, 0, 3552, false, false, 0, 0, 0, u"",
       u""},
      {"fax keep-entries 0: model defaults", {{5164, 1}, {5168, 0}}, true, 0, 3552, false, false, 0, 0, 0, u"",
       u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every switch gets a base value, because configure() keeps what the case before has stored.
    std::vector<std::pair<DDMID, long>> numbers = {{5163, 0}, {5164, 0}, {5165, 0}, {5168, 1},
                                                   {5169, 1}, {5170, 0}, {5171, 0}, {5172, 0}};
    // The case's own numbers come last, so they overwrite the base values when the list is written
    // in order.
    numbers.insert(numbers.end(), c.numbers.begin(), c.numbers.end());
    // The account number lets the case in the second mode close with OK as well.
    configure(numbers, {{5174, u"Alice"}, {5176, u"Sales"}, {5184, u"123"}});
    // For a fax job the driver answers escape 0x5009 with the DWORD 1, low byte first.
    scriptEscapes(c.fax ? "0x5009 1 out=01000000\n" : "");
    // Runs while print() below waits in StartDocW. All that it captures by reference is still
    // alive then.
    Action look = [&](HWND dialog) {
      PlatControlState first{}, second{};
      plat_ReadControl(item(dialog, 3552), &first);
      plat_ReadControl(item(dialog, 3553), &second);
      EXPECT_EQ(first.check, c.checked == 3552 ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(second.check, c.checked == 3553 ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(first.enabled != FALSE, c.radiosEnabled);
      EXPECT_EQ(second.enabled != FALSE, c.radiosEnabled);
      // The two modes have separate sets of labels and edits, of which one is visible at a time.
      for (int id : {1299, 1343, 1300, 1347, 3522, 3523})
        EXPECT_EQ(IsWindowVisible(item(dialog, id)) != FALSE, !c.secondMode) << id;
      for (int id : {3529, 3531, 3530, 3532}) EXPECT_EQ(IsWindowVisible(item(dialog, id)) != FALSE, c.secondMode) << id;
      PlatControlState state{};
      const struct {
        int id;
        // 1347 and 3532 are masked in each case, whatever the switches say.
        WCHAR password;
      } hidden[] = {{1343, c.hidden1343}, {3523, c.hidden3523}, {3531, c.hidden3531}, {1347, u'*'}, {3532, u'*'}};
      for (const auto& h : hidden) {
        plat_ReadControl(item(dialog, h.id), &state);
        EXPECT_EQ(state.passwordChar, h.password) << h.id;
      }
      EXPECT_EQ(test_Text(item(dialog, 1343)), c.text1343);
      EXPECT_EQ(test_Text(item(dialog, 3523)), c.text3523);
      // OK wants a user name.
      if (!c.secondMode && test_Text(item(dialog, 1343)).empty()) {
        EXPECT_TRUE(plat_SetText(item(dialog, 1343), u"Zed"));
      }
      EXPECT_TRUE(plat_Click(item(dialog, 1092)));
    };
    expectDialog(&look);
    // 381 travels in the job's own devmode and is not part of what configure() stores.
    std::vector<BYTE> devmode = devmodeWith({{381, c.faxVariantOff}});
    EXPECT_GT(print(devmode), 0);
    EXPECT_EQ(modals(PLAT_MODAL_DIALOG).size(), 1u);
    // OK in the first mode: the input mode is 0 afterwards.
    EXPECT_EQ(numberOf(storedPrinterData(), 5183), c.secondMode ? 1 : 0);
    plat_ModalClear();
  }
}

TEST_F(AccountDialogTest, TypingAndLeavingTheTexts) {
  // 5169 keeps the stored texts, so each case begins with "Guest" in 1343. The configure() inside
  // the loop does not name these three, and they stay as set here.
  configure({{5163, 1}, {5165, 1}, {5169, 1}});
  struct Case {
    const char* what;
    int control;
    bool secondMode;
    const char16_t* typed;  // pasted, then one more character when extra
    const char16_t* extra;
    const char16_t* shownAfterTyping;
    const char16_t* message;  // "" none on leaving
    // A refused text gives way to the last accepted one: "Guest" for 1343, which was stored, and
    // nothing for the fields that began empty.
    const char16_t* shownAfterLeaving;
  };
  const std::u16string longName(32, u'n');
  const std::u16string longAccount(24, u'7');
  // The first three rows fill a field to its limit of 32, 12 or 24 characters and try one more,
  // which must not get in. The others break a minimum or a character rule, or leave the field
  // empty, which is accepted without a message.
  const Case cases[] = {
      {"33rd character of 1343", 1343, false, longName.c_str(), u"x", longName.c_str(), u"", longName.c_str()},
      {"13th character of 1347", 1347, false, u"abcdefgh1234", u"x", u"abcdefgh1234", u"", u"abcdefgh1234"},
      {"25th character of 3531", 3531, true, longAccount.c_str(), u"x", longAccount.c_str(), u"", longAccount.c_str()},
      {"1343 under its minimum", 1343, false, u"A", nullptr, u"A",
       u"User Name must hold 2 to 32 single-byte characters (32 bytes, or at most 16 double-byte characters).",
       u"Guest"},
      {"1347 with a sign", 1347, false, u"ab-cd", nullptr, u"ab-cd", u"Password must hold 1 to 12 letters and digits.",
       u""},
      {"3532 with a letter", 3532, true, u"12a4", nullptr, u"12a4", u"Account Code must hold 4 to 12 digits.", u""},
      {"3531 blank only", 3531, true, u"   ", nullptr, u"   ",
       u"Account Number must hold 3 to 24 single-byte characters (24 bytes, or at most 12 double-byte characters).",
       u""},
      {"1343 empty", 1343, false, u"", nullptr, u"", u"", u""},
      {"3523 empty", 3523, false, u"", nullptr, u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sets the texts anew for each case, so that all begin with the same accepted values.
    configure({{5183, c.secondMode ? 1 : 0}}, {{5174, u"Guest"}, {5175, u""}, {5184, u""}, {5185, u""}});
    Action act = [&](HWND dialog) {
      HWND edit = item(dialog, c.control);
      // 3532 is disabled while 3531 is empty. Three digits meet the minimum of 3 for 3531, so
      // leaving it brings up no box here.
      if (c.secondMode && c.control == 3532) {
        // The code opens with a number.
        EXPECT_TRUE(plat_SetText(item(dialog, 3531), u"555"));
        EXPECT_TRUE(plat_Key(VK_TAB, 0));
      }
      EXPECT_TRUE(plat_SetText(edit, c.typed));
      if (c.extra) {
        EXPECT_TRUE(plat_Type(c.extra));
      }
      EXPECT_EQ(test_Text(edit), c.shownAfterTyping);
      // Queued before the Tab key, since the box opens while the key is being handled.
      if (c.message[0]) expectBox(kCaption, c.message, IDOK);
      EXPECT_TRUE(plat_Key(VK_TAB, 0));
      EXPECT_EQ(test_Text(edit), c.shownAfterLeaving);
      if (c.message[0]) {
        // The focus stays with the refused field although Tab was pressed.
        EXPECT_EQ(GetFocus(), edit);
        // Enter with the refused text pending again keeps the dialog open.
        EXPECT_TRUE(plat_SetText(edit, c.typed));
        // A second box needs a second step. Enter runs the same check as leaving the field, and
        // the failed check keeps OK from ending the dialog.
        expectBox(kCaption, c.message, IDOK);
        EXPECT_TRUE(plat_Key(VK_RETURN, 0));
        EXPECT_FALSE(plat_ModalEnded(dialog));
        EXPECT_EQ(test_Text(edit), c.shownAfterLeaving);
      }
      // Just the beginning of the message; CancelAsksAndCancelsTheJob gives it in full.
      expectBox(kCaption, u"The entries were not confirmed", IDOK);
      EXPECT_TRUE(plat_Click(item(dialog, 1091)));
    };
    expectDialog(&act);
    // Every case ends with Cancel, so StartDocW fails and no page is sent.
    EXPECT_LT(print(), 0);
    // Every box shows the warning icon and the caption.
    for (const PlatModalRecord& box : modals(PLAT_MODAL_MESSAGEBOX)) {
      EXPECT_EQ(box.style, kWarning);
      EXPECT_EQ(std::u16string(box.caption), kCaption);
    }
    plat_ModalClear();
  }
}

TEST_F(AccountDialogTest, OkStoresTheAcceptedTextsForTheUserAndTheJob) {
  // An account number is stored beforehand so that its removal by OK can be seen further down.
  configure({{5163, 1}, {5165, 1}, {5183, 0}}, {{5184, u"4711"}, {5185, u""}});
  Action act = [](HWND dialog) {
    EXPECT_TRUE(plat_SetText(item(dialog, 1343), u"Bob"));
    EXPECT_TRUE(plat_SetText(item(dialog, 1347), u"secret12"));
    EXPECT_TRUE(plat_SetText(item(dialog, 3523), u"Design"));
    EXPECT_TRUE(plat_Key(VK_RETURN, 0));
  };
  expectDialog(&act);
  EXPECT_GT(print(), 0);
  const std::vector<BYTE> stored = storedPrinterData();
  EXPECT_EQ(textOf(stored, 5174), u"Bob");
  // The password is not stored as typed; decoding it gives the typed text back.
  EXPECT_NE(textOf(stored, 5175), u"secret12");
  EXPECT_EQ(decoded(textOf(stored, 5175)), u"secret12");
  EXPECT_EQ(textOf(stored, 5176), u"Design");
  // OK in the first mode put the second mode's texts back to their defaults.
  EXPECT_EQ(textOf(stored, 5184), u"");
  const std::vector<EscapeRecord> blocks = sent(PESC_SET_OPTION_BLOCK);
  // The job sends its option block once, and the block must hold the new texts too: they count for
  // this document, not just for the next one.
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(textOf(blocks[0].input, 5174), u"Bob");
  EXPECT_EQ(decoded(textOf(blocks[0].input, 5175)), u"secret12");
  EXPECT_EQ(textOf(blocks[0].input, 5176), u"Design");
}

TEST_F(AccountDialogTest, OkInTheSecondModeResetsTheFirstModesTexts) {
  configure({{5163, 1}, {5165, 1}, {5183, 0}}, {{5174, u"Carol"}, {5176, u"Sales"}});
  Action act = [](HWND dialog) {
    // The switch to the second mode turns OK off, although the user name of the first mode is
    // filled in.
    EXPECT_TRUE(plat_Click(item(dialog, 3553)));
    // No account number yet: OK and the code are disabled.
    EXPECT_FALSE(IsWindowEnabled(item(dialog, 1092)));
    EXPECT_FALSE(IsWindowEnabled(item(dialog, 3532)));
    EXPECT_FALSE(IsWindowEnabled(item(dialog, 3530)));
    EXPECT_TRUE(plat_Click(item(dialog, 3531)));
    // One digit is enough to enable the controls, although the field needs three when it is left.
    // The length is checked later than the enabling.
    EXPECT_TRUE(plat_Type(u"9"));
    // Typing enables them at once.
    EXPECT_TRUE(IsWindowEnabled(item(dialog, 1092)));
    EXPECT_TRUE(IsWindowEnabled(item(dialog, 3532)));
    EXPECT_TRUE(IsWindowEnabled(item(dialog, 3530)));
    // Continues after the 9, which makes 987 and reaches the minimum before the focus moves on.
    EXPECT_TRUE(plat_Type(u"87"));
    EXPECT_TRUE(plat_SetText(item(dialog, 3532), u"1234"));
    EXPECT_TRUE(plat_Click(item(dialog, 1092)));
  };
  expectDialog(&act);
  EXPECT_GT(print(), 0);
  const std::vector<BYTE> stored = storedPrinterData();
  EXPECT_EQ(numberOf(stored, 5183), 1);
  EXPECT_EQ(textOf(stored, 5184), u"987");
  EXPECT_EQ(decoded(textOf(stored, 5185)), u"1234");
  // The stored "Carol" and "Sales" are gone: OK keeps the texts of the mode in use and resets
  // those of the other.
  EXPECT_EQ(textOf(stored, 5174), u"");
  EXPECT_EQ(textOf(stored, 5176), u"");
}

TEST_F(AccountDialogTest, OkFollowsTheUserNameInTheFirstMode) {
  configure({{5163, 1}, {5165, 1}, {5183, 0}}, {{5174, u""}});
  Action act = [](HWND dialog) {
    EXPECT_FALSE(IsWindowEnabled(item(dialog, 1092)));
    EXPECT_TRUE(plat_Click(item(dialog, 1343)));
    // A single letter is below the minimum of two but already enables OK; the deletion that
    // follows disables it again.
    EXPECT_TRUE(plat_Type(u"D"));
    EXPECT_TRUE(IsWindowEnabled(item(dialog, 1092)));
    EXPECT_TRUE(plat_Key(VK_BACK, 0));
    EXPECT_FALSE(IsWindowEnabled(item(dialog, 1092)));
    EXPECT_TRUE(plat_Type(u"Dan"));
    EXPECT_TRUE(plat_Click(item(dialog, 1092)));
  };
  expectDialog(&act);
  EXPECT_GT(print(), 0);
  EXPECT_EQ(textOf(storedPrinterData(), 5174), u"Dan");
}

TEST_F(AccountDialogTest, CancelAsksAndCancelsTheJob) {
  configure({{5163, 1}, {5165, 1}});
  Action act = [](HWND dialog) { EXPECT_TRUE(plat_Click(item(dialog, 1091))); };
  expectDialog(&act);
  // The click on Cancel inside the action brings up this box, so its step stands behind that of
  // the dialog.
  expectBox(kCaption, u"The entries were not confirmed, so the document is not printed.", IDOK);
  EXPECT_LE(print(), 0);
  const std::vector<PlatModalRecord> boxes = modals(PLAT_MODAL_MESSAGEBOX);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].style, kWarning);
  EXPECT_EQ(modals(PLAT_MODAL_DIALOG).at(0).answer, FALSE);
  // Nothing stays behind in the queue, and the job was stopped before its option block was sent.
  EXPECT_EQ(jobsOf(kRecPrinter), 0u);
  EXPECT_TRUE(sent(PESC_SET_OPTION_BLOCK).empty());
}

TEST_F(AccountDialogTest, HelpByTheHelpFilesExtension) {
  configure({{5163, 1}, {5165, 1}, {5183, 0}}, {{5174, u"Ann"}});
  // The viewer is there for all three cases, so when it stays unused that is due to the extension
  // and not to a missing file.
  installViewer();
  struct Case {
    const char16_t* file;
    std::vector<std::string> viewer;
    std::vector<std::pair<UINT, bool>> winHelp;  // command, data is the pairs (else 42730)
  };
  const std::string chm = "path=c:\\drv\\ORIMC5.chm";
  // A .hlp file goes to WinHelp and a .chm file to the viewer; any other extension, here .txt,
  // opens no help. 17, 16 and 15 are the HTML Help commands for F1 on a control, a right click and
  // a topic by number; a6ea is 42730 in hexadecimal, the topic that WinHelp gets as well.
  const Case cases[] = {
      {u"c:\\drv\\ORIMC5.hlp", {}, {{HELP_WM_HELP, true}, {HELP_CONTEXTMENU, true}, {HELP_CONTEXT, false}}},
      {u"c:\\drv\\ORIMC5.chm", {"command=17", "command=16", "command=15 data=a6ea"}, {}},
      {u"c:\\drv\\ORIMC5.txt", {}, {}},
  };
  for (const Case& c : cases) {
    // Narrows each character to a byte, which is enough for these ASCII paths.
    SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)));
    ASSERT_TRUE(plat_SpoolerSetHelpFile(kRecPrinter, c.file));
    std::error_code ec;
    // Removed for each case, so the log holds the calls of one dialog.
    fs::remove(rootPath("log/hhctrl.log"), ec);
    // Three ways to help in the order of the expected lists: help on a control, a right click on
    // one, and the button 1341. OK then lets the job go on.
    Action act = [](HWND dialog) {
      EXPECT_TRUE(plat_Help(item(dialog, 1343)));
      EXPECT_TRUE(plat_RightClick(item(dialog, 1347)));
      EXPECT_TRUE(plat_Click(item(dialog, 1341)));
      EXPECT_TRUE(plat_Click(item(dialog, 1092)));
    };
    expectDialog(&act);
    EXPECT_GT(print(), 0);
    const std::vector<PlatModalRecord> calls = modals(PLAT_MODAL_WINHELP);
    ASSERT_EQ(calls.size(), c.winHelp.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(std::u16string(calls[i].caption), c.file);
      EXPECT_EQ(calls[i].style, c.winHelp[i].first);
      if (!c.winHelp[i].second) {
        // The record carries the data of the WinHelp call in this field when that data is a
        // number.
        EXPECT_EQ(calls[i].templateId, 42730u);
      }
    }
    const std::vector<std::string> log = viewerLog();
    ASSERT_EQ(log.size(), c.viewer.size());
    for (size_t i = 0; i < log.size(); ++i) {
      EXPECT_NE(log[i].find(chm), std::string::npos) << log[i];
      EXPECT_NE(log[i].find(c.viewer[i]), std::string::npos) << log[i];
    }
    plat_ModalClear();
  }
}

TEST_F(AccountDialogTest, SharedPrinterWarningByAttributesSettingAndAnswer) {
  struct Case {
    DWORD attributes;
    long warning;
    const char* answer;  // the 0x502A line
    INT_PTR boxAnswer;   // 0: no box
    bool started;
  };
  // 0x18 is shared (0x08) together with network (0x10), and one of them alone is not enough. The
  // box also needs 336 at 1 and the answer 1 from escape 0x502A. With the answer 0 the job starts
  // without a box; when the escape itself fails, as in the last row, there is no box and the job
  // does not start.
  const Case cases[] = {
      {0x18, 1, "0x502A 1 out=01000000", IDOK, true},
      {0x18, 1, "0x502A 1 out=01000000", IDCANCEL, false},
      {0x18, 1, "0x502A 1 out=00000000", 0, true},
      {0x18, 0, "0x502A 1 out=01000000", 0, true},
      {0x08, 1, "0x502A 1 out=01000000", 0, true},
      {0x10, 1, "0x502A 1 out=01000000", 0, true},
      {0x00, 1, "0x502A 1 out=01000000", 0, true},
      {0x18, 1, "0x502A 0", 0, false},
  };
  const std::u16string text =
      u"This printer is shared on the network.\nA form registration file is not made for a shared network "
      u"printer.\n\n[OK] continues printing.\n[Cancel] stops printing.";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.attributes << " " << c.warning << " " << c.answer << " "
                                    << c.boxAnswer);
    setAttributes(kRecPrinter, c.attributes);
    scriptEscapes(std::string(c.answer) + "\n");
    // The caption is left open in the step and compared below in the recorded box.
    if (c.boxAnswer) expectBox(nullptr, text.c_str(), c.boxAnswer);
    const int job = print(devmodeWith({{336, c.warning}}));
    EXPECT_EQ(job > 0, c.started);
    const std::vector<PlatModalRecord> boxes = modals(PLAT_MODAL_MESSAGEBOX);
    ASSERT_EQ(boxes.size(), c.boxAnswer ? 1u : 0u);
    if (c.boxAnswer) {
      EXPECT_EQ(std::u16string(boxes[0].text), text);
      // The caption is the device name of the job's devmode (the sample's).
      EXPECT_EQ(std::u16string(boxes[0].caption), kSamplePrinter);
      EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
    }
    const std::vector<EscapeRecord> flags = sent(PESC_SET_DOC_EVENT_FLAG);
    // The flag goes to the driver just after the person has chosen OK; a job that needed no
    // question, or was stopped, does not send it.
    if (c.boxAnswer == IDOK) {
      ASSERT_EQ(flags.size(), 1u);
      EXPECT_EQ(flags[0].input, (std::vector<BYTE>{1, 0, 0, 0}));
    } else {
      EXPECT_TRUE(flags.empty());
    }
    if (!c.started) {
      EXPECT_EQ(jobsOf(kRecPrinter), 0u);
    }
    plat_ModalClear();
    // The next case counts the flag escapes again, so it must begin with an empty log.
    removeLog("recdriver-escapes.log");
  }
}

TEST_F(AccountDialogTest, SharedPrinterWarningReadsRightToLeft) {
  std::error_code ec;
  // Takes the place of the text bank that the driver reads, with texts for a language written from
  // right to left.
  fs::copy_file(test_ProgramFolder() + "/texbank-rtl.rsb", rootPath("c/drv/texbank.rsb"),
                fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  setAttributes(kRecPrinter, 0x18);
  scriptEscapes("0x502A 1 out=01000000\n");
  // Caption and text are left open, since this test is about the style of the box.
  expectBox(nullptr, nullptr, IDOK);
  EXPECT_GT(print(devmodeWith({{336, 1}})), 0);
  const std::vector<PlatModalRecord> boxes = modals(PLAT_MODAL_MESSAGEBOX);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING | MB_RTLREADING | MB_RIGHT));
}

TEST_F(AccountDialogTest, TheGraphicsModulesOpenDocumentShowsNoWarning) {
  // The sample printer renders through gfxcore in this process: its
  // document is open at STARTDOCPOST, so the warning is not asked.
  setAttributes(kSamplePrinter, 0x18);
  // The form folder of the sample (setting 1829).
  fs::create_directories(rootPath("c/forms"));
  for (long warning : {1, 0}) {
    SCOPED_TRACE(warning);
    std::error_code ec;
    // The folder is emptied for each pass; otherwise the form file written with 336 at 1 would be
    // counted in the pass with 0.
    fs::remove_all(rootPath("c/forms"), ec);
    fs::create_directories(rootPath("c/forms"));
    const std::vector<BYTE> devmode = devmodeWith({{336, warning}}, {{338, u"FormA"}, {1829, u"c:\\forms"}});
    HDC dc = CreateDCW(nullptr, kSamplePrinter, nullptr, devmode.data());
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Form", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    // Counts every kind, so neither the account dialog nor a box may have come up.
    EXPECT_EQ(plat_ModalCount(), 0u);
    // With 336 at 1 the job is a form registration: its file is written.
    size_t forms = 0;
    for (const auto& entry : fs::directory_iterator(rootPath("c/forms")))
      if (entry.path().filename() == "FormA.kfd") ++forms;
    EXPECT_EQ(forms, warning == 1 ? 1u : 0u);
  }
}

#if defined(TEST_UICORE_PICTURES)
TEST_F(AccountDialogTest, PicturesOfBothModes) {
  // A stored account number keeps OK enabled after the switch to the second mode, so the dialog
  // can be closed there.
  configure({{5163, 1}, {5165, 1}, {5183, 0}}, {{5184, u"12345"}});
  const std::string folder = test_PictureFolder("dialogs");
  fs::create_directories(folder);
  Action act = [&](HWND dialog) {
    // The windows are painted first because the picture is taken from what has been drawn.
    plat_PaintTree(dialog);
    std::string why;
    EXPECT_TRUE(pngw_WriteWindow(dialog, folder + "/account-dialog-first.png", &why)) << why;
    EXPECT_TRUE(plat_Click(item(dialog, 3553)));
    plat_PaintTree(dialog);
    EXPECT_TRUE(pngw_WriteWindow(dialog, folder + "/account-dialog-second.png", &why)) << why;
    EXPECT_TRUE(plat_Click(item(dialog, 1092)));
  };
  expectDialog(&act);
  EXPECT_GT(print(), 0);
}
#endif

TEST_F(AccountDialogTest, DoubleByteTextsCountTheirBytesUnderCodePage932) {
  // Set before the settings are written and the dialog opens, so both work with the double-byte
  // code page.
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  configure({{5163, 1}, {5165, 1}, {5183, 0}});
  // Katakana "a" is two bytes in code page 932: sixteen fill the 32-byte
  // maximum of the user name long before its 32-character limit.
  const std::u16string sixteen(16, u'\u30A2');
  Action act = [&](HWND dialog) {
    HWND edit = item(dialog, 1343);
    EXPECT_TRUE(plat_SetText(edit, sixteen.c_str()));
    // The seventeenth character would make 34 bytes and is refused, although 17 characters are far
    // below 32.
    EXPECT_TRUE(plat_Type(u"\u30A2"));
    EXPECT_EQ(test_Text(edit), sixteen);
    // Leaving the field accepts the sixteen characters, which makes them the text to go back to.
    EXPECT_TRUE(plat_Key(VK_TAB, 0));
    EXPECT_TRUE(plat_SetText(edit, u"A"));
    expectBox(kCaption,
              u"User Name must hold 2 to 32 single-byte characters (32 bytes, or at most 16 double-byte characters).",
              IDOK);
    // "A" is one byte, below the minimum of two, so the box comes up and the sixteen characters
    // return.
    EXPECT_TRUE(plat_Key(VK_TAB, 0));
    EXPECT_EQ(test_Text(edit), sixteen);
    EXPECT_TRUE(plat_Click(item(dialog, 1092)));
  };
  expectDialog(&act);
  EXPECT_GT(print(), 0);
  EXPECT_EQ(textOf(storedPrinterData(), 5174), sixteen);
  // Goes back to the single-byte code page for whatever runs next.
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
}
