// Helpers of the controls: path variables, range texts, the resolution of
// the print modes, option texts, and the file dialogs of push buttons.
#include <string>

#include "common/fmap.h"
#include "common/module.h"
#include "ctl-types.h"
#include "sheet-spy.h"

namespace {

// The buffer starts zeroed, so a failed call gives an empty string and not stray characters.
std::u16string local_System() {
  WCHAR folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  return folder;
}

// Reads a text setting back through the field map. The marker for a failed read, a type other than
// 6 or a null text keeps these apart from a text that was stored empty.
std::u16string local_Text(const SettingsSet* set, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  if (fmap_GetValue(id, set->devmode, set->printerData, &type, &size, &holder) != 0 || type != 6 || !holder.text)
    return u"<unread>";
  return holder.text;
}

class HelpersTest : public SubDialogTest {
 protected:
  // The chosen path as the dialog gives it back.
  static void choose(FileDialogBuffer* buffer, const std::u16string& path, WORD nameOffset, WORD extension) {
    // The copy writes no terminator, hence the line after it. The path and its terminator must fit
    // into the buffer's file array.
    path.copy(buffer->file, path.size());
    buffer->file[path.size()] = 0;
    // Both offsets count characters from the start of the path: in c:\docs\NAME.TXT the name
    // starts at 8 and the extension at 13.
    buffer->dialog.nFileOffset = nameOffset;
    buffer->dialog.nFileExtension = extension;
  }
};

}  // namespace

TEST(PathVariables, ExpandOneVariableAndEndThere) {
  const std::u16string system = local_System();
  struct Case {
    const char16_t* text;
    BOOL ok;
    std::u16string expanded;
  };
  // The text before the variable is kept and everything after it is lost, so %DRIVER%\dropped ends
  // at the driver folder. A text without a variable comes back unchanged; an unknown, empty or
  // unclosed name is refused.
  const Case cases[] = {
      {u"%SYSTEM%", TRUE, system},
      {u"%ICM%", TRUE, system + u"\\Spool\\Drivers\\Color"},
      {u"%DRIVER%\\dropped", TRUE, system + u"\\Spool\\Drivers\\x64\\3"},
      {u"c:\\before %SYSTEM%", TRUE, u"c:\\before " + system},
      {u"c:\\plain", TRUE, u"c:\\plain"},
      {u"%OTHER%", FALSE, u""},
      {u"%%", FALSE, u""},
      {u"%SYSTEM", FALSE, u""},
  };
  for (const Case& c : cases) {
    WCHAR* out = nullptr;
    EXPECT_EQ(ui_ExpandPathVariables(c.text, &out), c.ok) << test_Ascii(c.text);
    // The function allocates the result and the caller frees it with GlobalFree. A refused text is
    // expected to leave the pointer null, so there is nothing to compare or free.
    if (out) {
      EXPECT_EQ(std::u16string(out), c.expanded) << test_Ascii(c.text);
      GlobalFree(out);
    }
  }
  WCHAR* out = nullptr;
  EXPECT_FALSE(ui_ExpandPathVariables(nullptr, &out));
}

TEST_F(HelpersTest, RangesOptionTextsAndResolutions) {
  WCHAR range[UI_RANGE_CHARS] = {};
  // The numbers are printed as given and the measure only picks the unit: 5 and 240 stay the same
  // in mm, and the US call below prints its own two numbers with in.
  ASSERT_TRUE(ui_FormatRange(cmn_GetResourceModule(), 5, 240, 0, UI_MEASURE_METRIC, range));
  EXPECT_EQ(std::u16string(range), u" (5 - 240 mm)");
  ASSERT_TRUE(ui_FormatRange(cmn_GetResourceModule(), -5, 120, 0, UI_MEASURE_US, range));
  EXPECT_EQ(std::u16string(range), u" (-5 - 120 in)");
  // Without a module the call fails, since the text cannot be loaded.
  EXPECT_FALSE(ui_FormatRange(nullptr, 5, 240, 0, UI_MEASURE_METRIC, range));

  WCHAR text[64] = {};
  struct Strip {
    const char16_t* in;
    const char16_t* out;
  };
  // The cut is made at the last opening bracket, together with the blank before it: A (1) B (2)
  // keeps A (1) B. A text that is only a bracket becomes empty, which still counts as success.
  for (const Strip& s : {Strip{u"A4 (210 x 297 mm)", u"A4"}, Strip{u"Letter", u"Letter"}, Strip{u"(x)", u""},
                         Strip{u"A (1) B (2)", u"A (1) B"}}) {
    ASSERT_TRUE(ui_StripOptionText(s.in, text, 64));
    EXPECT_EQ(std::u16string(text), s.out);
  }

  // The resolution follows the print mode only with the feature.
  const long before = numberOf(sheet_->current, 20);
  ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 271, 257));
  // Without this feature bit the call still returns TRUE but must leave setting 20 alone, although
  // 271 already holds a mode that has a resolution.
  state_.featureWords[0] &= ~0x80000u;
  EXPECT_TRUE(ui_SetDpiFromMode(&context_, 14));
  EXPECT_EQ(numberOf(sheet_->current, 20), before);
  state_.featureWords[0] |= 0x80000u;
  struct Mode {
    long mode;
    long resolution;
  };
  // The 300 between the two 600s makes the value change in both directions, so a resolution left
  // over from the previous mode cannot pass. Settings 20 and 21 always get the same number.
  for (const Mode& m : {Mode{257, 600}, Mode{264, 300}, Mode{776, 600}}) {
    ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 271, m.mode));
    EXPECT_TRUE(ui_SetDpiFromMode(&context_, 14));
    EXPECT_EQ(numberOf(sheet_->current, 20), m.resolution);
    EXPECT_EQ(numberOf(sheet_->current, 21), m.resolution);
  }
}

TEST_F(HelpersTest, FileDialogStartsInTheStoredFolderOrTheExpandedDefault) {
  const FileDialogRecord file = spyFileDialog(0);
  const ButtonParams params{CTL_ACTION_OPEN_FILE, &file};
  ASSERT_TRUE(test_SetTypedText(sheet_->current->devmode, sheet_->current->printerData, 1797, u"old.txt"));
  // The stored folder does not exist, so the dialog has to start in the record's default folder,
  // with its path variable expanded. The stored name 1797 is still offered.
  ASSERT_TRUE(test_SetTypedText(sheet_->current->devmode, sheet_->current->printerData, 1798, u"c:\\missing"));
  FileDialogBuffer buffer{};
  ASSERT_TRUE(ui_PrepareFileDialog(dialog_, &context_, nullptr, &params, &buffer));
  const OPENFILENAMEW& dialog = buffer.dialog;
  // 152 bytes is the size of OPENFILENAMEW in a 64-bit build.
  EXPECT_EQ(dialog.lStructSize, 152u);
  EXPECT_EQ(dialog.hwndOwner, dialog_);
  EXPECT_EQ(dialog.hInstance, cmn_GetResourceModule());
  EXPECT_EQ(dialog.Flags, 0x20805u);
  EXPECT_EQ(dialog.nFilterIndex, 1u);
  EXPECT_EQ(dialog.nMaxFile, 261u);
  EXPECT_EQ(std::u16string(dialog.lpstrFile), u"old.txt");
  EXPECT_EQ(std::u16string(dialog.lpstrTitle), u"Choose a file");
  EXPECT_EQ(std::u16string(dialog.lpstrDefExt), u"txt");
  // The filter contains zeros, so it is compared by length and not as a C string: 10 + 1 + 5 + 1 +
  // 1 characters and the literal's own terminator make 19.
  EXPECT_EQ(std::u16string(dialog.lpstrFilter, 19), std::u16string(u"Text files\0*.txt\0\0", 19));
  ASSERT_NE(dialog.lpstrInitialDir, nullptr);
  EXPECT_EQ(std::u16string(dialog.lpstrInitialDir), local_System() + u"\\Spool\\Drivers\\Color");
  // Each successful prepare is followed by a free before the same buffer is filled again.
  ui_FreeFileDialog(&buffer);

  // A stored folder that exists is taken as it is.
  ASSERT_TRUE(test_SetTypedText(sheet_->current->devmode, sheet_->current->printerData, 1798, u"c:\\driver"));
  ASSERT_TRUE(ui_PrepareFileDialog(dialog_, &context_, nullptr, &params, &buffer));
  EXPECT_EQ(std::u16string(buffer.dialog.lpstrInitialDir), u"c:\\driver");
  ui_FreeFileDialog(&buffer);

  // A copy is changed, so the record used above keeps its values.
  FileDialogRecord flagged = file;
  // Flags given in the record are taken exactly as they stand; none of the 0x20805 from the first
  // dialog is mixed in. The ids set to UI_NONE below leave the filter and title pointers null.
  flagged.flags = 0x1000;
  flagged.filterNameId = UI_NONE;
  flagged.titleId = UI_NONE;
  const ButtonParams other{CTL_ACTION_SAVE_FILE, &flagged};
  ASSERT_TRUE(ui_PrepareFileDialog(dialog_, &context_, nullptr, &other, &buffer));
  EXPECT_EQ(buffer.dialog.Flags, 0x1000u);
  EXPECT_EQ(buffer.dialog.lpstrFilter, nullptr);
  EXPECT_EQ(buffer.dialog.lpstrTitle, nullptr);
  ui_FreeFileDialog(&buffer);
  // Null parameters are refused, so no free follows here.
  EXPECT_FALSE(ui_PrepareFileDialog(dialog_, &context_, nullptr, nullptr, &buffer));
}

TEST_F(HelpersTest, ChosenPathsAreCheckedCutAndStored) {
  struct Case {
    const char* what;
    WORD flags;
    std::u16string path;
    WORD nameOffset;
    WORD extension;
    LONG answer;
    std::u16string name;  // stored when answer 0
    int boxes;
  };
  // Every check but no cutting of the extension; the cases add that flag themselves.
  const WORD all = FILE_CHECK_NAME_CHARS | FILE_CHECK_NAME_LENGTH | FILE_CHECK_DIR_LENGTH | FILE_CHECK_PATH_LENGTH;
  // The cut comes before the checks: NAME.TXT fails on its point when uncut, but passes as NAME. A
  // point in a folder such as c:\d.x is not taken for an extension. ABCDEFGHIJKLM has 13
  // characters even after the cut, one more than the 12 allowed. With no check flags, lower case
  // and the point go through.
  const Case cases[] = {
      {"plain", all, u"c:\\docs\\NAME.TXT", 8, 13, 1, u"", 1},  // '.' is no upper-case letter
      {"cut", all | FILE_CUT_EXTENSION, u"c:\\docs\\NAME.TXT", 8, 13, 0, u"NAME", 0},
      {"trailing point", all | FILE_CUT_EXTENSION, u"c:\\docs\\NAME.", 8, 0, 0, u"NAME", 0},
      {"no extension", all | FILE_CUT_EXTENSION, u"c:\\docs\\NAME", 8, 12, 0, u"NAME", 0},
      {"point in the folder", FILE_CUT_EXTENSION, u"c:\\d.x\\NAME", 7, 11, 0, u"NAME", 0},
      {"name too long", all | FILE_CUT_EXTENSION, u"c:\\docs\\ABCDEFGHIJKLM.TXT", 8, 22, 1, u"", 1},
      {"refused by the page", all | FILE_CUT_EXTENSION, u"c:\\docs\\BAD.TXT", 8, 12, 1, u"", 1},
      {"characters unchecked", 0, u"c:\\docs\\low.txt", 8, 12, 0, u"low.txt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat_MessageBoxClear();
    const FileDialogRecord file = spyFileDialog(c.flags);
    const ButtonParams params{CTL_ACTION_OPEN_FILE, &file};
    FileDialogBuffer buffer{};
    choose(&buffer, c.path, c.nameOffset, c.extension);
    // A known old name is stored first, so that a refused path can be seen to have changed
    // nothing.
    ASSERT_TRUE(test_SetTypedText(sheet_->current->devmode, sheet_->current->printerData, 1797, u"before"));
    EXPECT_EQ(ui_CheckFileDialogResult(dialog_, &context_, nullptr, &params, &buffer), c.answer);
    EXPECT_EQ(plat_MessageBoxCount(), c.boxes);
    if (c.answer == 0) {
      EXPECT_EQ(local_Text(sheet_->current, 1797), c.name);
      EXPECT_EQ(local_Text(sheet_->current, 1799), c.path.substr(0, c.nameOffset) + c.name);
    } else {
      EXPECT_EQ(local_Text(sheet_->current, 1797), u"before");
    }
  }
  // The folder is stored without its last backslash. The value seen here comes from the last
  // accepted case.
  EXPECT_EQ(local_Text(sheet_->current, 1798), u"c:\\docs");
}

TEST_F(HelpersTest, TheFolderLimitsMessageTakesFiveArguments) {
  plat_MessageBoxClear();
  const FileDialogRecord file = spyFileDialog(0);
  // The text needs its five numbers in this order: 1, 60, 60, 30 and 12.
  EXPECT_TRUE(ui_ShowFileNameMessage(&context_, &file, dialog_, 448));
  ASSERT_EQ(plat_MessageBoxCount(), 1);
  WCHAR caption[128] = {};
  WCHAR text[512] = {};
  UINT style = 0;
  ASSERT_TRUE(plat_MessageBoxGet(0, caption, 128, text, 512, &style));
  EXPECT_EQ(std::u16string(text),
            u"Use 1 to 60 characters for the folder (60 single-byte or 30 double-byte characters) and at most 12 "
            u"characters for the file name.");
  EXPECT_EQ(style, static_cast<UINT>(MB_ICONWARNING));
  // With no message id the call returns FALSE and shows no box, so the count stays at 1.
  EXPECT_FALSE(ui_ShowFileNameMessage(&context_, &file, dialog_, UI_NONE));
  EXPECT_EQ(plat_MessageBoxCount(), 1);
}

namespace {

// The callback is a plain function and cannot carry test state, so it leaves its arguments in
// these globals. The 0 they start with also shows that it has not been called yet.
DDMID g_iconId = 0;
LONG g_iconControl = 0;

LONG local_Icon(ControlContext*, DDMID id, LONG controlId, LONG* iconId) {
  g_iconId = id;
  g_iconControl = controlId;
  *iconId = 64082;
  return 0;
}

}  // namespace

TEST_F(HelpersTest, ButtonStatesAndIconsFollowActivationAndRefresh) {
  NMHDR activate{dialog_, 0, PSN_SETACTIVE};
  NMHDR apply{dialog_, 0, PSN_APPLY};
  HWND list = GetDlgItem(dialog_, 1002);
  // The control is disabled first, so that finding it enabled later can only come from the
  // activation.
  EnableWindow(list, FALSE);
  // PSN_APPLY is not a message this callback acts on: it answers 1 and leaves the window as it
  // was. Activation and refresh answer 0.
  EXPECT_EQ(ctl_ShowButtonState(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply), &kSpyRecords[1], nullptr),
            1);
  EXPECT_FALSE(IsWindowEnabled(list));
  EXPECT_EQ(ctl_ShowButtonState(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activate), &kSpyRecords[1], nullptr),
            0);
  EXPECT_TRUE(IsWindowEnabled(list));
  EXPECT_EQ(ctl_ShowButtonState(&context_, WM_UI_REFRESH, 0, 0, &kSpyRecords[1], nullptr), 0);

  EXPECT_EQ(ctl_UpdateIcon(&context_, WM_COMMAND, 0, 0, &kSpyRecords[1], local_Icon), 1);
  // Still the starting value, so WM_COMMAND never reached the callback. This has to be checked
  // before the refresh below, which changes it.
  EXPECT_EQ(g_iconId, 0);
  EXPECT_EQ(ctl_UpdateIcon(&context_, WM_UI_REFRESH, 0, 0, &kSpyRecords[1], local_Icon), 0);
  // The ids come from the record passed in: its setting 16 and its control 1002.
  EXPECT_EQ(g_iconId, 16);
  EXPECT_EQ(g_iconControl, 1002);
}
