// Option lists over the sample model and the small option-list model: their
// shapes and values from the settings database and from the item ops, the
// accessors, the custom-paper texts by unit settings, and the release.
#include <memory>
#include <string>
#include <vector>

#include "common/text.h"

#include "common/items.h"
#include "common/opt.h"
#include "common/paper-resolve.h"
#include "common/stp.h"
#include "options-fixture.h"

namespace {

// Lets a unique_ptr release a list through opt_FreeList. The pointer does not call it for null, so
// a list that could not be made needs no special handling.
struct ListFree {
  void operator()(OptionList* list) const { opt_FreeList(list); }
};
using ListPtr = std::unique_ptr<OptionList, ListFree>;

// Most tests open a model and build lists through create, then look at them through the opt_
// accessors or straight in the items array.
class OptListTest : public OptionsTest {
 protected:
  // The printer, session, devmode and printer data come from the fixture, so open must have
  // succeeded first. For settings 305 and 358, hint is the number of entries in texts.
  ListPtr create(DDMID id, const DWORD* units = nullptr, WORD hint = 0, const WCHAR* const* texts = nullptr) {
    return ListPtr(opt_CreateList(printer_, session_, id, resources_, hint, texts, dm(), pd(), units));
  }
};

// Reads the values through the list's own valueType, so lists of different number types can be
// compared with the same DWORD vectors.
std::vector<DWORD> local_Values(const OptionList* list) {
  std::vector<DWORD> out;
  for (LONG i = 0; i < opt_GetCount(list); ++i) out.push_back(val_GetUInt(list->valueType, &opt_GetItem(list, i)->value));
  return out;
}

std::vector<std::string> local_Texts(const OptionList* list) {
  std::vector<std::string> out;
  for (LONG i = 0; i < opt_GetCount(list); ++i) out.push_back(test_U8(opt_GetItemText(list, i)));
  return out;
}

}  // namespace

TEST_F(OptListTest, DatabaseItemsGiveTheirOptions) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  const struct {
    DDMID id;
    WORD type;
    // The values in list order; their number is also the expected count. Item 14 packs a
    // resolution into one DWORD: 600 * 65536 + 600 is 39322200, shown as "600 dpi".
    std::vector<DWORD> values;
    std::string first;
    std::string last;
  } cases[] = {
      {8, 2, {9, 1, 11, 262, 275}, "A4", "Postcard"},
      {13, 2, {7, 4, 264}, "Auto", "Tray 2"},
      {14, 5, {39322200, 78644400}, "600 dpi", "1200 dpi"},
      {7, 2, {1, 2}, "Portrait", "Landscape"},
      {295, 3, {1, 2, 4, 8, 16, 32}, "1-up", "32-up"},
      {4101, 1, {0, 1}, "Not Installed", "Installed"},
      {1314, 1, {0, 1}, "Toner 0", "Toner 1"},
      {4356, 8, {0, 1, 2, 3, 4}, "Region 0", "Region 4"},
  };
  for (const auto& c : cases) {
    ListPtr list = create(c.id);
    ASSERT_NE(list, nullptr) << c.id;
    EXPECT_EQ(list->id, c.id);
    EXPECT_EQ(opt_GetKind(list.get()), OPT_KIND_LIST) << c.id;
    EXPECT_EQ(opt_GetCount(list.get()), static_cast<LONG>(c.values.size())) << c.id;
    EXPECT_EQ(list->valueType, c.type) << c.id;
    EXPECT_EQ(local_Values(list.get()), c.values) << c.id;
    std::vector<std::string> texts = local_Texts(list.get());
    EXPECT_EQ(texts.front(), c.first) << c.id;
    EXPECT_EQ(texts.back(), c.last) << c.id;
    EXPECT_NE(opt_GetName(list.get()), nullptr) << c.id;
  }
  ListPtr source = create(13);
  EXPECT_EQ(test_U8(opt_GetName(source.get())), "Paper Source");
}

// An entry's value and its shown text are separate strings: the second entry has an empty value
// but the text "Empty".
TEST_F(OptListTest, StringValuesAreOwnedCopies) {
  ASSERT_TRUE(open(u"Lists", "OPTLIST.DDD"));
  ListPtr list = create(5152);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->valueType, CMN_TYPE_WSTR);
  ASSERT_EQ(opt_GetCount(list.get()), 3);
  EXPECT_EQ(test_U8(list->items[0].value.text), "Job A");
  EXPECT_EQ(test_U8(list->items[1].value.text), "");
  EXPECT_EQ(test_U8(list->items[2].value.text), "Job B");
  EXPECT_EQ(local_Texts(list.get()), (std::vector<std::string>{"First job", "Empty", "Second job"}));
}

TEST_F(OptListTest, ATextsLengthsAndDefaultTextAreARange) {
  // Shortest and longest length, then the default text: the lengths are
  // the range, the third entry has no value. A text with three texts stays
  // a list (above).
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  for (DDMID id : {DDMID{5150}, DDMID{5161}}) {
    // The setting is a text, yet its list holds numbers: 0 to 31 for 5150 and 0 to 12 for 5161.
    // The third entry is counted but its value is not read, as this kind has none there.
    ListPtr list = create(id);
    ASSERT_NE(list, nullptr) << id;
    EXPECT_EQ(opt_GetKind(list.get()), OPT_KIND_RANGE_NOVALUE) << id;
    ASSERT_EQ(opt_GetCount(list.get()), 3);
    EXPECT_NE(list->valueType, CMN_TYPE_WSTR);
    EXPECT_EQ(val_GetUInt(list->valueType, &list->items[0].value), 0u);
    EXPECT_EQ(val_GetUInt(list->valueType, &list->items[1].value), id == 5150 ? 31u : 12u);
  }
}

TEST_F(OptListTest, ANumbersLowestHighestAndDefaultAreARange) {
  // Only the three choices lowest, highest and, as the default, a value
  // between them make a range; the same values in another shape stay a list.
  ASSERT_TRUE(open(u"Lists", "OPTLIST.DDD"));
  // Order and bounds both matter. In 1825 the default 42 lies between 0 and 500. In 269 the third
  // value, 600, is above the highest, and 1826 starts with the highest, so both stay lists.
  const struct {
    DDMID id;
    WORD kind;
    std::vector<DWORD> values;
  } cases[] = {
      {1825, OPT_KIND_RANGE, {0, 500, 42}},
      {268, OPT_KIND_LIST, {0, 500, 42}},
      {269, OPT_KIND_LIST, {0, 500, 600}},
      {1826, OPT_KIND_LIST, {500, 0, 42}},
  };
  for (const auto& c : cases) {
    ListPtr list = create(c.id);
    ASSERT_NE(list, nullptr) << c.id;
    EXPECT_EQ(opt_GetKind(list.get()), c.kind) << c.id;
    EXPECT_EQ(list->valueType, CMN_TYPE_WORD) << c.id;
    EXPECT_EQ(local_Values(list.get()), c.values) << c.id;
  }
}

TEST_F(OptListTest, SettingsOutsideTheItemTableGiveNoList) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  // Having options is not enough: the icon test reads options of 36888 from this same model, and
  // still no list is made for it.
  for (DDMID id : {DDMID{329}, DDMID{5002}, DDMID{36888}}) EXPECT_EQ(create(id), nullptr) << id;
}

TEST_F(OptListTest, CopiesRangeFromTheOps) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  ListPtr list = create(12);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(opt_GetKind(list.get()), OPT_KIND_RANGE);
  ASSERT_EQ(opt_GetCount(list.get()), 3);
  EXPECT_EQ(list->valueType, CMN_TYPE_SHORT);
  // Lowest, highest and default, in the order the range test above uses. 999 is also what
  // DC_COPIES answers for this model.
  EXPECT_EQ(local_Values(list.get()), (std::vector<DWORD>{1, 999, 1}));
  EXPECT_EQ(opt_GetName(list.get()), nullptr);  // the ops give no name
}

TEST_F(OptListTest, CallerTextsFor305And358) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  const WCHAR* texts[] = {u"First", u"Second", u"Third"};
  for (DDMID id : {DDMID{305}, DDMID{358}}) {
    // The 3 tells how many texts to take. With 0 in its place, as at the end of the loop, there is
    // no list even though the texts are passed.
    ListPtr list = create(id, nullptr, 3, texts);
    ASSERT_NE(list, nullptr) << id;
    EXPECT_EQ(opt_GetKind(list.get()), OPT_KIND_LIST);
    EXPECT_EQ(list->valueType, CMN_TYPE_WSTR);
    EXPECT_EQ(local_Texts(list.get()), (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_EQ(test_U8(list->items[1].value.text), "Second");
    EXPECT_NE(list->items[1].value.text, texts[1]);  // a copy
    EXPECT_EQ(create(id, nullptr, 0, texts), nullptr) << id;
  }
}

TEST_F(OptListTest, StampChoiceListsTheStoredStamps) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  DWORD count = 0, bytes = 0;
  // The first call has no buffer and just fetches the count and the size in bytes. The buffer made
  // from them gets one more WCHAR, so the walk below ends on a zero.
  stp_ListStampNames(printer_, nullptr, &count, &bytes, session_);
  ASSERT_GT(count, 0u);
  std::vector<WCHAR> names(bytes / 2 + 1, 0);
  ASSERT_EQ(stp_ListStampNames(printer_, names.data(), &count, &bytes, session_), STP_OK);
  ListPtr list = create(298);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(opt_GetKind(list.get()), OPT_KIND_LIST);
  // One more than the stored stamps, because entry 0 is "(None)" with an empty value.
  ASSERT_EQ(opt_GetCount(list.get()), static_cast<LONG>(count + 1));
  EXPECT_EQ(test_U8(opt_GetItemText(list.get(), 0)), "(None)");
  EXPECT_EQ(test_U8(list->items[0].value.text), "");
  const WCHAR* p = names.data();
  // The names stand one after another, each with its own zero, so the step is the length plus one.
  // i starts at 1 to pass over "(None)".
  for (DWORD i = 1; i <= count; ++i, p += std::u16string(p).size() + 1) {
    EXPECT_EQ(test_U8(opt_GetItemText(list.get(), static_cast<LONG>(i))), test_U8(p));
    EXPECT_EQ(test_U8(list->items[i].value.text), test_U8(p));
  }
}

TEST_F(OptListTest, StampChoiceWithoutStampsGivesNoList) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  HKEY key = nullptr;
  ASSERT_EQ(stp_OpenStampsKey(&key, printer_, session_), STP_OK);
  // Names are collected first and deleted afterwards. Deleting inside the loop would move the
  // remaining values to lower indexes, and the next index would skip one.
  std::vector<std::u16string> values;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    // Set again in each round, since RegEnumValueW replaces it with the length of the name it
    // found.
    DWORD chars = 256;
    if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    values.emplace_back(name, chars);
  }
  // Proves there were stamps to remove, so the null below comes from the deletion.
  ASSERT_FALSE(values.empty());
  for (const auto& v : values) EXPECT_EQ(RegDeleteValueW(key, v.c_str()), ERROR_SUCCESS);
  RegCloseKey(key);
  // With no stamps left there is no list at all, not one holding just "(None)".
  EXPECT_EQ(create(298), nullptr);
}

TEST_F(OptListTest, ListsThatCannotBeMade) {
  ASSERT_TRUE(open(u"Lists", "OPTLIST.DDD"));
  EXPECT_EQ(create(267), nullptr);   // an item without options
  EXPECT_EQ(create(266), nullptr);   // options of two value types
  EXPECT_EQ(create(20), nullptr);    // in a group's range, not in the group
  EXPECT_EQ(create(8213), nullptr);  // in no range
  EXPECT_EQ(create(13), nullptr);    // a damaged option picture
  // Called directly because create passes the fixture's session. Item 16 does give a list in this
  // model when there is one, as the release test shows.
  EXPECT_EQ(opt_CreateList(printer_, nullptr, 16, resources_, 0, nullptr, dm(), pd(), nullptr), nullptr);
}

TEST_F(OptListTest, AccessorsAndSearch) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  ListPtr list = create(16);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(opt_GetCount(list.get()), 3);
  EXPECT_EQ(opt_GetItem(list.get(), 3), nullptr);
  EXPECT_EQ(opt_GetItem(list.get(), -1), nullptr);
  EXPECT_EQ(opt_GetItemPtr(list.get(), 2), &list->items[2]);
  EXPECT_EQ(opt_GetItemText(list.get(), 3), nullptr);
  EXPECT_EQ(opt_GetItemIcon(list.get(), 0), nullptr);
  EXPECT_NE(opt_GetItemIcon(list.get(), 1), nullptr);  // "Long Edge" has a picture
  EXPECT_EQ(opt_GetItemData(list.get(), 1), 0u);       // 4 bits: no palette
  // The search takes the start of a text: "Lo" finds "Long Edge". A name longer than the text,
  // such as "Short Edges", finds nothing.
  EXPECT_EQ(opt_FindByName(list.get(), u"Lo"), &list->items[1]);
  EXPECT_EQ(opt_FindByName(list.get(), u"Short Edge"), &list->items[2]);
  EXPECT_EQ(opt_FindByName(list.get(), u"Short Edges"), nullptr);
  EXPECT_EQ(opt_FindByName(list.get(), nullptr), nullptr);
  EXPECT_TRUE(opt_SetKind(list.get(), OPT_KIND_SINGLE));
  EXPECT_EQ(opt_GetKind(list.get()), OPT_KIND_SINGLE);

  // A list whose items are missing answers like an unfilled one.
  OptionList empty{};
  // A positive count is not enough for an item to be returned; the items pointer is still null
  // here.
  empty.count = 2;
  EXPECT_EQ(opt_GetItem(&empty, 0), nullptr);
  empty.count = -1;
  EXPECT_EQ(opt_GetItemText(&empty, 0), nullptr);
  EXPECT_EQ(opt_GetName(nullptr), nullptr);
  EXPECT_EQ(opt_GetKind(nullptr), 0);
  EXPECT_FALSE(opt_SetKind(nullptr, 2));
  // A null list counts -1, not 0, so a loop running from 0 up to the count does nothing.
  EXPECT_EQ(opt_GetCount(nullptr), -1);
  EXPECT_EQ(opt_GetItem(nullptr, 0), nullptr);
  EXPECT_EQ(opt_GetItemIcon(nullptr, 0), nullptr);
  EXPECT_EQ(opt_GetItemData(nullptr, 0), 0u);
  EXPECT_EQ(opt_FindByName(nullptr, u"A"), nullptr);
  EXPECT_FALSE(opt_FreeList(nullptr));
}

TEST_F(OptListTest, AllocListShapesWithoutChoices) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  const ItemDescriptor* descriptor = nullptr;
  // Starts as a nonzero value so that the null expected below can come just from the call, which
  // clears the pointer when a setting has no names block.
  WCHAR* names = reinterpret_cast<WCHAR*>(1);
  OptionList* list = opt_AllocList(printer_, session_, 8, resources_, 0, dm(), pd(), &descriptor, &names);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(descriptor, ddm_FindItemDescriptor(8));
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(opt_GetCount(list), 5);
  // The count is already known, but the items are not there yet. Index 0 is below the count of 5,
  // and opt_GetItem still has to answer null.
  EXPECT_EQ(list->items, nullptr);
  EXPECT_EQ(opt_GetItem(list, 0), nullptr);
  EXPECT_TRUE(opt_FreeList(list));

  list = opt_AllocList(printer_, session_, 298, resources_, 0, dm(), pd(), &descriptor, &names);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(names, nullptr);
  EXPECT_GT(opt_GetCount(list), 1);
  // The names block is handed to the caller and is not part of the list, so the two are freed
  // separately.
  cmn_SafeGlobalFree(names);
  opt_FreeList(list);
}

TEST_F(OptListTest, CustomPaperTextsFollowTheUnitSettings) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  // Slot 0 (paper code 262) holds a Letter-sized paper named "Mine".
  ASSERT_TRUE(setNumber(5889, 2159));
  // The sizes are tenths of a millimetre, 254 to the inch: 2159 is 8.50 in and 2794 is 11.00 in.
  // In millimetres the fraction is cut off, so 215.9 shows as 215.
  ASSERT_TRUE(setNumber(5909, 2794));
  ASSERT_TRUE(setText(5929, u"Mine"));
  ListPtr plain = create(8);
  ASSERT_NE(plain, nullptr);
  std::string postcard = test_U8(opt_GetItemText(plain.get(), 4));
  // The first number picks inches (1) or millimetres (0). For inches the second picks one decimal
  // (1) or two (0). A null pointer gives the same text as metric.
  const DWORD inch[2] = {1, 0};
  const DWORD tenths[2] = {1, 1};
  const DWORD metric[2] = {0, 1};
  const struct {
    const DWORD* units;
    std::string text;
  } cases[] = {
      {inch, "Mine 8.50 x 11.00 in"},
      {tenths, "Mine 8.5 x 11.0 in"},
      {metric, "Mine 215 x 279 mm"},
      {nullptr, "Mine 215 x 279 mm"},
  };
  for (const auto& c : cases) {
    ListPtr list = create(8, c.units);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(test_U8(opt_GetItemText(list.get(), 3)), c.text);
    EXPECT_EQ(test_U8(opt_GetItemText(list.get(), 0)), "A4");          // not a custom paper
    EXPECT_EQ(test_U8(opt_GetItemText(list.get(), 4)), postcard);      // item 8 keeps its 275 text
  }
  // A size text without a name starts with a space, as the tray test below shows. This entry must
  // have a text of its own.
  EXPECT_NE(postcard.substr(0, 1), " ");
}

TEST_F(OptListTest, TrayPaperCustomSizeShowsItsOwnPair) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  // Width 1000 and length 1480 are 100 x 148 mm. In inches they are 3.937 and 5.827, which are
  // rounded to 3.94 and 5.83. No name goes in front, hence the leading space.
  ASSERT_TRUE(setNumber(6190, 1000));
  ASSERT_TRUE(setNumber(6205, 1480));
  ListPtr metric = create(6145);
  ASSERT_NE(metric, nullptr);
  EXPECT_EQ(local_Texts(metric.get()), (std::vector<std::string>{"A4", " 100 x 148 mm"}));
  const DWORD inch[2] = {1, 0};
  ListPtr inches = create(6145, inch);
  ASSERT_NE(inches, nullptr);
  EXPECT_EQ(test_U8(opt_GetItemText(inches.get(), 1)), " 3.94 x 5.83 in");
}

TEST_F(OptListTest, FreeListLeavesNothingAllocated) {
  ASSERT_TRUE(open(u"Lists", "OPTLIST.DDD"));
  opt_FreeList(create(16).release());  // warms the session's text buffers
  DWORD globals = plat_GlobalLiveCount();
  DWORD gdi = plat_GdiLiveCount(PLAT_GDI_ALL);
  // Released from its ListPtr so that the test can call opt_FreeList itself and see the result,
  // without a second release at the end of the scope.
  OptionList* list = create(16).release();
  ASSERT_NE(list, nullptr);
  // Entries 1 and 2 have pictures, and just the 8-bit one of entry 2 brings a palette. The device
  // contexts and bitmaps used on the way must be gone while the list still lives.
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ICON), 2u);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_PALETTE), 1u);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_DC), 0u);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_BITMAP), 0u);
  EXPECT_TRUE(opt_FreeList(list));
  EXPECT_EQ(plat_GlobalLiveCount(), globals);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), gdi);
  // A list that fails half-way leaves nothing either.
  EXPECT_EQ(create(13), nullptr);
  EXPECT_EQ(plat_GlobalLiveCount(), globals);
  EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), gdi);
}

// The arguments are texts whatever the letter says, so %d and %5u take the next one too. In the
// second case the third %s and the %ls find no argument and add nothing, %n stays as written and
// %% becomes a single percent sign.
TEST_F(OptListTest, FillFormatTakesOnlyItsArguments) {
  const WCHAR* args[] = {u"8.50", u"11.00"};
  WCHAR out[64];
  const struct {
    const char16_t* format;
    int argc;
    std::string text;
  } cases[] = {
      {u"%s x %s in", 2, "8.50 x 11.00 in"},
      {u"%s x %s x %s %n %% %ls", 2, "8.50 x 11.00 x  %n % "},
      {u"%d (%5u)", 2, "8.50 (11.00)"},
      {u"%", 2, "%"},
      {u"no fields", 0, "no fields"},
  };
  for (const auto& c : cases) {
    opt_FillFormat(out, 64, c.format, args, c.argc);
    EXPECT_EQ(test_U8(out), c.text) << test_U8(c.format);
  }
  // The size of 6 includes the closing zero, so five characters fit, and the answer is the number
  // written.
  EXPECT_EQ(opt_FillFormat(out, 6, u"%s x %s", args, 2), 5);
  EXPECT_EQ(test_U8(out), "8.50 ");
  EXPECT_EQ(opt_FillFormat(nullptr, 6, u"%s", args, 2), 0);
}

TEST_F(OptListTest, PaperSizeTextOfAnEntry) {
  CustomPaperEntry entry{};
  entry.width = 2159;
  entry.length = 2794;
  const DWORD inch[2] = {1, 0};
  const struct {
    const char16_t* name;
    const DWORD* units;
    std::string text;
  } cases[] = {
      {u"Letter", inch, "Letter 8.50 x 11.00 in"},
      {nullptr, inch, " 8.50 x 11.00 in"},
      {u"", nullptr, " 215 x 279 mm"},
  };
  // One entry is used again with a new name in each round. A null name and an empty one both leave
  // just the space before the size.
  for (const auto& c : cases) {
    entry.name = c.name;
    WCHAR* text = ddm_FormatPaperSizeText(resources_, nullptr, nullptr, &entry, c.units);
    EXPECT_EQ(test_U8(text), c.text);
    // The text is a new block that belongs to the caller.
    cmn_SafeGlobalFree(text);
  }
  EXPECT_EQ(ddm_FormatPaperSizeText(resources_, nullptr, nullptr, nullptr, inch), nullptr);
}
