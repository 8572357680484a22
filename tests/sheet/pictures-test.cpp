// Picture controls: the layer list and its bitmaps, the stored-bitmap
// check, the layer conditions, drawing with the transparent colour and the
// pattern, the captured page background, state icons and control pictures,
// painted through the window system on a page of every picture control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/devmode.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "ctl-types.h"
#include "pv-pictures.h"
#include "pvc-previews.h"
#include "common/clr.h"
#include "common/units.h"
#include "page-session-fixture.h"
#include "pvgen-pieces.h"
#include "pvp-page.h"
#include "ui-utils.h"

namespace {

// The page number ties the tables together: the page entry, the dialog parameters and the contexts
// built in notify() and handle() all carry it. A change here reaches all of them; a literal put in
// one place would not.
constexpr LONG kPicturePage = 41;
constexpr DWORD kPictureTemplate = 39120;
// Controls 1105 and 1761 get their bitmap number through these one-element arrays in their
// records. Control 1766 has the same handler but a null pointer in that place, and painting it
// answers PV_BAD_ARGUMENTS.
constexpr DWORD kBitmap5135[] = {5135};
constexpr DWORD kBitmap5136[] = {5136};

// The first row carries the layout ids and no handler; the other rows all lead to
// pv_PictureControlHandler, which has to tell the controls apart by their ids. The same table
// serves the created page and the direct calls in notify() and handle(), so both paths exercise
// the same records.
const ControlRecord kPictureRecords[] = {
    {UI_NONE, PVP_LAYOUT_ID_COUNT, PVP_LAYOUT_IDS, CTL_NONE, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1105, 0, nullptr, 0, pv_PictureControlHandler, kBitmap5135, UI_NONE, UI_NONE, nullptr},
    {1761, 0, nullptr, 0, pv_PictureControlHandler, kBitmap5136, UI_NONE, UI_NONE, nullptr},
    {1186, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1187, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1310, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1766, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1282, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1217, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1285, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1527, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1199, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1205, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1508, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
    {1531, 0, nullptr, 0, pv_PictureControlHandler, nullptr, UI_NONE, UI_NONE, nullptr},
};
// Counted from the array, the row without a control included, so adding a record needs no second
// edit. With the rows above it is 15.
constexpr LONG kPictureCount = sizeof(kPictureRecords) / sizeof(kPictureRecords[0]);
constexpr LONG kNoReadOnly[] = {UI_NONE};
constexpr HelpPair kNoHelp[] = {{0, 0}};
const ControlList kPictureList = {kPictureRecords, kPictureCount, 0, kNoHelp, kNoReadOnly, 0, kPictureTemplate};
const PageEntry kPictureEntry = {kPicturePage, &kPictureList, nullptr};
const PageProcedureParams kPictureDialog = {kPicturePage, UI_KIND_SUBDIALOG, nullptr, 0};

// Keeps the low 24 bits, so a value with something in its top byte still compares equal:
// 0xFF102850 becomes 0x102850.
DWORD colourOf(DWORD rgb) { return rgb & 0xFFFFFF; }

class PictureTest : public PageSessionTest {
 protected:
  PictureTest() : PageSessionTest(&kPictureEntry) {}
  // The colour cache is released while the page window still exists, before the base class tears
  // the session down. A test that destroys its page itself sets page_ to null, which skips this
  // step and keeps a dead window handle from being used.
  void TearDown() override {
    if (page_) pvc_ReleaseColourCache(page_);
    PageSessionTest::TearDown();
  }

  // The page from the template of the given module (the resource module
  // by default).
  void open(HMODULE templates = nullptr) {
    // The template's module is separate from the module the pictures come from, which the tests
    // reach through ui_GetResourceModule(). That lets a test take the dialog from one module and
    // the bitmaps from another. The sheet travels as the creation parameter.
    page_ = CreateDialogParamW(templates ? templates : cmn_GetResourceModule(), MAKEINTRESOURCEW(kPictureTemplate), nullptr,
                               ui_PageProcedure<&kPictureDialog>, reinterpret_cast<LPARAM>(sheet_));
    // A failed ASSERT leaves open() only, not the test that called it. A caller that must not go
    // on without a page has to ask HasFatalFailure(), as ModelPictureTest::SetUp does.
    ASSERT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
    // Handles the messages that showing the window has queued, so the first erase and paint are
    // done when open() returns. The background tests look for a captured node right after it.
    plat_Pump();
  }
  // Writes a number in whatever type the field has. The type and size come from reading the field
  // in set_, val_Copy puts the number into that type, and the write goes to the sheet's current
  // devmode and printer data. The value is then read back from there, because the write's own
  // result is not checked.
  void setNumber(DDMID id, DWORD value) {
    WORD type = 0;
    DWORD size = 0;
    BYTE holder[8] = {};
    ASSERT_EQ(fmap_GetValue(id, set_.devmode, set_.printerData, &type, &size, holder), 0) << id;
    DdmValue copy{};
    LONG number = static_cast<LONG>(value);
    ASSERT_TRUE(val_Copy(type, &copy, &number));
    // Some writes report their coupled fields (267: the binding edge of
    // the code); the value itself is what counts here.
    fmap_SetValue(id, sheet_->current->devmode, sheet_->current->printerData, type, size, &copy);
    BYTE back[8] = {};
    ASSERT_EQ(fmap_GetValue(id, sheet_->current->devmode, sheet_->current->printerData, &type, &size, back), 0);
    // Only the lowest byte is compared, which works for each field width on a little-endian
    // machine. For 1025, which is 0x401, the byte looked for is 0x01.
    ASSERT_EQ(back[0], static_cast<BYTE>(value)) << id;
  }
  // The colour of a pixel of a control, from the page's surface.
  DWORD pixel(LONG controlId, LONG x, LONG y) {
    HWND control = GetDlgItem(page_, controlId);
    PlatSurfaceInfo info{};
    EXPECT_TRUE(plat_WindowSurface(control, &info));
    // The surface belongs to the page, so the control's place in it is added to x and y first. A
    // pixel takes 4 bytes in the order blue, green, red: the bytes 50 28 10 give 0x102850. That is
    // the reverse of a COLORREF, and x and y are not checked against the control's size.
    const BYTE* at = info.bits + (info.window.top + y) * info.rowBytes + (info.window.left + x) * 4;
    return static_cast<DWORD>(at[2]) << 16 | at[1] << 8 | at[0];
  }
  // Calls the record handlers directly with a notification made by hand, so no property sheet has
  // to exist. Just the sender and the code are filled in; the rest of the structure stays zero.
  void notify(UINT code) {
    PSHNOTIFY note{};
    note.hdr.hwndFrom = page_;
    note.hdr.code = code;
    ControlContext context{};
    ctx_Init(&context, page_, nullptr, kPicturePage, WM_NOTIFY, UI_KIND_SUBDIALOG);
    ui_CallControlHandlers(&context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note), kPictureRecords, kPictureCount, 0);
    // The context lives on the stack, so a list of ids the handlers left in it would be lost on
    // return. It is freed here, and likewise in handle().
    if (context.refreshIds) GlobalFree(context.refreshIds);
  }
  // The counterpart of notify() for other messages. It sends no lParam but hands back the
  // handlers' result, which the palette and refresh tests compare with 0.
  LONG handle(UINT message, WPARAM wParam = 0) {
    ControlContext context{};
    ctx_Init(&context, page_, nullptr, kPicturePage, message, UI_KIND_SUBDIALOG);
    LONG result = ui_CallControlHandlers(&context, message, wParam, 0, kPictureRecords, kPictureCount, 0);
    if (context.refreshIds) GlobalFree(context.refreshIds);
    return result;
  }
  // Loads the resource bitmaps (number, x, y) as layers and draws them
  // layered onto control 1186 with the background; layout is set on its
  // context first. Returns the drawing's result.
  struct Layer {
    UINT number;
    LONG x;
    LONG y;
  };
  LONG drawLayers(std::initializer_list<Layer> layers, COLORREF background, DWORD layout = 0) {
    HWND control = GetDlgItem(page_, 1186);
    PictureWork work{};
    work.control = control;
    work.module = ui_GetResourceModule();
    for (const Layer& layer : layers) {
      // Each call appends to work.layers and may set work.palette, which later layers then share.
      // The order of the list is the order of drawing, so a later layer covers an earlier one.
      LONG loaded = pv_AddResourceLayer(&work, layer.number, layer.x, layer.y);
      EXPECT_EQ(loaded, PV_OK) << layer.number;
      if (loaded != PV_OK) return loaded;
    }
    RECT client{};
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    // The layout is set on the device context before drawing, because pv_DrawBuffered is expected
    // to read it there. The check after the call makes sure that a mirrored context is handed back
    // still mirrored, whatever the drawing did to it in between.
    SetLayout(dc, layout);
    LONG result = pv_DrawBuffered(work.module, control, dc, &client, work.layers, work.palette, TRUE, TRUE, background);
    EXPECT_EQ(GetLayout(dc), layout) << "the layout is restored";
    ReleaseDC(control, dc);
    pv_FreeLayers(work.layers);
    // The palette is not part of the layer list, so freeing the layers leaves it alive. It is null
    // when none of the loaded pictures had a colour table, as with 24-bit ones.
    if (work.palette) DeleteObject(work.palette);
    return result;
  }
  HICON iconOf(LONG id) {
    return reinterpret_cast<HICON>(SendDlgItemMessageW(page_, id, STM_GETICON, 0, 0));
  }
  // LoadIconW returns the shared handle of an icon that is already loaded. Comparing this handle
  // with the one from iconOf() therefore tells whether the control shows that very resource,
  // without looking at pixels.
  HICON resourceIcon(UINT number) { return LoadIconW(ui_GetResourceModule(), MAKEINTRESOURCEW(number)); }

};

// Sets the connector alone. Whether the condition holds is passed to pv_LayerHolds in a separate
// list, so the other fields can stay zero.
DddCondition cond(BYTE link) {
  DddCondition c{};
  c.link = link;
  return c;
}

}  // namespace

// The capacity has to cover the layers and the closing entry with its null bitmap. Nine layers
// need 10 places and fit the first allocation; the tenth needs 11, so the list grows to 15, which
// is still enough for the 13 places of twelve layers.
TEST(PictureLayers, ListGrowsByFiveAndKeepsItsClosingEntry) {
  PictureWork work{};
  // A null list is accepted and told apart by the result 1; freeing a real list gives 0 at the end
  // of this test.
  EXPECT_EQ(pv_FreeLayers(nullptr), 1);
  std::vector<LONG> capacities;
  for (LONG i = 0; i < 12; ++i) {
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    ASSERT_EQ(pv_AppendLayer(&work, bitmap, i, 2 * i), PV_OK);
    capacities.push_back(work.layerCapacity);
    EXPECT_EQ(work.layers[i + 1].bitmap, nullptr);
  }
  EXPECT_EQ(capacities[0], 10);
  EXPECT_EQ(capacities[8], 10);
  EXPECT_EQ(capacities[9], 15);
  EXPECT_EQ(capacities[11], 15);
  EXPECT_EQ(work.layers[11].x, 11);
  EXPECT_EQ(work.layers[11].y, 22);
  EXPECT_EQ(pv_FreeLayers(work.layers), 0);
}

TEST(PictureDib, CheckAcceptsOnlySoundBitmaps) {
  // A 4 x 2 picture of 8 bits with 2 colours: 40 + 8 + 2 rows of 4 bytes.
  auto make = [](DWORD size, LONG width, LONG height, WORD bits, DWORD used, size_t total) {
    std::vector<BYTE> dib(total, 0);
    // Writes a little-endian number byte by byte and stops at the end of the vector, so a case may
    // ask for a total shorter than its header without writing past it.
    auto put32 = [&](size_t at, DWORD v) {
      for (int i = 0; i < 4 && at + i < dib.size(); ++i) dib[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    put32(0, size);
    put32(4, static_cast<DWORD>(width));
    put32(8, static_cast<DWORD>(height));
    // Planes, bit count and colour count sit at the offsets of a BITMAPINFOHEADER. The condition
    // also lets the 20-byte header through, so that case carries plausible values and differs from
    // a sound one in its header size.
    if (size >= 16) {
      dib[12] = 1;
      dib[14] = static_cast<BYTE>(bits);
      put32(32, used);
    }
    return dib;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> dib;
    BOOL sound;
  };
  // A core header is 12 bytes with 16-bit width and height. One bit per pixel means two colours of
  // 3 bytes each, and a row of 4 pixels is padded to 4 bytes: 12 + 6 + 2 * 4 = 26 bytes.
  std::vector<BYTE> core(12 + 6 + 2 * 4, 0);
  core[0] = 12;
  core[4] = 4;
  core[6] = 2;
  core[8] = 1;
  core[10] = 1;
  // Where the size is not the point, the data is made longer than needed. The case with 3 colours
  // at 1 bit needs 40 + 12 + 8 = 60 bytes and gets 200, so it can be refused only for its header,
  // not for missing pixels.
  const Case cases[] = {
      {"sound", make(40, 4, 2, 8, 2, 56), TRUE},
      {"pixels one byte short", make(40, 4, 2, 8, 2, 55), FALSE},
      {"width 0", make(40, 0, 2, 8, 2, 56), FALSE},
      {"negative height", make(40, 4, -2, 8, 2, 56), FALSE},
      {"16 bits", make(40, 4, 2, 16, 0, 200), FALSE},
      {"more colours than bits allow", make(40, 4, 2, 1, 3, 200), FALSE},
      {"header of 20 bytes", make(20, 4, 2, 8, 2, 200), FALSE},
      {"core header", core, TRUE},
      {"nothing", {}, FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(pv_CheckDib(c.dib), c.sound) << c.what;
}

// The link of a condition says how it is joined to the next one: 1 joins the parts of a group, 2
// joins alternatives, and 3 and 4 both close a group. One group that holds is enough for the
// layer; without any conditions it holds too.
TEST(PictureConditions, ConnectorsJoinAlternativesAndGroups) {
  struct Case {
    const char* what;
    std::vector<BYTE> links;
    std::vector<BYTE> holds;
    BOOL result;
  };
  // With links 2, 2, 4 and results 1, 0, 0 the first alternative holds, so the second and the
  // closing entry are skipped and the layer holds though both fail. With links 2, 1, 1 the skip
  // ends behind the second entry, and the third decides: 1 gives TRUE, 0 gives FALSE.
  const Case cases[] = {
      {"no conditions", {}, {}, TRUE},
      {"one holding, closing", {3}, {1}, TRUE},
      {"one failing, closing", {3}, {0}, FALSE},
      {"alternatives: the second holds", {2, 3}, {0, 1}, TRUE},
      {"holding alternative skips to the closing entry", {2, 2, 4}, {1, 0, 0}, TRUE},
      {"group fails, next group holds", {1, 3, 1, 4}, {0, 1, 1, 1}, TRUE},
      {"failing closing entry ends its own group", {1, 3, 4}, {1, 0, 1}, TRUE},
      {"both groups fail", {1, 3, 1, 4}, {1, 0, 0, 1}, FALSE},
      {"a holding part of a group reads on to its closing entry", {1, 3}, {1, 0}, FALSE},
      {"a group whose every part holds", {1, 1, 4}, {1, 1, 1}, TRUE},
      {"a failing part skips its group's closing entry", {1, 1, 4, 3}, {0, 1, 1, 1}, TRUE},
      {"and without a closing entry: the last read holds", {1, 1}, {1, 1}, TRUE},
      {"and without a closing entry: the last fails", {1, 1}, {1, 0}, FALSE},
      {"holding alternative, the entry behind the run read on", {2, 1, 1}, {1, 0, 1}, TRUE},
      {"holding alternative, the entry after it fails", {2, 1, 1}, {1, 0, 0}, FALSE},
  };
  // The results are handed in ready-made, so the joining is tested apart from reading settings and
  // comparing values. ModelPictureTest covers the two together.
  for (const Case& c : cases) {
    std::vector<DddCondition> conditions;
    for (BYTE link : c.links) conditions.push_back(cond(link));
    EXPECT_EQ(pv_LayerHolds(conditions, c.holds), c.result) << c.what;
  }
}

// The icon number comes from the control and two setting values. Values outside the tables, such
// as 9 for control 1199 or -1 for 1205, give 0, meaning there is no icon. For control 1531 the
// second value counts as zero or not: both 1 and 7 choose the icon of the set state.
TEST(PictureStateIcons, NumbersFollowTheTables) {
  struct Case {
    LONG control;
    LONG first;
    LONG second;
    UINT icon;
  };
  const Case cases[] = {
      {1199, 0, 0, 358},   {1199, 0, 2, 1000}, {1199, 3, 3, 999},  {1199, 7, 1, 360},  {1199, 8, 2, 996},
      {1199, 6, 0, 362},   {1199, 9, 0, 0},    {1205, 0, 1, 368},  {1205, 1, 0, 364},  {1205, 2, 3, 370},
      {1205, 4, 2, 366},   {1205, 5, 1, 371},  {1205, -1, 0, 0},   {1531, 5, 1, 802},  {1531, 5, 0, 808},
      {1531, 0, 7, 801},   {1531, 0, 0, 807},  {1508, 1, 1, 803},  {1508, 1, 0, 804},  {1508, 0, 1, 805},
      {1508, 0, 0, 806},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pv_StateIconNumber(c.control, c.first, c.second), c.icon)
        << c.control << " " << c.first << " " << c.second;
  }
}

TEST_F(PictureTest, ResourceBitmapsAndThePaintsPalette) {
  open();
  HWND control = GetDlgItem(page_, 1186);
  HMODULE module = ui_GetResourceModule();
  // The palette is an in and out argument: null lets the first 8-bit picture create one, and a
  // palette already there is kept for the next picture. That is how several layers of one paint
  // come to share a single palette.
  HPALETTE palette = nullptr;
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(pv_LoadResourceBitmap(module, control, 6999, &palette, &bitmap), PV_NO_PICTURE);
  EXPECT_EQ(pv_LoadResourceBitmap(module, control, 7000, &palette, &bitmap), PV_OK);
  EXPECT_EQ(palette, nullptr) << "a 24-bit picture makes no palette";
  DeleteObject(bitmap);
  ASSERT_TRUE(pvg_IsPaletted(7003));
  ASSERT_EQ(pv_LoadResourceBitmap(module, control, 7003, &palette, &bitmap), PV_OK);
  ASSERT_NE(palette, nullptr);
  PlatPaletteInfo info{};
  ASSERT_TRUE(plat_GdiInspectPalette(palette, &info));
  EXPECT_EQ(info.version, 0x300);
  ASSERT_EQ(info.count, 256);
  DWORD first = pvg_TestColour(7003);
  // The test colour is written 0xRRGGBB, while a bitmap's colour table stores blue first. Checking
  // the three parts one by one catches a palette built with red and blue exchanged.
  EXPECT_EQ(info.entries[0].peRed, first >> 16);
  EXPECT_EQ(info.entries[0].peGreen, (first >> 8) & 0xFF);
  EXPECT_EQ(info.entries[0].peBlue, first & 0xFF);
  EXPECT_EQ(info.entries[1].peRed, 255);
  EXPECT_EQ(info.entries[1].peGreen, 0);
  EXPECT_EQ(info.entries[0].peFlags, 0);
  DeleteObject(bitmap);
  HPALETTE kept = palette;
  ASSERT_EQ(pv_LoadResourceBitmap(module, control, 7053, &palette, &bitmap), PV_OK);
  EXPECT_EQ(palette, kept) << "the second 8-bit picture uses the first one's palette";
  DeleteObject(bitmap);
  // Deleted once, although two pictures were loaded with it: the second load returned the same
  // handle, so a delete after each load would free it twice.
  DeleteObject(palette);
}

TEST_F(PictureTest, LayersOverThePatternWithTransparentMagenta) {
  open();
  // The upper layer starts at (10, 4), inside the lower one. Its transparent corner therefore has
  // to show the lower layer's colour, while the lower layer's own corner at (0, 0) has to show the
  // pattern.
  ASSERT_EQ(drawLayers({{7000, 0, 0}, {7001, 10, 4}}, PV_PATTERN_BACKGROUND), PV_OK);
  // The pattern's pixels: (x + y) / 2 odd is light.
  auto pattern = [](LONG x, LONG y) -> DWORD { return ((x % 8 + y % 8) / 2) % 2 ? 0xC0C0C0 : 0xA0A0A0; };
  // At (0, 0) the sum is 0, half of it is even, and the pixel is the dark 0xA0A0A0. At (1, 1) half
  // of 2 is odd and the pixel would be light. The pattern repeats after 8 pixels in both
  // directions.
  EXPECT_EQ(colourOf(pixel(1186, 0, 0)), pattern(0, 0)) << "magenta corner of the lower layer";
  EXPECT_EQ(colourOf(pixel(1186, 5, 2)), pvg_TestColour(7000));
  EXPECT_EQ(colourOf(pixel(1186, 10, 4)), pvg_TestColour(7000)) << "the upper layer's corner shows the lower";
  EXPECT_EQ(colourOf(pixel(1186, 12, 6)), pvg_TestColour(7001)) << "the upper layer covers the lower";
  EXPECT_EQ(colourOf(pixel(1186, 25, 10)), pvg_TestColour(7001));
  // Beyond both sheets the pattern shows.
  int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
  pvg_Size(7000, &w0, &h0);
  pvg_Size(7001, &w1, &h1);
  // The second sheet ends at its offset plus its size, so 10 and 4 are added before the larger
  // extent is taken. Five pixels more make sure the sample lies outside both sheets whatever their
  // sizes are.
  const LONG beyondX = std::max(w0, 10 + w1) + 5;
  const LONG beyondY = std::max(h0, 4 + h1) + 5;
  EXPECT_EQ(colourOf(pixel(1186, beyondX, beyondY)), pattern(beyondX, beyondY));
}

TEST_F(PictureTest, NearMagentaCoversAndSinglePicturesAreCopied) {
  open();
  HWND control = GetDlgItem(page_, 1186);
  BYTE bits[4 * 4 * 4] = {};
  // All 16 pixels are pure magenta except number 5, which lies at (1, 1) in rows of four and has a
  // green part of 1. Transparency has to compare the exact colour: a test with any tolerance would
  // lose that pixel.
  for (int i = 0; i < 16; ++i) {
    bits[i * 4] = 255;  // blue
    bits[i * 4 + 1] = i == 5 ? 1 : 0;
    bits[i * 4 + 2] = 255;
  }
  for (BOOL layered : {TRUE, FALSE}) {
    // The second, empty element is the closing entry. The drawing gets no count, so without an
    // element whose bitmap is null it would run past the array.
    PreviewLayer layers[2] = {{CreateBitmap(4, 4, 1, 32, bits), 0, 0}, {}};
    HDC dc = GetDC(control);
    RECT client{};
    GetClientRect(control, &client);
    ASSERT_EQ(pv_DrawBuffered(nullptr, control, dc, &client, layers, nullptr, layered, layered, 1), PV_OK);
    ReleaseDC(control, dc);
    DWORD face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    // GetSysColor gives a COLORREF with red in the lowest byte, while pixel() puts red highest, so
    // red and blue change places. A face colour of 0xC8D0D4 becomes 0xD4D0C8.
    DWORD faceRgb = (face & 0xFF) << 16 | (face & 0xFF00) | (face >> 16);
    if (layered) {
      EXPECT_EQ(colourOf(pixel(1186, 0, 0)), faceRgb);
      EXPECT_EQ(colourOf(pixel(1186, 1, 1)), 0xFF01FFu) << "a pixel near magenta covers";
    } else {
      EXPECT_EQ(colourOf(pixel(1186, 0, 0)), 0xFF00FFu) << "an opaque picture is copied as it is";
    }
    pv_FreeLayers(nullptr);
    // The layer array is on the stack and must not go to pv_FreeLayers, which frees the list
    // itself. The bitmap is therefore deleted by hand.
    DeleteObject(layers[0].bitmap);
  }
}

TEST_F(PictureTest, ControlPicturesDrawTheirRecordsBitmap) {
  open();
  // Paints through the window system first, so the pixels below prove that the handler and the
  // record's bitmap number work together. The direct calls of pv_PaintPicture at the end add the
  // result codes, which a paint message cannot return.
  plat_PaintTree(page_);
  EXPECT_EQ(colourOf(pixel(1105, 5, 5)), pvg_TestColour(5135));
  EXPECT_EQ(colourOf(pixel(1761, 5, 5)), pvg_TestColour(5136));
  EXPECT_NE(colourOf(pixel(1105, 0, 0)), kPvgMagenta);
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1105)), PV_OK);
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1766)), PV_BAD_ARGUMENTS);
}

TEST_F(PictureTest, EraseCapturesTheBackgroundOnXpAndLater) {
  open();
  HWND model = GetDlgItem(page_, 1187);
  PictureNode* node = pv_FindCachedPicture(model);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->value1, 0) << "the first capture asks for no recapture";
  EXPECT_EQ(pv_FindCachedPicture(GetDlgItem(page_, 1186)), nullptr) << "the layout preview keeps no background";
  // A refresh invalidates without erasing: the same capture stays.
  PictureNode* first = node;
  EXPECT_EQ(handle(WM_UI_REFRESH), 0);
  EXPECT_TRUE(plat_WindowNeedsPaint(model, FALSE));
  plat_Pump();
  EXPECT_EQ(pv_FindCachedPicture(model), first);
  // Activation asks for a recapture: the page is invalidated with erasing,
  // and the next erase captures once, no longer pending.
  notify(PSN_SETACTIVE);
  node = pv_FindCachedPicture(model);
  ASSERT_EQ(node, first);
  EXPECT_EQ(node->value1, 0);
  // The request is recorded as 1 in value2 of the existing node, and nothing is captured yet. The
  // new capture is made when the pump delivers the erase, and its node starts with 0 again, so one
  // activation leads to one recapture and not to an endless chain.
  EXPECT_EQ(node->value2, 1);
  plat_Pump();
  node = pv_FindCachedPicture(model);
  ASSERT_NE(node, nullptr);
  EXPECT_NE(node, first) << "captured again";
  EXPECT_EQ(node->value1, 0) << "erased while pending: no further request";
  EXPECT_EQ(node->value2, 0);
  PictureNode* second = node;
  EXPECT_EQ(handle(WM_UI_REFRESH), 0);
  plat_Pump();
  EXPECT_EQ(pv_FindCachedPicture(model), second);
}

TEST_F(PictureTest, BeforeXpNothingIsCaptured) {
  // Version 5.0 is Windows 2000, the last one before XP, which is 5.1. The cached version has to
  // be dropped after the change and before the page opens, since the first erase already decides
  // whether to capture.
  plat_SetOsVersion(5, 0, 2195);
  dm_ResetVersionCacheForTests();
  open();
  plat_PaintTree(page_);
  EXPECT_EQ(pv_FindCachedPicture(GetDlgItem(page_, 1187)), nullptr);
  // Asking for a capture directly is still answered with PV_OK: an older system is no error, there
  // is just no node afterwards. Callers can go on painting without a background.
  EXPECT_EQ(pv_CaptureBackground(GetDlgItem(page_, 1105), 0, 0), PV_OK);
  EXPECT_EQ(pv_FindCachedPicture(GetDlgItem(page_, 1105)), nullptr);
}

TEST_F(PictureTest, StateIconsFollowTheSettings) {
  open();
  setNumber(267, 2);
  setNumber(437, 3);
  setNumber(1291, 0);
  setNumber(322, 1);
  // Activation makes the handlers choose the icons from the settings written above. The 370
  // expected for control 1205 is the table's number for the values 2 and 3, which fields 267 and
  // 437 now hold.
  notify(PSN_SETACTIVE);
  EXPECT_EQ(iconOf(1199), resourceIcon(997));
  EXPECT_EQ(iconOf(1205), resourceIcon(370));
  EXPECT_EQ(iconOf(1531), resourceIcon(801));
  EXPECT_EQ(iconOf(1508), resourceIcon(805));
  // The table lists no icon for 9. The direct call reports this as PV_BAD_ARGUMENTS, while the
  // refresh through the handlers still answers 0 and leaves the earlier icon in place.
  setNumber(267, 9);
  EXPECT_EQ(pv_SetStateIcon(page_, 1199), PV_BAD_ARGUMENTS);
  EXPECT_EQ(handle(WM_UI_REFRESH), 0);
  EXPECT_EQ(iconOf(1199), resourceIcon(997)) << "an unlisted key leaves the icon";
  EXPECT_EQ(pv_SetStateIcon(page_, 4242), PV_NO_OBJECT);
}

TEST_F(PictureTest, PaletteMessagesInvalidateAndAnswerZero) {
  open();
  plat_PaintTree(page_);
  HWND control = GetDlgItem(page_, 1186);
  EXPECT_FALSE(plat_WindowNeedsPaint(control, FALSE));
  // With WM_PALETTECHANGED, wParam names the window that realized its palette. A control that
  // repainted after its own change would realize it again and cause the next message, so it has to
  // ignore that one and react to other windows only.
  EXPECT_EQ(handle(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(control)), 0);
  EXPECT_FALSE(plat_WindowNeedsPaint(control, FALSE)) << "its own palette change";
  EXPECT_EQ(handle(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(page_)), 0);
  EXPECT_TRUE(plat_WindowNeedsPaint(control, FALSE));
  // Painting clears the pending update, so the last check can succeed only if WM_QUERYNEWPALETTE
  // itself invalidated the control.
  plat_PaintTree(page_);
  EXPECT_EQ(handle(WM_QUERYNEWPALETTE), 0);
  EXPECT_TRUE(plat_WindowNeedsPaint(control, FALSE));
}

TEST_F(PictureTest, LayoutReadingKeepsHiddenSettingsAtTheirDefaults) {
  open();
  setNumber(16, 2);
  setNumber(295, 2);
  setNumber(7, 2);
  DriverDevmode* devmode = sheet_->current->devmode;
  PrinterDataBuffer* printerData = sheet_->current->printerData;
  PreviewSettings s{};
  ASSERT_EQ(pvl_ReadSettings(page_, devmode, printerData, &s), 0);
  EXPECT_EQ(s.duplex, 2);
  EXPECT_EQ(s.pagesPerSheet, 2);
  EXPECT_EQ(s.orientation, 2);
  EXPECT_EQ(s.turn, 1) << "landscape with two pages is not turned";
  // The devmode still holds 2 for setting 16 while these display states are set, yet the preview
  // reads 1. The read-only state checked afterwards gives the stored 2 again, so a visible setting
  // that cannot be edited still shapes the preview.
  for (SHORT state : {1, 6, 7}) {
    ASSERT_TRUE(ui_SetSettingDisplayState(page_, 16, state));
    ASSERT_EQ(pvl_ReadSettings(page_, devmode, printerData, &s), 0);
    EXPECT_EQ(s.duplex, 1) << state;
  }
  ASSERT_TRUE(ui_SetSettingDisplayState(page_, 16, UI_STATE_READONLY));
  ASSERT_EQ(pvl_ReadSettings(page_, devmode, printerData, &s), 0);
  EXPECT_EQ(s.duplex, 2);
  // Without a page no display state can be asked for. The result is then 1 and the duplex value
  // falls back to 1, although the stored setting is 2.
  EXPECT_EQ(pvl_ReadSettings(nullptr, devmode, printerData, &s), 1);
  EXPECT_EQ(s.duplex, 1);
}

TEST_F(PictureTest, LayoutPreviewDrawsItsRows) {
  open();
  HWND control = GetDlgItem(page_, 1186);
  RECT client{};
  GetClientRect(control, &client);
  // pixel() does not check its coordinates, so the control has to be large enough for the corners
  // sampled below. A smaller one would have the test read pixels of its neighbours.
  ASSERT_GE(client.right, 200);
  ASSERT_GE(client.bottom, 130);
  PreviewSettings s{};
  LONG read = pvl_ReadSettings(page_, sheet_->current->devmode, sheet_->current->printerData, &s);
  PreviewRows rows{};
  ASSERT_EQ(pvl_CollectRows(&s, FALSE, read, &rows), 0);
  ASSERT_GT(rows.count, 2);
  EXPECT_EQ(pv_PaintPicture(control), PV_OK);
  // Every layer's far corner shows it unless a later layer lies there.
  for (LONG i = 0; i < rows.count; ++i) {
    int w = 0;
    int h = 0;
    pvg_Size(rows.rows[i].bitmap, &w, &h);
    // The far corner is the bottom right pixel, hence the -1. The top left one would not do,
    // because the test bitmaps are magenta there and the drawing leaves that part transparent.
    LONG x = rows.rows[i].x + w - 1;
    LONG y = rows.rows[i].y + h - 1;
    bool covered = false;
    for (LONG j = i + 1; j < rows.count; ++j) {
      int w2 = 0;
      int h2 = 0;
      pvg_Size(rows.rows[j].bitmap, &w2, &h2);
      // The right and bottom edges are exclusive: a layer at x 10 that is 5 wide covers 10 to 14,
      // and a corner at 15 counts as free.
      covered |= x >= rows.rows[j].x && x < rows.rows[j].x + w2 && y >= rows.rows[j].y && y < rows.rows[j].y + h2;
    }
    if (!covered) {
      EXPECT_EQ(colourOf(pixel(1186, x, y)), pvg_TestColour(rows.rows[i].bitmap)) << rows.rows[i].bitmap;
    }
  }
  setNumber(295, 3);
  EXPECT_EQ(pv_PaintPicture(control), 1) << "an invalid pages-per-sheet value leaves the preview undrawn";
}

TEST_F(PictureTest, ALayoutPreviewWithRealSizeControlShowsItsWholeCanvasReduced) {
  open();
  HWND control = GetDlgItem(page_, 1186);
  // The paper page's preview: SS_REALSIZECONTROL, about half the canvas.
  SetWindowLongW(control, GWL_STYLE, GetWindowLongW(control, GWL_STYLE) | SS_REALSIZECONTROL);
  SetWindowPos(control, nullptr, 0, 0, 108, 71, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PreviewSettings s{};
  LONG read = pvl_ReadSettings(page_, sheet_->current->devmode, sheet_->current->printerData, &s);
  PreviewRows rows{};
  ASSERT_EQ(pvl_CollectRows(&s, FALSE, read, &rows), 0);
  ASSERT_GT(rows.count, 2);
  EXPECT_EQ(pv_PaintPicture(control), PV_OK);
  // The fitted area has to stay inside the control and almost fill it, at least 106 of 108 by 70
  // of 71 pixels. The lower bounds catch a reduction that rounds too far down, which the upper
  // bounds alone would accept.
  const RECT fit = pv_FitCanvas(RECT{0, 0, 108, 71}, PV_LAYOUT_CANVAS_WIDTH, PV_LAYOUT_CANVAS_HEIGHT);
  const LONG fw = fit.right - fit.left;
  const LONG fh = fit.bottom - fit.top;
  EXPECT_GE(fit.left, 0);
  EXPECT_GE(fit.top, 0);
  EXPECT_LE(fit.right, 108);
  EXPECT_LE(fit.bottom, 71);
  EXPECT_GE(fw, 106);
  EXPECT_GE(fh, 70);
  // Every layer shows its own colour at its middle, where no later layer
  // lies: the target pixel there covers only that layer's pixels.
  int seen = 0;
  for (LONG i = 0; i < rows.count; ++i) {
    int w = 0;
    int h = 0;
    pvg_Size(rows.rows[i].bitmap, &w, &h);
    // Maps the middle of the layer from the canvas to the control. The multiplication comes before
    // the division, since fw / PV_LAYOUT_CANVAS_WIDTH alone is 0 in whole numbers for a reduced
    // canvas.
    const LONG tx = fit.left + (rows.rows[i].x + w / 2) * fw / PV_LAYOUT_CANVAS_WIDTH;
    const LONG ty = fit.top + (rows.rows[i].y + h / 2) * fh / PV_LAYOUT_CANVAS_HEIGHT;
    // The canvas pixels the target pixel covers, widened by one.
    const LONG left = (tx - fit.left) * PV_LAYOUT_CANVAS_WIDTH / fw - 1;
    const LONG top = (ty - fit.top) * PV_LAYOUT_CANVAS_HEIGHT / fh - 1;
    const LONG right = (tx - fit.left + 1) * PV_LAYOUT_CANVAS_WIDTH / fw + 1;
    const LONG bottom = (ty - fit.top + 1) * PV_LAYOUT_CANVAS_HEIGHT / fh + 1;
    // The sampled area has to lie wholly inside the layer and to the right of its transparent
    // corner. If it touched either, the reduced pixel could mix in a colour from below and the
    // exact comparison would fail.
    bool clear = left >= rows.rows[i].x + kPvgCorner && top >= rows.rows[i].y && right <= rows.rows[i].x + w &&
                 bottom <= rows.rows[i].y + h;
    for (LONG j = i + 1; j < rows.count && clear; ++j) {
      int w2 = 0;
      int h2 = 0;
      pvg_Size(rows.rows[j].bitmap, &w2, &h2);
      clear = right <= rows.rows[j].x || left >= rows.rows[j].x + w2 || bottom <= rows.rows[j].y ||
              top >= rows.rows[j].y + h2;
    }
    if (!clear) continue;
    ++seen;
    EXPECT_EQ(colourOf(pixel(1186, tx, ty)), pvg_TestColour(rows.rows[i].bitmap)) << rows.rows[i].bitmap;
  }
  // Layers that are partly covered are skipped, so the loop could pass without comparing anything.
  // This demands that at least three were really checked.
  EXPECT_GE(seen, 3);
  // Right to left the canvas is mirrored before the reduction: the upright
  // sheet (at (95, 15)) lands at the mirrored place, reduced.
  ASSERT_EQ(drawLayers({{7000, 95, 15}}, PV_PATTERN_BACKGROUND, LAYOUT_RTL), PV_OK);
  int sw = 0;
  int sh = 0;
  pvg_Size(7000, &sw, &sh);
  // A sheet that starts 95 from the left ends up 95 from the right, so its left edge moves to the
  // canvas width less its own width less 95. Half the width is added to reach the middle, which is
  // then reduced like the others.
  const LONG mirroredMiddle = PV_LAYOUT_CANVAS_WIDTH - sw - 95 + sw / 2;
  const LONG tx = fit.left + mirroredMiddle * fw / PV_LAYOUT_CANVAS_WIDTH;
  const LONG ty = fit.top + (15 + sh / 2) * fh / PV_LAYOUT_CANVAS_HEIGHT;
  EXPECT_EQ(colourOf(pixel(1186, tx, ty)), pvg_TestColour(7000));
  EXPECT_NE(colourOf(pixel(1186, fit.left + (95 + sw / 2) * fw / PV_LAYOUT_CANVAS_WIDTH, ty)), pvg_TestColour(7000))
      << "not at the left-to-right place";
}

namespace {

// The colour table of bitmap 373 in the resource module.
std::vector<BYTE> colourTableOf373() {
  HMODULE module = ui_GetResourceModule();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(373), RT_BITMAP);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  if (!bytes) return {};
  // The header size is the first field of the bitmap, and its low two bytes are enough here. The
  // colour table of 256 entries with 4 bytes each follows directly; the caller checks for these
  // 1024 bytes, since a bitmap that was not found gives an empty vector.
  DWORD header = bytes[0] | bytes[1] << 8;
  return std::vector<BYTE>(bytes + header, bytes + header + 256 * 4);
}

// The colour index bitmap 373 stores at (x, y) (8 bits, rows bottom-up).
int indexOf373(int x, int y) {
  HMODULE module = ui_GetResourceModule();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(373), RT_BITMAP);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  if (!bytes) return -1;
  BITMAPINFOHEADER header{};
  std::memcpy(&header, bytes, sizeof header);
  // Rows are padded to whole groups of 4 bytes: a width of 75 gives 600 bits, 19 groups and 76
  // bytes. Row 0 of the picture is stored last, which is why the next line counts from biHeight -
  // 1 downwards.
  const int stride = ((header.biWidth * 8 + 31) / 32) * 4;
  return bytes[header.biSize + 256 * 4 + (header.biHeight - 1 - y) * stride + x];
}

}  // namespace

TEST_F(PictureTest, ColourAdjustPaletteFollowsTheRanges) {
  open();
  std::vector<BYTE> source = colourTableOf373();
  ASSERT_EQ(source.size(), 1024u);
  // Activation builds the cached colour picture that the adjustment works from. Without it the
  // cache is null, and painting control 1282 answers PV_NO_PICTURE, as the end of this test shows
  // after apply.
  notify(PSN_SETACTIVE);
  ASSERT_NE(state_.colourPictureCache, nullptr);
  struct Case {
    const char* what;
    LONG ranges1314;
    LONG colourMode;
    SHORT values[4][3];
    int firstChanged;  // the changed indexes lie in [first, last]; -1 none
    int lastChanged;
  };
  const Case cases[] = {
      {"all zero reproduces the bitmap", 0, 0, {}, -1, -1},
      {"whole range, kind 3", 0, 0, {{}, {}, {}, {20, 30, 10}}, 2, 127},
      {"split ranges, kind 0 only", 1, 0, {{25, 0, 0}, {}, {}, {}}, 98, 113},
      {"split ranges, every kind", 1, 0, {{10, 5, 0}, {0, 40, 0}, {0, 0, 50}, {}}, 2, 127},
      {"colour mode 1 grays and ignores the second value", 0, 1, {{}, {}, {}, {15, 90, 5}}, 2, 127},
  };
  // One row for each kind and one column for each of its three values, so the indexes match those
  // of Case::values. Kind 3 is written to 274, 278 and 282, the last row, though its ids are the
  // lowest.
  constexpr DDMID kIds[4][3] = {{275, 279, 283}, {276, 280, 284}, {277, 281, 285}, {274, 278, 282}};
  for (const Case& c : cases) {
    setNumber(1314, c.ranges1314);
    setNumber(270, c.colourMode);
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 3; ++i) setNumber(kIds[k][i], c.values[k][i]);
    }
    // The expected table: each range's triplets through the matrix, grayed.
    std::vector<BYTE> expected = source;
    struct Range {
      int kind;
      int first;
      int last;
    };
    // With field 1314 at 1 the table is split among the kinds 2, 0 and 1; otherwise kind 3 rules
    // all of 2 to 127. Entries 0, 1 and those from 128 on belong to no range and have to stay as
    // stored. A 25 for kind 0 therefore changes only 98 to 113.
    std::vector<Range> ranges = c.ranges1314 == 1 ? std::vector<Range>{{2, 2, 97}, {0, 98, 113}, {1, 114, 127}}
                                                  : std::vector<Range>{{3, 2, 127}};
    for (const Range& r : ranges) {
      SHORT v0 = c.values[r.kind][0];
      SHORT v1 = c.colourMode == 1 ? 0 : c.values[r.kind][1];
      SHORT v2 = c.values[r.kind][2];
      for (int i = r.first; i <= r.last; ++i) {
        BYTE t[3] = {source[i * 4], source[i * 4 + 1], source[i * 4 + 2]};
        // With all three values zero the matrix is left out altogether, so the bytes stay exactly
        // as stored and no rounding can creep in.
        if (v0 || v1 || v2) {
          ColourMatrix m{};
          clr_BuildAdjustMatrix(&m, v0, v1, v2);
          clr_ApplyAdjustMatrix(&m, t, t, 1);
        }
        // Graying comes after the matrix and does not depend on the values, so colour mode 1 grays
        // a range even when nothing is adjusted. Doing it first would give other results, because
        // the matrix would then work on gray.
        if (c.colourMode == 1) {
          BYTE g = 0;
          pix_RgbToGray(t, &g, 1, 1);
          t[0] = t[1] = t[2] = g;
        }
        std::memcpy(&expected[i * 4], t, 3);
      }
    }
    // The fields the paint would fill in are set by hand, so the palette can be read before
    // anything is drawn. The comparison covers all 256 entries, while the pixels checked later
    // reach only a few of them.
    PictureWork work{};
    work.page = page_;
    work.control = GetDlgItem(page_, 1282);
    work.controlId = 1282;
    work.module = ui_GetResourceModule();
    work.devmode = sheet_->current->devmode;
    work.printerData = sheet_->current->printerData;
    ASSERT_EQ(pvc_BuildColourAdjust(&work), PV_OK) << c.what;
    PlatPaletteInfo info{};
    ASSERT_TRUE(plat_GdiInspectPalette(work.palette, &info)) << c.what;
    ASSERT_EQ(info.count, 256);
    int changed = 0;
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(info.entries[i].peBlue, expected[i * 4]) << c.what << " " << i;
      EXPECT_EQ(info.entries[i].peGreen, expected[i * 4 + 1]) << c.what << " " << i;
      EXPECT_EQ(info.entries[i].peRed, expected[i * 4 + 2]) << c.what << " " << i;
      bool differs = std::memcmp(&expected[i * 4], &source[i * 4], 3) != 0;
      changed += differs;
      if (differs) {
        EXPECT_GE(i, c.firstChanged) << c.what;
        EXPECT_LE(i, c.lastChanged) << c.what;
      }
    }
    // The bounds inside the loop say only where changes may lie. This adds that there is at least
    // one when the case expects any, and none when firstChanged is -1.
    EXPECT_EQ(changed > 0, c.firstChanged >= 0) << c.what;
    pv_FreeLayers(work.layers);
    DeleteObject(work.palette);
    // The drawn pixels agree: each shows the entry of its index, in the
    // frame, the photograph, the text and the chart.
    ASSERT_EQ(pv_PaintPicture(GetDlgItem(page_, 1282)), PV_OK) << c.what;
    for (auto [x, y] : {std::pair{0, 0}, std::pair{2, 2}, std::pair{10, 8}, std::pair{30, 40}, std::pair{20, 50},
                        std::pair{72, 7}, std::pair{72, 13}}) {
      const int i = indexOf373(x, y);
      ASSERT_GE(i, 0);
      DWORD rgb = static_cast<DWORD>(expected[i * 4 + 2]) << 16 | expected[i * 4 + 1] << 8 | expected[i * 4];
      EXPECT_EQ(colourOf(pixel(1282, x, y)), rgb) << c.what << " (" << x << ", " << y << ") index " << i;
    }
  }
  notify(PSN_APPLY);
  EXPECT_EQ(state_.colourPictureCache, nullptr);
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1282)), PV_NO_PICTURE) << "nothing is drawn after apply";
}

TEST_F(PictureTest, ColourModeAndFinishingPicturesDraw) {
  open();
  setNumber(270, 1);
  // Settings 270 and 271 together choose the picture: 1 and 1025 lead to bitmap 901. With 271 at 2
  // there is no picture for control 1285, while control 1527 still draws.
  setNumber(271, 1025);
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1285)), PV_OK);
  EXPECT_EQ(colourOf(pixel(1285, 5, 5)), pvg_TestColour(901));
  EXPECT_EQ(colourOf(pixel(1285, 0, 0)), kPvgMagenta) << "an opaque picture is copied as it is";
  setNumber(271, 2);
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1285)), PV_NO_OBJECT);
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1527)), PV_OK);
}

TEST_F(PictureTest, ModelPicturesFromTheSettingsDatabase) {
  open();
  // The sample's base picture: 56 x 46 pixels of 8 bits, rows bottom-up,
  // magenta where the face shows.
  std::vector<BYTE> dib;
  ASSERT_EQ(ddd_GetBasePicture(&session_->main, &session_->linked, &dib, nullptr, nullptr), DDD_OK);
  constexpr int kBaseWidth = 56;
  constexpr int kBaseHeight = 46;
  // 40 bytes of header, 1024 of colours and 56 * 46 = 2576 pixels make 3640 bytes. The width is a
  // multiple of 4, so the rows have no padding and stored() can step by the width itself.
  ASSERT_EQ(dib.size(), 40u + 1024 + kBaseWidth * kBaseHeight);
  auto stored = [&dib](int x, int y) -> DWORD {
    const BYTE* entry = &dib[40 + 4 * dib[40 + 1024 + (kBaseHeight - 1 - y) * kBaseWidth + x]];
    return static_cast<DWORD>(entry[2]) << 16 | entry[1] << 8 | entry[0];
  };
  ASSERT_EQ(pv_PaintPicture(GetDlgItem(page_, 1217)), PV_OK);
  EXPECT_EQ(stored(0, 0), kPvgMagenta);
  EXPECT_NE(colourOf(pixel(1217, 0, 0)), kPvgMagenta) << "the face shows through";
  for (auto [x, y] : {std::pair{10, 20}, std::pair{31, 22}, std::pair{45, 10}}) {
    EXPECT_NE(stored(x, y), kPvgMagenta) << x << "," << y;
    EXPECT_EQ(colourOf(pixel(1217, x, y)), stored(x, y)) << x << "," << y;
  }
  EXPECT_NE(stored(10, 20), stored(31, 22));
  // The document picture: the printer (its body at (8, 10) and on), the
  // sheet it printed on the lid; the options picture the same printer.
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1187)), PV_OK);
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1310)), PV_OK);
  EXPECT_EQ(colourOf(pixel(1187, 30, 12)), colourOf(pixel(1310, 30, 12)));
  EXPECT_EQ(colourOf(pixel(1187, 30, 30)), 0xD8D8D0u) << "the printer's body";
}

TEST_F(PictureTest, RightToLeftLayersAreMirroredOnceAndUnflipped) {
  open();
  RECT client{};
  GetClientRect(GetDlgItem(page_, 1186), &client);
  ASSERT_EQ(drawLayers({{7000, 10, 4}}, 1, LAYOUT_RTL), PV_OK);
  int w = 0;
  int h = 0;
  pvg_Size(7000, &w, &h);
  // The layer's right edge at 10 + w is measured from the right side of the control. A control 300
  // wide and a bitmap 60 wide would give 300 - 60 - 10 = 230.
  LONG left = client.right - w - 10;
  // The magenta corner stays at the bitmap's own top left.
  EXPECT_NE(colourOf(pixel(1186, left, 4)), pvg_TestColour(7000)) << "corner";
  // The first opaque column comes right after the corner, and the bitmap's last column is opaque
  // too. Had the bitmap been flipped along with its place, the transparent corner would lie at
  // left + w - 1 instead.
  EXPECT_EQ(colourOf(pixel(1186, left + kPvgCorner, 4)), pvg_TestColour(7000));
  EXPECT_EQ(colourOf(pixel(1186, left + w - 1, 4)), pvg_TestColour(7000));
  EXPECT_NE(colourOf(pixel(1186, left + w, 4 + kPvgCorner)), pvg_TestColour(7000));
  EXPECT_NE(colourOf(pixel(1186, 12, 6)), pvg_TestColour(7000)) << "not at the left-to-right place";
}

TEST_F(PictureTest, TransparencyHoldsAtEveryDepth) {
  for (int depth : {8, 16, 32}) {
    // The depth is changed before the page is opened, so its window and the buffers for drawing
    // are made for that depth. This is why the page is built and destroyed once for each round.
    ASSERT_TRUE(plat_SetDisplay(0, depth, 0, 0));
    open();
    // Two 8-bit layers (the second through the first one's palette) and a
    // 24-bit one.
    ASSERT_EQ(drawLayers({{7003, 0, 0}, {7053, 4, 2}, {7001, 8, 4}}, PV_PATTERN_BACKGROUND), PV_OK) << depth;
    EXPECT_NE(colourOf(pixel(1186, 0, 0)), kPvgMagenta) << depth;
    EXPECT_NE(colourOf(pixel(1186, 4, 2)), kPvgMagenta) << depth;
    // Compares with the neighbouring pixel of the lower layer and not with a fixed colour, so the
    // check does not depend on how the depth renders that colour.
    EXPECT_EQ(colourOf(pixel(1186, 4, 2)), colourOf(pixel(1186, 3, 2))) << depth << ": the lower layer shows";
    EXPECT_EQ(colourOf(pixel(1186, 8, 4)), colourOf(pixel(1186, 7, 4))) << depth;
    EXPECT_EQ(colourOf(pixel(1186, 12, 8)), pvg_TestColour(7001)) << depth;
    // The page is taken down by hand before the next round. Clearing both pointers matters: the
    // cache list has been freed, and page_ would otherwise name a destroyed window in open() or
    // TearDown().
    pv_FreeBackgroundCache(state_.pictures);
    state_.pictures = nullptr;
    DestroyWindow(page_);
    page_ = nullptr;
  }
  plat_SetDisplay(0, 32, 0, 0);
}

TEST_F(PictureTest, WithoutThePatternLayoutAndFinishingStayUndrawn) {
  useModule(u"sheet-shortmod.rsb");
  ASSERT_FALSE(HasFatalFailure());
  // Makes sure that the chosen module really lacks bitmap 374; otherwise the results below would
  // say nothing. Controls 1186 and 1527 then refuse to draw, while 1105, which needs just its own
  // bitmap, is not affected.
  ASSERT_EQ(FindResourceW(ui_GetResourceModule(), MAKEINTRESOURCEW(374), RT_BITMAP), nullptr);
  open();
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1186)), PV_NO_PICTURE);
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1527)), PV_NO_PICTURE);
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1105)), PV_OK);
  EXPECT_EQ(colourOf(pixel(1105, 5, 5)), pvg_TestColour(5135));
}

namespace {

// The layers of the picture-layer additions of the test model (its source:
// data/picture-layers.dddsrc), each a solid 4 x 4 picture at its own place,
// and the sample's own printer and two-sided layers.
struct ModelLayer {
  LONG x;
  LONG y;
  DWORD colour;
};
// The layers of the sample have the colour 0 because the tests look only at their places;
// placesOf() drops the colour anyway. The places are distinct, so a place is enough to tell which
// layer was chosen.
constexpr ModelLayer kSamplePrinter = {8, 10, 0};
constexpr ModelLayer kSampleDuplexUnit = {8, 47, 0};
constexpr ModelLayer kSampleFinisher = {72, 8, 0};
constexpr ModelLayer kSampleTwoSided = {20, 2, 0};
constexpr ModelLayer kSampleStaple = {17, 10, 0};
constexpr ModelLayer kEqual = {4, 0, 0x102850};
constexpr ModelLayer kDiffers = {8, 0, 0x358385};
constexpr ModelLayer kAlternatives = {12, 0, 0x5ADEBA};
constexpr ModelLayer kGroups = {16, 0, 0x7F39EF};
constexpr ModelLayer kTextGroup = {20, 0, 0xA49424};
constexpr ModelLayer kUnconditional = {28, 0, 0xEE4A8E};
constexpr ModelLayer kOptionFlag = {32, 0, 0x13A5C3};
constexpr ModelLayer kOptionWord = {36, 0, 0x3800F8};
constexpr ModelLayer kFlag4114 = {40, 0, 0x5D5B2D};
constexpr ModelLayer kMixed = {44, 0, 0x82B662};
constexpr DWORD kManyColours[12] = {0xA71197, 0xCC6CCC, 0xF1C701, 0x162236, 0x3B7D6B, 0x60D8A0,
                                    0x8533D5, 0xAA8E0A, 0xCFE93F, 0xF44474, 0x199FA9, 0x3EFADE};

// Every setting a layer condition names, at a value no condition asks for.
struct Setting {
  DDMID id;
  DWORD value;
};
constexpr Setting kNeutral[] = {{16, 1},   {7, 1},    {308, 0},  {1825, 0}, {22, 0},   {1281, 0},
                                {264, 0},  {320, 0},  {4097, 0}, {5123, 0}, {4114, 0}, {306, 0},
                                {4101, 0}, {4103, 0}};

class ModelPictureTest : public PictureTest {
 protected:
  const char* modelVariant() const override { return "pictures"; }

  void SetUp() override {
    PictureTest::SetUp();
    // A failed ASSERT in the base SetUp or in open() returns from that function only. Without
    // these checks the settings below would be written to a session or page that is not there.
    if (HasFatalFailure()) return;
    open();
    if (HasFatalFailure()) return;
    for (const Setting& s : kNeutral) setNumber(s.id, s.value);
    setText(19, u"A4");
  }
  // The size is given in bytes and includes the closing zero: "A4" takes (2 + 1) * 2 = 6, "Letter"
  // 14. The field is handed the address of the pointer, not the text itself.
  void setText(DDMID id, const char16_t* text) {
    const WCHAR* value = text;
    DWORD size = static_cast<DWORD>((std::char_traits<char16_t>::length(text) + 1) * 2);
    ASSERT_EQ(fmap_SetValue(id, sheet_->current->devmode, sheet_->current->printerData, 6, size, &value), 0);
  }
  // The layers a model picture's rule builds now, as places, and its result.
  LONG build(LONG controlId, std::vector<std::pair<LONG, LONG>>* places, LONG* capacity = nullptr) {
    // Runs the choice of layers without drawing, so a test can compare the list itself. Places and
    // capacity are copied out before the list is freed, and the result is returned even when the
    // build failed.
    PictureWork work{};
    work.page = page_;
    work.controlId = controlId;
    work.control = GetDlgItem(page_, controlId);
    work.module = ui_GetResourceModule();
    work.devmode = sheet_->current->devmode;
    work.printerData = sheet_->current->printerData;
    LONG result = pv_BuildModelPicture(&work);
    places->clear();
    for (LONG i = 0; i < work.layerCount; ++i) places->push_back({work.layers[i].x, work.layers[i].y});
    // The list can still be null when no layer was added, for instance after an early failure, so
    // the closing entry is looked at only if there is a list.
    if (work.layers) {
      EXPECT_EQ(work.layers[work.layerCount].bitmap, nullptr) << "the closing entry";
    }
    if (capacity) *capacity = work.layerCapacity;
    pv_FreeLayers(work.layers);
    if (work.palette) DeleteObject(work.palette);
    return result;
  }
};

class ModelPictureBitTest : public ModelPictureTest {
 protected:
  const char* modelVariant() const override { return "picturebit"; }
};

using Places = std::vector<std::pair<LONG, LONG>>;
Places placesOf(std::initializer_list<ModelLayer> layers) {
  Places places;
  for (const ModelLayer& l : layers) places.push_back({l.x, l.y});
  return places;
}

}  // namespace

TEST_F(ModelPictureTest, ConditionsChooseTheLayersInDatabaseOrder) {
  struct Case {
    const char* what;
    LONG control;
    std::vector<Setting> settings;
    Places layers;
  };
  // The expected lists are in database order, not in the order the settings are given. The pairs
  // 16 = 2 and 7 = 2 add the two-sided layer, kEqual and kDiffers between the two layers that are
  // present in every case.
  const Case cases[] = {
      {"nothing asked for: the layer without conditions", 1187, {}, placesOf({kSamplePrinter, kUnconditional})},
      {"16-bit equal and differing", 1187, {{16, 2}, {7, 2}},
       placesOf({kSamplePrinter, kSampleTwoSided, kEqual, kDiffers, kUnconditional})},
      {"the first of three byte alternatives", 1187, {{308, 1}},
       placesOf({kSamplePrinter, kAlternatives, kUnconditional})},
      {"the last of three byte alternatives", 1187, {{308, 3}},
       placesOf({kSamplePrinter, kAlternatives, kUnconditional})},
      {"no alternative", 1187, {{308, 4}}, placesOf({kSamplePrinter, kUnconditional})},
      {"the first group: 32-bit signed and unsigned", 1187, {{1825, 5}, {22, 7}},
       placesOf({kSamplePrinter, kGroups, kUnconditional})},
      {"the first group fails, the second holds", 1187, {{1825, 5}, {1281, 1}},
       placesOf({kSamplePrinter, kGroups, kUnconditional})},
      {"both groups fail", 1187, {{1825, 5}, {22, 6}}, placesOf({kSamplePrinter, kUnconditional})},
      {"a group of a 16-bit value and a text", 1187, {{264, 1}}, placesOf({kSamplePrinter, kUnconditional})},
      {"options and document settings", 1187, {{16, 2}, {4097, 1}, {5123, 2}, {4114, 1}},
       placesOf({kSamplePrinter, kSampleTwoSided, kEqual, kUnconditional, kOptionFlag, kOptionWord, kFlag4114,
                 kMixed})},
      {"the options picture reads options only", 1310, {{16, 2}, {7, 2}, {4097, 1}, {5123, 2}, {4114, 1}},
       placesOf({kSamplePrinter, kUnconditional, kOptionFlag, kOptionWord, kFlag4114})},
      {"the options picture without options", 1310, {{16, 2}, {308, 1}}, placesOf({kSamplePrinter, kUnconditional})},
      {"the sample's duplex unit and finisher, installed", 1310, {{4101, 1}, {4103, 1}, {16, 2}, {320, 1}},
       placesOf({kSamplePrinter, kSampleDuplexUnit, kSampleFinisher, kUnconditional})},
      {"the sample's finisher alone", 1310, {{4103, 1}}, placesOf({kSamplePrinter, kSampleFinisher, kUnconditional})},
      {"a stapled two-sided document on a printer with its units", 1187, {{4101, 1}, {4103, 1}, {16, 3}, {320, 4}},
       placesOf({kSamplePrinter, kSampleDuplexUnit, kSampleFinisher, kSampleTwoSided, kSampleStaple, kUnconditional})},
  };
  for (const Case& c : cases) {
    // The settings outlive a case, so each one starts from the neutral values. Otherwise a 308
    // left at 1 would add kAlternatives to the cases after it.
    for (const Setting& s : kNeutral) setNumber(s.id, s.value);
    for (const Setting& s : c.settings) setNumber(s.id, s.value);
    Places places;
    EXPECT_EQ(build(c.control, &places), PV_OK) << c.what;
    EXPECT_EQ(places, c.layers) << c.what;
  }
  // The text condition: the group holds with the form named.
  for (const Setting& s : kNeutral) setNumber(s.id, s.value);
  // The same 264 = 1 chose nothing in the table above, where field 19 held "A4". With "Letter"
  // both parts of the group hold, which shows that the text is compared as well.
  setNumber(264, 1);
  setText(19, u"Letter");
  Places places;
  EXPECT_EQ(build(1187, &places), PV_OK);
  EXPECT_EQ(places, placesOf({kSamplePrinter, kTextGroup, kUnconditional}));
}

TEST_F(ModelPictureBitTest, TheDocumentPictureSkips4114UnderTheTableBit) {
  // Both flags are set, but the document picture takes just the layer of 4097. The options
  // picture, built from the same settings, takes both, so the value was stored and the difference
  // lies in how control 1187 reads it.
  setNumber(4097, 1);
  setNumber(4114, 1);
  Places places;
  EXPECT_EQ(build(1187, &places), PV_OK);
  EXPECT_EQ(places, placesOf({kSamplePrinter, kUnconditional, kOptionFlag}));
  EXPECT_EQ(build(1310, &places), PV_OK);
  EXPECT_EQ(places, placesOf({kSamplePrinter, kUnconditional, kOptionFlag, kFlag4114}))
      << "the options picture reads 4114";
}

TEST_F(ModelPictureTest, TwelveMatchingLayersAllDraw) {
  setNumber(1825, 12);
  Places places;
  LONG capacity = 0;
  ASSERT_EQ(build(1187, &places, &capacity), PV_OK);
  // The printer and the unconditional layer come first, then the twelve. With the closing entry
  // the 14 layers fill the 15 places exactly, so one layer more would make the list grow again.
  ASSERT_EQ(places.size(), 14u);
  EXPECT_EQ(capacity, 15) << "grown once by 5";
  ASSERT_EQ(pv_PaintPicture(GetDlgItem(page_, 1187)), PV_OK);
  EXPECT_EQ(colourOf(pixel(1187, kUnconditional.x + 1, 1)), kUnconditional.colour);
  for (LONG i = 0; i < 12; ++i) {
    EXPECT_EQ(places[i + 2], std::make_pair(4 * i, LONG{8})) << i;
    // The layers are 4 pixels square and start at y 8, so (4 * i + 2, 10) lies inside the one with
    // number i.
    EXPECT_EQ(colourOf(pixel(1187, 4 * i + 2, 10)), kManyColours[i]) << i;
  }
}

TEST_F(ModelPictureTest, ADamagedPictureStaysUndrawn) {
  // This value brings in a layer whose picture cannot be used. The build then fails as a whole
  // with PV_NO_OBJECT and does not draw the remaining layers; putting the setting back makes the
  // next paint succeed, so the failure leaves no trace.
  setNumber(308, 9);
  Places places;
  EXPECT_EQ(build(1187, &places), PV_NO_OBJECT);
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1187)), PV_NO_OBJECT);
  setNumber(308, 0);
  EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, 1187)), PV_OK);
}

TEST_F(PictureTest, TheLayoutPreviewHoldsFifteenLayersAtMost) {
  open();
  // Family 0 with 32 pages per sheet, two-sided with a staple and punch
  // holes, and every icon of the column: every rule adds its row.
  PreviewSettings s = pvp_FifteenLayerSettings();
  PreviewRows rows{};
  ASSERT_EQ(pvl_CollectRows(&s, FALSE, 0, &rows), 0);
  ASSERT_EQ(rows.count, 15);
  HWND control = GetDlgItem(page_, 1186);
  PictureWork work{};
  work.control = control;
  work.module = ui_GetResourceModule();
  for (LONG i = 0; i < rows.count; ++i) {
    ASSERT_EQ(pv_AddResourceLayer(&work, rows.rows[i].bitmap, rows.rows[i].x, rows.rows[i].y), PV_OK) << i;
  }
  // Fifteen layers and the closing entry need 16 places, so the capacity goes from 10 to 15 and
  // then to 20. The drawing afterwards has to find the closing entry in the enlarged list.
  EXPECT_EQ(work.layerCapacity, 20) << "grown twice";
  RECT client{};
  GetClientRect(control, &client);
  HDC dc = GetDC(control);
  EXPECT_EQ(pv_DrawBuffered(work.module, control, dc, &client, work.layers, work.palette, TRUE, TRUE,
                            PV_PATTERN_BACKGROUND),
            PV_OK);
  ReleaseDC(control, dc);
  pv_FreeLayers(work.layers);
  if (work.palette) DeleteObject(work.palette);
}

// The real resource module: the page's template from the tests' bank, the
// pictures from texbank.rsb as the driver loads it.
TEST_F(PictureTest, TheRealResourceModuleDrawsEveryPicture) {
  // The tests' bank gets a handle of its own here, before the module state is shut down. The
  // page's dialog template is taken from it later, because the real module has none, as the check
  // below confirms.
  HMODULE bank = LoadLibraryW(u"sheet-ltr.rsb");
  ASSERT_NE(bank, nullptr);
  // Shutdown, reset and new paths have to come before the next ui_GetResourceModule(), which then
  // finds the real module. Called earlier, it would answer with the module the fixture had set up.
  mod_Shutdown();
  mod_ResetForTests();
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  HMODULE real = ui_GetResourceModule();
  ASSERT_NE(real, nullptr);
  ASSERT_EQ(FindResourceW(real, MAKEINTRESOURCEW(kPictureTemplate), RT_DIALOG), nullptr) << "not the tests' bank";
  open(bank);
  setNumber(270, 1);
  setNumber(271, 1);
  notify(PSN_SETACTIVE);
  for (LONG id : {1186, 1527, 1105, 1761, 1285, 1282}) {
    EXPECT_EQ(pv_PaintPicture(GetDlgItem(page_, id)), PV_OK) << id;
  }
  // The sheet's outline covers the pattern where A0 places it.
  DWORD inside = colourOf(pixel(1186, 95 + 6, 15 + 6));
  // The sample lies 6 pixels inside the sheet placed at (95, 15). It must differ from both pattern
  // colours, since either of them would mean that the sheet was not drawn there.
  EXPECT_NE(inside, 0xC0C0C0u);
  EXPECT_NE(inside, 0xA0A0A0u);
  for (LONG id : {1199, 1205, 1508, 1531}) EXPECT_NE(iconOf(id), nullptr) << id;
  // The caches and the window go before the library does, because the page was made from a
  // template in that bank. With page_ null, TearDown() does not touch the window again.
  pvc_ReleaseColourCache(page_);
  pv_FreeBackgroundCache(state_.pictures);
  state_.pictures = nullptr;
  DestroyWindow(page_);
  page_ = nullptr;
  FreeLibrary(bank);
}

TEST_F(PictureTest, APageClosedWhileActiveReleasesTheColourSample) {
  open();
  notify(PSN_SETACTIVE);
  ASSERT_NE(state_.colourPictureCache, nullptr);
  pv_FreeBackgroundCache(state_.pictures);
  state_.pictures = nullptr;
  // Destroying the window has to release the colour sample on its own: no PSN_APPLY was sent and
  // the test does not call pvc_ReleaseColourCache. As page_ is null afterwards, TearDown() does
  // not do it either.
  DestroyWindow(page_);
  page_ = nullptr;
  EXPECT_EQ(state_.colourPictureCache, nullptr);
}
