// The application escapes: the protocol switch and sub-function rows of
// 4209, the colour mode of 4211, the layout codes of 4212 and the
// overrides they leave for the page set-up.
#include <cstdio>
#include <sstream>
#include <string>

#include "doc-sides.h"
#include "escape-fixture.h"

namespace {

// Sends the application escapes through the fixture's esc and compares return codes, output bytes
// and driver state. Requests are built here as eight bytes: a size dword, a 16-bit code and a
// 16-bit argument, so query(3, 0x1101) is 08 00 00 00 03 00 01 11. Tests write the settings
// version straight into ctx()->escape, because it decides which escapes are offered. The later
// tests follow stored overrides through page set-up and job output to the end of the document,
// where the settings must match their earlier bytes again.
Bytes query(uint32_t sub, uint32_t argument, uint32_t sizeWord = 8) {
  Bytes b = dwords({sizeWord});
  put16(b, 4, sub);
  put16(b, 6, argument);
  return b;
}

// A layout request has the same form as a query: the layout code takes bytes 4 and 5, the value
// bytes 6 and 7.
Bytes layout(uint32_t code, uint32_t value, uint32_t sizeWord = 8) { return query(code, value, sizeWord); }

// Expected answer of sub-function 3. The escape is written as 16 bits and the three values as
// dwords, which with the size dword makes 4 + 2 + 12 = 18 bytes.
struct Row {
  uint32_t code, escape, v1, v2, v3;
};

}  // namespace

TEST_F(EscapeTest, QuerySwitchesTheProtocolAndNamesTheDriver) {
  Bytes out(4);
  EXPECT_EQ(esc(PESC_QUERY, query(0x6585, 0), out), 1u);
  EXPECT_EQ(out, (Bytes{'E', 'P', 'T', 'V'}));  // "VTPE", V in the most significant byte
  EXPECT_EQ(get32(out, 0), 0x56545045u);
  Bytes small(3);
  // Three bytes cannot hold the four-letter name, and a missing output fails the same way.
  EXPECT_EQ(esc(PESC_QUERY, query(0x6585, 0), small), kFail);
  EXPECT_EQ(esc(PESC_QUERY, query(0x6585, 0)), kFail);

  EXPECT_EQ(esc(PESC_QUERY, query(1, 0)), 1u);
  EXPECT_EQ(ctx()->escape.enabled, 1u);
  EXPECT_EQ(esc(PESC_QUERY, query(2, 0)), 1u);
  EXPECT_EQ(ctx()->escape.enabled, 0u);
  // The size word must be exactly 8: 7 and 9 are refused although the buffer really has eight
  // bytes.
  EXPECT_EQ(esc(PESC_QUERY, query(1, 0, 7)), neg(-4));
  EXPECT_EQ(esc(PESC_QUERY, query(1, 0, 9)), neg(-4));
  Bytes shortInput = query(1, 0);
  // The reverse case: the size word says 8 but only seven bytes are there. An empty input gives
  // kFail instead of -4.
  shortInput.resize(7);
  EXPECT_EQ(esc(PESC_QUERY, shortInput), neg(-4));
  EXPECT_EQ(esc(PESC_QUERY, {}), kFail);
  EXPECT_EQ(esc(PESC_QUERY, query(4, 0)), neg(-2));
  EXPECT_EQ(esc(PESC_QUERY, query(0, 0)), neg(-2));
  // Still off: the refused requests with sub-function 1 did not switch the protocol on.
  EXPECT_EQ(ctx()->escape.enabled, 0u);
}

TEST_F(EscapeTest, DescribeGivesTheRowOfEverySubFunction) {
  // The fixture's first model is monochrome, and the 0x1103 row is given for a colour device only,
  // so another model is opened.
  close();
  open("colour2");
  ASSERT_EQ(ctx()->escape.colourDevice, 1u);
  ctx()->escape.settingsVersion = 0x3010000;
  ctx()->escape.setting4103 = 1;
  const Row rows[] = {
      {0x1101, 4209, 15, 0xFF00, 0xFF00}, {0x1102, 4210, 0, 0, 0}, {0x1103, 4211, 31, 0, 0},
      {0x1104, 4212, 0x31F, 0x8B, 0},     {0x1105, 4213, 0, 0, 0}, {0x1106, 4215, 0, 0, 0},
      {0x1107, 4215, 0, 0, 0},
  };
  for (const Row& r : rows) {
    // The 0xEE filling shows any byte left unwritten. It also shows that an output of exactly 18
    // bytes is taken whatever its first dword holds.
    Bytes out(18, 0xEE);
    ASSERT_EQ(esc(PESC_QUERY, query(3, r.code), out), 1u) << std::hex << r.code;
    Bytes expected = dwords({18});
    put16(expected, 4, r.escape);
    put32(expected, 6, r.v1);
    put32(expected, 10, r.v2);
    put32(expected, 14, r.v3);
    EXPECT_EQ(out, expected) << std::hex << r.code;
  }
  Bytes out(18);
  // 0x1100 and 0x1108 lie just outside the described codes 0x1101 to 0x1107.
  EXPECT_EQ(esc(PESC_QUERY, query(3, 0x1100), out), neg(-3));
  EXPECT_EQ(esc(PESC_QUERY, query(3, 0x1108), out), neg(-3));
  // Setting 4103 off clears bits 2 and 3 of the layout row's first value.
  ctx()->escape.setting4103 = 0;
  ASSERT_EQ(esc(PESC_QUERY, query(3, 0x1104), out), 1u);
  // 0x31F without 0x0C is 0x313.
  EXPECT_EQ(get32(out, 6), 0x313u);
  // The colour mode needs version 0x3010000; nothing outside the range.
  ctx()->escape.settingsVersion = 0x3000000;
  EXPECT_EQ(esc(PESC_QUERY, query(3, 0x1103), out), neg(-3));
  EXPECT_EQ(esc(PESC_QUERY, query(3, 0x1101), out), 1u);
  // 0x3000000 and 0x3010000 were both accepted above; these are their outer neighbours, and zero.
  for (DWORD version : {0x2FFFFFFu, 0x3010001u, 0u}) {
    ctx()->escape.settingsVersion = version;
    EXPECT_EQ(esc(PESC_QUERY, query(3, 0x1101), out), neg(-3)) << std::hex << version;
  }
}

TEST_F(EscapeTest, DescribeChecksTheOutputAndTheColourDevice) {
  ctx()->escape.settingsVersion = 0x3010000;
  ASSERT_EQ(ctx()->escape.colourDevice, 0u);  // table 5 of the sample is 18
  Bytes out(18);
  // The version would allow the colour mode, so this refusal comes from the colour device flag
  // alone.
  EXPECT_EQ(esc(PESC_QUERY, query(3, 0x1103), out), neg(-3));
  EXPECT_EQ(esc(PESC_QUERY, query(3, 0x1101)), kFail);
  Bytes small(17);
  // A correct size word does not make up for a buffer one byte too short.
  put32(small, 0, 18);
  EXPECT_EQ(esc(PESC_QUERY, query(3, 0x1101), small), neg(-4));
  // A larger output needs its size word.
  Bytes large(20, 0);
  EXPECT_EQ(esc(PESC_QUERY, query(3, 0x1101), large), neg(-4));
  put32(large, 0, 18);
  EXPECT_EQ(esc(PESC_QUERY, query(3, 0x1101), large), 1u);
  EXPECT_EQ(get16(large, 4), 4209u);
  EXPECT_EQ(get16(large, 18), 0u);  // nothing behind the 18 bytes
}

TEST_F(EscapeTest, ColourModeCodes) {
  close();
  open("colour2");
  ctx()->escape.settingsVersion = 0x3010000;
  // Reads the state back through escape 0x5028 rather than from the context: the active flag is
  // the dword at 4, the mode the 16-bit value at 8.
  auto mode = [&] {
    Bytes out(12);
    EXPECT_EQ(esc(0x5028, {}, out), 1u);
    return std::pair<uint32_t, uint32_t>(get32(out, 4), get16(out, 8));
  };
  struct Step {
    uint32_t code;
    ULONG result;
    uint32_t active, mode;
  };
  // The rows build on each other and must keep their order. 0x1203 gives -6 until 0x1201 has
  // switched the mode on; 0x1202 switches it off but leaves mode 2 standing, and the next 0x1201
  // starts again at 0. 0xFFFF is the mode before the first switch.
  const Step beforeDocument[] = {
      {0x1200, neg(-3), 0, 0xFFFF}, {0x1206, neg(-3), 0, 0xFFFF}, {0x1203, neg(-6), 0, 0xFFFF},
      {0x1201, 1, 1, 0},            {0x1203, 1, 1, 1},            {0x1204, 1, 1, 2},
      {0x1205, 1, 1, 0},            {0x1204, 1, 1, 2},            {0x1202, 1, 0, 2},
      {0x1205, neg(-6), 0, 2},      {0x1201, 1, 1, 0},
  };
  for (const Step& s : beforeDocument) {
    EXPECT_EQ(esc(PESC_SET_MODE, words({s.code})), s.result) << std::hex << s.code;
    EXPECT_EQ(mode(), std::make_pair(s.active, s.mode)) << std::hex << s.code;
  }
  EXPECT_EQ(esc(PESC_SET_MODE, Bytes{1}), kFail);
  // The last row above left the mode active at 0, which the next table starts from. Inside a
  // document, switching on or off gives -6, while choosing a mode still works.
  startDocument();
  const Step inDocument[] = {
      {0x1201, neg(-6), 1, 0}, {0x1202, neg(-6), 1, 0}, {0x1204, 1, 1, 2}, {0x1203, 1, 1, 1},
  };
  for (const Step& s : inDocument) {
    EXPECT_EQ(esc(PESC_SET_MODE, words({s.code})), s.result) << std::hex << s.code;
    EXPECT_EQ(mode(), std::make_pair(s.active, s.mode)) << std::hex << s.code;
  }
  // Not offered below version 0x3010000.
  ctx()->escape.settingsVersion = 0x3000000;
  EXPECT_EQ(esc(PESC_SET_MODE, words({0x1204})), 0u);
}

TEST_F(EscapeTest, ColourModeIsNotOfferedOnAMonochromeModel) {
  ctx()->escape.settingsVersion = 0x3010000;
  // The same code and version succeed on the colour model, so the model alone makes the answer 0.
  EXPECT_EQ(esc(PESC_SET_MODE, words({0x1201})), 0u);
  EXPECT_EQ(ctx()->escape.colourModeActive, 0u);
}

TEST_F(EscapeTest, LayoutQueriesAndOverrides) {
  ctx()->escape.settingsVersion = 0x3000000;
  EscapeState& s = ctx()->escape;
  Bytes out(2);
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1301, 0, 7), out), neg(-4));
  Bytes shortInput = layout(0x1301, 0);
  shortInput.resize(7);
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, shortInput, out), neg(-4));
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, {}, out), kFail);
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1300, 0), out), neg(-3));
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1305, 0), out), neg(-3));

  // Duplex query.
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1301, 0)), neg(-4));
  Bytes one(1);
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1301, 0), one), neg(-4));
  // The answer is 0x1310 plus the duplex setting, so 3 gives 0x1313. Settings 0 and 4 have no code
  // and fail.
  for (auto [duplex, answer] : {std::pair<int, ULONG>{1, 0x1311}, {2, 0x1312}, {3, 0x1313}, {0, kFail}, {4, kFail}}) {
    pdev_SetDmShort(ctx(), DMO_DUPLEX, static_cast<SHORT>(duplex));
    Bytes answerOut(2);
    ULONG r = esc(PESC_LAYOUT_CONTROL, layout(0x1301, 0), answerOut);
    if (answer == kFail) {
      EXPECT_EQ(r, kFail) << duplex;
    } else {
      EXPECT_EQ(r, 1u) << duplex;
      EXPECT_EQ(get16(answerOut, 0), answer) << duplex;
    }
  }
  pdev_SetDmShort(ctx(), DMO_DUPLEX, 1);

  // Duplex override.
  const DWORD fields = pdev_GetDmDword(ctx(), DMO_FIELDS);
  // Stores the dword byte by byte, least significant first, as the settings are a plain byte
  // block.
  auto setFields = [&](DWORD v) {
    BYTE* p = ctx()->settings + DMO_FIELDS;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
  };
  // Bit 0x1000 decides whether two-sided values are accepted, so it is set for this table and
  // cleared after it.
  setFields(fields | 0x1000);
  struct Override {
    uint32_t value;
    ULONG result;
    SHORT duplex;
  };
  // 0x1314 withdraws the override by setting -1. The last two rows are refused and expect that -1
  // to be still there, so they have to follow it.
  for (Override o : {Override{0x1311, 1, 1}, Override{0x1312, 1, 2}, Override{0x1313, 1, 3}, Override{0x1314, 1, -1},
                     Override{0x1310, neg(-5), -1}, Override{0x1315, neg(-5), -1}}) {
    EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1302, o.value)), o.result) << std::hex << o.value;
    EXPECT_EQ(s.duplexOverride, o.duplex) << std::hex << o.value;
  }
  setFields(fields & ~DWORD{0x1000});
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1302, 0x1312)), neg(-6));
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1302, 0x1313)), neg(-6));
  // One-sided printing is accepted even without bit 0x1000. The 1 it leaves is looked at again
  // after the layout overrides are withdrawn.
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1302, 0x1311)), 1u);
  EXPECT_EQ(s.duplexOverride, 1);
  setFields(fields);

  // Pages-per-sheet query.
  ASSERT_TRUE(set(321, 0));
  for (auto [pages, answer] : {std::pair<long, ULONG>{1, 1}, {2, 2}, {4, 4}, {16, 16}, {32, 32}, {3, kFail}}) {
    if (!set(295, pages)) continue;  // a value the field map refuses
    Bytes answerOut(2);
    ULONG r = esc(PESC_LAYOUT_CONTROL, layout(0x1303, 0), answerOut);
    if (answer == kFail) {
      EXPECT_EQ(r, kFail) << pages;
    } else {
      EXPECT_EQ(r, 1u) << pages;
      EXPECT_EQ(get16(answerOut, 0), answer) << pages;
    }
  }
  ASSERT_TRUE(set(295, 4));
  if (set(321, 1)) {
    // Filled with 0xEE so that the 0 read back must have been written by the escape.
    Bytes answerOut(2, 0xEE);
    EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1303, 0), answerOut), 1u);
    EXPECT_EQ(get16(answerOut, 0), 0u);
    ASSERT_TRUE(set(321, 0));
  }
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1303, 0), one), neg(-4));

  // Pages-per-sheet override: pages, order, 294, 321, 296.
  struct Pages {
    uint32_t value;
    SHORT pages, order;
  };
  // The order follows from the page count: 0 for one page, 1 for two and 3 from four pages up.
  for (Pages p : {Pages{1, 1, 0}, Pages{2, 2, 1}, Pages{4, 4, 3}, Pages{8, 8, 3}, Pages{16, 16, 3}, Pages{32, 32, 3}}) {
    EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1304, p.value)), 1u);
    EXPECT_EQ(s.pagesPerSheetOverride, p.pages);
    EXPECT_EQ(s.orderOverride, p.order);
    EXPECT_EQ(s.override294, 1);
    EXPECT_EQ(s.override321, -1);
    EXPECT_EQ(s.override296, 0);
  }
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1304, 3)), neg(-5));
  // The refused 3 changed nothing; 32 is from the last row of the table.
  EXPECT_EQ(s.pagesPerSheetOverride, 32);
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1304, 0)), 1u);
  // Value 0 withdraws all five values together, and -1 stands for no override.
  for (SHORT v : {s.pagesPerSheetOverride, s.orderOverride, s.override294, s.override321, s.override296})
    EXPECT_EQ(v, -1);
  EXPECT_EQ(s.duplexOverride, 1);  // not a layout override

  // Not offered outside the version range.
  s.settingsVersion = 0x2000000;
  EXPECT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1304, 2)), 0u);
}

TEST_F(EscapeTest, OverridesApplyAtThePageSetUpAndAreTakenBackAtTheEnd) {
  ctx()->escape.settingsVersion = 0x3000000;
  ASSERT_TRUE(set(295, 1));
  ASSERT_TRUE(set(321, 0));
  // Taken after both fields are set and before the override is requested, so the comparison at the
  // end covers the override's effect and nothing else.
  const Bytes before = settings();
  ASSERT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1304, 2)), 1u);
  startDocument();
  // The request has only been stored so far; the checks for its effect come after the page start
  // and the start of the job output.
  ASSERT_TRUE(pdev_StartPage(&surface_));
  ASSERT_EQ(doc_StartJobOutput(ctx()), 0);
  EXPECT_EQ(ctx()->escape.overridesApplied, 1u);
  EXPECT_EQ(ctx()->job.pagesPerSheet, 2u);
  EXPECT_EQ(pdev_GetOption16(ctx(), 295), 2u);
  EXPECT_EQ(pdev_GetOption16(ctx(), 264), 1u);
  EXPECT_NE(settings(), before);
  EXPECT_TRUE(endDocument());
  EXPECT_EQ(ctx()->escape.overridesApplied, 0u);
  EXPECT_EQ(settings(), before);
}

TEST_F(EscapeTest, ApplyingTwiceRestoresFirstAndRestoreWithoutOverridesIsANoOp) {
  DriverDevmode* dm = pdev_Devmode(ctx());
  EscapeState& s = ctx()->escape;
  // Nothing has been applied yet, so there is nothing to take back and this still counts as
  // success; a null context gives -1.
  EXPECT_EQ(esc_RestoreSettings(ctx()), 0);
  EXPECT_EQ(esc_RestoreSettings(nullptr), -1);
  EXPECT_EQ(esc_ApplyOverrides(nullptr, &s), -1);
  ASSERT_TRUE(set(295, 1));
  const Bytes before = settings();
  // Written directly into the state, past the escape and its version and size checks, to test
  // applying and restoring by themselves.
  s.pagesPerSheetOverride = 4;
  s.duplexOverride = 2;
  ASSERT_EQ(esc_ApplyOverrides(dm, &s), 0);
  // If the second call saved the values again, it would keep 4 pages as the original in place of
  // 1, and the last comparison would fail.
  ASSERT_EQ(esc_ApplyOverrides(dm, &s), 0);  // the saved values stay the original ones
  EXPECT_EQ(pdev_GetOption16(ctx(), 295), 4u);
  EXPECT_EQ(pdev_GetDmShort(ctx(), DMO_DUPLEX), 2);
  EXPECT_EQ(esc_RestoreSettings(ctx()), 0);
  EXPECT_EQ(settings(), before);
}

namespace {

// The back end's calls of one name in the stand-in's log.
size_t countCalls(const std::string& log, const std::string& name) {
  size_t n = 0;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    // The text before the first space is skipped and lines without a space are ignored.
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string rest = line.substr(space + 1);
    // The name must end the line or be followed by a space, so a longer name that begins the same
    // is not counted.
    if (rest == name || rest.rfind(name + " ", 0) == 0) ++n;
  }
  return n;
}

}  // namespace

TEST_F(EscapeTest, TwoUpOverridePutsTwoPagesOnEachSheet) {
  ctx()->escape.settingsVersion = 0x3000000;
  ASSERT_TRUE(set(295, 1));
  ASSERT_TRUE(set(321, 0));
  // The first round is the measure without an override; the second sends the same four pages with
  // two on a sheet.
  for (bool twoUp : {false, true}) {
    const Bytes before = settings();
    // Removes the log of the round before, so that the counts cover one document.
    std::remove(rootPath("log/bandcodec.log").c_str());
    if (twoUp) {
      ASSERT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1304, 2)), 1u);
    }
    startDocument();
    for (int page = 0; page < 4; ++page) {
      ASSERT_TRUE(pdev_StartPage(&surface_));
      ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
      ASSERT_TRUE(pdev_SendPage(&surface_));
    }
    EXPECT_TRUE(endDocument());
    const std::string log = test_ReadHostFile(rootPath("log/bandcodec.log"));
    // Four pages make four sheets, or 4 / 2 = 2 with the override.
    EXPECT_EQ(countCalls(log, "HB_StartPage"), twoUp ? 2u : 4u) << log;
    EXPECT_EQ(countCalls(log, "HB_ShowPage"), twoUp ? 2u : 4u);
    EXPECT_EQ(settings(), before) << twoUp;
    // Withdraws the override again; the request also succeeds in the round that never set one.
    ASSERT_EQ(esc(PESC_LAYOUT_CONTROL, layout(0x1304, 0)), 1u);
  }
}
