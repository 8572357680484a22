/*
 * Prints a one-page empty document on two printers, checks only the GDI return values and writes
 * the logs to standard output for reading by eye.
 */
#include "uicore-fixture.h"

TEST_F(DocEventTest, Smoke) {
  addRecPrinter();
  HDC dc = CreateDCW(nullptr, kRecPrinter, nullptr, nullptr);
  // Dumped before the assertion, since a null context ends the test there and the later dumps
  // would never run.
  for (auto& l : logLines("docevents.log")) std::printf("%s\n", l.c_str());
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW info{sizeof(DOCINFOW), u"Smoke", nullptr, nullptr, 0};
  // StartDocW returns a job identifier, so any positive number passes; EXPECT lets a failure still
  // reach DeleteDC.
  EXPECT_GT(StartDocW(dc, &info), 0);
  EXPECT_EQ(StartPage(dc), 1);
  EXPECT_EQ(EndPage(dc), 1);
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_TRUE(DeleteDC(dc));
  for (auto& l : logLines("docevents.log")) std::printf("%s\n", l.c_str());
  for (auto& e : escapes()) std::printf("0x%04X in=%u out=%u -> %d\n", e.code, e.in, e.out, e.result);
}

TEST_F(DocEventTest, SmokeGfx) {
  HDC dc = CreateDCW(nullptr, kSamplePrinter, nullptr, nullptr);
  for (auto& l : logLines("docevents.log")) std::printf("%s\n", l.c_str());
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW info{sizeof(DOCINFOW), u"Smoke", nullptr, nullptr, 0};
  EXPECT_GT(StartDocW(dc, &info), 0);
  EXPECT_EQ(StartPage(dc), 1);
  EXPECT_EQ(EndPage(dc), 1);
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_TRUE(DeleteDC(dc));
  for (auto& l : logLines("docevents.log")) std::printf("%s\n", l.c_str());
  std::printf("%s\n", test_ReadHostFile(rootPath("log/process.log")).c_str());
}
