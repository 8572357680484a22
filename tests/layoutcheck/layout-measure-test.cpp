// The layout check itself: it passes a sound template and finds each kind of
// fault in a changed copy (a small template built here, and the paper page
// of the resource module).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "../../platform/resources/rsb-format.h"
#include "layout-measure.h"
#include "machine-fixture.h"
#include "ctl-lists.h"
#include "sheet.h"

namespace {

RsbDialogControl local_Control(uint16_t id, const char16_t* cls, const char16_t* title, int16_t x, int16_t y,
                               int16_t cx, int16_t cy, uint32_t style) {
  RsbDialogControl c;
  c.id = id;
  c.className = cls;
  c.title = title;
  c.x = x;
  c.y = y;
  c.cx = cx;
  c.cy = cy;
  c.style = style;
  return c;
}

// A page on the convention: a label and its edit on one row, a label above
// its combo, a check box, a group box round a radio button, an edit with
// its up-down, a list five rows high, and a push button.
RsbDialog local_SoundPage() {
  RsbDialog d;
  d.style = 0x40C00044;
  d.cx = 252;
  d.cy = 218;
  d.pointSize = 8;
  d.faceName = u"MS Shell Dlg";
  d.caption = u"Fixture";
  d.controls = {
      local_Control(100, u"Static", u"&Name:", 7, 9, 40, 8, 0x50020000),
      local_Control(101, u"Edit", u"", 50, 7, 100, 12, 0x50810080),
      local_Control(102, u"Static", u"&Kind:", 7, 24, 60, 8, 0x50020000),
      local_Control(103, u"ComboBox", u"", 7, 34, 100, 80, 0x50210203),
      local_Control(104, u"Button", u"&Both sides", 7, 52, 100, 10, 0x50010003),
      local_Control(105, u"Button", u"Orientation", 7, 66, 120, 40, 0x50000007),
      local_Control(106, u"Button", u"&Portrait", 14, 78, 100, 10, 0x50030009),
      local_Control(107, u"Edit", u"", 140, 52, 30, 12, 0x50810080),
      local_Control(108, u"msctls_updown32", u"", 170, 52, 10, 12, 0x50000036),
      local_Control(109, u"Button", u"&Details...", 195, 197, 50, 14, 0x50010000),
      local_Control(110, u"ListBox", u"", 140, 70, 105, 40, 0x50A10001),
  };
  return d;
}

// The control list of the fixture page: the edit labelled by 100, the combo
// by 102, the check box by itself.
const ControlRecord kRecords[] = {
    {101, 0, nullptr, 0, nullptr, nullptr, 100, UI_NONE, nullptr},
    {103, 0, nullptr, 0, nullptr, nullptr, 102, UI_NONE, nullptr},
    {104, 0, nullptr, 0, nullptr, nullptr, 104, UI_NONE, nullptr},
};
const ControlList kList = {kRecords, 3, 0, nullptr, nullptr, 0, 9000};

RsbDialogControl* local_Find(RsbDialog* d, uint16_t id) {
  for (RsbDialogControl& c : d->controls)
    if (c.id == id) return &c;
  return nullptr;
}

class LayoutMeasure : public MachineTest {
 protected:
  std::vector<LayFault> check(const RsbDialog& d, const ControlList* list, HMODULE instance = nullptr,
                              DWORD id = 9000) {
    const std::vector<std::byte> bytes = rsb_EncodeDialog(d);
    std::vector<LayFault> faults;
    lay_CheckTemplate({"fixture", instance, id, 0, bytes, list}, &faults);
    for (const LayFault& f : faults) std::cout << "  " << lay_Describe(f) << "\n";
    return faults;
  }

  // The resource module of the build folder, loaded as data, and its paper
  // page's template.
  HMODULE paperPage(RsbDialog* page) {
    WCHAR program[1024];
    const DWORD length = GetModuleFileNameW(nullptr, program, 1024);
    std::u16string path(program, length);
    path = path.substr(0, path.find_last_of(u'\\') + 1) + u"texbank.rsb";
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return nullptr;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(520), RT_DIALOG);
    const auto* data = found ? static_cast<const std::byte*>(LockResource(LoadResource(module, found))) : nullptr;
    if (data == nullptr || !rsb_DecodeDialog({data, SizeofResource(module, found)}, page)) {
      FreeLibrary(module);
      return nullptr;
    }
    return module;
  }
};

}  // namespace

TEST_F(LayoutMeasure, EachChangeGivesItsFault) {
  EXPECT_TRUE(check(local_SoundPage(), &kList).empty());
  struct Case {
    const char* what;
    std::function<void(RsbDialog*)> change;
    LayFaultKind kind;
    LONG first;
    LONG second;
  };
  const Case cases[] = {
      {"the check box moved onto the edit", [](RsbDialog* d) {
         local_Find(d, 104)->x = 60;
         local_Find(d, 104)->y = 8;
       },
       LAY_OVERLAP, 101, 104},
      {"the button moved onto the up-down", [](RsbDialog* d) { local_Find(d, 109)->y = 52; local_Find(d, 109)->x = 175; },
       LAY_OVERLAP, 108, 109},
      {"the label's text lengthened past its control",
       [](RsbDialog* d) { local_Find(d, 100)->title = u"&Name of the printer:"; }, LAY_TEXT, 100, -1},
      {"the check box's text lengthened past its control",
       [](RsbDialog* d) { local_Find(d, 104)->title = u"Print on &both sides of the paper"; }, LAY_TEXT, 104, -1},
      {"the button's text lengthened past its control",
       [](RsbDialog* d) { local_Find(d, 109)->title = u"&Details and more..."; }, LAY_TEXT, 109, -1},
      {"the group box's title lengthened past its control",
       [](RsbDialog* d) { local_Find(d, 105)->title = u"Orientation of the printed pages on the sheet"; }, LAY_TEXT,
       105, -1},
      {"a static wrapped into two lines in a one-line height",
       [](RsbDialog* d) { local_Find(d, 102)->title = u"The kind of paper in the tray"; }, LAY_TEXT, 102, -1},
      {"the button moved past the dialog's edge", [](RsbDialog* d) { local_Find(d, 109)->x = 210; }, LAY_OUTSIDE, 109,
       -1},
      {"the label moved below its edit", [](RsbDialog* d) { local_Find(d, 100)->y = 120; }, LAY_LABEL, 101, 100},
      {"the label moved right of its combo", [](RsbDialog* d) {
         local_Find(d, 102)->x = 120;
         local_Find(d, 102)->y = 36;
       },
       LAY_LABEL, 103, 102},
      {"the list made half a row taller", [](RsbDialog* d) { local_Find(d, 110)->cy = 44; }, LAY_LIST_ROWS, 110, -1},
      {"the edit made grey beside its black label",
       [](RsbDialog* d) { local_Find(d, 101)->style |= WS_DISABLED; }, LAY_STATE, 101, 100},
      {"the label made grey beside its enabled combo",
       [](RsbDialog* d) { local_Find(d, 102)->style |= WS_DISABLED; }, LAY_STATE, 103, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RsbDialog d = local_SoundPage();
    c.change(&d);
    const std::vector<LayFault> faults = check(d, &kList);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].kind, c.kind);
    EXPECT_EQ(faults[0].first, c.first);
    EXPECT_EQ(faults[0].second, c.second);
    EXPECT_EQ(faults[0].templateId, 9000u);
  }
}

// As a program fills the dialog: a label it empties beside its shown
// control is a fault; hidden with its control, or both grey, none.
TEST_F(LayoutMeasure, ARunningDialogsLabelsHaveTextsAndFollowTheirControls) {
  RsbDialog d = local_SoundPage();
  d.style = (d.style & ~static_cast<uint32_t>(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
  const std::vector<std::byte> bytes = rsb_EncodeDialog(d);
  HWND window = CreateDialogIndirectParamW(nullptr, bytes.data(), nullptr,
                                           [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(window, nullptr);
  auto faults = [&] {
    std::vector<LayFault> found;
    lay_CheckDialog({"fixture", nullptr, 9000, 0, bytes, &kList}, window, &found);
    for (const LayFault& f : found) std::cout << "  " << lay_Describe(f) << "\n";
    return found;
  };
  EXPECT_TRUE(faults().empty());
  SetWindowTextW(GetDlgItem(window, 100), u"");
  std::vector<LayFault> found = faults();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, LAY_EMPTY);
  EXPECT_EQ(found[0].first, 101);
  EXPECT_EQ(found[0].second, 100);
  ShowWindow(GetDlgItem(window, 100), SW_HIDE);
  ShowWindow(GetDlgItem(window, 101), SW_HIDE);
  EXPECT_TRUE(faults().empty());
  // The combo grey under its black label, then both grey.
  EnableWindow(GetDlgItem(window, 103), FALSE);
  found = faults();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, LAY_STATE);
  EXPECT_EQ(found[0].first, 103);
  EnableWindow(GetDlgItem(window, 102), FALSE);
  EXPECT_TRUE(faults().empty());
  DestroyWindow(window);
}

// A list shows whole rows only, however many it holds now. Its height is
// measured against its own row height, whatever the font gives.
TEST_F(LayoutMeasure, AListsLastShownRowIsWhole) {
  auto faults = [](int16_t height, int rows) {
    RsbDialog d = local_SoundPage();
    d.style = (d.style & ~static_cast<uint32_t>(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    d.controls.push_back(local_Control(120, u"ListBox", u"", 190, 7, 55, height, 0x50A10001));
    const std::vector<std::byte> bytes = rsb_EncodeDialog(d);
    HWND window = CreateDialogIndirectParamW(nullptr, bytes.data(), nullptr,
                                             [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    EXPECT_NE(window, nullptr);
    HWND list = GetDlgItem(window, 120);
    for (int i = 0; i < rows; ++i) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Row"));
    const LONG row = static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    RECT client{};
    GetClientRect(list, &client);
    std::vector<LayFault> found;
    lay_CheckDialog({"fixture", nullptr, 9000, 0, bytes, nullptr}, window, &found);
    for (const LayFault& f : found) std::cout << "  " << lay_Describe(f) << "\n";
    DestroyWindow(window);
    return std::make_tuple(found, row, client.bottom);
  };
  // Grow the list a unit at a time until its client holds whole rows; the
  // next unit that leaves part of a row is a fault.
  int16_t whole = 0;
  for (int16_t height = 40; height < 80 && whole == 0; ++height) {
    const auto [found, row, client] = faults(height, 50);
    if (row > 0 && client % row == 0) whole = height;
  }
  ASSERT_NE(whole, 0);
  EXPECT_TRUE(std::get<0>(faults(whole, 50)).empty());
  EXPECT_TRUE(std::get<0>(faults(whole, 2)).empty());
  int16_t cut = 0;
  for (int16_t height = whole + 1; height < whole + 10 && cut == 0; ++height) {
    const auto [found, row, client] = faults(height, 50);
    if (client % row != 0) cut = height;
  }
  ASSERT_NE(cut, 0);
  for (int rows : {50, 2}) {
    SCOPED_TRACE(rows);
    const std::vector<LayFault> found = std::get<0>(faults(cut, rows));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, LAY_LIST_ROWS);
    EXPECT_EQ(found[0].first, 120);
  }
}

// The allowed overlaps: a control inside its group box, a combo's list
// dropped over the controls below it, an up-down over its buddy; a hidden
// control under a visible one is no fault either.
TEST_F(LayoutMeasure, AllowedOverlapsAreNoFaults) {
  RsbDialog d = local_SoundPage();
  local_Find(&d, 103)->cy = 150;
  local_Find(&d, 108)->x = 165;
  d.controls.push_back(local_Control(110, u"Button", u"Hidden", 7, 7, 40, 14, 0x40010000));
  EXPECT_TRUE(check(d, &kList).empty());
  // Half out of the group box is an overlap.
  local_Find(&d, 106)->y = 100;
  const std::vector<LayFault> faults = check(d, &kList);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].kind, LAY_OVERLAP);
}

// The paper page of the resource module: sound as it is, and the same
// faults once a combo is moved onto another and a label's text lengthened.
TEST_F(LayoutMeasure, PaperPageOfTheResourceModule) {
  RsbDialog page;
  HMODULE module = paperPage(&page);
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(check(page, nullptr, module, 520).empty());

  RsbDialog moved = page;
  RsbDialogControl* combo = local_Find(&moved, 1008);
  const RsbDialogControl* other = local_Find(&moved, 1006);
  ASSERT_TRUE(combo && other);
  combo->y = static_cast<int16_t>(other->y + 4);
  std::vector<LayFault> faults = check(moved, nullptr, module, 520);
  auto overlaps = [](const LayFault& f) {
    return f.kind == LAY_OVERLAP && ((f.first == 1006 && f.second == 1008) || (f.first == 1008 && f.second == 1006));
  };
  EXPECT_EQ(std::count_if(faults.begin(), faults.end(), overlaps), 1) << "the moved combo over the other";

  // A label's text far longer than any label of a page: it wraps, and its
  // lines are taller than the label.
  RsbDialog longer = page;
  RsbDialogControl* label = local_Find(&longer, 1174);
  ASSERT_NE(label, nullptr);
  label->title = u"Original Size of the Document, as the application made it and before any zoom";
  faults = check(longer, nullptr, module, 520);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].kind, LAY_TEXT);
  EXPECT_EQ(faults[0].first, 1174);
  FreeLibrary(module);
}

// The rows of the closed combos of the paper page, as the sheet fills them:
// each row's text against the room between the row's icons and the drop
// button. A text that fits a plain list's field is too long for one that
// draws option pictures before it; a combo with an edit part and a hidden
// one are not measured.
TEST_F(LayoutMeasure, ClosedComboRowsFitAfterTheirPicture) {
  RsbDialog page;
  HMODULE module = paperPage(&page);
  ASSERT_NE(module, nullptr);
  constexpr ListControlParams kPictureRows = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS | LIST_PICTURES, nullptr, {},
                                              nullptr};
  constexpr ListControlParams kPlainRows = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};
  const char16_t* const kShort = u"Right, down";
  const char16_t* const kMiddle = u"Across, then down";  // fits after an icon, not after icon and picture
  const char16_t* const kLong = u"Across from the right, then down";
  struct Case {
    const char* what;
    const ListControlParams* params;  // of the page's record for 1007, null: no record
    DWORD style;                      // the combo's style
    bool shown;
    std::vector<const char16_t*> rows;
    std::vector<const char16_t*> tooLong;  // the rows reported
  };
  const DWORD kOwnerDrawn = 0x50210213;
  const Case cases[] = {
      {"short rows after the picture", &kPictureRows, kOwnerDrawn, true, {kShort, u"Down, left"}, {}},
      {"a long row after the picture", &kPictureRows, kOwnerDrawn, true, {kShort, kLong}, {kLong}},
      {"a middle row after the picture", &kPictureRows, kOwnerDrawn, true, {kShort, kMiddle}, {kMiddle}},
      {"a middle row after the icon only", &kPlainRows, kOwnerDrawn, true, {kShort, kMiddle}, {}},
      {"a long row after the icon only", &kPlainRows, kOwnerDrawn, true, {kLong, kMiddle}, {kLong}},
      {"a long row drawn by the platform", nullptr, 0x50210203, true, {kLong, kMiddle}, {kLong}},
      {"an owner-drawn list of no record", nullptr, kOwnerDrawn, true, {kLong}, {}},
      {"a hidden combo", &kPictureRows, kOwnerDrawn, false, {kLong}, {}},
      {"a combo with an edit part", &kPictureRows, 0x50210212, true, {kLong}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RsbDialog changed = page;
    RsbDialogControl* combo = local_Find(&changed, 1007);
    ASSERT_NE(combo, nullptr);
    combo->style = c.shown ? c.style : c.style & ~static_cast<uint32_t>(WS_VISIBLE);
    changed.style = (changed.style & ~static_cast<uint32_t>(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    const std::vector<std::byte> bytes = rsb_EncodeDialog(changed);
    HWND window = CreateDialogIndirectParamW(module, bytes.data(), nullptr,
                                             [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(window, nullptr);
    for (const char16_t* row : c.rows)
      SendMessageW(GetDlgItem(window, 1007), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    const ControlRecord records[] = {
        {1007, 0, nullptr, CTL_COMBOBOX, nullptr, c.params, UI_NONE, UI_NONE, nullptr},
    };
    const ControlList list = {records, c.params != nullptr ? 1 : 0, 0, nullptr, nullptr, 0, 520};
    std::vector<LayFault> faults;
    lay_CheckDialog({"fixture", module, 520, 0, bytes, &list}, window, &faults);
    DestroyWindow(window);
    std::vector<std::string> reported;
    for (const LayFault& f : faults) {
      std::cout << "  " << lay_Describe(f) << "\n";
      EXPECT_EQ(f.kind, LAY_TEXT);
      EXPECT_EQ(f.first, 1007);
      reported.push_back(f.measure);
    }
    ASSERT_EQ(reported.size(), c.tooLong.size());
    for (size_t i = 0; i < reported.size(); ++i) {
      std::string quoted = "\"";
      for (char16_t ch : std::u16string(c.tooLong[i])) quoted += static_cast<char>(ch);
      EXPECT_NE(reported[i].find(quoted + "\""), std::string::npos) << reported[i];
    }
  }
  FreeLibrary(module);
}

namespace {

// The side the fixture's owner draws its row picture at, and where.
LONG gPictureSide = 0;
LONG gPictureDown = 1;

INT_PTR CALLBACK local_PictureOwner(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 26;
    return TRUE;
  }
  if (message != WM_DRAWITEM) return FALSE;
  const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (static_cast<LONG>(draw->itemID) < 0) return TRUE;
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  DrawIconEx(draw->hDC, draw->rcItem.left, draw->rcItem.top + gPictureDown, icon, gPictureSide, gPictureSide, 0,
             nullptr, DI_NORMAL);
  return TRUE;
}

}  // namespace

// The pictures an owner draws in a closed combo's field: each row's picture
// inside the field's face passes; a 32-pixel picture in a field of 26-pixel
// rows, or one drawn too low, runs past the face's bottom and is reported
// for each row; a hidden combo is not painted.
TEST_F(LayoutMeasure, ClosedComboPicturesStayInsideTheirField) {
  RsbDialog page;
  HMODULE module = paperPage(&page);
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* what;
    LONG side;
    LONG down;
    bool shown;
    size_t faults;
  };
  const Case cases[] = {
      {"pictures reduced to the row", 24, 1, true, 0},
      {"pictures of the row's full height", 26, 0, true, 0},
      {"32-pixel pictures", 32, 1, true, 3},
      {"pictures drawn too low", 24, 6, true, 3},
      {"a hidden combo", 32, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gPictureSide = c.side;
    gPictureDown = c.down;
    RsbDialog changed = page;
    RsbDialogControl* combo = local_Find(&changed, 1007);
    ASSERT_NE(combo, nullptr);
    combo->style = c.shown ? 0x50210213u : 0x50210213u & ~static_cast<uint32_t>(WS_VISIBLE);
    changed.style = (changed.style & ~static_cast<uint32_t>(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    const std::vector<std::byte> bytes = rsb_EncodeDialog(changed);
    HWND window = CreateDialogIndirectParamW(module, bytes.data(), nullptr, local_PictureOwner, 0);
    ASSERT_NE(window, nullptr);
    HWND list = GetDlgItem(window, 1007);
    for (const char16_t* row : {u"Front to back", u"Back to front", u"Right, down"})
      SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    SendMessageW(list, CB_SETCURSEL, 1, 0);
    ShowWindow(window, SW_SHOW);
    std::vector<LayFault> faults;
    lay_CheckDialog({"fixture", module, 520, 0, bytes, nullptr}, window, &faults);
    size_t pictures = 0;
    for (const LayFault& f : faults) {
      if (f.kind != LAY_PICTURE) continue;
      std::cout << "  " << lay_Describe(f) << "\n";
      EXPECT_EQ(f.first, 1007);
      ++pictures;
    }
    EXPECT_EQ(pictures, c.faults);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 1) << "the selection is put back";
    DestroyWindow(window);
  }
  FreeLibrary(module);
}
