// The font list of the pages and the face a font setting is shown in, over
// the platform's font list and the sample model's device fonts.
#include <algorithm>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "common/module.h"
#include "label-texts.h"
#include "sheet-spy.h"

namespace {

class FontsTest : public SubDialogTest {
 protected:
  void SetUp() override {
    SubDialogTest::SetUp();
    if (HasFatalFailure()) return;
    const PlatFontFace faces[] = {{u"Arial", u"Arial", TRUE},
                                  {u"Arial", u"Arial Bold", TRUE},
                                  {u"Courier New", u"Courier New", TRUE},
                                  {u"Courier PS", u"Courier PS", TRUE},
                                  {u"Modern", u"Modern", FALSE}};
    ASSERT_TRUE(plat_SetFontList(faces, 5));
  }
  void useTable(std::initializer_list<const char16_t*> faces) {
    table_.clear();
    for (const char16_t* face : faces) {
      LOGFONTW font{};
      std::u16string(face).copy(font.lfFaceName, LF_FACESIZE - 1);
      table_.push_back(font);
    }
    state_.fontTable = table_.data();
    state_.fontCount = static_cast<LONG>(table_.size());
  }

  std::vector<LOGFONTW> table_;
};

}  // namespace

TEST_F(FontsTest, TheListHoldsTrueTypeFamiliesAndDeviceFonts) {
  FontList* list = ui_GetFontList(session_);
  ASSERT_NE(list, nullptr);
  std::vector<std::u16string> faces;
  for (FontNode* node = list->head; node; node = node->next) {
    faces.push_back(node->face);
    EXPECT_EQ(node->font->lfWidth, 0);
    EXPECT_EQ(std::u16string(node->font->lfFaceName), node->face);
  }
  EXPECT_EQ(list->count, 3);
  std::sort(faces.begin(), faces.end());
  EXPECT_EQ(faces, (std::vector<std::u16string>{u"Arial", u"Courier New", u"Courier PS"}));
  ASSERT_EQ(list->deviceCount, 2);
  EXPECT_EQ(std::u16string(list->deviceNames), u"Courier");
  EXPECT_EQ(std::u16string(list->deviceNames + UI_DEVICE_FONT_CHARS), u"Letter Gothic");
  ui_FreeFontList(list);
}

TEST_F(FontsTest, AFontSettingResolvesToATableFaceOrASubstitute) {
  struct Case {
    const char16_t* face;
    std::initializer_list<const char16_t*> table;
    LONG kind;
    const char16_t* shown;  // null: none
    BYTE charSet;
    BYTE pitch;
  };
  const Case cases[] = {
      {u"Arial", {u"Courier New", u"Arial"}, 1, u"Arial", 0, 0},
      {u"Courier", {u"Arial", u"Courier PS"}, 3, u"Courier PS", 7, 2},
      {u"Letter Gothic", {u"Arial", u"Courier PS"}, 4, u"Arial", 0, 0},
      {u"Letter Gothic", {u"Lucida Console"}, 3, u"Lucida Console", 0, 1},
      {u"Unknown", {u"Courier New", u"Arial"}, 2, u"Arial", 0, 0},
      {u"Unknown", {u"Courier New"}, 0, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_Ascii(c.face));
    useTable(c.table);
    ASSERT_TRUE(test_SetTypedText(sheet_->current->devmode, sheet_->current->printerData, 305, c.face));
    LONG kind = -1;
    BYTE charSet = 0xEE;
    BYTE pitch = 0xEE;
    const LOGFONTW* font = ui_ResolveFontSetting(dialog_, &state_, 305, &kind, &charSet, &pitch);
    EXPECT_EQ(kind, c.kind);
    if (!c.shown) {
      EXPECT_EQ(font, nullptr);
      continue;
    }
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::u16string(font->lfFaceName), c.shown);
    if (c.kind == 3) {
      EXPECT_EQ(charSet, c.charSet);
      EXPECT_EQ(pitch, c.pitch);
    }
  }
  LONG status = 0;
  EXPECT_EQ(ui_FindFontByFace(nullptr, u"Arial", &status), nullptr);
  EXPECT_EQ(status, 2);
  state_.fontTable = nullptr;
  EXPECT_EQ(ui_FindFontByFace(&state_, u"Arial", &status), nullptr);
  EXPECT_EQ(status, 10);
  useTable({u"Arial"});
  EXPECT_EQ(ui_FindFontByFace(&state_, u"Times", &status), nullptr);
  EXPECT_EQ(status, 11);
  WCHAR mapped[LF_FACESIZE] = {};
  EXPECT_TRUE(ui_MapDeviceFontName(cmn_GetResourceModule(), mapped, u"Courier", nullptr));
  EXPECT_EQ(std::u16string(mapped), u"Courier New");
  EXPECT_TRUE(ui_MapDeviceFontName(cmn_GetResourceModule(), mapped, u"Courier", u"Own"));
  EXPECT_EQ(std::u16string(mapped), u"Own");
}

namespace {

// A text setting of the sheet's current settings.
std::u16string local_Text(SettingsSet* set, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue value{};
  if (fmap_GetValue(id, set->devmode, set->printerData, &type, &size, &value) != 0 || !value.text) return u"?";
  return value.text;
}

}  // namespace

TEST_F(FontsTest, FontAttributesFollowTheFaceOfEitherSelector) {
  LOGFONTW arial{};
  std::u16string(u"Arial").copy(arial.lfFaceName, LF_FACESIZE - 1);
  arial.lfUnderline = 1;
  arial.lfStrikeOut = 0;
  arial.lfCharSet = 0xA1;
  arial.lfOutPrecision = 3;
  arial.lfClipPrecision = 2;
  arial.lfQuality = 5;
  arial.lfPitchAndFamily = 0x22;
  arial.lfWidth = 7;
  LOGFONTW courier{};
  std::u16string(u"Courier PS").copy(courier.lfFaceName, LF_FACESIZE - 1);
  courier.lfUnderline = 0;
  courier.lfStrikeOut = 1;
  courier.lfWidth = 9;
  table_ = {arial, courier};
  state_.fontTable = table_.data();
  state_.fontCount = 2;
  SettingsSet* set = sheet_->current;
  context_.window = dialog_;

  struct Case {
    LONG selector;
    const char16_t* face;
    std::vector<WORD> ids;
    std::u16string faceAfter;
    std::vector<long> values;  // of ids[1..] (ids[0] too for a device face)
  };
  const Case cases[] = {
      {1, u"Arial", {305, 312, 313, 314, 315, 316, 317, 318, 319}, u"Arial", {1, 0, 0xA1, 3, 2, 5, 0x22, 7}},
      {2, u"Arial", {358, 365, 366, 367, 368, 369, 370, 371, 372}, u"Arial", {1, 0, 0xA1, 3, 2, 5, 0x22, 7}},
      // A device font keeps its name; its character set and pitch come from the model.
      {1, u"Courier", {312, 313, 314, 315, 316, 317, 318, 319}, u"Courier", {0, 1, 7, 0, 0, 0, 2, 9}},
      {2, u"Courier", {365, 366, 367, 368, 369, 370, 371, 372}, u"Courier", {0, 1, 7, 0, 0, 0, 2, 9}},
      // An unknown face is shown in the resource module's stand-in face, Arial.
      {1, u"Unknown", {305, 312, 313, 314, 315, 316, 317, 318, 319}, u"Arial", {1, 0, 0xA1, 3, 2, 5, 0x22, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_Ascii(c.face) + " " + std::to_string(c.selector));
    DDMID faceId = c.selector == 1 ? 305 : 358;
    ASSERT_TRUE(test_SetTypedText(set->devmode, set->printerData, faceId, c.face));
    WORD* ids = nullptr;
    LONG count = -1;
    ASSERT_TRUE(ui_UpdateFontAttributes(&context_, &ids, &count, set->devmode, set->printerData, c.selector));
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(count, static_cast<LONG>(c.ids.size()));
    EXPECT_EQ(std::vector<WORD>(ids, ids + count), c.ids);
    GlobalFree(ids);
    EXPECT_EQ(local_Text(set, faceId), c.faceAfter);
    size_t first = c.ids.size() == 9 ? 1 : 0;
    for (size_t i = first; i < c.ids.size(); ++i) EXPECT_EQ(numberOf(set, c.ids[i]), c.values[i - first]) << c.ids[i];
  }
  // The device font's set and pitch stay in the sheet's table record.
  EXPECT_EQ(table_[1].lfCharSet, 7);
  EXPECT_EQ(table_[1].lfPitchAndFamily, 2);
}

TEST_F(FontsTest, FontAttributesFailAndRefuseAsTheCallerSees) {
  useTable({u"Arial"});
  SettingsSet* set = sheet_->current;
  ASSERT_TRUE(test_SetTypedText(set->devmode, set->printerData, 305, u"Arial"));
  context_.window = dialog_;
  WORD marker = 0;
  WORD* ids = &marker;
  LONG count = 77;
  // Another selector leaves both outs.
  EXPECT_FALSE(ui_UpdateFontAttributes(&context_, &ids, &count, set->devmode, set->printerData, 3));
  EXPECT_EQ(ids, &marker);
  EXPECT_EQ(count, 77);
  // A write that fails: no list and the rows written before it.
  EXPECT_FALSE(ui_UpdateFontAttributes(&context_, &ids, &count, nullptr, set->printerData, 1));
  EXPECT_EQ(ids, nullptr);
  EXPECT_EQ(count, 0);
  // No list to be had.
  plat_FailGlobalAlloc(1);
  count = 5;
  EXPECT_FALSE(ui_UpdateFontAttributes(&context_, &ids, &count, set->devmode, set->printerData, 1));
  EXPECT_EQ(ids, nullptr);
  EXPECT_EQ(count, 0);
  plat_FailGlobalAlloc(0);
  // No face and no table: nothing to write.
  ASSERT_TRUE(test_SetTypedText(set->devmode, set->printerData, 305, u"Unknown"));
  state_.fontTable = nullptr;
  state_.fontCount = 0;
  count = 5;
  EXPECT_TRUE(ui_UpdateFontAttributes(&context_, &ids, &count, set->devmode, set->printerData, 1));
  EXPECT_EQ(ids, nullptr);
  EXPECT_EQ(count, 0);
  // Without a window.
  ControlContext bare{};
  EXPECT_FALSE(ui_UpdateFontAttributes(&bare, &ids, &count, set->devmode, set->printerData, 1));
}

TEST_F(FontsTest, SampleFontsAreTenPointBoldTimes) {
  const LONG controls[2] = {1001, 1002};
  ASSERT_TRUE(ui_CreateSampleFonts(dialog_, controls));
  HDC dc = GetDC(dialog_);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(dialog_, dc);
  HANDLE fonts[2] = {state_.sampleFontBold, state_.sampleFontBoldItalic};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(fonts[i], nullptr);
    LOGFONTW font{};
    ASSERT_EQ(GetObjectW(fonts[i], sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_EQ(font.lfHeight, -MulDiv(dpi, 10, 72));
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfEscapement, 0);
    EXPECT_EQ(font.lfOrientation, 0);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, i);
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfStrikeOut, 0);
    EXPECT_EQ(font.lfCharSet, 0);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"Times New Roman");
    EXPECT_EQ(reinterpret_cast<HANDLE>(SendDlgItemMessageW(dialog_, controls[i], WM_GETFONT, 0, 0)), fonts[i]);
  }
  SendDlgItemMessageW(dialog_, controls[0], WM_SETFONT, 0, FALSE);
  SendDlgItemMessageW(dialog_, controls[1], WM_SETFONT, 0, FALSE);
  DeleteObject(fonts[0]);
  DeleteObject(fonts[1]);
  state_.sampleFontBold = state_.sampleFontBoldItalic = nullptr;
  EXPECT_FALSE(ui_CreateSampleFonts(nullptr, controls));
}

TEST_F(FontsTest, AResourceLabelHasItsKeyExtraAndSuffix) {
  HMODULE resources = cmn_GetResourceModule();
  WCHAR key[16] = {};
  ASSERT_GT(LoadStringW(resources, 9207, key, 16), 0);
  WCHAR mm[16] = {};
  WCHAR inch[16] = {};
  WCHAR colon[16] = {};
  ASSERT_GT(LoadStringW(resources, 460, mm, 16), 0);
  ASSERT_GT(LoadStringW(resources, 461, inch, 16), 0);
  ASSERT_GT(LoadStringW(resources, 466, colon, 16), 0);
  // The key of 9207 ("&M" somewhere in it) occurs in "mm" but not in "in".
  ASSERT_EQ(std::u16string(mm), u"mm");
  ASSERT_NE(std::u16string(key).find(u"&M"), std::u16string::npos);
  WCHAR out[UI_LABEL_CHARS] = {};
  ASSERT_TRUE(ui_ComposeResourceLabel(resources, out, 460, 9207, 466, u" (1-2)"));
  EXPECT_EQ(std::u16string(out), std::u16string(u"&mm (1-2)") + colon);
  ASSERT_TRUE(ui_ComposeResourceLabel(resources, out, 461, 9207, 466, u" (1-2)"));
  EXPECT_EQ(std::u16string(out), std::u16string(inch) + u" (1-2)" + key + colon);
  ASSERT_TRUE(ui_ComposeResourceLabel(resources, out, 461, UI_NONE, UI_NONE, u"!"));
  EXPECT_EQ(std::u16string(out), std::u16string(inch) + u"!");
  // No text, module or destination.
  EXPECT_FALSE(ui_ComposeResourceLabel(resources, out, UI_NONE, 9207, 466, nullptr));
  EXPECT_FALSE(ui_ComposeResourceLabel(nullptr, out, 460, 9207, 466, nullptr));
  EXPECT_FALSE(ui_ComposeResourceLabel(resources, nullptr, 460, 9207, 466, nullptr));
  // A long extra text is cut at the destination's end, in a buffer that
  // ends there (the sanitizer sees any write past it).
  std::u16string extra(400, u'x');
  std::vector<WCHAR> exact(UI_LABEL_CHARS);
  ASSERT_TRUE(ui_ComposeResourceLabel(resources, exact.data(), 460, 9207, 466, extra.c_str()));
  EXPECT_EQ(std::u16string(exact.data()).size(), static_cast<size_t>(UI_LABEL_CHARS - 1));
  EXPECT_EQ(std::u16string(exact.data()).substr(0, 3), u"&mm");
}
