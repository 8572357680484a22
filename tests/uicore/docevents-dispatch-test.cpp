// DrvDocumentEvent's table of events, reached through the spooler's
// DocumentEvent with and without a device context and a job context, and
// its trace lines.
#include <cstring>

#include "uicore-fixture.h"

namespace {

using DispatchTest = DocEventTest;

// An event's input: none, a job id, a pointer to a devmode pointer or to a
// DOCINFOW pointer.
enum class In { None, JobId, Devmode, DocInfo, CreateDc };

struct Call {
  int event;
  bool withDc;
  In input;
  int expected;
};

}  // namespace

TEST_F(DispatchTest, EveryEventWithAndWithoutDeviceContext) {
  addRecPrinter();
  HDC dc = CreateDCW(nullptr, kRecPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  // A second handle of the printer: its job context is the one the table
  // makes with CREATEDCPRE and ends with DELETEDC.
  HANDLE printer = openPrinter(kRecPrinter);
  ASSERT_NE(printer, nullptr);
  const std::vector<BYTE> devmode = defaultDevmode(kRecPrinter);
  const Call calls[] = {
      // No job context yet.
      {DOCUMENTEVENT_RESETDCPOST, false, In::Devmode, -1},
      {DOCUMENTEVENT_STARTDOCPRE, true, In::DocInfo, -1},
      {DOCUMENTEVENT_DELETEDC, false, In::None, 1},
      // The context made; no device context in the calls.
      {DOCUMENTEVENT_CREATEDCPRE, false, In::CreateDc, 1},
      {DOCUMENTEVENT_CREATEDCPOST, false, In::Devmode, 1},
      {DOCUMENTEVENT_RESETDCPRE, false, In::Devmode, 1},
      {DOCUMENTEVENT_RESETDCPOST, false, In::Devmode, 1},  // no document begun: nothing to resend
      {DOCUMENTEVENT_STARTDOCPRE, false, In::DocInfo, -1},
      {DOCUMENTEVENT_STARTPAGE, false, In::None, -1},
      {DOCUMENTEVENT_ENDPAGE, false, In::None, -1},
      {DOCUMENTEVENT_ENDDOCPRE, false, In::None, -1},
      {DOCUMENTEVENT_STARTDOCPOST, false, In::JobId, -1},
      {DOCUMENTEVENT_ABORTDOC, false, In::None, 0},
      {DOCUMENTEVENT_ESCAPE, false, In::None, 0},
      {DOCUMENTEVENT_ENDDOCPOST, false, In::None, 0},
      {DOCUMENTEVENT_QUERYFILTER, false, In::None, 0},
      {15, false, In::None, 0},
      // The same context with the device context.
      {DOCUMENTEVENT_STARTDOCPRE, true, In::DocInfo, 1},
      {DOCUMENTEVENT_STARTDOCPOST, true, In::JobId, 1},
      {DOCUMENTEVENT_STARTPAGE, true, In::None, 1},
      {DOCUMENTEVENT_ENDPAGE, true, In::None, 1},
      {DOCUMENTEVENT_ENDDOCPRE, true, In::None, 1},
      {DOCUMENTEVENT_RESETDCPOST, true, In::Devmode, 1},
      {DOCUMENTEVENT_ABORTDOC, true, In::None, 0},
      {DOCUMENTEVENT_ESCAPE, true, In::None, 0},
      {DOCUMENTEVENT_ENDDOCPOST, true, In::None, 0},
      {DOCUMENTEVENT_QUERYFILTER, true, In::None, 0},
      {DOCUMENTEVENT_DELETEDC, true, In::None, 1},
      {DOCUMENTEVENT_DELETEDC, false, In::None, 1},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(testing::Message() << "event " << call.event << (call.withDc ? " with" : " without") << " dc");
    DWORD jobId = 7;
    DOCINFOW doc{sizeof(DOCINFOW), u"Table", nullptr, nullptr, 0};
    const DOCINFOW* docPointer = &doc;
    const DEVMODEW* devmodePointer = reinterpret_cast<const DEVMODEW*>(devmode.data());
    DOCEVENT_CREATEDCPRE create{nullptr, kRecPrinter, nullptr, FALSE};
    DEVMODEW* out = nullptr;
    void* in = nullptr;
    ULONG inSize = 0;
    switch (call.input) {
      case In::None: break;
      case In::JobId: in = &jobId, inSize = sizeof jobId; break;
      case In::DocInfo: in = &docPointer, inSize = sizeof docPointer; break;
      case In::CreateDc: in = &create, inSize = sizeof create; break;
      case In::Devmode:
        // A POST event frees what its PRE event handed out: it gets a null one.
        if (call.event == DOCUMENTEVENT_RESETDCPRE) in = &devmodePointer, inSize = sizeof devmodePointer;
        else in = &out, inSize = sizeof out;
        break;
    }
    const bool handsOut = call.event == DOCUMENTEVENT_CREATEDCPRE || call.event == DOCUMENTEVENT_RESETDCPRE;
    EXPECT_EQ(DocumentEvent(printer, call.withDc ? dc : nullptr, call.event, inSize, in, handsOut ? sizeof out : 0,
                            handsOut ? &out : nullptr),
              call.expected);
    if (handsOut) {
      // The sample hands out a plain copy of the merged devmode.
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(out->dmSize + out->dmDriverExtra, 1568);
      GlobalFree(out);
    }
  }
  EXPECT_TRUE(DeleteDC(dc));
}

class TraceTest : public DocEventTest {
 protected:
  void SetUp() override {
    traceOn_ = true;
    DocEventTest::SetUp();
  }
};

TEST_F(TraceTest, ExitLineAndNullPrinterHandle) {
  addRecPrinter();
  HANDLE printer = openPrinter(kRecPrinter);
  const std::string log = "c/DEBUG_LOG/WIN2000/DDI_PRNUI_TRACE_LOG.txt";
  // The module's attach (the fixture loaded it) is traced.
  EXPECT_EQ(test_ReadHostFile(rootPath(log)), "DllInitialize_ATTACH\n");
  std::remove(rootPath(log).c_str());
  EXPECT_EQ(DocumentEvent(printer, nullptr, DOCUMENTEVENT_ESCAPE, 0, nullptr, 0, nullptr), 0);
  EXPECT_EQ(DocumentEvent(printer, nullptr, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr), -1);
  EXPECT_EQ(test_ReadHostFile(rootPath(log)),
            "IN <<DrvDocumentEvent\nOUT>>DrvDocumentEvent RetValue = 0, iEsc = 11\n\n"
            "IN <<DrvDocumentEvent\nOUT>>DrvDocumentEvent RetValue = -1, iEsc = 6\n\n");
  // A null printer handle: -1 for every event, the entry line alone. The
  // spooler needs a handle, so the module is called as the spooler would.
  std::remove(rootPath(log).c_str());
  HMODULE module = LoadLibraryW(u"c:\\drv\\uicore.dll");
  ASSERT_NE(module, nullptr);
  auto handler = reinterpret_cast<int (*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID)>(
      reinterpret_cast<void*>(GetProcAddress(module, "DrvDocumentEvent")));
  ASSERT_NE(handler, nullptr);
  for (int event = 1; event <= 14; ++event) EXPECT_EQ(handler(nullptr, nullptr, event, 0, nullptr, 0, nullptr), -1);
  FreeLibrary(module);
  std::string expected;
  for (int event = 1; event <= 14; ++event) expected += "IN <<DrvDocumentEvent\n";
  EXPECT_EQ(test_ReadHostFile(rootPath(log)), expected);
}
