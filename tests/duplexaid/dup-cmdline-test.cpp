// The command line: the argument text after the program's path, the
// options as the program reads them, and the job record made of them with
// its job event.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "dup-fixture.h"

namespace {

TEST(DupArgumentText, PathTokenAndTheBlanksAfterIt) {
  struct Case {
    const char16_t* line;
    const char16_t* text;
  };
  static constexpr Case kCases[] = {
      {u"\"c:\\drv\\duplexaid.exe\" /ID:5 /PNAME:A B", u"/ID:5 /PNAME:A B"},
      {u"\"c:\\Program Files\\drv\\duplexaid.exe\"   /ID:5", u"/ID:5"},
      {u"c:\\drv\\duplexaid.exe /ID:5 /LOCALE:1041", u"/ID:5 /LOCALE:1041"},
      {u"c:\\drv\\duplexaid.exe", u""},
      {u"\"c:\\drv\\duplexaid.exe\"", u""},
      {u"\"c:\\drv\\duplexaid.exe\"    ", u""},
      {u"  c:\\drv\\duplexaid.exe\t/ID:1", u"/ID:1"},
      {u"\"c:\\unclosed /ID:1", u""},
      {u"", u""},
  };
  for (const Case& c : kCases) EXPECT_EQ(dup_ArgumentText(c.line), c.text) << dup_U(c.line);
}

// The fields a line gives, or "dropped" (no ID).
struct LineCase {
  const char* text;
  bool dropped;
  LONG id;
  const char* event;  // the job event's name after "Global\DLJOB:"
  LANGID language;
  DWORD tray;
  DWORD duplex;
  const char* printer;
};

constexpr LineCase kLines[] = {
    // As the user-interface module writes it.
    {"/ID:15 /LOCALE:1033 /TRAY:4 /PNAME:Orim Office /DUPLEX:2", false, 15, "15", 1033, 4, 2, "Orim Office"},
    {"/ID:7 /LOCALE:1041 /TRAY:1 /PNAME:P /DUPLEX:3", false, 7, "7", 1041, 1, 3, "P"},
    // Option names without regard to case; /PNAME: with it.
    {"/id:3 /locale:1041 /tray:4 /duplex:2 /pname:Lower", false, 3, "3", 1041, 4, 2, "DUMMY"},
    {"/Id:3 /PNAME:Upper", false, 3, "3", 1033, 1, 1, "Upper"},
    // Inner blanks kept, the one before the next option taken away.
    {"/ID:1 /PNAME:My  Printer 2 /DUPLEX:2", false, 1, "1", 1033, 1, 2, "My  Printer 2"},
    // The name as the last option runs to the end, blanks included.
    {"/ID:1 /DUPLEX:2 /PNAME:Last One  ", false, 1, "1", 1033, 1, 2, "Last One  "},
    // ID, DUPLEX, PNAME, TRAY: the name ends before /TRAY:, which is read.
    {"/ID:2 /DUPLEX:2 /PNAME:Mid /TRAY:4", false, 2, "2", 1033, 4, 2, "Mid"},
    // The first of the list that comes anywhere behind the name wins.
    {"/PNAME:First /TRAY:4 /ID:9", false, 9, "9", 1033, 4, 1, "First /TRAY:4"},
    // Only a blank in front of the option goes; a name that ends up empty is missing.
    {"/PNAME:A/TRAY:4/ID:5", false, 5, "5", 1033, 4, 1, "A/TRAY:4"},
    {"/PNAME:/ID:5", false, 5, "5", 1033, 1, 1, "DUMMY"},
    {"/PNAME: /ID:5", false, 5, "5", 1033, 1, 1, "DUMMY"},
    // Languages by their primary language.
    {"/ID:1 /LOCALE:2057", false, 1, "1", 1033, 1, 1, "DUMMY"},
    {"/ID:1 /LOCALE:1036", false, 1, "1", 1033, 1, 1, "DUMMY"},
    {"/ID:1 /LOCALE:1041", false, 1, "1", 1041, 1, 1, "DUMMY"},
    {"/ID:1 /LOCALE:x", false, 1, "1", 1033, 1, 1, "DUMMY"},
    // Values not accepted fall back.
    {"/ID:1 /TRAY:2 /DUPLEX:0", false, 1, "1", 1033, 1, 1, "DUMMY"},
    {"/ID:1 /DUPLEX:4", false, 1, "1", 1033, 1, 1, "DUMMY"},
    {"/ID:1 /TRAY:-4 /DUPLEX:+3", false, 1, "1", 1033, 1, 3, "DUMMY"},
    // Numbers: white space, sign, digits to the first other character.
    {"/ID: 12abc /TRAY: 4x", false, 12, " 12abc", 1033, 4, 1, "DUMMY"},
    {"/ID:x", false, 0, "x", 1033, 1, 1, "DUMMY"},
    // Leading zeros stay in the event's name, not in the number.
    {"/ID:0015   /TRAY:4", false, 15, "0015", 1033, 4, 1, "DUMMY"},
    // A later piece replaces an earlier one.
    {"/ID:1 /ID:2 /TRAY:4 /TRAY:1 /LOCALE:1041 /LOCALE:1033", false, 2, "2", 1033, 1, 1, "DUMMY"},
    // An accepted value is not undone by a later one that is not.
    {"/ID:1 /TRAY:4 /TRAY:9", false, 1, "1", 1033, 4, 1, "DUMMY"},
    // Empty pieces are skipped; other options do nothing.
    {"//ID:4///OTHER:1 /", false, 4, "4", 1033, 1, 1, "DUMMY"},
    // Without an ID the line is dropped.
    {"/LOCALE:1033 /TRAY:4 /PNAME:P /DUPLEX:2", true, 0, "", 0, 0, 0, ""},
    {"/IDENT:5", true, 0, "", 0, 0, 0, ""},
    {"ID:5", false, 5, "5", 1033, 1, 1, "DUMMY"},
    {"", true, 0, "", 0, 0, 0, ""},
};

class DupCommandLineTest : public MachineTest {};

TEST_F(DupCommandLineTest, LinesGiveJobRecordsOrAreDropped) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.text);
    std::u16string printer;
    DupJobNode* job = dup_JobCreate(dup_ParseCommandLine(dup_W(c.text)), &printer);
    if (c.dropped) {
      EXPECT_EQ(job, nullptr);
      continue;
    }
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->jobId, c.id);
    EXPECT_EQ(job->language, c.language);
    EXPECT_EQ(job->tray, c.tray);
    EXPECT_EQ(job->duplex, c.duplex);
    EXPECT_EQ(dup_U(printer), c.printer);
    EXPECT_EQ(job->seen, 0u);
    EXPECT_EQ(job->jobGuide, nullptr);
    EXPECT_EQ(job->closedByUser, 0u);
    EXPECT_EQ(job->next, nullptr);
    // The job event is manual reset, not set, and named by the ID text.
    ASSERT_NE(job->jobEvent, nullptr);
    const std::u16string name = u"Global\\DLJOB:" + dup_W(c.event);
    HANDLE opened = OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_TIMEOUT);
    SetEvent(opened);
    EXPECT_EQ(WaitForSingleObject(job->jobEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(job->jobEvent, 0), WAIT_OBJECT_0) << "manual reset";
    CloseHandle(opened);
    dup_JobFree(job);
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, name.c_str()), nullptr) << "freed with the record";
  }
}

TEST_F(DupCommandLineTest, AnIdTheNameSpaceRefusesGivesNoEvent) {
  std::u16string printer;
  DupJobNode* job = dup_JobCreate(dup_ParseCommandLine(u"/ID:3\\4 /DUPLEX:2"), &printer);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->jobId, 3);
  EXPECT_EQ(job->jobEvent, nullptr);
  dup_JobFree(job);
  // A name that would climb out of its folder stays inside it.
  job = dup_JobCreate(dup_ParseCommandLine(u"/ID:../../x /DUPLEX:2"), &printer);
  ASSERT_NE(job, nullptr);
  EXPECT_NE(job->jobEvent, nullptr);
  EXPECT_TRUE(test_ReadHostFile(rootPath("x.obj")).empty());
  dup_JobFree(job);
}

TEST_F(DupCommandLineTest, ObjectDescriptorLetsEveryoneIn) {
  DupObjectAttributes attributes;
  ASSERT_TRUE(dup_MakeObjectAttributes(&attributes));
  EXPECT_EQ(attributes.attributes.nLength, sizeof(SECURITY_ATTRIBUTES));
  SECURITY_DESCRIPTOR_RELATIVE head;
  std::memcpy(&head, attributes.descriptor, sizeof head);
  EXPECT_EQ(head.Control, SE_SELF_RELATIVE | SE_DACL_PRESENT);
  EXPECT_EQ(head.Owner, 0u);
  EXPECT_NE(head.Group, 0u);
  EXPECT_NE(head.Dacl, 0u);
  HANDLE event = CreateEventW(&attributes.attributes, TRUE, FALSE, u"Global\\DLJOB:77");
  dup_FreeObjectAttributes(&attributes);
  EXPECT_EQ(attributes.descriptor, nullptr);
  ASSERT_NE(event, nullptr);
  struct stat info;
  ASSERT_EQ(stat(rootPath("objects/Global/DLJOB%003a77.obj").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666u);
  CloseHandle(event);
}

}  // namespace
