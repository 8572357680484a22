// The back-end stand-in, loaded by name: its exports, the size words it
// checks, the job bytes it writes to the spooler and its call log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bandcodec-fixture.h"

namespace {

// Joins a log into one text with a line end after each entry. Comparing two such texts in one
// EXPECT_EQ makes a failure show the differing lines, and a missing or extra line shows as well.
std::string test_Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(BandcodecExports, FullBuildHasAllEntriesAndTheSecondLacksSmoothing) {
  HMODULE full = LoadLibraryW(u"bandcodec.dll");
  ASSERT_NE(full, nullptr);
  // The members start as null, so an entry that is not found can be told from a bound one.
  HbEntries hb;
  EXPECT_EQ(test_BindEntries(full, &hb), 59);
  HMODULE partial = LoadLibraryW(u"bandcodec-nosmoothing.dll");
  ASSERT_NE(partial, nullptr);
  HbEntries hb2;
  EXPECT_EQ(test_BindEntries(partial, &hb2), 58);
  EXPECT_EQ(hb2.HB_SetRasterSmoothingMode, nullptr);
  EXPECT_NE(hb2.HB_SetAxis, nullptr);
  // Asked for directly, with GetLastError right after it, since a later API call could replace the
  // error code.
  EXPECT_EQ(GetProcAddress(partial, "HB_SetRasterSmoothingMode"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(partial));
  EXPECT_TRUE(FreeLibrary(full));
}

// The same six records with one of them spoiled.
struct SizeCase {
  // Also becomes the last part of the test's name, so it must be unique in the suite and hold only
  // letters and digits.
  const char* name;
  int record;        // 0 raster, 1 printer, 2 settings, 3 colour, 4 debug, 5 resource
  uint32_t size;     // the size word written, or 0 for a null record
  // Searched for as a part of the line, so the other records' text does not matter.
  const char* text;  // what the log shows of it
};

// The row's own name, so the parameter shows as it in test listings.
void PrintTo(const SizeCase& row, std::ostream* os) { *os << row.name; }

// Joins the machine and session fixture with the table rows, so each row runs on a fresh machine.
class BandcodecSizeTest : public BandcodecTest, public ::testing::WithParamInterface<SizeCase> {};

// Spoils one of the six records, expects HB_Initialize to refuse the set and name the culprit in
// the log, then repairs that record and expects a session. The second half shows that a refusal
// leaves nothing behind that blocks a later start.
TEST_P(BandcodecSizeTest, AWrongSizeWordAnswersZero) {
  const SizeCase& c = GetParam();
  // This order must match both SizeCase::record and the parameters of HB_Initialize, since the
  // index picks the record and its argument position.
  Bytes* records[] = {&raster_, &printerA_, &settings_, &colour_, &debug_, &resource_};
  const void* pointers[6];
  for (int i = 0; i < 6; ++i) pointers[i] = records[i]->data();
  // Size 0 stands for a null pointer, so a row cannot ask for a size word of 0. With 295 in the
  // raster row, the word at offset 0 is overwritten and the pointer stays.
  if (c.size)
    test_Put32(*records[c.record], 0, c.size);
  else
    pointers[c.record] = nullptr;
  HB_HANDLE h = hb_.HB_Initialize(pointers[0], pointers[1], pointers[2], pointers[3], pointers[4], pointers[5]);
  EXPECT_EQ(h, nullptr);
  std::vector<std::string> lines = logLines();
  // A refused start is still logged, as exactly one line. The assertion also guards the reads of
  // lines[0] below.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(c.text), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].substr(0, 16), "1 HB_Initialize ");
  EXPECT_EQ(lines[0].substr(lines[0].size() - 5), " -> 0");
  // Calls on the failed session's would-be handle are refused.
  EXPECT_EQ(hb_.HB_StartJob(reinterpret_cast<HB_HANDLE>(1), 0), -1);
  // The proper records open a session.
  test_Put32(*records[c.record], 0, c.record == 3 ? 0 : static_cast<uint32_t>(records[c.record]->size()));
  // The repair just above writes each record's own length back as its size word, but 0 for the
  // colour record (index 3), whose first word does not hold its length.
  EXPECT_NE(initialize(), nullptr);
}

// The colour record has only a null row, because its first word is no length that could be wrong.
// The generator at the end names each test after its row, for example
// Records/BandcodecSizeTest.AWrongSizeWordAnswersZero/RasterNull.
INSTANTIATE_TEST_SUITE_P(Records, BandcodecSizeTest,
                         ::testing::Values(SizeCase{"Raster", 0, 295, "raster={size=295 bad}"},
                                           SizeCase{"RasterNull", 0, 0, "raster=null"},
                                           SizeCase{"Printer", 1, 536, "printer={size=536 bad}"},
                                           SizeCase{"Settings", 2, 540, "settings={size=540 bad}"},
                                           SizeCase{"Colour", 3, 0, "colour=null"},
                                           SizeCase{"Debug", 4, 264, "debug={size=264 bad}"},
                                           SizeCase{"Resource", 5, 268, "resource={size=268 bad}"},
                                           SizeCase{"ResourceNull", 5, 0, "resource=null"}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// Runs two jobs through one session and compares the spooled bytes and the log in full. The
// printer record given to HB_StartPage decides where a job goes: the first names handle a, the
// second handle b, although the session was opened with a. That is why a header has to wait for
// the first page.
TEST_F(BandcodecTest, TwoJobsOnTwoHandlesWithTheHeaderHeldUntilTheFirstPage) {
  // The length is passed because the text holds a zero byte, at which a plain C string would end.
  // It counts 30 bytes up to the line end, the zero, "end" and the literal's own closing zero, 35
  // together.
  const std::string header1("\x1b%-12345X@PJL JOB NAME=\"one\"\r\n\0end", 35);
  const std::string trailer1 = "\x1b%-12345X@PJL EOJ\r\n";
  const std::string header2 = "@PJL JOB NAME=\"two\"\r\n";
  const std::string trailer2 = "@PJL EOJ NAME=\"two\"\r\n";
  const Bytes h1 = test_Counted(header1), t1 = test_Counted(trailer1), h2 = test_Counted(header2),
              t2 = test_Counted(trailer2);
  // The two jobs differ in nearly every page value, so a value carried over from the first job
  // would show in the second.
  const Bytes pageA1 = test_PageA(9, 1, 0, 1), pageB1 = test_PageB(2, 4961, 7016);
  const Bytes pageA2 = test_PageA(11, 2, 3, 0), pageB2 = test_PageB(1, 2480, 3508);
  const float axis[6] = {1, 0, 0, -1, 0, 7016};
  const uint8_t rgb[3] = {0x12, 0x34, 0x56};
  const float line[4] = {10, 20, 30.25f, 40};
  const float unit[6] = {1, 0, 0, 1, 0, 0};
  // These nine digits are the standard check input of CRC-32, whose result is cbf43926. The
  // expected texts below can therefore hold the value itself instead of computing it. The count of
  // 9 leaves out the closing zero.
  const char rows[] = "123456789";

  HB_HANDLE h = initialize();
  // Sessions are numbered from 1, and the number is the handle.
  ASSERT_EQ(h, reinterpret_cast<HB_HANDLE>(1));
  EXPECT_EQ(hb_.HB_StartJob(h, 1), 0);
  // This call and HB_SetPatternResolution are accepted before a page without a warning, and
  // neither leaves a line in the job's bytes.
  EXPECT_EQ(hb_.HB_SetRasterSmoothingMode(h, 1, 2), 0);
  EXPECT_EQ(hb_.HB_SendJobHeader(h, h1.data()), 0);
  EXPECT_EQ(hb_.HB_SetPatternResolution(h, 600), 0);
  // The call succeeds, but its line is missing from the job's bytes below: outside a page it is
  // only logged.
  EXPECT_EQ(hb_.HB_SetLineWidth(h, 2.5f), 0);  // before the page: a warning
  EXPECT_EQ(jobBytes(jobA_), "");              // the header is held
  EXPECT_EQ(hb_.HB_StartPage(h, pageB1.data(), printerA_.data(), pageA1.data()), 0);
  EXPECT_EQ(hb_.HB_SetColorParameter(h, colour_.data()), 0);
  EXPECT_EQ(hb_.HB_SetAxis(h, axis), 0);
  EXPECT_EQ(hb_.HB_SetSolidColor(h, 1, 4, rgb), 0);
  EXPECT_EQ(hb_.HB_MovePoint(h, 1.5f, -2), 0);
  EXPECT_EQ(hb_.HB_AddLinePath(h, 2, line), 0);
  EXPECT_EQ(hb_.HB_DrawPath(h), 0);
  EXPECT_EQ(hb_.HB_DrawImageMask(h, 0, 0, unit, 3, 3, 1, 9, rows), 0);
  EXPECT_EQ(hb_.HB_EndPage(h, 0), 0);
  EXPECT_EQ(hb_.HB_ShowPage(h), 0);
  EXPECT_EQ(hb_.HB_SendJobTrailer(h, t1.data()), 0);
  EXPECT_EQ(hb_.HB_EndJob(h), 0);

  // The second job starts on the same handle, with no new HB_Initialize between the two.
  EXPECT_EQ(hb_.HB_StartJob(h, 1), 0);
  EXPECT_EQ(hb_.HB_SendJobHeader(h, h2.data()), 0);
  EXPECT_EQ(jobBytes(jobB_), "");
  // Only here does the session learn that this job belongs to handle b, so the held header and the
  // lines after it go to jobB_.
  EXPECT_EQ(hb_.HB_StartPage(h, pageB2.data(), printerB_.data(), pageA2.data()), 0);
  EXPECT_EQ(hb_.HB_SetColorParameter(h, colour_.data()), 0);
  EXPECT_EQ(hb_.HB_SetLineWidth(h, 0.1f), 0);
  EXPECT_EQ(hb_.HB_DrawRectangle(h, 0, 0, 100.5f, 200, 1), 0);
  EXPECT_EQ(hb_.HB_EndPage(h, 0), 0);
  EXPECT_EQ(hb_.HB_ShowPage(h), 0);
  EXPECT_EQ(hb_.HB_SendJobTrailer(h, t2.data()), 0);
  EXPECT_EQ(hb_.HB_EndJob(h), 0);
  EXPECT_EQ(hb_.HB_Finalize(h), 0);
  // The test has finalized the session itself, so the fixture must not keep the dead handle.
  session_ = nullptr;

  // The same text describes the colour record in the job's bytes and in the log, for HB_Initialize
  // and HB_SetColorParameter alike.
  const std::string colour = "colour={type=3 sel=5911,5911,6168 crc=" + test_CrcHex(colour_) + "}";
  // The printer record carries a handle as 32 bits, so the log shows the low half as a decimal
  // number.
  const std::string a = std::to_string(low(a_)), b = std::to_string(low(b_));
  const std::string start1 = "HB_StartPage B={colour=2 w=4961 h=7016 crc=" + test_CrcHex(pageB1) + "} P={handle=" + a +
                             " crc=" + test_CrcHex(printerA_) +
                             "} A={paper=9 tray=1 media=0 duplex=1 crc=" + test_CrcHex(pageA1) + "}";
  const std::string start2 = "HB_StartPage B={colour=1 w=2480 h=3508 crc=" + test_CrcHex(pageB2) + "} P={handle=" + b +
                             " crc=" + test_CrcHex(printerB_) +
                             "} A={paper=11 tray=2 media=3 duplex=0 crc=" + test_CrcHex(pageA2) + "}";
  const std::string data = "data=";
  // The log shows a counted buffer only by length and checksum, so header1 appears as data=35: and
  // eight hex digits, while the job gets the bytes themselves.
  auto counted = [&](const std::string& bytes) {
    return data + std::to_string(bytes.size()) + ":" + test_CrcHex(Bytes(bytes.begin(), bytes.end()));
  };

  // The header comes first, then BEGIN with the page values, one line for each drawing call, END,
  // SHOW and the trailer. Numbers are written in decimal, so the colour bytes 0x12, 0x34, 0x56
  // become 18,52,86.
  EXPECT_EQ(jobBytes(jobA_), header1 + "HBP BEGIN paper=9 tray=1 media=0 duplex=1 colour=2 w=4961 h=7016\n" +
                                 "HBP HB_SetColorParameter " + colour + "\n" +
                                 "HBP HB_SetAxis m=1,0,0,-1,0,7016\n"
                                 "HBP HB_SetSolidColor target=1 colour=4:18,52,86\n"
                                 "HBP HB_MovePoint x=1.5 y=-2\n"
                                 "HBP HB_AddLinePath n=2 xy=10,20,30.25,40\n"
                                 "HBP HB_DrawPath\n"
                                 "HBP HB_DrawImageMask x=0 y=0 m=1,0,0,1,0,0 width=3 height=3 polarity=1 "
                                 "rows=9:cbf43926\n"
                                 "HBP END\n"
                                 "HBP SHOW\n" +
                                 trailer1);
  // Floats are written with up to nine significant digits, enough to restore the exact value. That
  // is why 0.1f shows as 0.100000001 while 100.5 stays short.
  EXPECT_EQ(jobBytes(jobB_), header2 + "HBP BEGIN paper=11 tray=2 media=3 duplex=0 colour=1 w=2480 h=3508\n" +
                                 "HBP HB_SetColorParameter " + colour + "\n" +
                                 "HBP HB_SetLineWidth width=0.100000001\n"
                                 "HBP HB_DrawRectangle x1=0 y1=0 x2=100.5 y2=200 one=1\n"
                                 "HBP END\n"
                                 "HBP SHOW\n" +
                                 trailer2);

  // Each call takes the next number, and a warning repeats the number of the call it belongs to.
  // The 29 calls with one warning therefore give 30 lines. The second job goes on counting at 19.
  const std::vector<std::string> expected = {
      "1 HB_Initialize raster={res=600x600 set=1x2 raster=600x600 max=7200x21260 class=2 crc=" + test_CrcHex(raster_) +
          "} printer={handle=" + a + " crc=" + test_CrcHex(printerA_) +
          "} settings={w24=9 w40=5 w57=64 crc=" + test_CrcHex(settings_) + "} " + colour +
          " debug={crc=" + test_CrcHex(debug_) + "} resource={crc=" + test_CrcHex(resource_) + "} -> 1",
      "2 HB_StartJob mode=1 -> 0",
      "3 HB_SetRasterSmoothingMode a=1 b=2 -> 0",
      "4 HB_SendJobHeader " + counted(header1) + " -> 0",
      "5 HB_SetPatternResolution resolution=600 -> 0",
      "6 HB_SetLineWidth width=2.5 -> 0",
      "6 WARN drawing outside a page",
      "7 " + start1 + " -> 0",
      "8 HB_SetColorParameter " + colour + " -> 0",
      "9 HB_SetAxis m=1,0,0,-1,0,7016 -> 0",
      "10 HB_SetSolidColor target=1 colour=4:18,52,86 -> 0",
      "11 HB_MovePoint x=1.5 y=-2 -> 0",
      "12 HB_AddLinePath n=2 xy=10,20,30.25,40 -> 0",
      "13 HB_DrawPath -> 0",
      "14 HB_DrawImageMask x=0 y=0 m=1,0,0,1,0,0 width=3 height=3 polarity=1 rows=9:cbf43926 -> 0",
      "15 HB_EndPage zero=0 -> 0",
      "16 HB_ShowPage -> 0",
      "17 HB_SendJobTrailer " + counted(trailer1) + " -> 0",
      "18 HB_EndJob -> 0",
      "19 HB_StartJob mode=1 -> 0",
      "20 HB_SendJobHeader " + counted(header2) + " -> 0",
      "21 " + start2 + " -> 0",
      "22 HB_SetColorParameter " + colour + " -> 0",
      "23 HB_SetLineWidth width=0.100000001 -> 0",
      "24 HB_DrawRectangle x1=0 y1=0 x2=100.5 y2=200 one=1 -> 0",
      "25 HB_EndPage zero=0 -> 0",
      "26 HB_ShowPage -> 0",
      "27 HB_SendJobTrailer " + counted(trailer2) + " -> 0",
      "28 HB_EndJob -> 0",
      "29 HB_Finalize -> 0",
  };
  EXPECT_EQ(test_Join(logLines()), test_Join(expected));

  // Each piece went out in its own WritePrinter call.
  EXPECT_EQ(plat_SpoolerGetJobWrites(jobA_, nullptr, 0), 12u);
  // Header, BEGIN, three drawing lines, END, SHOW and trailer make 8. The first job has seven
  // drawing lines, which makes its 12.
  EXPECT_EQ(plat_SpoolerGetJobWrites(jobB_, nullptr, 0), 8u);
}

// With no page to release them, the header and then the trailer are held until HB_EndJob. They go
// to handle a, the one in the printer record the session was opened with.
TEST_F(BandcodecTest, AJobWithoutPagesWritesItsBytesInOrderAtItsEnd) {
  HB_HANDLE h = initialize();
  ASSERT_NE(h, nullptr);
  const Bytes header = test_Counted("HEAD;"), trailer = test_Counted("TAIL;");
  EXPECT_EQ(hb_.HB_StartJob(h, 0), 0);
  EXPECT_EQ(hb_.HB_SendJobHeader(h, header.data()), 0);
  EXPECT_EQ(hb_.HB_SendJobTrailer(h, trailer.data()), 0);
  // Still empty after the trailer: the trailer does not push the held header out.
  EXPECT_EQ(jobBytes(jobA_), "");
  EXPECT_EQ(hb_.HB_EndJob(h), 0);
  EXPECT_EQ(jobBytes(jobA_), "HEAD;TAIL;");
  // The held pieces leave together in a single WritePrinter call, unlike in a job with pages,
  // where each piece has its own.
  EXPECT_EQ(plat_SpoolerGetJobWrites(jobA_, nullptr, 0), 1u);
}

// Calls in the wrong order or with an odd argument answer 0 and are only warned about in the log,
// so a caller that checks results alone does not notice them.
TEST_F(BandcodecTest, HarmlessMisuseIsWarnedAndSucceeds) {
  HB_HANDLE h = initialize();
  ASSERT_NE(h, nullptr);
  const Bytes trailer = test_Counted("T");
  EXPECT_EQ(hb_.HB_InitPath(h), 0);                        // drawing before any page
  EXPECT_EQ(hb_.HB_SendJobTrailer(h, trailer.data()), 0);  // no job, no header
  // One call can draw two warnings: the argument is not 0, and no page is open.
  EXPECT_EQ(hb_.HB_EndPage(h, 3), 0);
  EXPECT_EQ(hb_.HB_ShowPage(h), 0);
  EXPECT_EQ(hb_.HB_EndJob(h), 0);
  EXPECT_EQ(hb_.HB_GetMemSize(h), 0);
  // This job is left open on purpose, so that HB_Finalize has something to warn about.
  EXPECT_EQ(hb_.HB_StartJob(h, 0), 0);
  EXPECT_EQ(hb_.HB_Finalize(h), 0);
  session_ = nullptr;
  // Even without a job or a header, the trailer's byte reaches the spooler.
  EXPECT_EQ(jobBytes(jobA_), "T");
  const std::vector<std::string> lines = logLines();
  // The first entry is taken from the log itself, since the HB_Initialize line is checked in full
  // elsewhere. The test for an empty log keeps a failure from reading past the end.
  const std::vector<std::string> expected = {
      lines.empty() ? std::string() : lines[0],
      "2 HB_InitPath -> 0",
      "2 WARN drawing outside a page",
      "3 HB_SendJobTrailer data=1:" + test_CrcHex(Bytes{'T'}) + " -> 0",
      "3 WARN trailer without a header",
      "4 HB_EndPage zero=3 -> 0",
      "4 WARN argument not 0",
      "4 WARN no page open",
      "5 HB_ShowPage -> 0",
      "5 WARN no page to show",
      "6 HB_EndJob -> 0",
      "6 WARN no job open",
      "7 HB_GetMemSize -> 0",
      "7 WARN entry not used",
      "8 HB_StartJob mode=0 -> 0",
      "9 HB_Finalize -> 0",
      "9 WARN job not ended",
  };
  EXPECT_EQ(test_Join(lines), test_Join(expected));
}

// A control line holds an entry's name, which of its calls to catch (* for every one) and the
// result to give. The call is then answered without doing its work, and its log line ends in
// "injected".
TEST_F(BandcodecTest, ControlFileInjectsResults) {
  control("HB_SetLineWidth 2 -7\nHB_StartPage * -1\n\nHB_Nothing 1 0\nHB_EndJob x 1\nHB_ShowPage 1 5\n");
  HB_HANDLE h = initialize();
  ASSERT_NE(h, nullptr);
  const Bytes pageA = test_PageA(9, 1, 0, 0), pageB = test_PageB(1, 10, 20);
  EXPECT_EQ(hb_.HB_StartJob(h, 0), 0);
  EXPECT_EQ(hb_.HB_StartPage(h, pageB.data(), printerA_.data(), pageA.data()), -1);
  EXPECT_EQ(hb_.HB_StartPage(h, pageB.data(), printerA_.data(), pageA.data()), -1);
  EXPECT_EQ(hb_.HB_SetLineWidth(h, 1), 0);
  // Calls are counted for each entry separately: this is the second HB_SetLineWidth but the sixth
  // call in the log.
  EXPECT_EQ(hb_.HB_SetLineWidth(h, 2), -7);
  EXPECT_EQ(hb_.HB_SetLineWidth(h, 3), 0);
  // A positive result is handed back unchanged too, so an injected value need not be a failure.
  EXPECT_EQ(hb_.HB_ShowPage(h), 5);
  // Its control line was ignored, so the call gives its normal result.
  EXPECT_EQ(hb_.HB_EndJob(h), 0);
  // The injected page starts did nothing: no page, no bytes.
  EXPECT_EQ(jobBytes(jobA_), "");
  const std::vector<std::string> lines = logLines();
  // Nine calls take nine lines. Two ignored control lines and two warnings for the HB_SetLineWidth
  // calls that were really carried out bring the log to 13.
  ASSERT_EQ(lines.size(), 13u) << test_Join(lines);
  // Both control warnings bear the number 1, that of HB_Initialize, during which the file is read.
  EXPECT_EQ(lines[1], "1 WARN control line 4 ignored");
  EXPECT_EQ(lines[2], "1 WARN control line 5 ignored");
  EXPECT_EQ(lines[4].substr(0, 15), "3 HB_StartPage ");
  EXPECT_EQ(lines[4].substr(lines[4].size() - 15), " -> -1 injected");
  EXPECT_EQ(lines[6], "5 HB_SetLineWidth width=1 -> 0");
  EXPECT_EQ(lines[7], "5 WARN drawing outside a page");
  // No warning follows this one although no page is open, because an injected call skips that
  // check as well.
  EXPECT_EQ(lines[8], "6 HB_SetLineWidth width=2 -> -7 injected");
  EXPECT_EQ(lines[11], "8 HB_ShowPage -> 5 injected");
}

// The records are good here, so the null handle comes from the control file alone. The mark at the
// end of the line tells it from a refusal such as those in BandcodecSizeTest.
TEST_F(BandcodecTest, InjectedZeroFailsTheInitialize) {
  control("HB_Initialize 1 0\n");
  EXPECT_EQ(initialize(), nullptr);
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 14), " -> 0 injected");
}

// A whole job with one page runs quietly. The calls answer 0 as usual, but neither BEGIN, the
// path, END nor SHOW reaches the spooler, only the header and the trailer.
TEST_F(BandcodecTest, QuietKeepsOnlyTheJobData) {
  control("quiet\n");
  HB_HANDLE h = initialize();
  ASSERT_NE(h, nullptr);
  const Bytes header = test_Counted("H"), trailer = test_Counted("T");
  const Bytes pageA = test_PageA(9, 1, 0, 0), pageB = test_PageB(1, 10, 20);
  EXPECT_EQ(hb_.HB_StartJob(h, 0), 0);
  EXPECT_EQ(hb_.HB_SendJobHeader(h, header.data()), 0);
  EXPECT_EQ(hb_.HB_StartPage(h, pageB.data(), printerA_.data(), pageA.data()), 0);
  EXPECT_EQ(hb_.HB_DrawPath(h), 0);
  EXPECT_EQ(hb_.HB_EndPage(h, 0), 0);
  EXPECT_EQ(hb_.HB_ShowPage(h), 0);
  EXPECT_EQ(hb_.HB_SendJobTrailer(h, trailer.data()), 0);
  EXPECT_EQ(hb_.HB_EndJob(h), 0);
  EXPECT_EQ(jobBytes(jobA_), "HT");
  EXPECT_TRUE(logLines().empty());
}

// A write that fails, or that takes fewer bytes than asked, must turn the call's result into -1.
// The session stays usable afterwards, and the next call writes again.
TEST_F(BandcodecTest, SpoolerFailureFailsTheCall) {
  HB_HANDLE h = initialize();
  ASSERT_NE(h, nullptr);
  const Bytes header = test_Counted("H");
  const Bytes pageA = test_PageA(9, 1, 0, 0), pageB = test_PageB(1, 10, 20);
  EXPECT_EQ(hb_.HB_StartJob(h, 0), 0);
  EXPECT_EQ(hb_.HB_SendJobHeader(h, header.data()), 0);
  plat_SpoolerShortWrite(1, 0);
  EXPECT_EQ(hb_.HB_StartPage(h, pageB.data(), printerA_.data(), pageA.data()), -1);
  // Armed for one write only, so the first HB_DrawPath fails and the second goes through.
  plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, 1, 0);
  EXPECT_EQ(hb_.HB_DrawPath(h), -1);
  EXPECT_EQ(hb_.HB_DrawPath(h), 0);
  // A page whose printer record names a closed handle cannot be written.
  Bytes dead = test_PrinterRecord(0x7FFFFFFC);
  EXPECT_EQ(hb_.HB_StartPage(h, pageB.data(), dead.data(), pageA.data()), -1);
  // The held header was the piece that took 0 bytes, so H is missing. BEGIN was still written
  // after it, and of the two path lines only the second arrived.
  EXPECT_EQ(jobBytes(jobA_), "HBP BEGIN paper=9 tray=1 media=0 duplex=0 colour=1 w=10 h=20\nHBP HB_DrawPath\n");
  std::vector<std::string> lines = logLines();
  ASSERT_GE(lines.size(), 6u);
  // The page start is call 4 and stands at index 3, as none of the calls before it drew a warning.
  EXPECT_EQ(lines[3].substr(lines[3].size() - 6), " -> -1");
  EXPECT_EQ(lines[4], "5 HB_DrawPath -> -1");
  EXPECT_EQ(lines[5], "6 HB_DrawPath -> 0");
}

// Refused arguments give -1 and are still logged, with the bad part marked as null, bad or ?.
// Nothing reaches the job.
TEST_F(BandcodecTest, BadArgumentsAndHandlesAnswerMinusOne) {
  HB_HANDLE h = initialize();
  ASSERT_NE(h, nullptr);
  const Bytes pageA = test_PageA(9, 1, 0, 0), pageB = test_PageB(1, 10, 20);
  Bytes shortB = pageB;
  test_Put32(shortB, 0, 16);
  Bytes badCounted = test_Counted("abc");
  // The total says 10 while the length stays 3, and the log shows both numbers.
  test_Put32(badCounted, 0, 10);
  // A single byte is enough for colour kind 3, which reads one component, whereas kind 4 above
  // reads three.
  const uint8_t grey = 0x80;
  Bytes font(12, 0);
  // The total at offset 4 says 4, less than the 8 bytes needed to hold that word itself.
  test_Put32(font, 4, 4);
  EXPECT_EQ(hb_.HB_StartPage(h, shortB.data(), printerA_.data(), pageA.data()), -1);
  EXPECT_EQ(hb_.HB_StartPage(h, pageB.data(), printerA_.data(), nullptr), -1);
  EXPECT_EQ(hb_.HB_SendJobHeader(h, badCounted.data()), -1);
  EXPECT_EQ(hb_.HB_SendJobHeader(h, nullptr), -1);
  EXPECT_EQ(hb_.HB_SetAxis(h, nullptr), -1);
  EXPECT_EQ(hb_.HB_AddLinePath(h, 1, nullptr), -1);
  EXPECT_EQ(hb_.HB_AddLinePath(h, 0, nullptr), 0);  // nothing to read
  EXPECT_EQ(hb_.HB_SetSolidColor(h, 0, 5, &grey), -1);
  EXPECT_EQ(hb_.HB_SetSolidColor(h, 0, 3, &grey), 0);
  EXPECT_EQ(hb_.HB_SetRectangleClip(h, 1, nullptr, nullptr), -1);
  EXPECT_EQ(hb_.HB_DrawDataFont(h, 0, 0, 1, font.data()), -1);
  EXPECT_EQ(hb_.HB_DrawImage(h, 0, 0, nullptr, 1, 1, 0, 0, 0, 1, 2, 0, 0, 0, nullptr, 0, 8, 0, 3, nullptr, nullptr, 0),
            -1);
  // Handle 7 was never given out, and the matrix is null as well. The call is logged like the
  // others, and a warning names the handle.
  EXPECT_EQ(hb_.HB_SetAxis(reinterpret_cast<HB_HANDLE>(7), nullptr), -1);
  EXPECT_EQ(hb_.HB_Finalize(reinterpret_cast<HB_HANDLE>(7)), -1);
  EXPECT_EQ(jobBytes(jobA_), "");
  const std::vector<std::string> lines = logLines();
  // Fifteen calls and four warnings. Indexes 8 and 11 warn of the two drawing calls that were
  // accepted with no page open, 16 and 18 of the unknown handle. A drawing call refused for its
  // arguments gets no such warning.
  ASSERT_EQ(lines.size(), 19u) << test_Join(lines);
  EXPECT_EQ(lines[1], "2 HB_StartPage B={size=16 bad} P={handle=" + std::to_string(low(a_)) +
                          " crc=" + test_CrcHex(printerA_) +
                          "} A={paper=9 tray=1 media=0 duplex=0 crc=" + test_CrcHex(pageA) + "} -> -1");
  EXPECT_EQ(lines[3], "4 HB_SendJobHeader data={total=10 length=3 bad} -> -1");
  EXPECT_EQ(lines[4], "5 HB_SendJobHeader data=null -> -1");
  EXPECT_EQ(lines[5], "6 HB_SetAxis m=null -> -1");
  EXPECT_EQ(lines[7], "8 HB_AddLinePath n=0 xy= -> 0");
  // The kind is unknown, so there is no telling how many bytes to read, and the log shows a
  // question mark in their place.
  EXPECT_EQ(lines[9], "9 HB_SetSolidColor target=0 colour=5:? -> -1");
  EXPECT_EQ(lines[10], "10 HB_SetSolidColor target=0 colour=3:128 -> 0");
  EXPECT_EQ(lines[13], "12 HB_DrawDataFont x=0 y=0 value=1 block={total=4 bad} -> -1");
  EXPECT_NE(lines[14].find(" imagerows=null zero=0 -> -1"), std::string::npos);
  EXPECT_EQ(lines[15], "14 HB_SetAxis m=null -> -1");
  EXPECT_EQ(lines[16], "14 WARN unknown handle 7");
  EXPECT_EQ(lines[18], "15 WARN unknown handle 7");
}

// Two sessions are open at once with handles 1 and 2. After a reload of the module the handles
// start at 1 again, while the log keeps counting.
TEST_F(BandcodecTest, SequenceNumbersGoOnAcrossSessions) {
  HB_HANDLE first = initialize();
  ASSERT_EQ(first, reinterpret_cast<HB_HANDLE>(1));
  HB_HANDLE second = hb_.HB_Initialize(raster_.data(), printerB_.data(), settings_.data(), colour_.data(),
                                       debug_.data(), resource_.data());
  ASSERT_EQ(second, reinterpret_cast<HB_HANDLE>(2));
  EXPECT_EQ(hb_.HB_Finalize(first), 0);
  EXPECT_EQ(hb_.HB_Finalize(second), 0);
  session_ = nullptr;
  // The stand-in is unloaded and loaded again; the log numbering goes on.
  ASSERT_TRUE(FreeLibrary(module_));
  // The old entry pointers led into the unloaded module, so module_ and hb_ must be renewed
  // together before the next call.
  module_ = LoadLibraryW(u"bandcodec.dll");
  ASSERT_EQ(test_BindEntries(module_, &hb_), HB_ENTRY_COUNT);
  EXPECT_EQ(initialize(), reinterpret_cast<HB_HANDLE>(1));
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "3 HB_Finalize -> 0");
  // Two starts and two ends came before, so the first call after the reload is number 5.
  EXPECT_EQ(lines[4].substr(0, 16), "5 HB_Initialize ");
  EXPECT_EQ(lines[4].substr(lines[4].size() - 5), " -> 1");
}

}  // namespace
