// The job information block: every offset for a normal, a delayed and a
// fax job, the user name, the mode codes and the fax destination texts.
#include <gtest/gtest.h>

#include <cstring>

#include "common/jobinfo.h"
#include "common/module.h"
#include "fax-data.h"
#include "pjl-fixture.h"

namespace {

// A test changes settings on the open printer, takes a source() and passes it to job_FillJobInfo,
// which fills both the raw block and the record. Where expected() is used, the block is compared
// over its whole length, so a stray byte between two texts fails the test.
class JobInfoTest : public PjlTest {
 protected:
  void SetUp() override {
    PjlTest::SetUp();
    // A fatal failure here makes the framework skip the test body, so tests may rely on the
    // session and settings being there.
    ASSERT_TRUE(open("PJLA.DDD"));
  }
  // The source holds pointers to the fixture's buffers and session, so it must be taken again
  // after another open(). Fields not set here stay zero or null: no fax data, no given user name,
  // and no explicit printer or port name.
  JobInfoSource source() {
    JobInfoSource s{};
    s.resources = cmn_GetResourceModule();
    s.printer = printer_;
    s.session = session_;
    s.devmode = dm();
    s.printerData = pd();
    s.documentName = u"Report";
    return s;
  }
  // The expected block: texts at their offsets, zeros elsewhere.
  static std::vector<BYTE> expected(const std::vector<std::pair<DWORD, std::string>>& texts) {
    // The zero fill also supplies the terminator after each text, because only text.size() bytes
    // are copied in.
    std::vector<BYTE> b(JOB_INFO_BYTES, 0);
    for (const auto& [at, text] : texts) memcpy(b.data() + at, text.data(), text.size());
    return b;
  }
  // A vector lets EXPECT_EQ compare contents; two plain arrays would be compared by address.
  static std::vector<BYTE> bytes(const JobInfoBlock& block) {
    return std::vector<BYTE>(block.bytes, block.bytes + JOB_INFO_BYTES);
  }
};

TEST_F(JobInfoTest, NormalJob) {
  ASSERT_TRUE(set(334, 1));
  ASSERT_TRUE(set(320, 2));
  JobInfoSource s = source();
  JobInfoBlock block;
  JobInfoRecord record;
  ASSERT_TRUE(job_FillJobInfo(&s, &block, &record));
  EXPECT_EQ(bytes(block), expected({{JOB_OFF_JOBNAME, "Main Output"},
                                    {JOB_OFF_PORT, "LPT1:"},
                                    {JOB_OFF_DOCUMENT, "Report"},
                                    {JOB_OFF_PRINTER, "PJL Printer 1"},
                                    {JOB_OFF_USER, "user"}}));
  EXPECT_EQ(record.mode, 3u);
  EXPECT_EQ(record.faxFlag, 0);
  EXPECT_TRUE(record.finishing);
  EXPECT_EQ(record.faxName, nullptr);
  EXPECT_STREQ(record.jobName, "Main Output");
  char id[65] = {};
  // Building reports 0 here, while the result of sending depends on the module: 1 without
  // DRV_MODULE_GFX, 0 with it.
  EXPECT_EQ(job_BuildJobInfo(&s, id), 0u);
#if !defined(DRV_MODULE_GFX)
  EXPECT_EQ(job_IsMonitorActive(), 0);
  EXPECT_EQ(job_SendJobInfo(&record, id), 1u);
#else
  EXPECT_EQ(job_SendJobInfo(&record, id), 0u);
#endif
}

// Setting 336 wins over 334: with 334 at 1, the mode is 8 and the name is the text of 338 when 336
// is 1, but mode 3 and "Main Output" when it is 0. Kind 3 joins "Box", the separator and the text
// of 435 into "Box - 0042". Kinds 0 and 7 both give mode 0.
TEST_F(JobInfoTest, ModeCodesAndJobNames) {
  ASSERT_TRUE(setText(338, u"Secure"));
  ASSERT_TRUE(setText(435, u"0042"));
#if defined(DRV_MODULE_GFX)
  const char* separator = " - ";  // string 12
#else
  const char* separator = " - ";  // string 5144
#endif
  const struct {
    long hold, kind;
    DWORD mode;
    std::string name;
  } cases[] = {
      {1, 1, 8, "Secure"}, {0, 1, 3, "Main Output"}, {0, 2, 4, "Main Output"},
      {0, 3, 9, std::string("Box") + separator + "0042"}, {0, 4, 5, "Main Output"}, {0, 0, 0, "Main Output"},
      {0, 7, 0, "Main Output"},
  };
  // Settings persist from one row to the next, so each pass writes both 336 and 334.
  for (const auto& c : cases) {
    ASSERT_TRUE(set(336, c.hold));
    ASSERT_TRUE(set(334, c.kind));
    ASSERT_TRUE(set(451, 21));
    ASSERT_TRUE(set(452, 45));
    JobInfoSource s = source();
    JobInfoBlock block;
    JobInfoRecord record;
    ASSERT_TRUE(job_FillJobInfo(&s, &block, &record));
    EXPECT_EQ(record.mode, c.mode) << c.kind;
    EXPECT_EQ(std::string(record.jobName), c.name) << c.kind;
    // Kind 4 gives mode 5, the delayed job. The time 21:45 is set for each row but checked only
    // here.
    if (c.mode == 5) {
      EXPECT_EQ(record.hour, 21);
      EXPECT_EQ(record.minute, 45);
      // The time appears only in the record; the block has the same five texts as a normal job.
      EXPECT_EQ(bytes(block), expected({{JOB_OFF_JOBNAME, "Main Output"},
                                        {JOB_OFF_PORT, "LPT1:"},
                                        {JOB_OFF_DOCUMENT, "Report"},
                                        {JOB_OFF_PRINTER, "PJL Printer 1"},
                                        {JOB_OFF_USER, "user"}}));
    }
  }
}

// Kinds 1 and 4 take the text of 5121, kinds 5 and 6 that of 5150. Kind 0 prefers the given name,
// then the logon name, and turns the logon name SYSTEM into "UnknownUser".
TEST_F(JobInfoTest, UserNames) {
  // Both texts are filled for all rows and differ, so reading the wrong setting shows up in the
  // result.
  ASSERT_TRUE(setText(5121, u"owner5121"));
  ASSERT_TRUE(setText(5150, u"owner5150"));
  const struct {
    long kind;
    const char16_t* logon;
    const char16_t* given;
    const char* user;
  } cases[] = {{1, u"user", nullptr, "owner5121"}, {4, u"user", nullptr, "owner5121"},
               {5, u"user", nullptr, "owner5150"}, {6, u"user", nullptr, "owner5150"},
               {0, u"user", u"given", "given"},    {0, u"erin", nullptr, "erin"},
               {0, u"SYSTEM", nullptr, "UnknownUser"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(set(5127, c.kind));
    plat_SetUserName(c.logon);
    JobInfoSource s = source();
    s.userName = c.given;
    JobInfoBlock block;
    JobInfoRecord record;
    ASSERT_TRUE(job_FillJobInfo(&s, &block, &record));
    EXPECT_STREQ(reinterpret_cast<const char*>(block.bytes + JOB_OFF_USER), c.user) << c.kind;
  }
}

TEST_F(JobInfoTest, FaxJob) {
  TestFaxDestination d;
  // With three destinations the name is cut to its first 20 bytes, "Abcdefghijklmnopqrst", and "
  // +2" counts the other two.
  d.name = u"Abcdefghijklmnopqrstuvwxyz";  // 26 bytes
  d.number = u"0312345678";
  std::vector<BYTE> data = test_FaxData({d, d, d});
  // With 1800 at 1 the fax job gets mode 6; at 0, further down, it gets mode 1.
  ASSERT_TRUE(set(1800, 1));
  ASSERT_TRUE(set(381, 0));
  JobInfoSource s = source();
  s.faxData = data.data();
  s.faxSize = static_cast<DWORD>(data.size());
  s.faxCount = 3;
  s.printerName = u"Explicit";
  s.portName = u"FILE:";
  JobInfoBlock block;
  JobInfoRecord record;
  ASSERT_TRUE(job_FillJobInfo(&s, &block, &record));
  // String 5139 " +%d" at byte 20; the number gets string 5142.
  EXPECT_EQ(bytes(block), expected({{JOB_OFF_PORT, "FILE:"},
                                    {JOB_OFF_DOCUMENT, "Report"},
                                    {JOB_OFF_PRINTER, "Explicit"},
                                    {JOB_OFF_USER, "user"},
                                    {JOB_OFF_FAXNAME, "Abcdefghijklmnopqrst +2"},
                                    {JOB_OFF_FAXNUMBER, "0312345678 and others"}}));
  EXPECT_EQ(record.mode, 6u);
  EXPECT_EQ(record.faxFlag, 1);
  // A fax job has no job name: the pointer is null and the block has no text at that offset.
  EXPECT_EQ(record.jobName, nullptr);
  EXPECT_FALSE(record.finishing);
  // One destination, a short name and an address kind of 1.
  TestFaxDestination e;
  e.addressKind = 1;
  e.name = u"Bob";
  // Forty digits are more than the field takes. With the "FAX " prefix that address kind 1 brings,
  // 27 digits remain, 31 characters in all.
  e.number = std::u16string(40, u'7');
  data = test_FaxData({e});
  ASSERT_TRUE(set(1800, 0));
  // The data vector has been replaced, so the pointer and size must be refreshed before the next
  // fill.
  s.faxData = data.data();
  s.faxSize = static_cast<DWORD>(data.size());
  s.faxCount = 1;
  ASSERT_TRUE(job_FillJobInfo(&s, &block, &record));
  EXPECT_EQ(record.mode, 1u);
  EXPECT_STREQ(record.faxName, "Bob");
  EXPECT_EQ(std::string(record.faxNumber), "FAX " + std::string(27, '7'));
  // A fax to 2 with a short name: string 5140 behind the name.
  data = test_FaxData({e, e});
  s.faxData = data.data();
  s.faxSize = static_cast<DWORD>(data.size());
  s.faxCount = 2;
  ASSERT_TRUE(job_FillJobInfo(&s, &block, &record));
  EXPECT_STREQ(record.faxName, "Bob and 1 more");
  // The long number takes the short ending " +" where the ten-digit one had " and others", and 21
  // digits are kept in front of it.
  EXPECT_EQ(std::string(record.faxNumber), "FAX " + std::string(21, '7') + " +");
  // A destination the data does not hold fails.
  s.faxIndex = 5;
  // The data holds two destinations, so index 5 is out of range; the earlier fills used index 0.
  EXPECT_FALSE(job_FillJobInfo(&s, &block, &record));
}

}  // namespace
