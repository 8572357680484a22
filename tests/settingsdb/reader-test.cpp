// The settings-database reader on the compiled sample, minimal and broken
// models: opening, header tables, feature words, texts and resource
// references, records in both parse modes and the setting lookups.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/ddd.h"
#include "common/units.h"
#include "sdb-fixture.h"

namespace fs = std::filesystem;

namespace {

// A null pointer becomes the text "(null)", so a missing text and an empty one compare
// differently: a test that expects u"" fails when the reader gave no text at all.
std::u16string local_Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(u"(null)"); }

// Owns one record for the length of a scope. Type -1 lets ddd_FreeRecord free a record whatever
// its type, and a slot that was never filled just gets status 1 back, which the destructor
// ignores. That lets a test leave early through an ASSERT without leaking the record.
struct RecordSlot {
  DddRecord* r = nullptr;
  ~RecordSlot() { ddd_FreeRecord(&r, -1); }
};

// The same ownership for texts that the reader allocates for its caller. Texts reached through a
// const pointer, such as those from ddd_GetPjlCommandText, are not put in a slot, because the
// record they came from keeps them.
struct TextSlot {
  WCHAR* t = nullptr;
  ~TextSlot() { ddd_FreeMemory(t); }
};

}  // namespace

using ReaderTest = SettingsDbTest;

// Opening the main file also opens the file it links to. The two share one cache, and the linked
// file points back at its main file, so the pair is closed together through ddd_CloseFiles.
TEST_F(ReaderTest, OpensTheSampleWithItsLinkedFile) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  EXPECT_TRUE(main_.open);
  EXPECT_TRUE(linked_.open);
  EXPECT_EQ(main_.kind, DDD_FILE_MAIN);
  EXPECT_EQ(linked_.kind, DDD_FILE_LINKED);
  EXPECT_EQ(linked_.main, &main_);
  EXPECT_EQ(linked_.cache, main_.cache);
  // Major, minor and build are packed into one number as 8, 8 and 16 bits: 2, 5 and 300 give
  // 0x0205012C.
  EXPECT_EQ(main_.packedVersion, (2u << 24) + (5u << 16) + 300u);
  EXPECT_EQ(main_.formatVersion, 0x1600u);
  EXPECT_EQ(linked_.formatVersion, 0x1600u);
  EXPECT_EQ(ddd_CurrentFormatVersion, 0x1600u);
  EXPECT_EQ(ddd_CloseFiles(&main_, &linked_), 0);
  EXPECT_FALSE(main_.open);
  // Closing a file that is already closed is reported as 1 and does no harm.
  EXPECT_EQ(ddd_CloseFile(&main_), 1);
}

// The check covers the dot and the three letters after it, in either case. "xDDD" has the letters
// but no dot, and "short.dd" has the dot but one letter too few, so both are refused with 1
// although their content is a good model.
TEST_F(ReaderTest, FileNameMustEndInDotDdd) {
  fs::copy_file(driverHost("ORIMC5.DDD"), driverHost("lower.ddd"));
  fs::copy_file(driverHost("ORIMC5.DDD"), driverHost("short.dd"));
  fs::copy_file(driverHost("ORIMC5.DDD"), driverHost("nodot"));
  fs::copy_file(driverHost("ORIMC5.DDD"), driverHost("xDDD"));
  const struct {
    const char* name;
    int status;
  } cases[] = {{"lower.ddd", 0}, {"short.dd", 1}, {"nodot", 1}, {"xDDD", 1}, {"broken/BADNAME.DDX", 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(open(c.name), c.status) << c.name;
    EXPECT_EQ(main_.open, c.status == 0) << c.name;
  }
}

TEST_F(ReaderTest, BadVersionTextsGiveEight) {
  EXPECT_EQ(open("broken/BADVER.DDD"), DDD_ERR_VERSION);
  EXPECT_FALSE(main_.open);
  EXPECT_EQ(open("broken/VERRANGE.DDD"), DDD_ERR_VERSION);
  EXPECT_FALSE(main_.open);
}

// The first two numbers must fit in 8 bits and the third in 16, so 255:255:65535 is the largest
// version accepted. The text must have a colon before the first number, though other characters
// may come before that colon, and "v:1.2.3" shows that dots separate as well as colons.
TEST_F(ReaderTest, VersionTextParse) {
  const struct {
    const char* text;
    int status;
    DWORD a, b, n;
  } cases[] = {
      {":1:2:300", 0, 1, 2, 300},     {":255:255:65535", 0, 255, 255, 65535}, {"v:1.2.3", 0, 1, 2, 3},
      {":1:256:300", 8, 0, 0, 0},     {":1:2:65536", 8, 0, 0, 0},            {":256:0:0", 8, 0, 0, 0},
      {"1:2:300", 8, 0, 0, 0},        {":1:2", 8, 0, 0, 0},                  {"", 8, 0, 0, 0},
      {":1:2:", 8, 0, 0, 0},          {":99999999999:1:1", 8, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The field has a fixed width with zero bytes after the text. The terminator is not copied, so
    // the zeros of the array end the text; the longest case has 16 characters and leaves 8 of
    // them.
    BYTE field[24] = {};
    memcpy(field, c.text, strlen(c.text));
    // The outputs start at 9, a value that no case expects, so the zeros expected with status 8
    // prove that a failed parse clears all three numbers instead of leaving them as they were.
    DWORD a = 9, b = 9, n = 9;
    EXPECT_EQ(ddd_ParseVersionText(field, 24, &a, &b, &n), c.status) << c.text;
    EXPECT_EQ(a, c.a) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
    EXPECT_EQ(n, c.n) << c.text;
  }
}

// The main file cannot be used without the linked file it names: when that one is missing or
// refused, the open fails as a whole and leaves neither file open.
TEST_F(ReaderTest, MissingOrUnsafeLinkedFileFailsTheOpen) {
  EXPECT_EQ(open("broken/NOLINK.DDD"), DDD_ERR_BAD);
  EXPECT_FALSE(main_.open);
  EXPECT_FALSE(linked_.open);
  // A linked name that leaves the folder is refused even when the file exists.
  test_WriteHostFile(rootPath("c/OTHER.DDD"), test_ReadHostFile(driverHost("ORIMC5L.DDD")));
  EXPECT_EQ(open("broken/LINKPATH.DDD"), DDD_ERR_BAD);
  EXPECT_FALSE(main_.open);
  // This has to come after the copy above, which reads the same linked file. The main file is
  // still intact here, so the failure that follows comes from the missing link alone.
  fs::remove(driverHost("ORIMC5L.DDD"));
  EXPECT_EQ(open("ORIMC5.DDD"), DDD_ERR_BAD);
  EXPECT_FALSE(main_.open);
  EXPECT_FALSE(linked_.open);
}

TEST_F(ReaderTest, MinimalModelOpensWithoutLinkedFile) {
  ASSERT_EQ(open("MINIMAL.DDD"), DDD_OK);
  EXPECT_FALSE(linked_.open);
  EXPECT_EQ(main_.formatVersion, 256u);
  EXPECT_EQ(ddd_CloseFiles(&main_, &linked_), 1);  // the linked file was not open
}

// Tables are addressed by number, and single values are read with a width in bytes and an index
// from 0. A table that the file does not have counts as 0 elements, as table 40 does.
TEST_F(ReaderTest, HeaderTables) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  EXPECT_EQ(ddd_GetTableValue(&main_, 4, 2, 0), 999u);
  EXPECT_EQ(ddd_GetTableValue(&main_, 5, 1, 0), 18u);
  EXPECT_EQ(ddd_GetTableValue(&main_, 16, 2, 0), 35u);
  EXPECT_EQ(ddd_GetTableValue(&main_, 23, 1, 0), 0u);
  EXPECT_EQ(ddd_GetTableValue(&main_, 26, 4, 0), 0x4667001Cu);
  EXPECT_EQ(ddd_GetTableCount(&main_, 3), 3u);
  EXPECT_EQ(ddd_GetTableCount(&main_, 35), 15u);
  EXPECT_EQ(ddd_GetTableCount(&main_, 17), 1u);
  EXPECT_EQ(ddd_GetTableCount(&main_, 40), 0u);
  BYTE* array = nullptr;
  DWORD count = 0;
  // With a width of 2, element n starts at byte 2n, low byte first. Bytes 0 and 1 are therefore
  // element 0, with value 1, and bytes 4 and 5 are element 2, with value 3. The array belongs to
  // the caller.
  ASSERT_EQ(ddd_ReadTableArray(&main_, 3, 2, &array, &count), DDD_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(array[0] | (array[1] << 8), 1);
  EXPECT_EQ(array[4] | (array[5] << 8), 3);
  ddd_FreeMemory(array);
  TextSlot t;
  ASSERT_EQ(ddd_ReadTableString(&main_, 35, 2, &t.t), DDD_OK);
  EXPECT_EQ(local_Text(t.t), u"orimc5x.rsb");
  // Table 35 has 15 elements, numbered from 0, so 14 is the last index and 15 is the first one
  // past the end.
  EXPECT_EQ(ddd_ReadTableString(&main_, 35, 15, &t.t), DDD_ERR_BAD);
  EXPECT_EQ(ddd_GetString(&main_, 36, 9), nullptr);
  // Named texts 0 and 1 carry the same registry prefix.
  TextSlot n0, n1;
  ASSERT_EQ(ddd_GetNamedText(&main_, 0, &n0.t), DDD_OK);
  ASSERT_EQ(ddd_GetNamedText(&main_, 1, &n1.t), DDD_OK);
  EXPECT_EQ(local_Text(n0.t), u"Software\\Orim\\Orim Printer Driver Data\\");
  EXPECT_EQ(local_Text(n1.t), local_Text(n0.t));
  EXPECT_EQ(ddd_GetNamedText(&main_, 2, &n0.t), DDD_ERR_BAD);
}

// An empty text and a missing one are different answers. Kinds 10 and 11 succeed with an allocated
// empty string, while an unknown kind gives status 1 and leaves the pointer null.
TEST_F(ReaderTest, TextsByKind) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  const struct {
    int kind;
    int status;
    const char16_t* text;
  } cases[] = {
      {0, 0, u"Orim C5/500-PS Color"},
      {1, 0, u"Colour Laser Printer"},   // library 1
      {3, 0, u"jobowner.dll"},
      {4, 0, u"ORIMC5.INI"},
      {5, 0, u"Model text five"},         // library 3 of the main file
      {6, 0, u"devconfig.dll"},
      {7, 0, u"portaddr.dll"},
      {8, 0, u"devquery.dll"},
      {9, 0, u"Model text seven"},        // library 1
      {10, 0, u""},                       // a string number the library lacks
      {11, 0, u""},                       // a stored empty plain text
      {12, 1, nullptr},                   // past table 36
      {15, 1, nullptr},
      {-1, 1, nullptr},
  };
  for (const auto& c : cases) {
    TextSlot t;
    EXPECT_EQ(ddd_GetTextByKind(&main_, c.kind, &t.t), c.status) << c.kind;
    if (c.text) {
      EXPECT_EQ(local_Text(t.t), c.text) << c.kind;
    } else {
      EXPECT_EQ(t.t, nullptr) << c.kind;
    }
  }
}

// The feature bits are two 32-bit words numbered as one run: bits 0 to 31 lie in words[0], and bit
// 32 is the lowest bit of words[1].
TEST_F(ReaderTest, FeatureWords) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  DWORD words[2];
  ASSERT_TRUE(cmn_GetFeatureBits(&main_, words));
  EXPECT_EQ(words[0], 0x4667001Cu);
  EXPECT_EQ(words[1], 0x0001800Fu);
  // These are exactly the bits set in the two words. 0x4667001C has bits 2 to 4, 16 to 18, 21, 22,
  // 25, 26 and 30. 0x0001800F has bits 0 to 3, 15 and 16, which count as 32 to 35, 47 and 48.
  for (DWORD bit : {2u, 3u, 4u, 16u, 17u, 18u, 21u, 22u, 25u, 26u, 30u, 32u, 33u, 34u, 35u, 47u, 48u}) {
    EXPECT_TRUE(cmn_HasFeature(&main_, CMN_FEATURE_BIT(bit))) << bit;
  }
  // Most of these clear bits sit right beside set ones, so a lookup that is off by one bit, or
  // that picks the wrong word, fails here.
  for (DWORD bit : {0u, 1u, 5u, 20u, 31u, 36u, 46u, 49u}) EXPECT_FALSE(cmn_HasFeature(&main_, CMN_FEATURE_BIT(bit))) << bit;
  EXPECT_FALSE(cmn_HasFeature(nullptr, CMN_FEATURE_BIT(2)));
  EXPECT_FALSE(cmn_GetFeatureBits(nullptr, words));
  // The word still held 0x4667001C from the call before, so zero shows that the failed call
  // cleared it.
  EXPECT_EQ(words[0], 0u);
  // Table 39 counts only from format version 0x1600 on, and only with an element.
  const struct {
    const char* file;
    DWORD word1;
  } cases[] = {{"V15FF.DDD", 0}, {"V1600.DDD", 3}, {"V1600E.DDD", 0}, {"MINIMAL.DDD", 0}};
  // A second word of 3 sets bits 32 and 33. V15FF lies one step below the version limit and V1600E
  // has the version but no element, and both read as 0, the same as a model with no second word.
  for (const auto& c : cases) {
    ASSERT_EQ(open(c.file), DDD_OK) << c.file;
    ASSERT_TRUE(cmn_GetFeatureBits(&main_, words));
    EXPECT_EQ(words[1], c.word1) << c.file;
    EXPECT_EQ(cmn_HasFeature(&main_, CMN_FEATURE_BIT(32)), c.word1 != 0) << c.file;
  }
}

// Reading a text borrows one of the buffers in the cache and gives it back afterwards. When all
// are held the read fails with a status and a null text instead of waiting or allocating another.
TEST_F(ReaderTest, FifthHeldBufferGivesFour) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  for (DddStringBuffer& b : main_.cache->buffers) b.inUse = TRUE;
  TextSlot t;
  EXPECT_EQ(ddd_GetTextByKind(&main_, 0, &t.t), DDD_ERR_NO_MEMORY);
  EXPECT_EQ(t.t, nullptr);
  // Buffer 3 is now the one free buffer, so the next read has to take it. Its size afterwards
  // shows that it was used, and its cleared flag shows that the read released it.
  main_.cache->buffers[3].inUse = FALSE;
  EXPECT_EQ(ddd_GetTextByKind(&main_, 0, &t.t), DDD_OK);
  EXPECT_GE(main_.cache->buffers[3].size, DDD_STRING_BUFFER_MIN);
  EXPECT_FALSE(main_.cache->buffers[3].inUse);
  // The flags were set by hand and no read holds these buffers, so nothing else would release
  // them.
  for (DddStringBuffer& b : main_.cache->buffers) b.inUse = FALSE;
}

// Records are numbered from 1 within their type, and the numbering runs across both files, which
// is why either file reports the same count. Number 0 is a bad argument, while count + 1 is merely
// not found; callers that walk until "not found" depend on that difference.
TEST_F(ReaderTest, EveryRecordParsesInBothModes) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  DWORD total = 0;
  for (uint16_t type : ddd_kDirectoryTypes) {
    DWORD count = ddd_GetTypeCount(&main_, type);
    EXPECT_EQ(ddd_GetTypeCount(&linked_, type), count) << type;
    total += count;
    for (int mode : {DDD_PARSE_SHORT, DDD_PARSE_FULL}) {
      for (DWORD i = 1; i <= count; ++i) {
        // The slot lives for one pass of the loop, so each record is freed before the next is
        // read.
        RecordSlot r;
        ASSERT_EQ(ddd_GetNthRecord(mode, &main_, &linked_, type, i, &r.r), DDD_OK) << type << " #" << i;
        EXPECT_EQ(r.r->type, type);
      }
      RecordSlot past;
      EXPECT_EQ(ddd_GetNthRecord(mode, &main_, &linked_, type, count + 1, &past.r), DDD_ERR_NOT_FOUND);
      EXPECT_EQ(ddd_GetNthRecord(mode, &main_, &linked_, type, 0, &past.r), DDD_ERR_BAD);
    }
  }
  EXPECT_GT(total, 200u);
  EXPECT_EQ(ddd_GetTypeCount(&main_, 1), 0u);
}

// Sizes are in tenths of a millimetre: A4, which is 210 by 297 mm, reads as 2100 by 2970, and a
// margin of 42 is 4.2 mm. The record keys follow the Windows paper numbers, where A4 is 9 and A6
// is 70.
TEST_F(ReaderTest, PaperRecordsCarryTheirSizePairs) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  RecordSlot a4;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 10, 9, 0, &a4.r), DDD_OK);
  const DddPaperRecord* p = static_cast<const DddPaperRecord*>(a4.r);
  EXPECT_EQ(local_Text(p->text.get()), u"A4");
  EXPECT_EQ(p->size.first, 2100);
  EXPECT_EQ(p->size.second, 2970);
  EXPECT_EQ(p->image.first, 2000);
  EXPECT_EQ(p->maxImage.second, 2970);
  EXPECT_EQ(p->marginLeftTop.first, 42);
  EXPECT_EQ(p->fourthKey, 0);
  EXPECT_EQ(p->fourthA.first, 0);
  EXPECT_EQ(p->word1, 9);
  WORD flags = 0;
  EXPECT_EQ(ddd_GetRecordFlags(a4.r, &flags), DDD_OK);
  EXPECT_EQ(flags, 1);
  DddSizePair lt{}, rb{};
  EXPECT_EQ(ddd_GetPaperMarginFields(a4.r, &lt, &rb), DDD_OK);
  EXPECT_EQ(rb.second, 42);

  // A paper with a size range fills the fields that stay zero for A4. Its maximum is 3048 by
  // 12000, that is 304.8 mm by 1.2 m, and the accessor must give the same pair as the field.
  RecordSlot custom;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 10, 262, 0, &custom.r), DDD_OK);
  const DddPaperRecord* c = static_cast<const DddPaperRecord*>(custom.r);
  EXPECT_EQ(c->paperByte2, 1);
  EXPECT_EQ(c->fourthA.first, 1000);
  EXPECT_EQ(c->fourthB.second, 4320);
  EXPECT_EQ(c->maxSize.first, 3048);
  EXPECT_EQ(c->flags, 0x8003);
  DddSizePair maxSize{};
  EXPECT_EQ(ddd_GetPaperMaxSizeField(custom.r, &maxSize), DDD_OK);
  EXPECT_EQ(maxSize.second, 12000);

  RecordSlot a6;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_SHORT, &main_, &linked_, 10, 70, 0, &a6.r), DDD_OK);
  // For A4 word1 equals the key, 9. Here it is 0xFFFF while the key is 70, so word1 cannot be used
  // in place of the key.
  EXPECT_EQ(static_cast<const DddPaperRecord*>(a6.r)->word1, 0xFFFF);
  // Accessors refuse other types.
  DddSizePair any{};
  EXPECT_EQ(ddd_GetTrayMinSizeField(a4.r, &any), DDD_ERR_BAD);
}

// For the identifiers 0x8002 and 0x8003 the value passed in is the key of the record wanted:
// 0x8002 with 7 finds the type-5 record with key 7, and 0x8003 with 1 finds a type-6 record.
TEST_F(ReaderTest, TrayRecords) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  RecordSlot tray;
  WORD seven = 7;
  int type = 0;
  ASSERT_EQ(ddd_GetItemRecord(DDD_PARSE_FULL, &main_, &linked_, 0x8002, &seven, &tray.r, &type, nullptr), DDD_OK);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(tray.r->key, 7);
  WORD code = 0;
  EXPECT_EQ(ddd_GetTrayPaperEntry(tray.r, 4, &code), DDD_OK);
  EXPECT_EQ(code, 275);
  EXPECT_EQ(ddd_GetTrayPaperFeed(tray.r, 4, &code), DDD_OK);
  EXPECT_EQ(code, 3);
  // The entries count from 1 and this record has four. Both 5 and 0 give "not found", unlike
  // ddd_GetNthRecord, which treats number 0 as a bad argument.
  EXPECT_EQ(ddd_GetTrayPaperEntry(tray.r, 5, &code), DDD_ERR_NOT_FOUND);
  EXPECT_EQ(ddd_GetTrayPaperEntry(tray.r, 0, &code), DDD_ERR_NOT_FOUND);
  DddSizePair minSize{}, maxSize{};
  EXPECT_EQ(ddd_GetTrayMinSizeField(tray.r, &minSize), DDD_OK);
  EXPECT_EQ(ddd_GetTrayMaxSizeField(tray.r, &maxSize), DDD_OK);
  EXPECT_EQ(minSize.first, 1480);
  EXPECT_EQ(maxSize.second, 4320);
  EXPECT_EQ(static_cast<const DddTrayRecord*>(tray.r)->trayByte, 1);
  RecordSlot out;
  WORD one = 1;
  ASSERT_EQ(ddd_GetItemRecord(DDD_PARSE_SHORT, &main_, &linked_, 0x8003, &one, &out.r, &type, nullptr), DDD_OK);
  EXPECT_EQ(type, 6);
}

// The last number given to ddd_GetRecordByKey picks what is returned: 0 gives the item itself, and
// 1 upwards gives one of its options. The same option is read here in both modes to show which
// fields the short parse leaves out.
TEST_F(ReaderTest, ShortParsedOptionHasNoLists) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  RecordSlot full, brief;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 4, 8, 1, &full.r), DDD_OK);
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_SHORT, &main_, &linked_, 4, 8, 1, &brief.r), DDD_OK);
  const DddOptionRecord* f = static_cast<const DddOptionRecord*>(full.r);
  const DddOptionRecord* s = static_cast<const DddOptionRecord*>(brief.r);
  ASSERT_EQ(f->type, 14);
  EXPECT_TRUE(f->hasLists);
  EXPECT_EQ(f->list1.size(), 2u);
  EXPECT_EQ(f->list2.size(), 1u);
  // Index lists: c1 is the first and c7 the seventh type-7 record.
  EXPECT_EQ(f->list1[0], 1);
  EXPECT_EQ(f->list1[1], 7);
  EXPECT_NE(f->sizeKey, 0);
  // hasLists tells a list that was not read from one that is empty. Code that needs the lists or
  // sizeKey must parse in full, since the short parse leaves them empty and 0 without an error.
  EXPECT_FALSE(s->hasLists);
  EXPECT_TRUE(s->list1.empty());
  EXPECT_EQ(s->sizeKey, 0);
  // These fields are filled in both modes, so a lookup by value or by referenced record can use
  // the cheaper short parse.
  for (const DddOptionRecord* o : {f, s}) {
    EXPECT_EQ(local_Text(o->text.get()), u"A4");
    EXPECT_EQ(o->refType, 10);
    EXPECT_EQ(o->refKey, 9);
    EXPECT_NE(o->iconKey, 0);
    ASSERT_EQ(o->value.count, 1u);
    EXPECT_EQ(o->value.type, 2);  // a SHORT, as the devmode's paper field
    EXPECT_EQ(static_cast<const BYTE*>(o->value.data)[0], 9);
  }
  // The item has five options, so 6 is one past the last and is not found. A paper record has no
  // options at all, so asking for its option 1 is a bad request instead.
  RecordSlot past;
  EXPECT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 4, 8, 6, &past.r), DDD_ERR_NOT_FOUND);
  EXPECT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 10, 9, 1, &past.r), DDD_ERR_BAD);
  RecordSlot item;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 4, 8, 0, &item.r), DDD_OK);
  EXPECT_EQ(item.r->type, 4);
  EXPECT_EQ(static_cast<const DddItemRecord*>(item.r)->options.size(), 5u);
}

// A field that came with a later format version is absent from older files. Its accessor then
// answers DDD_ERR_BAD instead of giving a default, so a caller can tell "not in this file" from a
// stored zero.
TEST_F(ReaderTest, GatedFieldsFollowTheFormatVersion) {
  ASSERT_EQ(open("MINIMAL.DDD"), DDD_OK);
  RecordSlot media;
  EXPECT_EQ(ddd_GetNthRecord(DDD_PARSE_FULL, &main_, &linked_, 19, 1, &media.r), DDD_ERR_BAD);
  RecordSlot preset;
  ASSERT_EQ(ddd_GetNthRecord(DDD_PARSE_FULL, &main_, &linked_, 21, 1, &preset.r), DDD_OK);
  // The start value of 7 makes the clearing visible: the accessor fails and still sets the count
  // to 0.
  DWORD count = 7;
  EXPECT_EQ(ddd_GetPresetCount(preset.r, &count), DDD_ERR_BAD);
  EXPECT_EQ(count, 0u);
  RecordSlot font;
  ASSERT_EQ(ddd_GetNthRecord(DDD_PARSE_FULL, &main_, &linked_, 11, 1, &font.r), DDD_OK);
  WORD flags = 0;
  EXPECT_EQ(ddd_GetRecordFlags(font.r, &flags), DDD_OK);  // font flags from 256
  EXPECT_EQ(flags, 7);
  RecordSlot paper;
  ASSERT_EQ(ddd_GetNthRecord(DDD_PARSE_FULL, &main_, &linked_, 10, 1, &paper.r), DDD_OK);
  EXPECT_EQ(ddd_GetRecordFlags(paper.r, &flags), DDD_ERR_BAD);  // paper flags from 1280
  RecordSlot pjl;
  ASSERT_EQ(ddd_GetNthRecord(DDD_PARSE_FULL, &main_, &linked_, 15, 1, &pjl.r), DDD_OK);
  EXPECT_EQ(ddd_GetRecordFlags(pjl.r, &flags), DDD_ERR_BAD);

  // The slots above keep their records until the test ends, so those records are freed while this
  // second model is open.
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  // Standard is the defaults: no entry. The value-types preset has eleven.
  RecordSlot std;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 21, 1, 0, &std.r), DDD_OK);
  ASSERT_EQ(ddd_GetPresetCount(std.r, &count), DDD_OK);
  EXPECT_EQ(count, 0u);
  RecordSlot types;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 21, 3, 0, &types.r), DDD_OK);
  ASSERT_EQ(ddd_GetPresetCount(types.r, &count), DDD_OK);
  EXPECT_EQ(count, 11u);
  WORD id = 0, type = 0;
  DWORD size = 0;
  const void* value = nullptr;
  ASSERT_EQ(ddd_GetPresetEntry(types.r, 5, &id, &type, &size, &value), DDD_OK);
  EXPECT_EQ(id, 329);
  EXPECT_EQ(type, 6);
  EXPECT_EQ(local_Text(static_cast<const WCHAR*>(value)), u"Preset job");
  // The size is in bytes and includes the terminator: "Preset job" is 10 characters, plus one,
  // times 2 bytes gives 22.
  EXPECT_EQ(size, 22u);
  EXPECT_EQ(ddd_GetPresetEntry(types.r, 12, &id, &type, &size, &value), DDD_ERR_NOT_FOUND);
  RecordSlot plain;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 19, 1, 0, &plain.r), DDD_OK);
  BYTE mediaFlag = 0;
  EXPECT_EQ(ddd_GetMediaFlag(plain.r, &mediaFlag), DDD_OK);
  EXPECT_EQ(mediaFlag, 1);
  RecordSlot inst;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 22, 1, 0, &inst.r), DDD_OK);
  EXPECT_EQ(ddd_GetRecordFlags(inst.r, &flags), DDD_OK);
  EXPECT_EQ(flags, 0x11);
  const WCHAR* name = nullptr;
  EXPECT_EQ(ddd_GetOptionAttrName(inst.r, 2, &name), DDD_OK);
  EXPECT_EQ(local_Text(name), u"Duplex");
  RecordSlot inst2;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 22, 2, 0, &inst2.r), DDD_OK);
  EXPECT_EQ(static_cast<const DddInstalledRecord*>(inst2.r)->valueSize, 4);  // type 1 reads as 4
}

// The type passed to ddd_FreeRecord is a check on the caller. If it differs from the record's own
// type the call returns 1 and the record stays whole and owned by the caller; a match, or -1,
// frees the record and sets the pointer to null.
TEST_F(ReaderTest, FreeingWithTheWrongTypeFreesNothing) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  DddRecord* layer = nullptr;
  ASSERT_EQ(ddd_GetNthRecord(DDD_PARSE_FULL, &main_, &linked_, 9, 1, &layer), DDD_OK);
  EXPECT_EQ(ddd_FreeRecord(&layer, 12), 1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->type, 9);
  EXPECT_EQ(ddd_FreeRecord(&layer, 9), 0);
  EXPECT_EQ(layer, nullptr);
  // The pointer is null by now, so freeing again is harmless and just returns 1. The same holds
  // for a null address.
  EXPECT_EQ(ddd_FreeRecord(&layer, -1), 1);
  EXPECT_EQ(ddd_FreeRecord(nullptr, -1), 1);
  // A type that has no record gives null instead of an untyped block, so the result must be
  // checked before use.
  EXPECT_EQ(ddd_AllocRecord(&main_, 2), nullptr);
  DddRecord* blank = ddd_AllocRecord(&main_, 17);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->key, 0);
  EXPECT_EQ(blank->file, DDD_FILE_MAIN);
  EXPECT_EQ(ddd_FreeRecord(&blank, -1), 0);
}

// A text may be stored as a reference to a string in a resource library. A missing string gives an
// empty text, while a missing library gives the fallback stored with the reference. Number 0 in
// the table stands for the item's own text and the others for its options.
TEST_F(ReaderTest, ResourceReferences) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  const struct {
    DDMID id;
    DWORD n;
    const char16_t* text;
  } cases[] = {
      {8, 0, u"Paper Size"},                           // library 1
      {5003, 1, u"Plain text"},
      {5003, 3, u"Text from the model library"},       // library 1 with a fallback
      {5003, 4, u"Text from the second library"},      // library 3 (element 2)
      {5003, 5, u""},                                  // string number missing
      {5003, 6, u"Library absent"},                    // element 3 names no file
      {5003, 4, u"Text from the second library"},      // tried again after that
      {6000, 0, u"Linked item"},                       // linked file, library 2 of its table 35
      {6000, 1, u"Linked option A"},
      {6000, 2, u"Linked B"},
  };
  for (const auto& c : cases) {
    TextSlot text;
    void* value = nullptr;
    WORD type = 0;
    if (c.n == 0) {
      ASSERT_EQ(ddd_GetItemText(&main_, &linked_, c.id, nullptr, &text.t), DDD_OK) << c.id;
    } else {
      ASSERT_EQ(ddd_GetOptionValue(&main_, &linked_, c.id, c.n, &text.t, &value, &type), DDD_OK) << c.id;
      ddd_FreeMemory(value);
    }
    EXPECT_EQ(local_Text(text.t), c.text) << c.id << "/" << c.n;
  }
  // Neither the missing string nor the absent library has turned references off. That happens when
  // the file's own library cannot be used.
  EXPECT_TRUE(main_.cache->resourcesAllowed);
  TextSlot empty;
  // Options 3 to 6 of this item were read above, so the status comes from option 2 itself and not
  // from the end of the list. A caller must not stop at the first "not found" here.
  EXPECT_EQ(ddd_GetOptionText(&main_, &linked_, 4, 5003, 2, &empty.t), DDD_ERR_NOT_FOUND);
  EXPECT_EQ(ddd_GetOptionText(&main_, &linked_, 4, 5003, 1, &empty.t), DDD_OK);
  EXPECT_EQ(local_Text(empty.t), u"Plain text");
}

// A library other than the file's own is loaded at its first text and
// kept for the rest of the open, then freed with it; every read of it
// gives its text.
TEST_F(ReaderTest, AnotherLibraryIsLoadedOnceForTheOpen) {
  // Taken before the open, so that the count after closing can be compared with it and a library
  // left loaded shows up.
  const DWORD beforeOpen = plat_LoaderModuleCount();
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  // The checks inside are EXPECT and not ASSERT, because ASSERT returns without a value and cannot
  // be used in a lambda that returns a string.
  auto secondLibraryText = [&] {
    TextSlot text;
    void* value = nullptr;
    WORD type = 0;
    EXPECT_EQ(ddd_GetOptionValue(&main_, &linked_, 5003, 4, &text.t, &value, &type), DDD_OK);
    ddd_FreeMemory(value);
    return local_Text(text.t);
  };
  EXPECT_EQ(secondLibraryText(), u"Text from the second library");
  const DWORD loaded = plat_LoaderModuleCount();
  EXPECT_GT(loaded, beforeOpen);
  const HMODULE second = GetModuleHandleW(u"c:\\driver\\orimc5x.rsb");
  ASSERT_NE(second, nullptr);
  // One reference means that the open holds the library once. Looking up the handle does not add
  // another, so the count stays at 1 through the repeated reads below.
  EXPECT_EQ(plat_LoaderModuleRefs(second), 1u);
  for (int again = 0; again < 3; ++again) {
    EXPECT_EQ(secondLibraryText(), u"Text from the second library") << again;
    EXPECT_EQ(plat_LoaderModuleCount(), loaded) << again;
    EXPECT_EQ(plat_LoaderModuleRefs(second), 1u) << again;
  }
  // The linked file's own table names its libraries: its texts still come
  // from the library it names, beside the one kept.
  TextSlot linkedItem;
  ASSERT_EQ(ddd_GetItemText(&main_, &linked_, 6000, nullptr, &linkedItem.t), DDD_OK);
  EXPECT_EQ(local_Text(linkedItem.t), u"Linked item");
  EXPECT_EQ(secondLibraryText(), u"Text from the second library");
  // Closing releases the kept library, so the handle in second must not be used after this line.
  ddd_CloseFiles(&main_, &linked_);
  EXPECT_EQ(plat_LoaderModuleCount(), beforeOpen);
  EXPECT_EQ(GetModuleHandleW(u"c:\\driver\\orimc5x.rsb"), nullptr);
}

// The library is removed before the open, yet the open succeeds: libraries are needed when a text
// is read. The first reference that needs the file's own library finds it missing and clears
// resourcesAllowed for the rest of the open.
TEST_F(ReaderTest, MissingOwnLibrarySwitchesReferencesOff) {
  fs::remove(driverHost("orimc5.rsb"));
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  TextSlot a, b, c;
  ASSERT_EQ(ddd_GetItemText(&main_, &linked_, 8, nullptr, &a.t), DDD_OK);
  EXPECT_EQ(local_Text(a.t), u"Paper Size");  // the fallback
  EXPECT_FALSE(main_.cache->resourcesAllowed);
  // Every later reference reads plainly, even to libraries that exist.
  void* value = nullptr;
  WORD type = 0;
  // With its library loaded this option reads "Text from the second library". That library still
  // exists, so getting the stored fallback shows that the switch stops the lookup before any
  // library is tried.
  ASSERT_EQ(ddd_GetOptionValue(&main_, &linked_, 5003, 4, &b.t, &value, &type), DDD_OK);
  ddd_FreeMemory(value);
  EXPECT_EQ(local_Text(b.t), u"Second library");
  ASSERT_EQ(ddd_GetTextByKind(&main_, 5, &c.t), DDD_OK);
  EXPECT_EQ(local_Text(c.t), u"");  // a reference without fallback reads as an empty text
}

// A file whose library table has no elements behaves like one whose own library is missing: the
// first reference turns references off and the texts come from their fallbacks.
TEST_F(ReaderTest, EmptyLibraryTableFallsBack) {
  ASSERT_EQ(open("broken/EMPTY35.DDD"), DDD_OK);
  TextSlot a, b, c;
  ASSERT_EQ(ddd_GetTextByKind(&main_, 0, &a.t), DDD_OK);
  EXPECT_EQ(local_Text(a.t), u"Fallback kind zero");
  EXPECT_FALSE(main_.cache->resourcesAllowed);
  ASSERT_EQ(ddd_GetTextByKind(&main_, 1, &b.t), DDD_OK);
  EXPECT_EQ(local_Text(b.t), u"Fallback kind one");
  ASSERT_EQ(ddd_GetTextByKind(&main_, 2, &c.t), DDD_OK);
  EXPECT_EQ(local_Text(c.t), u"Fallback library two");
}

TEST_F(ReaderTest, DoubleByteTextsWithAnsiCodePage932) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  TextSlot item, option;
  ASSERT_EQ(ddd_GetItemText(&main_, &linked_, 5004, nullptr, &item.t), DDD_OK);
  EXPECT_EQ(local_Text(item.t), u"日本語");
  ASSERT_EQ(ddd_GetOptionText(&main_, &linked_, 4, 5004, 1, &option.t), DDD_OK);
  EXPECT_EQ(local_Text(option.t), u"用紙サイズ");
  // The file stays open across this change and the same item then reads differently, so texts are
  // converted with the code page in force at the time of the read and not at the open.
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
  TextSlot other;
  ASSERT_EQ(ddd_GetItemText(&main_, &linked_, 5004, nullptr, &other.t), DDD_OK);
  EXPECT_NE(local_Text(other.t), u"日本語");
}

// Several identifiers can share one item record, which carries a single key: 277 finds the record
// with key 274, and 285 the one with key 282. Code that goes from a record back to its setting
// cannot rely on the key being the identifier it asked for.
TEST_F(ReaderTest, SettingIdentifiersFindTheirRecords) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  const struct {
    DDMID id;
    int type;
    WORD key;
  } cases[] = {{280, 4, 278}, {274, 4, 274}, {277, 4, 274}, {285, 4, 282}, {0x1005, 3, 0x1005}, {16, 4, 16}};
  for (const auto& c : cases) {
    RecordSlot r;
    int type = 0;
    ASSERT_EQ(ddd_GetItemRecord(DDD_PARSE_SHORT, &main_, &linked_, c.id, nullptr, &r.r, &type, nullptr), DDD_OK)
        << c.id;
    EXPECT_EQ(type, c.type) << c.id;
    EXPECT_EQ(r.r->key, c.key) << c.id;
  }
  // These two have no item record. The lookup succeeds with a null record and gives the model name
  // instead, so a caller must test the record pointer even when the status is DDD_OK.
  for (DDMID id : {1, 259}) {
    RecordSlot r;
    TextSlot name;
    ASSERT_EQ(ddd_GetItemRecord(DDD_PARSE_SHORT, &main_, &linked_, id, nullptr, &r.r, nullptr, &name.t), DDD_OK);
    EXPECT_EQ(r.r, nullptr);
    EXPECT_EQ(local_Text(name.t), u"Orim C5/500-PS Color");
  }
  RecordSlot none;
  EXPECT_EQ(ddd_GetItemRecord(DDD_PARSE_SHORT, &main_, &linked_, 9999, nullptr, &none.r, nullptr, nullptr),
            DDD_ERR_NOT_FOUND);
  WORD missingTray = 99;
  EXPECT_EQ(ddd_GetItemRecord(DDD_PARSE_SHORT, &main_, &linked_, 0x8002, &missingTray, &none.r, nullptr, nullptr),
            DDD_ERR_NOT_FOUND);
  // Option records of trays and papers by index.
  RecordSlot second;
  ASSERT_EQ(ddd_GetOptionRecord(DDD_PARSE_SHORT, &main_, &linked_, 0x8001, 2, &second.r), DDD_OK);
  EXPECT_EQ(second.r->type, 10);
  EXPECT_EQ(ddd_GetOptionRecord(DDD_PARSE_SHORT, &main_, &linked_, 0x800B, 1, &none.r), DDD_ERR_NOT_FOUND);
}

// The value is passed as the address of a holder, read according to the type of the option. For a
// text the holder contains a pointer, so the address of the pointer is passed and not the text
// itself.
TEST_F(ReaderTest, OptionMatchingByValueType) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  const WCHAR* jobA = u"Job A";
  // Texts must match as a whole: one more space at the end, or just the first part of the option's
  // text, finds nothing.
  const WCHAR* jobAx = u"Job A ";
  const WCHAR* job = u"Job";
  float half = 0.5f, nan = std::nanf("");
  LONG minusOne = -1, one = 1, zeroFlag = 0;
  WORD a4 = 9, bad = 8;
  BYTE b1 = 1;
  // Two 16-bit numbers in one value, 1200 in the low word and 1200 in the high word, which makes
  // 0x04B004B0.
  DWORD res1200 = 1200 | (1200u << 16);
  SHORT landscape = 2;
  const struct {
    DDMID id;
    const void* value;
    int status;
    WORD key;
  } cases[] = {
      {8, &a4, 0, 1000},           {8, &bad, 2, 0},
      {329, &jobA, 0, 0},          {329, &jobAx, 2, 0},       {329, &job, 2, 0},
      {5000, &half, 0, 0},         {5000, &nan, 2, 0},
      {5001, &one, 0, 0},          {5001, &zeroFlag, 0, 0},
      {5002, &minusOne, 0, 0},     {0x1101, &b1, 0, 0},
      {14, &res1200, 0, 0},        {7, &landscape, 0, 0},
  };
  for (const auto& c : cases) {
    RecordSlot r;
    int type = 0;
    EXPECT_EQ(ddd_GetItemRecord(DDD_PARSE_SHORT, &main_, &linked_, c.id, c.value, &r.r, &type, nullptr), c.status)
        << c.id;
    if (c.status == 0) {
      ASSERT_NE(r.r, nullptr);
      // The option type follows the item type: type-3 items, with identifiers in the 0x1001 range,
      // have type-13 options, and type-4 items have type-14 options.
      EXPECT_EQ(type, c.id >= 0x1001 && c.id <= 0x110A ? 13 : 14) << c.id;
      // A key of 0 in the table means that the key is not checked for that case.
      if (c.key) {
        EXPECT_EQ(r.r->key, c.key);
      }
    }
  }
  // The NaN option itself never matches, not even another NaN.
  RecordSlot item;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_SHORT, &main_, &linked_, 4, 5000, 0, &item.r), DDD_OK);
  RecordSlot m;
  // By the rules of floating point a NaN is not equal to itself, so this holds as long as floats
  // are compared as numbers. Comparing their bytes would find a match.
  EXPECT_EQ(ddd_MatchOptionByValue(DDD_PARSE_SHORT, &main_, &linked_, item.r, &nan, &m.r), DDD_ERR_NOT_FOUND);
}

TEST_F(ReaderTest, DefaultValues) {
  // The paper default depends on the user's country, so it is fixed before the open. With country
  // 49 the default is 9, A4; with country 1 it would be 1, Letter.
  plat_SetLocale(49, 0, 0x0407);
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  const struct {
    DDMID id;
    WORD type;
    DWORD value;
  } cases[] = {{8, 2, 9}, {16, 2, 1}, {265, 3, 258}, {5001, 1, 1}, {5002, 10, 7}, {0x1101, 8, 2}, {4356, 8, 0}};
  for (const auto& c : cases) {
    void* value = nullptr;
    WORD type = 0;
    ASSERT_EQ(ddd_GetDefaultValue(&main_, &linked_, c.id, &value, &type), DDD_OK) << c.id;
    EXPECT_EQ(type, c.type) << c.id;
    DWORD v = 0;
    // The value returned is just as long as its type: 2 bytes for types 2 and 3, 1 byte for type 8
    // and 4 bytes for the rest of the table. Copying 4 bytes each time would read past the shorter
    // ones, and v starts at 0 so that its upper bytes stay clear.
    memcpy(&v, value, c.type == 2 || c.type == 3 ? 2 : c.type == 8 ? 1 : 4);
    EXPECT_EQ(v, c.value) << c.id;
    ddd_FreeMemory(value);
  }
  void* text = nullptr;
  WORD type = 0;
  ASSERT_EQ(ddd_GetDefaultValue(&main_, &linked_, 329, &text, &type), DDD_OK);
  EXPECT_EQ(type, 6);
  EXPECT_EQ(local_Text(static_cast<WCHAR*>(text)), u"Job A");
  ddd_FreeMemory(text);
  EXPECT_EQ(ddd_GetDefaultValue(&main_, &linked_, 0x8001, &text, &type), DDD_ERR_BAD);
  EXPECT_EQ(ddd_GetDefaultValue(&main_, &linked_, 9999, &text, &type), DDD_ERR_NOT_FOUND);
  ASSERT_EQ(open("MINIMAL.DDD"), DDD_OK);
  EXPECT_EQ(ddd_GetDefaultValue(&main_, &linked_, 16, &text, &type), DDD_ERR_BAD);  // default index 0
  // After a failed call the output is null, so the caller has nothing to free.
  EXPECT_EQ(text, nullptr);
}

// Country codes are the telephone ones. Country 86 gives paper 9, first region default 2 and
// second region default 1; a code that is not known, such as 999, gives the same answers as 49.
TEST_F(ReaderTest, DefaultsFollowTheUsersCountry) {
  const struct {
    DWORD country;
    WORD paper;       // 8 and 1824 (bit 22 set in the sample)
    BYTE region;      // 4356 (bit 32): first country default
    BYTE region2;     // 4358 (bit 33): second country default
  } cases[] = {{1, 1, 4, 0}, {49, 9, 0, 0}, {55, 1, 3, 0}, {86, 9, 2, 1}, {999, 9, 0, 0}};
  for (const auto& c : cases) {
    // The order matters: the defaults held for the last country are dropped, then the new country
    // is set, then the model is opened. Without the reset, one round could be answered with the
    // country of the round before.
    cmn_ResetLocaleDefaults();
    plat_SetLocale(c.country, 0, 0x0409);
    ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
    for (DDMID id : {8, 1824}) {
      void* value = nullptr;
      WORD type = 0;
      ASSERT_EQ(ddd_GetDefaultValue(&main_, &linked_, id, &value, &type), DDD_OK);
      WORD v = 0;
      memcpy(&v, value, 2);
      EXPECT_EQ(v, c.paper) << c.country << " " << id;
      ddd_FreeMemory(value);
    }
    void* value = nullptr;
    WORD type = 0;
    ASSERT_EQ(ddd_GetDefaultValue(&main_, &linked_, 4356, &value, &type), DDD_OK);
    EXPECT_EQ(static_cast<BYTE*>(value)[0], c.region) << c.country;
    ddd_FreeMemory(value);
    ASSERT_EQ(ddd_GetDefaultValue(&main_, &linked_, 4358, &value, &type), DDD_OK);
    EXPECT_EQ(static_cast<BYTE*>(value)[0], c.region2) << c.country;
    ddd_FreeMemory(value);
  }
  // Without feature bit 22 the paper default stays.
  cmn_ResetLocaleDefaults();
  plat_SetLocale(1, 1, 0x0409);
  ASSERT_EQ(open("V1600.DDD"), DDD_OK);
  EXPECT_FALSE(cmn_HasFeature(&main_, CMN_FEATURE_BIT(22)));
}

// A condition may refer to a table of values instead of holding them. Expanding replaces the
// reference in place, so type, count, size and data then describe the elements, and code that
// compares values must expand first.
TEST_F(ReaderTest, ValueTablesExpand) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  const struct {
    WORD key;  // constraint record
    BYTE type;
    DWORD count;
    WORD size;
    DWORD values[3];
  } cases[] = {{18, 1, 3, 4, {1, 0, 1}}, {19, 10, 3, 4, {100, 0xFFFFFFFFu, 7}}, {17, 3, 3, 2, {4, 7, 264}}};
  for (const auto& c : cases) {
    RecordSlot r;
    ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 7, c.key, 0, &r.r), DDD_OK);
    DddValue& v = static_cast<DddConstraintRecord*>(r.r)->conditions[0].attr.value;
    ASSERT_EQ(v.type, DDD_VT_TABLE);
    ASSERT_EQ(ddd_ExpandValueTable(&main_, &v), DDD_OK);
    EXPECT_EQ(v.type, c.type);
    EXPECT_EQ(v.count, c.count);
    EXPECT_EQ(v.size, c.size);
    for (DWORD i = 0; i < c.count; ++i) {
      DWORD got = 0;
      // Elements are packed without gaps. For record 17 the size is 2, so element 2 starts at byte
      // 4 and reads as 264; got starts at 0 because just 2 of its 4 bytes are written.
      memcpy(&got, static_cast<const BYTE*>(v.data) + i * c.size, c.size);
      EXPECT_EQ(got, c.values[i]) << c.key << "[" << i << "]";
    }
    // A plain value is left as it is.
    DddValue& trigger = static_cast<DddConstraintRecord*>(r.r)->attr.value;
    if (trigger.type != DDD_VT_TABLE) {
      EXPECT_EQ(ddd_ExpandValueTable(&main_, &trigger), DDD_OK);
      EXPECT_EQ(trigger.count, 1u);
    }
  }
}

TEST_F(ReaderTest, PicturesAndIcons) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  std::vector<BYTE> bitmap;
  SHORT d1 = 0, d2 = 0;
  ASSERT_EQ(ddd_GetBasePicture(&main_, &linked_, &bitmap, &d1, &d2), DDD_OK);
  EXPECT_EQ(d1, 56);
  EXPECT_EQ(d2, 46);
  // 40 bytes is the size of the Windows bitmap info header, and its first field holds that size,
  // so byte 0 is 40.
  ASSERT_GE(bitmap.size(), 40u);
  EXPECT_EQ(bitmap[0], 40);  // the info header, the file header is dropped
  RecordSlot layer;
  // The main file's five printer layers, then the linked file's.
  ASSERT_EQ(ddd_GetNthRecord(DDD_PARSE_FULL, &main_, &linked_, 9, 6, &layer.r), DDD_OK);
  // Number 6 is the first layer past the main file's five, which makes it the linked file's first
  // one. The record remembers its file, and that matters when its picture is looked up.
  EXPECT_EQ(layer.r->file, DDD_FILE_LINKED);
  SHORT x = 0, y = 0;
  ASSERT_EQ(ddd_GetLayerPicture(&main_, &linked_, layer.r, &x, &y, &bitmap), DDD_OK);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  RecordSlot item;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 4, 8, 0, &item.r), DDD_OK);
  DddBlobRecord* blob = nullptr;
  ASSERT_EQ(ddd_GetRecordPicture(&main_, &linked_, item.r, &blob), DDD_OK);
  EXPECT_EQ(blob->type, DDD_KIND_BLOB);
  // 13 x 13 at 8 bits: header, 256 colours, the pixels and the mask rows
  // (each padded to four bytes).
  EXPECT_EQ(blob->length, 40u + 1024 + 16 * 13 + 4 * 13);
  // ddd_FreeRecord needs the address of a base pointer and clears that one, here b. The pointer in
  // blob is left as it was and must not be read until a later call sets it.
  DddRecord* b = blob;
  EXPECT_EQ(ddd_FreeRecord(&b, DDD_KIND_BLOB), 0);
  RecordSlot noIcon;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 4, 13, 0, &noIcon.r), DDD_OK);
  EXPECT_EQ(ddd_GetRecordPicture(&main_, &linked_, noIcon.r, &blob), DDD_ERR_NOT_FOUND);
  DddOptionValueRecord* ov = nullptr;
  ASSERT_EQ(ddd_BuildOptionValue(&main_, &linked_, 16, 2, &ov), DDD_OK);
  ASSERT_NE(ov->icon, nullptr);
  // A row of 13 pixels at 4 bits takes 52 bits, so 7 bytes, padded to 8. The 16 colours take 64
  // bytes, and a mask row of 13 bits is padded to 4 bytes. That makes 40 + 64 + 104 + 52 = 260.
  EXPECT_EQ(ov->icon->length, 40u + 64 + 8 * 13 + 4 * 13);  // 13 x 13 at 4 bits
  DddRecord* r = ov;
  // The icon belongs to the option value, so freeing the outer record is enough and the icon must
  // not be freed on its own.
  EXPECT_EQ(ddd_FreeRecord(&r, DDD_KIND_OPTION_VALUE), 0);
}

TEST_F(ReaderTest, FontsAndPjlRecords) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  RecordSlot font;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 11, 1, 0, &font.r), DDD_OK);
  const WCHAR* name = nullptr;
  EXPECT_EQ(ddd_GetFontNameEntry(font.r, 2, &name), DDD_OK);
  EXPECT_EQ(local_Text(name), u"CourierPS");
  EXPECT_EQ(ddd_GetFontNameEntry(font.r, 3, &name), DDD_ERR_NOT_FOUND);
  const BYTE* metrics = nullptr;
  DWORD size = 0;
  ASSERT_EQ(ddd_GetFontMetrics(font.r, &metrics, &size), DDD_OK);
  // The metrics are raw bytes with a length and no terminator: the 7 letters compared below and 32
  // bytes after them, 39 in all.
  EXPECT_EQ(size, 7u + 32);
  EXPECT_EQ(memcmp(metrics, "METRICS", 7), 0);
  DWORD count = 0;
  ASSERT_EQ(ddd_GetValueListCount(font.r, &count), DDD_OK);
  EXPECT_EQ(count, 3u);
  WORD type = 0;
  const void* value = nullptr;
  ASSERT_EQ(ddd_GetValueListEntry(font.r, 2, &type, &size, &value), DDD_OK);
  EXPECT_EQ(type, 6);
  EXPECT_EQ(local_Text(static_cast<const WCHAR*>(value)), u"Courier");
  RecordSlot brief;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_SHORT, &main_, &linked_, 11, 1, 0, &brief.r), DDD_OK);
  // A short parse does not read the metrics, yet the accessor still reports success, with a size
  // of 0. The size has to be checked before the pointer is used.
  EXPECT_EQ(ddd_GetFontMetrics(brief.r, &metrics, &size), DDD_OK);
  EXPECT_EQ(size, 0u);

  RecordSlot pjl;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 15, 3, 0, &pjl.r), DDD_OK);
  const WCHAR* text = nullptr;
  EXPECT_EQ(ddd_GetPjlCommandText(pjl.r, &text), DDD_OK);
  EXPECT_EQ(local_Text(text), u"@PJL SET JOBATTR=");
  EXPECT_EQ(ddd_GetPjlSecondText(pjl.r, &text), DDD_OK);
  EXPECT_EQ(local_Text(text), u"\"@PAPER=");
  EXPECT_EQ(static_cast<const DddPjlRecord*>(pjl.r)->command, 410);
  RecordSlot flagged;
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 15, 13, 0, &flagged.r), DDD_OK);
  WORD flags = 0;
  EXPECT_EQ(ddd_GetRecordFlags(flagged.r, &flags), DDD_OK);
  EXPECT_EQ(flags, 1);
  // The accessors check the record type first, so passing a font where a PJL record is expected
  // gives a status instead of reading the wrong fields.
  EXPECT_EQ(ddd_GetPjlCommandText(font.r, &text), DDD_ERR_BAD);
}

TEST_F(ReaderTest, OptionMaskOfPrinterDataItems) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  const struct {
    DDMID id;
    int answer;
  } cases[] = {{0x1001, 0}, {0x1002, 1}, {0x1005, 0}, {0x1007, 0}, {0x1020, 1}, {0x1021, 1}, {16, 1}};
  for (const auto& c : cases) EXPECT_EQ(ddd_CheckOptionMask(&main_, &linked_, c.id), c.answer) << c.id;
}

// These files open without an error, because a record is not examined until it is asked for. The
// damage then shows in the status of the single lookup, and the output record stays null.
TEST_F(ReaderTest, DamagedFilesGiveTheirStatus) {
  RecordSlot r;
  ASSERT_EQ(open("broken/TRUNC.DDD"), DDD_OK);
  EXPECT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 10, 9, 0, &r.r), DDD_ERR_BAD);
  EXPECT_EQ(r.r, nullptr);
  ASSERT_EQ(open("broken/DIRPAST.DDD"), DDD_OK);
  EXPECT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 10, 9, 0, &r.r), DDD_ERR_BAD);
  // The count has no way to report an error, so a damaged directory entry looks like a type
  // without records, while the lookup above says DDD_ERR_BAD. Type 17 of the same file still
  // reads, so the damage stays within its own type.
  EXPECT_EQ(ddd_GetTypeCount(&main_, 10), 0u);
  EXPECT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 17, 1, 0, &r.r), DDD_OK);
  // The slot is used again for the next file, so its record is freed here; otherwise the next
  // successful lookup would overwrite the pointer and lose it.
  ddd_FreeRecord(&r.r, -1);
  ASSERT_EQ(open("broken/BIGLIST.DDD"), DDD_OK);
  EXPECT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 4, 8, 0, &r.r), DDD_ERR_BAD);
  void* value = nullptr;
  WORD type = 0;
  EXPECT_EQ(ddd_GetDefaultValue(&main_, &linked_, 8, &value, &type), DDD_ERR_BAD);
  ASSERT_EQ(open("broken/NOSIZE.DDD"), DDD_OK);
  EXPECT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 10, 9, 0, &r.r), DDD_ERR_NOT_FOUND);
  ASSERT_EQ(open("broken/PICKIND3.DDD"), DDD_OK);
  EXPECT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 12, 1, 0, &r.r), DDD_ERR_BAD);
  // The same record parses in short mode, so a short parse that succeeds does not show that the
  // full one will.
  EXPECT_EQ(ddd_GetRecordByKey(DDD_PARSE_SHORT, &main_, &linked_, 12, 1, 0, &r.r), DDD_OK);
  ddd_FreeRecord(&r.r, -1);
  std::vector<BYTE> bitmap;
  EXPECT_EQ(ddd_GetBasePicture(&main_, &linked_, &bitmap, nullptr, nullptr), DDD_ERR_BAD);
}

TEST_F(ReaderTest, LowLevelReads) {
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  BYTE bytes[4] = {};
  EXPECT_EQ(ddd_Seek(&main_, 0, 64), 0);
  EXPECT_EQ(ddd_Read(&main_, bytes, 2), 0);
  EXPECT_EQ(memcmp(bytes, ":2", 2), 0);
  // Origin 1 counts from the current position. The version text ":2:5:300" starts at byte 64;
  // after reading ":2" the position is 66, and moving on by 1 skips the colon and lands on the 5.
  EXPECT_EQ(ddd_Seek(&main_, 1, 1), 0);
  EXPECT_EQ(ddd_Read(&main_, bytes, 1), 0);
  EXPECT_EQ(bytes[0], '5');
  // Reading nothing counts as a failure, so a caller with a length of 0 must skip the read.
  EXPECT_EQ(ddd_Read(&main_, bytes, 0), 1);
  // One byte is left before the end and two are asked for. The read fails as a whole and does not
  // report a shorter length.
  EXPECT_EQ(ddd_Seek(&main_, 0, static_cast<LONG>(main_.size - 1)), 0);
  EXPECT_EQ(ddd_Read(&main_, bytes, 2), 1);
  DddFile closed{};
  EXPECT_EQ(ddd_Seek(&closed, 0, 0), 1);
  EXPECT_EQ(ddd_Read(&closed, bytes, 1), 1);
}
