// Device contexts and job contexts through the installed modules: the
// margin block reaching the graphics module's device information, resets
// inside a document, two device contexts on one printer handle, and many
// threads at once.
#include <cstring>
#include <thread>

#include "common/margins.h"
#include "common/pesc.h"
#include "uicore-fixture.h"

namespace {

using ContextsTest = DocEventTest;

// Cuts each log line before " in=", so "escape 0x5025 in=40 out=0 -> 1" gives "escape 0x5025". A
// line without " in=" stays whole, because find then gives npos as the length.
std::vector<std::string> local_Codes(const std::vector<std::string>& log) {
  std::vector<std::string> codes;
  for (const std::string& line : log) codes.push_back(line.substr(0, line.find(" in=")));
  return codes;
}

}  // namespace

TEST_F(ContextsTest, MarginBlockReachesTheDeviceInformation) {
  const std::vector<BYTE> plain = defaultDevmode();
  DEVMODEW pub;
  std::memcpy(&pub, plain.data(), sizeof pub);
  // The printer's list: stored top 100, bottom 120, left 140, right 160.
  HANDLE printer = openPrinter(kSamplePrinter);
  // The margins are stored under the default devmode's own paper size, so the entry is for the
  // paper that devmode names.
  PaperMarginEntry entry{static_cast<WORD>(pub.dmPaperSize), 0, MarginRect{100, 120, 140, 160}};
  PaperMarginList list{&entry, MRG_ENTRY_BYTES, 1};
  ASSERT_EQ(mrg_SaveMarginArray(printer, &list), MRG_OK);
  GDIINFO info[2] = {};
  // The field's value doubles as the index into info: info[0] is the baseline for the context with
  // the block switched on, info[1].
  for (long wanted : {0L, 1L}) {
    HDC dc = CreateDCW(nullptr, kSamplePrinter, nullptr, devmodeWith({{387, wanted}}).data());
    ASSERT_NE(dc, nullptr);
    PlatPrinterDcInfo dcInfo{};
    ASSERT_TRUE(plat_GdiPrinterDcInfo(dc, &dcInfo));
    info[wanted] = dcInfo.gdiInfo;
    EXPECT_TRUE(DeleteDC(dc));
  }
  // Dots per inch. It is a divisor below, so zero has to stop the test here.
  const LONG d = pub.dmPrintQuality;
  ASSERT_GT(d, 0);
  // The printable area follows the block (left, right, top, bottom) in
  // tenths of a millimetre.
  EXPECT_EQ(info[1].ptlPhysOffset.x, 140 * d / 254);
  EXPECT_EQ(info[1].ptlPhysOffset.y, 100 * d / 254);
  EXPECT_EQ(info[1].szlPhysSize.cx, info[0].szlPhysSize.cx);
  // The paper width goes back to tenths of a millimetre before the margins come off. With 4960
  // dots at 600 dpi it is 2099, less 300 is 1799, which is 4249 dots. Both divisions truncate,
  // hence the tolerance of one dot.
  const LONG width = info[1].szlPhysSize.cx * 254 / d;
  EXPECT_NEAR(static_cast<double>(info[1].ulHorzRes), static_cast<double>((width - 140 - 160) * d / 254), 1.0);
  // Without a difference between the two contexts, the checks above could pass with field 387
  // ignored.
  EXPECT_NE(info[0].ptlPhysOffset.x, info[1].ptlPhysOffset.x);
}

TEST_F(ContextsTest, ResetInsideTheDocumentResendsTheBracket) {
  HDC dc = CreateDCW(nullptr, kSamplePrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Reset", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_EQ(StartPage(dc), 1);
  ASSERT_EQ(EndPage(dc), 1);
  ASSERT_EQ(StartPage(dc), 1);
  std::vector<BYTE> before(PESC_SETTINGS_BYTES, 0);
  ASSERT_EQ(ExtEscape(dc, PESC_GET_SETTINGS, 0, nullptr, PESC_SETTINGS_BYTES, reinterpret_cast<LPSTR>(before.data())),
            1);
  // Drops the lines of the document's start, so the log read below holds the reset alone.
  removeLog("docevents.log");
  // The output has begun: the resent settings change nothing, and every
  // escape answers 1.
  const std::vector<BYTE> other = devmodeWith({{270, number(before, 270) == 1 ? 2 : 1}});
  ASSERT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(other.data())), dc);
  const std::vector<std::string> log = logLines("docevents.log");
  EXPECT_EQ(local_Codes(log), (std::vector<std::string>{"event 3 RESETDCPRE", "escape 0x5002", "escape 0x5021",
                                                        "escape 0x5100", "escape 0x5023", "escape 0x5005",
                                                        "escape 0x500B", "escape 0x5007", "escape 0x5029",
                                                        "escape 0x5021", "event 4 RESETDCPOST"}));
  // "-> 1" is four characters long; a refused call's "-> -1" ends in "> -1" and fails.
  for (const std::string& line : log) EXPECT_EQ(line.substr(line.size() - 4), "-> 1") << line;
  std::vector<BYTE> after(PESC_SETTINGS_BYTES, 0);
  ASSERT_EQ(ExtEscape(dc, PESC_GET_SETTINGS, 0, nullptr, PESC_SETTINGS_BYTES, reinterpret_cast<LPSTR>(after.data())),
            1);
  EXPECT_EQ(after, before);
  // Ends the page started before the reset, which has to survive it.
  EXPECT_EQ(EndPage(dc), 1);
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(ContextsTest, TwoDeviceContextsOnOneHandle) {
  addRecPrinter();
  HDC dc = CreateDCW(nullptr, kRecPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  HANDLE printer = openPrinter(kRecPrinter);
  DOCEVENT_CREATEDCPRE create{nullptr, kRecPrinter, nullptr, FALSE};
  // Both calls use the same handle and no device context, which leaves two job contexts on that
  // handle.
  for (int i = 0; i < 2; ++i) {
    DEVMODEW* out = nullptr;
    ASSERT_EQ(DocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof create, &create, sizeof out, &out), 1);
    // No CREATEDCPOST follows to release the devmode handed out, so the test frees it.
    GlobalFree(out);
  }
  // The document starts in the newest context; deleting it leaves the
  // older one, which has no document to resend.
  DOCINFOW doc{sizeof(DOCINFOW), u"Two", nullptr, nullptr, 0};
  const DOCINFOW* pointer = &doc;
  // The event takes the address of a DOCINFOW pointer, not the structure itself, so the size is
  // that of a pointer.
  ASSERT_EQ(DocumentEvent(printer, dc, DOCUMENTEVENT_STARTDOCPRE, sizeof pointer, &pointer, 0, nullptr), 1);
  removeLog("recdriver-escapes.log");
  // The POST event frees the devmode it is given; a null one leaves it nothing to free.
  DEVMODEW* none = nullptr;
  ASSERT_EQ(DocumentEvent(printer, dc, DOCUMENTEVENT_RESETDCPOST, sizeof none, &none, 0, nullptr), 1);
  EXPECT_FALSE(escapes().empty());
  removeLog("recdriver-escapes.log");
  ASSERT_EQ(DocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr), 1);
  // Still 1, since the older context remains, but no escape goes out.
  ASSERT_EQ(DocumentEvent(printer, dc, DOCUMENTEVENT_RESETDCPOST, sizeof none, &none, 0, nullptr), 1);
  EXPECT_TRUE(escapes().empty());
  ASSERT_EQ(DocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr), 1);
  // Both contexts are gone, so the same call now answers -1.
  EXPECT_EQ(DocumentEvent(printer, dc, DOCUMENTEVENT_RESETDCPOST, sizeof none, &none, 0, nullptr), -1);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(ContextsTest, EightThreadsPrintAtOnce) {
  addRecPrinter();
  constexpr int kThreads = 8;
  constexpr int kRounds = 4;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Takes t by value because the loop goes on changing it. Each thread writes only its own
    // element of failures, so no lock is needed.
    threads.emplace_back([t, &failures] {
      for (int round = 0; round < kRounds; ++round) {
        HDC dc = CreateDCW(nullptr, kRecPrinter, nullptr, nullptr);
        if (!dc) {
          ++failures[t];
          continue;
        }
        DOCINFOW doc{sizeof(DOCINFOW), u"Thread", nullptr, nullptr, 0};
        // The chain stops at the first failing call and counts once; the device context is deleted
        // either way.
        if (StartDocW(dc, &doc) <= 0 || StartPage(dc) != 1 || EndPage(dc) != 1 || EndDoc(dc) != 1) ++failures[t];
        if (!DeleteDC(dc)) ++failures[t];
      }
    });
  }
  // The counts may be read only after every thread has ended.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << t;
}
