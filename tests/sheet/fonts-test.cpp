// The font list of the pages and the face a font setting is shown in, over
// the platform's font list and the sample model's device fonts.
#include <algorithm>
#include <string>
#include <vector>

#include "common/module.h"
#include "sheet-spy.h"

namespace {

// Fixture that installs a known platform font list before each test and lets a test swap the font
// table that state_ points at.
class FontsTest : public SubDialogTest {
 protected:
  void SetUp() override {
    SubDialogTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    const PlatFontFace faces[] = {{u"Arial", u"Arial", TRUE},
                                  {u"Arial", u"Arial Bold", TRUE},
                                  {u"Courier New", u"Courier New", TRUE},
                                  {u"Courier PS", u"Courier PS", TRUE},
                                  {u"Modern", u"Modern", FALSE}};
    ASSERT_TRUE(plat_SetFontList(faces, 5));
  }
  // state_ borrows table_'s storage, so its pointer and count are set only after the last
  // push_back, which may move the buffer.
  void useTable(std::initializer_list<const char16_t*> faces) {
    table_.clear();
    for (const char16_t* face : faces) {
      LOGFONTW font{};
      // copy writes no terminator; the zeroed LOGFONTW supplies it, and the limit keeps the last
      // element zero.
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
  // Five installed faces give three nodes: the two Arial entries share one family, and Modern,
  // flagged FALSE, is left out.
  EXPECT_EQ(list->count, 3);
  // Sorting keeps the check independent of the order of the linked list.
  std::sort(faces.begin(), faces.end());
  EXPECT_EQ(faces, (std::vector<std::u16string>{u"Arial", u"Courier New", u"Courier PS"}));
  ASSERT_EQ(list->deviceCount, 2);
  EXPECT_EQ(std::u16string(list->deviceNames), u"Courier");
  // Device names sit in one block of fixed-width slots, so the second starts UI_DEVICE_FONT_CHARS
  // after the first.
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
  // An exact table match gives kind 1. Courier is not in its table but resolves to Courier PS as
  // kind 3, while Unknown falls back to Arial as kind 2, or to null and kind 0 without Arial.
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
    // Start values that no row expects, so an output left unwritten fails the comparison.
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
    // The charSet and pitch columns count only for kind 3; elsewhere their zeros are filler.
    if (c.kind == 3) {
      EXPECT_EQ(charSet, c.charSet);
      EXPECT_EQ(pitch, c.pitch);
    }
  }
  LONG status = 0;
  EXPECT_EQ(ui_FindFontByFace(nullptr, u"Arial", &status), nullptr);
  EXPECT_EQ(status, 2);
  // Only the pointer is cleared; fontCount stays 1 from the last row, so status 10 must come from
  // the null table.
  state_.fontTable = nullptr;
  EXPECT_EQ(ui_FindFontByFace(&state_, u"Arial", &status), nullptr);
  EXPECT_EQ(status, 10);
  useTable({u"Arial"});
  EXPECT_EQ(ui_FindFontByFace(&state_, u"Times", &status), nullptr);
  EXPECT_EQ(status, 11);
  WCHAR mapped[LF_FACESIZE] = {};
  EXPECT_TRUE(ui_MapDeviceFontName(cmn_GetResourceModule(), mapped, u"Courier", nullptr));
  EXPECT_EQ(std::u16string(mapped), u"Courier New");
  // The buffer still holds Courier New, so this also shows that a supplied name replaces the
  // earlier result.
  EXPECT_TRUE(ui_MapDeviceFontName(cmn_GetResourceModule(), mapped, u"Courier", u"Own"));
  EXPECT_EQ(std::u16string(mapped), u"Own");
}
