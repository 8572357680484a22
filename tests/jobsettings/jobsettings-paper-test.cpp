// Paper blocks of the page set-up: forms in 1/18432 inch become blocks in
// 0.1 mm; turned forms, full page, escape margins and the size-range flag;
// the record fields they read.
#include <cstring>

#include "jobsettings-fixture.h"

namespace {

// A4 as 210 x 297 mm (152390 x 215521 units) with 1/6-inch (3072-unit)
// margins all round: 2100 x 2970, printable 146246 x 209377 units =
// 2015 x 2885 (2015.83 and 2885.80 truncated after the half is added).
constexpr LONG kA4W = 152390, kA4L = 215521, kA4M = 3072;
// Letter as 8.5 x 11 in (156672 x 202752) with quarter-inch (4608) margins:
// 2159 x 2794 (each exactly .5 after the half: truncated), printable
// 147456 x 193536 = 2032 x 2667.
constexpr LONG kLtrW = 156672, kLtrL = 202752, kLtrM = 4608;

// Runs the paper block functions on forms set by hand and on records from JSTRAYS. Both helpers
// fill the block with 0x5A first, so a byte the functions do not write spoils the byte-for-byte
// comparisons.
class JobSettingsPaperTest : public JobSettingsTest {
 protected:
  void SetUp() override {
    JobSettingsTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function. Without this check the
    // code below would go on with a context that may not exist.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(useDatabase("JSTRAYS"));
  }
  // A paper code of 0 means a form without a record. Each form gets a record from its own
  // paperRecord() call, because setForm() hands the record over to the fixture.
  void a4Forms(WORD logicalPaper = 9, WORD physicalPaper = 9) {
    // The last four values are edges, not margins: the right edge is 152390 - 3072 = 149318.
    setForm(&context_->logicalForm, kA4W, kA4L, kA4M, kA4M, kA4W - kA4M, kA4L - kA4M,
            logicalPaper ? paperRecord(logicalPaper) : nullptr);
    setForm(&context_->physicalForm, kA4W, kA4L, kA4M, kA4M, kA4W - kA4M, kA4L - kA4M,
            physicalPaper ? paperRecord(physicalPaper) : nullptr);
  }
  PaperBlock formPaper(int* result, DWORD* landscape = nullptr, DWORD* noCode = nullptr) {
    PaperBlock block;
    memset(&block, 0x5A, sizeof block);
    // 9 is neither of the two flag values, so a flag that was not written shows in the caller's
    // check.
    DWORD l = 9, n = 9;
    *result = doc_ReadFormPaper(context_, devmode(), &block, &l, &n);
    if (landscape) *landscape = l;
    if (noCode) *noCode = n;
    return block;
  }
  PaperBlock outputPaper(DWORD flagBefore, int* result) {
    PaperBlock block;
    memset(&block, 0x5A, sizeof block);
    // Set after the fill, because doc_ReadOutputPaper leaves the flag as it finds it when there is
    // no size range to judge by.
    block.flag = flagBefore;
    *result = doc_ReadOutputPaper(context_, devmode(), &block);
    return block;
  }
};

}  // namespace

TEST_F(JobSettingsPaperTest, FormLengthsRoundToTheNearestUnit) {
  // An inch is 18432 units or 254 tenths of a millimetre, so the result is value * 254 / 18432 +
  // 0.5, truncated. 36 gives 0.496 + 0.5 and stays 0; 37 gives 0.510 + 0.5 and becomes 1. The last
  // row would be -1 if it were taken as signed.
  const struct {
    DWORD value;
    LONG units;
  } cases[] = {
      {0, 0},           {36, 0},    // 0.996
      {37, 1},          {108, 1},   // 1.010, 1.988
      {109, 2},         {18432, 254},
      {152390, 2100},   {215521, 2970},
      {156672, 2159},   // 2159.0 + 0.5: truncated
      {0xFFFFFFFFu, 59186290},  // taken as unsigned
  };
  for (const auto& c : cases) EXPECT_EQ(doc_FormToPaperUnits(c.value), c.units) << c.value;
}

TEST_F(JobSettingsPaperTest, A4AndLetterAt600DpiByteForByte) {
  // Full and printable size differ by an odd amount, which shows the rounding: A4 has 2100 - 2015
  // = 85, split into 43 and 42 for the form block, while the output block has 43 on both sides.
  // Letter has 127, so 64 and 63 against 64 and 64.
  const struct {
    const char* what;
    LONG w, l, m;
    WORD paper;
    long option262;
    SHORT form[14];
    SHORT output[14];
    DWORD outputFlag;
  } cases[] = {
      // code, w, h, pw, ph, cl, ct, 0, 0, left, right, top, bottom, pad.
      // Without escape 0x5010 the form paper takes its record's code too.
      {"A4, paper 267 takes the record's code", kA4W, kA4L, kA4M, 9, 267,
       {9, 2100, 2970, 2015, 2885, 43, 43, 0, 0, 43, 42, 43, 42, 0},
       {9, 2100, 2970, 2015, 2885, 43, 43, 0, 0, 43, 43, 43, 43, 0}, 1},
      // Letter lies outside its record's range (wider than 2150).
      {"Letter", kLtrW, kLtrL, kLtrM, 1, 1,
       {1, 2159, 2794, 2032, 2667, 64, 64, 0, 0, 64, 63, 64, 63, 0},
       {1, 2159, 2794, 2032, 2667, 64, 64, 0, 0, 64, 64, 64, 64, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both forms get the same geometry, so differences between the two blocks come from the
    // functions and not from the input.
    setForm(&context_->logicalForm, c.w, c.l, c.m, c.m, c.w - c.m, c.l - c.m, paperRecord(c.paper));
    setForm(&context_->physicalForm, c.w, c.l, c.m, c.m, c.w - c.m, c.l - c.m, paperRecord(c.paper));
    ASSERT_TRUE(set(262, c.option262));
    ASSERT_TRUE(set(20, 600));
    ASSERT_EQ(doc_SetupJobPage(context_, devmode(), printerData()), 0);
    // The form block has flag 1 for both papers; the size range decides only the output block's
    // flag.
    EXPECT_EQ(js_PaperBytes(context_->page.formPaper), js_ExpectedPaperBytes(c.form, 1));
    EXPECT_EQ(js_PaperBytes(context_->page.outputPaper), js_ExpectedPaperBytes(c.output, c.outputFlag));
    EXPECT_EQ(context_->page.landscape, 0u);
    EXPECT_EQ(context_->page.resolutionX, 600);
    EXPECT_EQ(context_->page.resolutionY, 600);
  }
}

TEST_F(JobSettingsPaperTest, TurnedFormIsExchangedBack) {
  // The A4 form as the landscape turn leaves it: sizes exchanged, imageable
  // area turned.
  setForm(&context_->logicalForm, kA4L, kA4W, kA4M, kA4W - (kA4W - kA4M), kA4L - kA4M, kA4W - kA4M, paperRecord(9));
  // Marks the sizes as exchanged. The block must still come out in portrait order, 2100 x 2970,
  // with the direction reported separately.
  context_->logicalForm.landscape = 1;
  ASSERT_TRUE(set(7, 2));
  int result = 0;
  DWORD landscape = 0;
  PaperBlock block = formPaper(&result, &landscape);
  ASSERT_EQ(result, 0);
  const SHORT expected[14] = {9, 2100, 2970, 2015, 2885, 43, 43, 0, 0, 43, 42, 43, 42, 0};
  EXPECT_EQ(js_PaperBytes(block), js_ExpectedPaperBytes(expected, 1));
  EXPECT_EQ(landscape, 1u);

  // An unturned form with dmOrientation 2 is landscape too; 3 is refused.
  a4Forms();
  block = formPaper(&result, &landscape);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(landscape, 1u);
  // Orientation 2 alone reports landscape but exchanges nothing: the sizes of this form are
  // already in portrait order.
  EXPECT_EQ(block.width, 2100);
  ASSERT_TRUE(set(7, 3));
  formPaper(&result);
  EXPECT_EQ(result, -1);
}

TEST_F(JobSettingsPaperTest, FullPageHasNoMargins) {
  a4Forms();
  // Set straight in the context's job snapshot, which the paper functions read, so no settings
  // have to be read first.
  context_->job.fullPage = 1;
  int result = 0;
  PaperBlock block = formPaper(&result);
  ASSERT_EQ(result, 0);
  // The printable size equals the full size, so the centring offsets and all four margins are 0,
  // although the form itself has 3072-unit margins.
  const SHORT form[14] = {9, 2100, 2970, 2100, 2970, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(js_PaperBytes(block), js_ExpectedPaperBytes(form, 1));
  // Starts from flag 0, so the 1 expected below was written by the range check.
  block = outputPaper(0, &result);
  ASSERT_EQ(result, 0);
  const SHORT output[14] = {9, 2100, 2970, 2100, 2970, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(js_PaperBytes(block), js_ExpectedPaperBytes(output, 1));
}

TEST_F(JobSettingsPaperTest, EscapeMarginsOnlyWhenTheyLeaveRoom) {
  a4Forms();
  context_->job.escapeMargins = 1;
  // Margins are accepted only if left + right stays below the width 2100 and top + bottom below
  // the length 2970: 1000 + 1099 = 2099 passes, 1000 + 1100 = 2100 does not, nor does 2000 + 970 =
  // 2970. One direction without room drops all four margins.
  const struct {
    const char* what;
    SHORT escape[5];  // left, right, top, bottom, paper code
    SHORT margins[4];
    SHORT code;  // the escape's code, else the paper record's
  } cases[] = {
      {"accepted", {50, 60, 70, 80, 9}, {50, 60, 70, 80}, 9},
      {"just room across", {1000, 1099, 0, 0, 11}, {1000, 1099, 0, 0}, 11},
      {"no room across", {1000, 1100, 70, 80, 9}, {43, 42, 43, 42}, 9},
      {"no room down", {50, 60, 2000, 970, 0}, {43, 42, 43, 42}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Five SHORTs in the order left, right, top, bottom, paper code; the array must keep this
    // order.
    memcpy(context_->page.escapePaperValues, c.escape, sizeof c.escape);
    int result = 0;
    PaperBlock block = formPaper(&result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(block.paperCode, c.code);
    EXPECT_EQ(block.marginLeft, c.margins[0]);
    EXPECT_EQ(block.marginRight, c.margins[1]);
    EXPECT_EQ(block.marginTop, c.margins[2]);
    EXPECT_EQ(block.marginBottom, c.margins[3]);
    // The centring offset comes from the form, (2100 - 2015) / 2 rounded up, even when the
    // escape's margins are accepted.
    EXPECT_EQ(block.centredLeft, 43);
  }
  // Without the flag the escape's values are not margins.
  context_->job.escapeMargins = 0;
  int result = 0;
  EXPECT_EQ(formPaper(&result).marginLeft, 43);
}

TEST_F(JobSettingsPaperTest, NoDeviceCodeFlag) {
  // The paper code is the record's (0 without a record).
  const struct {
    WORD paper;
    // Set only for record 70, whose device paper code is 0xFFFF. A form without a record has no
    // such mark and gives 0.
    DWORD noCode;
  } cases[] = {{70, 1}, {9, 0}, {0, 0}};
  for (const auto& c : cases) {
    // Only the logical form gets a record, so the code and the flag can come from nowhere else.
    a4Forms(c.paper, 0);
    int result = 0;
    DWORD noCode = 9;
    const PaperBlock block = formPaper(&result, nullptr, &noCode);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(noCode, c.noCode) << c.paper;
    EXPECT_EQ(block.paperCode, static_cast<SHORT>(c.paper)) << c.paper;
  }
}

TEST_F(JobSettingsPaperTest, OutputFlagBySizeRangeKind) {
  const struct {
    const char* what;
    WORD paper;
    bool letter;
    // Chosen to differ from the expected flag where one is written, so that leaving it alone would
    // fail; 7 is kept because there is no record.
    DWORD before;
    DWORD flag;
  } cases[] = {
      {"kind 2, inside", 9, false, 0, 1},
      {"kind 2, A4 inside the Letter record's range", 1, false, 0, 1},
      {"kind 2, Letter too wide", 1, true, 1, 0},
      {"kind 0", 11, false, 1, 0},
      {"kind 5", 70, false, 0, 1},
      {"no paper record", 0, false, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Here the record goes to the physical form, the one the output block is made from.
    a4Forms(0, c.paper);
    if (c.letter) {
      // Puts the Letter size under the same record: width 2159 exceeds the record's 2150, so the
      // flag is cleared.
      setForm(&context_->physicalForm, kLtrW, kLtrL, kLtrM, kLtrM, kLtrW - kLtrM, kLtrL - kLtrM, paperRecord(c.paper));
    }
    int result = 0;
    PaperBlock block = outputPaper(c.before, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(block.flag, c.flag);
  }
  // Before format version 512 the records have no range: the flag stays.
  ASSERT_TRUE(useDatabase("JS511"));
  // Both starting values are tried, because a fixed value written by mistake would match one of
  // them.
  for (DWORD before : {0u, 1u}) {
    // Called after the switch of database, so that the record comes from JS511.
    a4Forms(0, 9);
    int result = 0;
    EXPECT_EQ(outputPaper(before, &result).flag, before);
    EXPECT_EQ(result, 0);
  }
}

TEST_F(JobSettingsPaperTest, OutputPaperCode) {
  // Option 262 overrules the record unless it is 267, which means the record's code: 11 with 267
  // gives 11, 11 with 9 gives 9. With no record to ask, the 267 itself goes through.
  const struct {
    WORD paper;
    long option262;
    SHORT code;
  } cases[] = {{11, 267, 11}, {11, 9, 9}, {0, 267, 267}, {70, 267, 70}};
  for (const auto& c : cases) {
    a4Forms(0, c.paper);
    ASSERT_TRUE(set(262, c.option262));
    int result = 0;
    EXPECT_EQ(outputPaper(0, &result).paperCode, c.code) << c.paper << " " << c.option262;
  }
}

TEST_F(JobSettingsPaperTest, MissingArguments) {
  PaperBlock block{};
  DWORD a = 0, b = 0;
  // Each call leaves out one argument and passes valid ones for the rest, so the -1 can be traced
  // to that argument.
  EXPECT_EQ(doc_ReadFormPaper(nullptr, devmode(), &block, &a, &b), -1);
  EXPECT_EQ(doc_ReadFormPaper(context_, devmode(), nullptr, &a, &b), -1);
  EXPECT_EQ(doc_ReadFormPaper(context_, devmode(), &block, nullptr, &b), -1);
  EXPECT_EQ(doc_ReadFormPaper(context_, devmode(), &block, &a, nullptr), -1);
  EXPECT_EQ(doc_ReadOutputPaper(context_, nullptr, &block), -1);
  EXPECT_EQ(doc_ReadOutputPaper(context_, devmode(), nullptr), -1);
  EXPECT_EQ(doc_SetupJobPage(nullptr, devmode(), printerData()), -1);
}

TEST_F(JobSettingsPaperTest, PrintQualityAndThePageState) {
  // Only a positive quality is a resolution. In a Windows devmode negative values are presets such
  // as draft, so -1 falls back to 600 just as 0 does.
  const struct {
    long quality;
    WORD resolution;
  } cases[] = {{0, 600}, {-1, 600}, {1200, 1200}, {300, 300}};
  for (const auto& c : cases) {
    a4Forms();
    ASSERT_TRUE(set(20, c.quality));
    ASSERT_TRUE(set(292, 1));
    // Leftovers as if pages had already been printed. They are set again in each round because the
    // set-up clears them.
    PageState& s = context_->pageState;
    s.sheetCount = 3;
    s.logicalPageCount = 4;
    s.cellIndex = 2;
    s.sheetSide = 1;
    s.firstStoredSide = 6;
    s.storedSides = 7;
    s.watermarkDrawing = 1;
    s.stampDrawing = 1;
    s.overlayUnclipped = 1;
    // The one value here that must survive: the set-up resets the counters and drawing flags but
    // must not forget that the document is open.
    s.pageFlags = DOC_PAGE_DOC_OPEN;
    ASSERT_EQ(doc_SetupJobPage(context_, devmode(), printerData()), 0);
    EXPECT_EQ(context_->page.resolutionX, c.resolution) << c.quality;
    EXPECT_EQ(context_->page.resolutionY, c.resolution) << c.quality;
    EXPECT_EQ(s.sheetCount + s.sideIndex + s.logicalPageCount + s.cellIndex + s.sheetSide + s.firstStoredSide +
                  s.storedSides,
              0);
    EXPECT_EQ(s.watermarkDrawing + s.stampDrawing + s.overlayUnclipped, 0u);
    EXPECT_EQ(s.pageFlags, DOC_PAGE_DOC_OPEN);
    // The writer's hook answers 0: no font substitution.
    EXPECT_EQ(context_->job.fontSubstitution, 0u);
  }
}

TEST_F(JobSettingsPaperTest, SetupFailsWithAFailingStep) {
  a4Forms();
  // Three pages per sheet has no grid, so the layout step fails and the whole set-up returns its
  // -1.
  ASSERT_TRUE(set(295, 3));
  EXPECT_EQ(doc_SetupJobPage(context_, devmode(), printerData()), -1);
  ASSERT_TRUE(set(295, 1));
  // The failed call leaves nothing behind that would stop a later one.
  EXPECT_EQ(doc_SetupJobPage(context_, devmode(), printerData()), 0);
  ASSERT_TRUE(set(7, 5));
  EXPECT_EQ(doc_SetupJobPage(context_, devmode(), printerData()), -1);
}

TEST_F(JobSettingsPaperTest, RecordFields) {
  // These records are not given to a form, so the test owns them and frees them itself.
  DddRecord* manual = record(5, 4);
  DddRecord* oneSided = record(5, 2);
  DddRecord* faceUp = record(6, 1);
  DddRecord* mainOut = record(6, 2);
  DddRecord* a4 = paperRecord(9);
  DddRecord* a6 = paperRecord(70);
  DddRecord* font = record(11, 1);
  ASSERT_TRUE(manual && oneSided && faceUp && mainOut && a4 && a6 && font);

  WORD code = 7;
  EXPECT_EQ(ddd_GetTrayDeviceCode(manual, &code), 0);
  EXPECT_EQ(code, 0x44);
  // code still holds 0x44 from the call above, so the 0 checked next was written by this call. A
  // record without the field is answered with 1, not -1.
  EXPECT_EQ(ddd_GetTrayDeviceCode(faceUp, &code), 1);  // output trays have none
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ddd_GetTrayDeviceCode(a4, &code), 1);
  EXPECT_EQ(ddd_GetTrayDeviceCode(nullptr, &code), 1);

  // Unlike the device code, the duplex byte exists in records of types 5 and 6. For other records
  // and for null the result is 1, and the value is still set to 0.
  const struct {
    DddRecord* r;
    int result;
    BYTE value;
  } duplex[] = {{manual, 0, 1}, {oneSided, 0, 0}, {faceUp, 0, 0}, {mainOut, 0, 1}, {a4, 1, 0}, {nullptr, 1, 0}};
  for (const auto& d : duplex) {
    BYTE value = 9;
    EXPECT_EQ(ddd_GetTrayDuplexByte(d.r, &value), d.result);
    EXPECT_EQ(value, d.value);
  }

  EXPECT_EQ(ddd_GetDevicePaperCode(a4), 9);
  // 0xFFFF stands for a paper without a device code and is what raises the flag in
  // NoDeviceCodeFlag; 0 means there was no paper record to ask.
  EXPECT_EQ(ddd_GetDevicePaperCode(a6), 0xFFFF);
  EXPECT_EQ(ddd_GetDevicePaperCode(manual), 0);
  EXPECT_EQ(ddd_GetDevicePaperCode(nullptr), 0);

  BYTE kind = 9;
  DddSizePair maximum{}, minimum{};
  EXPECT_EQ(ddd_GetPaperSizeRange(a4, &kind, &maximum, &minimum), 0);
  EXPECT_EQ(kind, 2);
  // First is the width and second the length, in 0.1 mm. A4 at 2100 x 2970 lies between 2000 x
  // 2900 and 2150 x 3000.
  EXPECT_EQ(maximum.first, 2150);
  EXPECT_EQ(maximum.second, 3000);
  EXPECT_EQ(minimum.first, 2000);
  EXPECT_EQ(minimum.second, 2900);
  EXPECT_EQ(ddd_GetPaperSizeRange(manual, &kind, &maximum, &minimum), 1);
  // kind was 2 before the call, so a refusal clears it.
  EXPECT_EQ(kind, 0);

  EXPECT_EQ(ddd_GetFontDataSize(font), 10u);
  EXPECT_EQ(ddd_GetFontDataSize(a4), 0u);
  EXPECT_EQ(ddd_GetFontDataSize(nullptr), 0u);

  // The address passed is that of the loop's copy, so the named pointers keep their old values.
  // They must not be used again until they are assigned anew, as manual and a4 are below.
  for (DddRecord* r : {manual, oneSided, faceUp, mainOut, a4, a6, font}) ddd_FreeRecord(&r, -1);

  // Format version 511: no duplex byte and no size range.
  ASSERT_TRUE(useDatabase("JS511"));
  manual = record(5, 4);
  a4 = paperRecord(9);
  ASSERT_TRUE(manual && a4);
  BYTE value = 9;
  EXPECT_EQ(ddd_GetTrayDuplexByte(manual, &value), 1);
  EXPECT_EQ(ddd_GetPaperSizeRange(a4, &kind, &maximum, &minimum), 1);
  // The device code is already present in version 511, so only the newer fields are refused.
  EXPECT_EQ(ddd_GetTrayDeviceCode(manual, &code), 0);
  EXPECT_EQ(code, 0x44);
  ddd_FreeRecord(&manual, -1);
  ddd_FreeRecord(&a4, -1);
}
