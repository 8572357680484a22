// The stamp preview on a page of its own (39180) with both preview
// controls: the page picture by orientation, the stamp's font, placement
// and frame read back from the display list of the memory context the
// paint draws through, the one copy onto the control, the palette, the
// paints that copy the page only or nothing, and a picture to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/devmode.h"
#include "common/fmap.h"
#include "common/layout.h"
#include "common/values.h"
#include "ctl-types.h"
#include "pv-pictures.h"
#include "page-session-fixture.h"
#include "stamp-preview.h"
#include "ui-utils.h"
#if TEST_SHEET_PICTURES
#include "pngw.h"
#endif

namespace {

constexpr LONG kPreviewPage = 44;
constexpr DWORD kPreviewTemplate = 39180;
const ControlRecord kPreviewRecords[] = {
    {STPV_PAGE_PREVIEW, 0, nullptr, 0, stpv_ControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {STPV_DIALOG_PREVIEW, 0, nullptr, 0, stpv_ControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
};
constexpr LONG kPreviewCount = 2;
constexpr LONG kNoReadOnly[] = {UI_NONE};
constexpr HelpPair kNoHelp[] = {{0, 0}};
const ControlList kPreviewList = {kPreviewRecords, kPreviewCount, 0, kNoHelp, kNoReadOnly, 0, kPreviewTemplate};
const PageEntry kPreviewEntry = {kPreviewPage, &kPreviewList, nullptr};
const PageProcedureParams kPreviewDialog = {kPreviewPage, UI_KIND_SUBDIALOG, nullptr, 0};

// The preview's scale at 600 dots per inch: 106 pixels for 202 mm.
constexpr double kScale = 106.0 / (600 * 202 / 25.4);

struct Item {
  DWORD kind;
  RECT rect;
  COLORREF colour;
  std::u16string text;
  LONG height, weight, escapement;
  std::u16string face;
};

std::vector<Item> local_Items(HANDLE owner, DWORD kind) {
  std::vector<Item> items;
  for (DWORD i = 0; i < plat_DrawCount(owner); ++i) {
    PlatDrawItem d{};
    if (!plat_DrawGet(owner, i, &d) || d.kind != kind) continue;
    items.push_back(Item{d.kind, d.rect, d.colour & 0xFFFFFF, d.text, d.height, d.weight, d.escapement, d.face});
  }
  return items;
}

class StampPreviewTest : public PageSessionTest {
 protected:
  StampPreviewTest() : PageSessionTest(&kPreviewEntry) {}
  void SetUp() override {
    PageSessionTest::SetUp();
    if (HasFatalFailure()) return;
    page_ = CreateDialogParamW(ui_GetResourceModule(), MAKEINTRESOURCEW(kPreviewTemplate), nullptr,
                               ui_PageProcedure<&kPreviewDialog>, reinterpret_cast<LPARAM>(sheet_));
    ASSERT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
    plat_Pump();
    // The stamp of the tests: boxed, turned 45 degrees, in the middle.
    setText(297, u"Office");
    setText(299, u"DRAFT");
    setNumber(306, 48);
    setNumber(307, 700);
    setNumber(311, 450);
    setNumber(302, 1);
    setNumber(303, 0x202);
    setNumber(301, 0x0000FF);
  }
  void setNumber(DDMID id, LONG value) {
    WORD type = 0;
    DWORD size = 0;
    BYTE holder[8] = {};
    ASSERT_EQ(fmap_GetValue(id, sheet_->current->devmode, sheet_->current->printerData, &type, &size, holder), 0);
    DdmValue copy{};
    ASSERT_TRUE(val_Copy(type, &copy, &value));
    ASSERT_EQ(fmap_SetValue(id, sheet_->current->devmode, sheet_->current->printerData, type, size, &copy), 0) << id;
  }
  void setText(DDMID id, const std::u16string& text) {
    const WCHAR* value = text.c_str();
    ASSERT_EQ(fmap_SetValue(id, sheet_->current->devmode, sheet_->current->printerData, CMN_TYPE_WSTR,
                            static_cast<DWORD>((text.size() + 1) * 2), &value),
              0)
        << id;
  }
  HWND control(LONG id) const { return GetDlgItem(page_, id); }
  // One paint of a preview through a memory context of the test, whose
  // display list is kept; the control's own list holds what was copied.
  BOOL paint(LONG id) {
    HWND window = control(id);
    plat_DrawClear(window);
    HDC dc = GetDC(window);
    memory_ = CreateCompatibleDC(dc);
    const BOOL copied = stpv_PaintThrough(window, dc, memory_);
    ReleaseDC(window, dc);
    return copied;
  }
  void forgetMemory() {
    if (memory_) DeleteDC(memory_);
    memory_ = nullptr;
  }
  DWORD pixel(LONG id, LONG x, LONG y) {
    PlatSurfaceInfo info{};
    EXPECT_TRUE(plat_WindowSurface(control(id), &info));
    const BYTE* at = info.bits + (info.window.top + y) * info.rowBytes + (info.window.left + x) * 4;
    return static_cast<DWORD>(at[2]) << 16 | at[1] << 8 | at[0];
  }

  HDC memory_ = nullptr;
};

// Where the stamp placement puts the stamp of the fixture (48 points bold, "DRAFT",
// boxed, 45 degrees, centred) on the portrait page area, worked out from
// its steps with the extent of "DRAFT" in the face it was drawn in: the
// copies' text points and the bounding box of each frame.
struct Expected {
  LONG height;
  std::vector<POINT> texts;
  std::vector<RECT> frames;
};

Expected local_Expected(bool italic, WORD anchor, const StampPreviewPage& area, const std::u16string& face) {
  Expected e{};
  const double scaledSize = 400 * kScale;  // MulDiv(48, 600, 72) x s
  e.height = std::max<LONG>(4, static_cast<LONG>(scaledSize));
  HDC measure = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontW(-e.height, 0, 0, 0, FW_BOLD, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
  HGDIOBJ old = SelectObject(measure, font);
  SIZE extent{};
  GetTextExtentPoint32W(measure, u"DRAFT", 5, &extent);
  SelectObject(measure, old);
  DeleteObject(font);
  DeleteDC(measure);
  float w = static_cast<float>(extent.cx);
  const float h = static_cast<float>(extent.cy);
  if (italic) w += h * 0.2679492f;
  const float p = static_cast<float>(std::max<LONG>(1, static_cast<LONG>(scaledSize * 0.06)));
  const LaySize box{static_cast<float>(w * 1.2 + p), static_cast<float>(h * 1.2 + p)};
  const LayPoint offset{(box.width - w) / 2, (box.height - h) / 2};
  const LaySize page{static_cast<float>(area.pageWidth), static_cast<float>(area.pageHeight)};
  LayPlacement placement{};
  const int copies = lay_BuildPlacement(&page, &box, 45, 1, anchor, &placement);
  for (int i = 0; i < copies; ++i) {
    LayPoint at{};
    lay_MapPoint(&placement, &offset, i, &at);
    e.texts.push_back(POINT{area.pageX + static_cast<LONG>(std::lround(at.x)),
                            area.pageY + static_cast<LONG>(std::lround(at.y))});
    const LayPoint corners[4] = {{p / 2, p / 2}, {box.width - p / 2, p / 2}, {box.width - p / 2, box.height - p / 2},
                                 {p / 2, box.height - p / 2}};
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const LayPoint& c : corners) {
      LayPoint m{};
      lay_MapPoint(&placement, &c, i, &m);
      const LONG x = area.pageX + static_cast<LONG>(std::lround(m.x));
      const LONG y = area.pageY + static_cast<LONG>(std::lround(m.y));
      r = RECT{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    }
    e.frames.push_back(r);
  }
  return e;
}

}  // namespace

TEST_F(StampPreviewTest, TheStampIsDrawnOnThePageAndCopiedOnce) {
  RECT client{};
  GetClientRect(control(STPV_PAGE_PREVIEW), &client);
  EXPECT_GE(client.right, 160);
  EXPECT_GE(client.bottom, 160);
  const struct {
    bool italic;
    bool repeat;
  } cases[] = {{false, false}, {true, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "italic " << c.italic << " repeat " << c.repeat);
    setNumber(308, c.italic ? 1 : 0);
    setNumber(1288, c.repeat ? 1 : 0);
    ASSERT_TRUE(paint(STPV_PAGE_PREVIEW));
    const std::vector<Item> texts = local_Items(memory_, PLAT_DRAW_TEXT);
    ASSERT_FALSE(texts.empty());
    const Expected e = local_Expected(c.italic, c.repeat ? LAY_ANCHOR_TILES : 0x202, STPV_PORTRAIT, texts[0].face);
    ASSERT_EQ(texts.size(), e.texts.size());
    if (c.repeat) {
      EXPECT_GT(texts.size(), 1u) << "tiles over the page area";
    }
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].text, u"DRAFT");
      EXPECT_EQ(texts[i].rect.left, e.texts[i].x) << i;
      EXPECT_EQ(texts[i].rect.top, e.texts[i].y) << i;
      EXPECT_EQ(texts[i].height, e.height);
      EXPECT_EQ(texts[i].weight, 700);
      EXPECT_EQ(texts[i].escapement, 450);
      // The sample is a monochrome printer: entry 7 in its gray.
      EXPECT_EQ(texts[i].colour, 0x545454u) << "entry 7, the stamp colour";
    }
    // The frames: one polygon per copy around the text.
    const std::vector<Item> frames = local_Items(memory_, PLAT_DRAW_FILL);
    ASSERT_EQ(frames.size(), e.frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].rect.left, e.frames[i].left) << i;
      EXPECT_EQ(frames[i].rect.top, e.frames[i].top) << i;
      EXPECT_EQ(frames[i].rect.right, e.frames[i].right) << i;
      EXPECT_EQ(frames[i].rect.bottom, e.frames[i].bottom) << i;
    }
    // Tiles are cut at the page area: nothing of the stamp's colour lies
    // outside it.
    if (c.repeat) {
      int outside = 0;
      for (LONG y = 0; y < client.bottom; ++y)
        for (LONG x = 0; x < client.right; ++x) {
          const bool inPage = x >= STPV_PORTRAIT.pageX && x < STPV_PORTRAIT.pageX + STPV_PORTRAIT.pageWidth &&
                              y >= STPV_PORTRAIT.pageY && y < STPV_PORTRAIT.pageY + STPV_PORTRAIT.pageHeight;
          if (!inPage && pixel(STPV_PAGE_PREVIEW, x, y) == 0x545454u) ++outside;
        }
      EXPECT_EQ(outside, 0);
    }
    // The control gets the memory bitmap in one copy.
    const std::vector<Item> copies = local_Items(control(STPV_PAGE_PREVIEW), PLAT_DRAW_BLIT);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].rect.right - copies[0].rect.left, client.right);
    EXPECT_EQ(copies[0].rect.bottom - copies[0].rect.top, client.bottom);
    forgetMemory();
  }
}

TEST_F(StampPreviewTest, ThePagePictureFollowsTheOrientation) {
  const struct {
    LONG orientation;
    const StampPreviewPage* area;
  } cases[] = {{1, &STPV_PORTRAIT}, {2, &STPV_LANDSCAPE}};
  setText(297, u"");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    setNumber(7, c.orientation);
    ASSERT_TRUE(paint(STPV_DIALOG_PREVIEW));
    forgetMemory();
    const StampPreviewPage& a = *c.area;
    // The picture's white page lies on the page area, its outline just outside.
    EXPECT_EQ(pixel(STPV_DIALOG_PREVIEW, a.pageX, a.pageY), 0xFFFFFFu);
    EXPECT_EQ(pixel(STPV_DIALOG_PREVIEW, a.pageX + a.pageWidth - 1, a.pageY + a.pageHeight - 1), 0xFFFFFFu);
    EXPECT_EQ(pixel(STPV_DIALOG_PREVIEW, a.pageX - 1, a.pageY - 1), 0x404040u);
    EXPECT_EQ(pixel(STPV_DIALOG_PREVIEW, a.pageX + a.pageWidth, a.pageY + a.pageHeight), 0x404040u);
    // Outside the picture the dialog's preview shows the button face.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(pixel(STPV_DIALOG_PREVIEW, 1, 1),
              static_cast<DWORD>(GetRValue(face)) << 16 | GetGValue(face) << 8 | GetBValue(face));
  }
}

TEST_F(StampPreviewTest, PaintsThatCopyThePageOnlyOrNothing) {
  // An empty name, an empty text or a resolution of 0 shows the page only.
  const struct {
    DDMID id;
    bool text;
  } pageOnly[] = {{297, true}, {299, true}, {20, false}};
  for (const auto& c : pageOnly) {
    SCOPED_TRACE(c.id);
    if (c.text) {
      setText(c.id, u"");
    } else {
      setNumber(c.id, 0);
    }
    ASSERT_TRUE(paint(STPV_PAGE_PREVIEW));
    EXPECT_TRUE(local_Items(memory_, PLAT_DRAW_TEXT).empty());
    EXPECT_EQ(local_Items(control(STPV_PAGE_PREVIEW), PLAT_DRAW_BLIT).size(), 1u);
    forgetMemory();
    if (c.text) {
      setText(c.id, c.id == 297 ? u"Office" : u"DRAFT");
    } else {
      setNumber(c.id, 600);
    }
  }
  // A frame kind the preview does not know copies nothing.
  setNumber(302, 3);
  EXPECT_FALSE(paint(STPV_PAGE_PREVIEW));
  EXPECT_TRUE(local_Items(control(STPV_PAGE_PREVIEW), PLAT_DRAW_BLIT).empty());
  forgetMemory();
  setNumber(302, 2);
  // A control of no sheet page has no settings to read: nothing is copied.
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  HWND plain = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 180, 180, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(STPV_DIALOG_PREVIEW)), nullptr, nullptr);
  HDC dc = GetDC(plain);
  plat_DrawClear(plain);
  EXPECT_FALSE(stpv_Paint(plain, dc));
  ReleaseDC(plain, dc);
  EXPECT_TRUE(local_Items(plain, PLAT_DRAW_BLIT).empty());
  DestroyWindow(parent);
  // Every object of the paints is gone again: a circle's paint twice.
  ASSERT_TRUE(paint(STPV_PAGE_PREVIEW));
  forgetMemory();
  const LONG objects = plat_GdiLiveCount(PLAT_GDI_ALL);
  ASSERT_TRUE(paint(STPV_PAGE_PREVIEW));
  EXPECT_EQ(local_Items(memory_, PLAT_DRAW_FILL).size(), 1u) << "one circle";
  forgetMemory();
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), objects);
}

// The same page for a colour printer.
class ColourStampPreviewTest : public StampPreviewTest {
 protected:
  const char* modelVariant() const override { return "colour"; }
};

TEST_F(ColourStampPreviewTest, PaletteAndMonochromeAndLightColours) {
  PALETTEENTRY entries[STPV_PALETTE_ENTRIES] = {};
  ASSERT_TRUE(stpv_BuildPalette(RGB(0x10, 0x20, 0x30), FALSE, entries));
  for (int i = 0; i < 7; ++i) {
    COLORREF preset = 0;
    ASSERT_TRUE(val_MapKey(0, &preset, i));
    EXPECT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), preset) << i;
  }
  EXPECT_EQ(RGB(entries[7].peRed, entries[7].peGreen, entries[7].peBlue), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(RGB(entries[15].peRed, entries[15].peGreen, entries[15].peBlue), RGB(0x88, 0x90, 0x98));
  // Preset 0 (0x0033FF: red 255, green 51) and its light form.
  EXPECT_EQ(RGB(entries[8].peRed, entries[8].peGreen, entries[8].peBlue), RGB(255, 153, 128));
  for (const PALETTEENTRY& e : entries) EXPECT_EQ(e.peFlags, PC_NOCOLLAPSE);
  ASSERT_TRUE(stpv_BuildPalette(RGB(0x10, 0x20, 0x30), TRUE, entries));
  EXPECT_EQ(entries[0].peRed, ((255 + 0) * 85 + 51 * 86) >> 8);
  for (const PALETTEENTRY& e : entries) {
    EXPECT_EQ(e.peRed, e.peGreen);
    EXPECT_EQ(e.peRed, e.peBlue);
  }

  // The text takes entry 7, or 15 with the light flag; monochrome grays.
  const struct {
    LONG colourMode;
    LONG light;
    COLORREF expected;
  } cases[] = {{2, 0, RGB(0xFF, 0, 0)}, {2, 1, RGB(0xFF, 0x80, 0x80)},
               {1, 0, RGB(84, 84, 84)},  {1, 1, RGB(170, 170, 170)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "270 " << c.colourMode << " light " << c.light);
    setNumber(270, c.colourMode == 1 ? 1 : 0);
    setNumber(1287, c.light);
    ASSERT_TRUE(paint(STPV_PAGE_PREVIEW));
    const std::vector<Item> texts = local_Items(memory_, PLAT_DRAW_TEXT);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].colour, c.expected);
    forgetMemory();
  }
}

#if TEST_SHEET_PICTURES
TEST_F(StampPreviewTest, APictureOfBothPreviews) {
  setNumber(1287, 0);
  InvalidateRect(control(STPV_PAGE_PREVIEW), nullptr, TRUE);
  InvalidateRect(control(STPV_DIALOG_PREVIEW), nullptr, TRUE);
  plat_PaintTree(page_);
  const std::string folder = test_PictureFolder("previews");
  std::filesystem::create_directories(folder);
  std::string why;
  EXPECT_TRUE(pngw_WriteWindow(page_, folder + "/stamp-preview.png", &why)) << why;
  // The stamp's gray on the white page.
  bool stamped = false;
  for (LONG x = 42; x < 148 && !stamped; ++x)
    for (LONG y = 7; y < 158 && !stamped; ++y) stamped = pixel(STPV_DIALOG_PREVIEW, x, y) == 0x545454u;
  EXPECT_TRUE(stamped);
}
#endif
