// Text of the standard controls in a right-to-left window: each kind is
// drawn once in a left-to-right parent and once in a mirrored one, and its
// text is found in the drawn pixels by the shape of the text drawn alone.
// Mirrored, the text stands at the reflection of its left-to-right place
// (a left-aligned text starts at the control's right) and reads as it does
// left to right: its glyphs are not flipped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "pngw.h"
#include "user-test-support.h"

namespace {

// The dark pixels of a text drawn alone, from its pen's top-left corner.
struct TextShape {
  LONG advance = 0;  // the text's width, as the controls lay it out
  LONG width = 0;    // of the box the pixels are compared in
  LONG height = 0;
  std::vector<bool> dark;
};

// A pixel is dark when its three colour bytes average under 100: (99, 99, 99) adds up to 297 and
// counts, (100, 100, 100) makes 300 and does not. The fourth byte plays no part.
bool test_Dark(const BYTE* pixel) { return pixel[0] + pixel[1] + pixel[2] < 3 * 100; }

// One font and one parent at a time serve a whole test. Call MakeParent before Make, which puts
// its control into parent_, and paint before Find, which reads the drawn pixels.
class MirroredTextTest : public WindowSystemTest {
 protected:
  void SetUp() override {
    WindowSystemTest::SetUp();
    // Shape and the controls must share this font, or their pixels could not match. The negative
    // height asks for characters of 11 pixels, not a cell of 11.
    font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override {
    // The parent goes first and takes its control with it, so that no control still holds the font
    // when it is deleted.
    if (parent_ != nullptr) DestroyWindow(parent_);
    DeleteObject(font_);
    WindowSystemTest::TearDown();
  }

  // A new top-level parent, mirrored or not, for one control.
  void MakeParent(bool mirrored) {
    if (parent_ != nullptr) DestroyWindow(parent_);
    // Only the parent gets the mirroring style. A child window inherits the layout from its parent
    // on creation, so Make passes no extended style.
    parent_ = CreateWindowExW(mirrored ? WS_EX_LAYOUTRTL : 0, MessageRecorder::ClassName(), nullptr, WS_VISIBLE, 0, 0,
                              300, 120, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }

  HWND Make(const char16_t* cls, const char16_t* text, DWORD style, SIZE size) {
    HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 20, 20, size.cx, size.cy, parent_,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(40)), nullptr, nullptr);
    EXPECT_NE(control, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
  }

  // Draws the text in black on a white 200 by 20 bitmap and records which pixels come out dark,
  // row by row. The text must fit that size, since the sampling loop runs over the measured
  // extent.
  TextShape Shape(const char16_t* text) {
    TextShape shape;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 200;
    // A negative height stores the top row first, so pixel (x, y) lies at byte (y * 200 + x) * 4.
    // At 32 bits a pixel the rows need no padding.
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    RECT all{0, 0, 200, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    const int count = static_cast<int>(std::char_traits<char16_t>::length(text));
    TextOutW(dc, 0, 0, text, count);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, count, &extent);
    shape.advance = extent.cx;
    shape.width = extent.cx;
    shape.height = extent.cy;
    const auto* pixels = static_cast<const BYTE*>(bits);
    for (LONG y = 0; y < shape.height; ++y)
      for (LONG x = 0; x < shape.width; ++x) shape.dark.push_back(test_Dark(pixels + (y * 200 + x) * 4));
    // A bitmap cannot be deleted while it is selected into a DC, so the old objects go back first.
    // The pixels belong to the bitmap and are already copied into shape; the font stays with the
    // fixture.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return shape;
  }

  // Where the text's box begins inside control (x from the control's left
  // pixel, as it shows), or -1 when its pixels are nowhere in the control.
  LONG Find(HWND control, const TextShape& shape, LONG* top = nullptr) {
    // Slides the box over the control, top row first and left to right, and takes the first place
    // where dark and light pixels all agree. Glyphs that were flipped would not agree unless
    // symmetrical, which is how the reading direction is tested. When nothing matches, top is left
    // unchanged.
    PlatSurfaceInfo info{};
    if (!plat_WindowSurface(control, &info)) return -1;
    const LONG width = info.window.right - info.window.left, height = info.window.bottom - info.window.top;
    // The <= lets the box touch the far edge: a text 40 wide in a control 120 wide is tried at x
    // from 0 to 80. A control smaller than the box is never searched.
    for (LONG y = 0; y + shape.height <= height; ++y) {
      for (LONG x = 0; x + shape.width <= width; ++x) {
        bool same = true;
        for (LONG v = 0; same && v < shape.height; ++v) {
          // info.window is the control's rectangle within the surface, so its origin is added
          // before the row is addressed by rowBytes and the column by 4 bytes a pixel.
          const BYTE* row = info.bits + (info.window.top + y + v) * info.rowBytes + (info.window.left + x) * 4;
          for (LONG u = 0; same && u < shape.width; ++u)
            same = test_Dark(row + u * 4) == shape.dark[static_cast<size_t>(v * shape.width + u)];
        }
        if (same) {
          if (top != nullptr) *top = y;
          return x;
        }
      }
    }
    return -1;
  }

  MessageRecorder recorder_;  // registers the parent's class
  HWND parent_ = nullptr;
  HFONT font_ = nullptr;
};

void test_AddString(HWND control, UINT message, const char16_t* text) {
  SendMessageW(control, message, 0, reinterpret_cast<LPARAM>(text));
}

TEST_F(MirroredTextTest, EveryKindOfControlPlacesItsTextAtTheReflection) {
  struct Case {
    const char* kind;
    const char16_t* cls;
    const char16_t* text;  // the window's own
    DWORD style;
    SIZE size;
    const char16_t* found;  // the text looked for
    std::function<void(HWND)> fill;
  };
  const Case cases[] = {
      {"static, left", u"Static", u"Copies:", SS_LEFT, {120, 14}, u"Copies:", nullptr},
      {"static, centred", u"Static", u"Copies:", SS_CENTER, {120, 14}, u"Copies:", nullptr},
      {"static, right", u"Static", u"Copies:", SS_RIGHT, {120, 14}, u"Copies:", nullptr},
      {"static, simple", u"Static", u"Copies:", SS_SIMPLE, {120, 14}, u"Copies:", nullptr},
      {"static, second line", u"Static", u"Paper Size\r\nA4", SS_LEFT, {120, 30}, u"A4", nullptr},
      {"push button", u"Button", u"Defaults", BS_PUSHBUTTON, {100, 23}, u"Defaults", nullptr},
      {"check box", u"Button", u"Collate", BS_AUTOCHECKBOX, {120, 16}, u"Collate", nullptr},
      {"check box, text first", u"Button", u"Collate", BS_AUTOCHECKBOX | BS_LEFTTEXT, {120, 16}, u"Collate", nullptr},
      {"radio button", u"Button", u"Portrait", BS_AUTORADIOBUTTON, {120, 16}, u"Portrait", nullptr},
      {"group box title", u"Button", u"Unit", BS_GROUPBOX, {160, 60}, u"Unit", nullptr},
      {"edit", u"Edit", u"250", WS_BORDER | ES_AUTOHSCROLL, {80, 20}, u"250", nullptr},
      {"edit, right", u"Edit", u"250", WS_BORDER | ES_RIGHT, {80, 20}, u"250", nullptr},
      {"drop-down list", u"ComboBox", u"", CBS_DROPDOWNLIST, {140, 100}, u"Letter",
       [](HWND c) {
         test_AddString(c, CB_ADDSTRING, u"Letter");
         SendMessageW(c, CB_SETCURSEL, 0, 0);
       }},
      {"drop-down combo", u"ComboBox", u"", CBS_DROPDOWN, {140, 100}, u"Letter",
       [](HWND c) {
         test_AddString(c, CB_ADDSTRING, u"Letter");
         SendMessageW(c, CB_SETCURSEL, 0, 0);
       }},
      {"list box", u"ListBox", u"", WS_BORDER, {140, 60}, u"Tray 2",
       [](HWND c) {
         test_AddString(c, LB_ADDSTRING, u"Tray 1");
         test_AddString(c, LB_ADDSTRING, u"Tray 2");
       }},
      {"list box, second column", u"ListBox", u"", WS_BORDER | LBS_USETABSTOPS, {180, 60}, u"210 mm",
       [](HWND c) {
         const INT stops[] = {60};
         SendMessageW(c, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
         test_AddString(c, LB_ADDSTRING, u"A4\t210 mm");
       }},
      {"tab label", WC_TABCONTROLW, u"", 0, {200, 60}, u"Paper",
       [](HWND c) {
         for (const char16_t* name : {u"General", u"Paper"}) {
           TCITEMW tab{};
           tab.mask = TCIF_TEXT;
           tab.pszText = const_cast<LPWSTR>(name);
           SendMessageW(c, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&tab));
         }
       }},
      {"tree view, child item", WC_TREEVIEWW, u"", WS_BORDER, {160, 60}, u"Trays",
       [](HWND c) {
         TVINSERTSTRUCTW insert{};
         insert.hParent = TVI_ROOT;
         insert.hInsertAfter = TVI_LAST;
         insert.item.mask = TVIF_TEXT;
         insert.item.pszText = const_cast<LPWSTR>(u"Printer");
         auto root = reinterpret_cast<HTREEITEM>(SendMessageW(c, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
         insert.hParent = root;
         insert.item.pszText = const_cast<LPWSTR>(u"Trays");
         SendMessageW(c, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
         // Expanding comes after the child is in: under a collapsed root "Trays" would not be
         // drawn and Find would return -1.
         SendMessageW(c, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
       }},
  };
  const std::string folder = test_PictureFolder("controls-mirrored");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const TextShape shape = Shape(c.found);
    // A box of no width would match at the first position tried and prove nothing.
    ASSERT_GT(shape.advance, 0);
    // Indexed by mirrored: element 0 belongs to the left-to-right run, element 1 to the mirrored
    // one.
    LONG place[2] = {-1, -1}, top[2] = {-1, -1};
    for (bool mirrored : {false, true}) {
      MakeParent(mirrored);
      HWND control = Make(c.cls, c.text, c.style, c.size);
      ASSERT_NE(control, nullptr);
      if (c.fill) c.fill(control);
      ASSERT_TRUE(plat_PaintTree(parent_));
      place[mirrored] = Find(control, shape, &top[mirrored]);
      if (mirrored) {
        std::string name = c.kind;
        for (char& ch : name)
          if (ch == ' ' || ch == ',') ch = '-';
        std::string why;
        EXPECT_TRUE(pngw_WriteWindow(parent_, folder + "/" + name + ".png", &why)) << why;
      }
    }
    // Checked only after both runs, so the mirrored picture has been written by the time a missing
    // text ends the test.
    ASSERT_GE(place[0], 0) << "the text, unflipped, left to right";
    ASSERT_GE(place[1], 0) << "the text, unflipped, right to left";
    // The gap on the left becomes the gap on the right. For a text 36 wide in a control 120 wide,
    // place 0 must turn into 120 - 0 - 36 = 84, while a centred 42 stays 42.
    EXPECT_EQ(place[1], c.size.cx - place[0] - shape.advance) << "at the reflection of " << place[0];
    EXPECT_EQ(top[1], top[0]);
  }
}

// A part of an edit's text selected: the inverted block covers the
// selected characters where they are drawn, in both layouts and for each
// alignment of the text.
TEST_F(MirroredTextTest, AnEditInvertsTheSelectedCharactersWhereTheyStand) {
  struct Case {
    const char* kind;
    DWORD style;
    // The range leaves out its end: 2 to 4 of "2508" selects "08".
    int from, to;
  };
  const Case cases[] = {{"left, first", 0, 0, 1},      {"left, last two", 0, 2, 4},
                        {"right, first", ES_RIGHT, 0, 1}, {"centred, middle", ES_CENTER, 1, 3},
                        {"right, all", ES_RIGHT, 0, 4}};
  for (const Case& c : cases) {
    for (bool mirrored : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.kind << (mirrored ? ", right to left" : ", left to right"));
      MakeParent(mirrored);
      HWND edit = Make(u"Edit", u"2508", WS_BORDER | ES_AUTOHSCROLL | c.style, SIZE{90, 20});
      ASSERT_NE(edit, nullptr);
      ASSERT_TRUE(plat_PaintTree(parent_));
      const TextShape whole = Shape(u"2508");
      // The text has to be located before it is selected, for inverted pixels would no longer
      // match the shape.
      const LONG left = Find(edit, whole);
      ASSERT_GE(left, 0);
      // The pixels before the selection, then with it.
      PlatSurfaceInfo info{};
      ASSERT_TRUE(plat_WindowSurface(edit, &info));
      const LONG width = info.window.right - info.window.left;
      const LONG middle = (info.window.bottom - info.window.top) / 2;
      // Reads the pixel row halfway down the control and keeps the first byte of each pixel,
      // enough to see an inversion. The surface is asked for again on each call, so the second
      // reading does not depend on what was true before the repaint.
      auto row = [&] {
        std::vector<BYTE> out;
        PlatSurfaceInfo now{};
        plat_WindowSurface(edit, &now);
        const BYTE* bits = now.bits + (now.window.top + middle) * now.rowBytes + now.window.left * 4;
        for (LONG x = 0; x < width; ++x) out.push_back(bits[x * 4]);
        return out;
      };
      const std::vector<BYTE> before = row();
      // An edit hides its selection while it lacks the focus, unless it has ES_NOHIDESEL, which is
      // not set here.
      SetFocus(edit);
      ASSERT_EQ(GetFocus(), edit);
      SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.from), c.to);
      ASSERT_TRUE(plat_PaintTree(parent_));
      const std::vector<BYTE> after = row();
      LONG first = -1, last = -1;
      // Takes the outermost columns that changed, with last one past the end: changes in columns
      // 30 to 41 give 30 and 42. Unchanged columns between them are not reported.
      for (LONG x = 0; x < width; ++x) {
        if (before[static_cast<size_t>(x)] == after[static_cast<size_t>(x)]) continue;
        if (first < 0) first = x;
        last = x + 1;
      }
      const std::u16string text = u"2508";
      // The widths of the prefixes give the edges: for 2 to 4, the advance of "25" and that of
      // "2508". Both are added to left in the mirrored run too, since the characters still run
      // left to right. A start of 0 measures an empty text, whose advance has to be 0.
      const LONG start = Shape(text.substr(0, static_cast<size_t>(c.from)).c_str()).advance;
      const LONG end = Shape(text.substr(0, static_cast<size_t>(c.to)).c_str()).advance;
      EXPECT_EQ(first, left + start);
      EXPECT_EQ(last, left + end);
      SetFocus(nullptr);
    }
  }
}

}  // namespace
