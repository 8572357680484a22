// The output stream: buffering, spooler pieces, the output file and its
// error box, and opening and closing jobs on a device context.
#include <memory>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "ost.h"

namespace {

constexpr const char16_t* kPrinter = u"Velmora QRN";

// Each test gets a registered printer and a closed stream. The helpers open jobs on that printer
// and read back what the spooler or the file received, so tests compare both the stream's own
// state and the bytes that came out.
class OstInnerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(plat_SpoolerAddPrinter(kPrinter, u"VT QRN Driver", u"LPT1:", u"c:\\driver\\gfxcore.dll", nullptr));
    stream_ = ost_Create(nullptr);
    ASSERT_NE(stream_, nullptr);
  }
  // The stream goes first, as it may still refer to a handle in opened_. Tests that lend stream_
  // to a context set the context's output back to null, so this stays the one place that frees it.
  void TearDown() override {
    ost_Free(stream_);
    for (HANDLE h : opened_) ClosePrinter(h);
    for (HMODULE m : modules_) FreeLibrary(m);
    MachineTest::TearDown();
  }
  // A printer handle with a document started on it; its job id in *job.
  HANDLE openJob(DWORD* job) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr)) return nullptr;
    // Recorded before the document is started, so TearDown closes the handle even when
    // StartDocPrinterW fails.
    opened_.push_back(h);
    DOC_INFO_1W info{const_cast<LPWSTR>(u"doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
    *job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
    return *job ? h : nullptr;
  }
  HMODULE strings(const char16_t* file) {
    HMODULE m = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (m) modules_.push_back(m);
    return m;
  }
  // The first call asks for the number of writes and the second fetches them. The requested sizes
  // show where the data was cut into pieces, which the joined bytes cannot show.
  static std::vector<DWORD> sizesOf(DWORD job) {
    DWORD n = plat_SpoolerGetJobWrites(job, nullptr, 0);
    std::vector<PLAT_SPL_WRITE> all(n);
    if (n) plat_SpoolerGetJobWrites(job, all.data(), n);
    std::vector<DWORD> out;
    for (const PLAT_SPL_WRITE& w : all) out.push_back(w.requested);
    return out;
  }
  static std::string bytesOf(DWORD job) {
    DWORD size = plat_SpoolerGetJobBytes(job, nullptr, 0);
    std::string out(size, '\0');
    if (size) plat_SpoolerGetJobBytes(job, reinterpret_cast<BYTE*>(out.data()), size);
    return out;
  }
  std::string hostFile(const char16_t* path) {
    char host[1024];
    // The marker keeps a path that cannot be mapped apart from an existing empty file, which some
    // tests expect.
    if (!plat_ToHostPath(path, host, sizeof host)) return "<no path>";
    return test_ReadHostFile(host);
  }
  // The bytes repeat every 256, and 1,000,000 is not a multiple of that, so the second piece
  // starts at a different value from the first and swapped or repeated pieces are noticed. The
  // seed sets different jobs apart.
  static std::string pattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return s;
  }

  OutputStream* stream_ = nullptr;
  std::vector<HANDLE> opened_;
  std::vector<HMODULE> modules_;
};

// A new stream has neither printer nor file, and write and flush report -1 in that state. Opening
// with no printer fails and leaves the mode closed.
TEST_F(OstInnerTest, CreatedClosed) {
  EXPECT_EQ(stream_->mode, OST_MODE_CLOSED);
  EXPECT_EQ(stream_->printer, nullptr);
  EXPECT_EQ(stream_->file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(stream_->fileMessage, 0u);
  EXPECT_EQ(ost_HasPrinter(stream_), 0);
  EXPECT_EQ(ost_HasWorkFile(stream_), 0);
  const char one = 'x';
  EXPECT_EQ(ost_Write(stream_, 1, &one), -1);  // mode 0 refuses
  EXPECT_EQ(ost_Flush(stream_), -1);
  EXPECT_EQ(ost_Open(stream_, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(stream_->mode, OST_MODE_CLOSED);
  EXPECT_EQ(ost_Write(nullptr, 1, &one), -1);
  EXPECT_EQ(ost_Free(nullptr), 0);
}

// 2,048 bytes fill the buffer exactly and are held back. The next byte no longer fits, so the
// buffer goes out first and the byte follows straight away instead of being buffered, giving
// writes of 2048 and 1 in the right order.
TEST_F(OstInnerTest, BufferFlushesBeforeADirectWrite) {
  DWORD job = 0;
  HANDLE h = openJob(&job);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(ost_Open(stream_, h, nullptr, nullptr, 0), 0);
  EXPECT_EQ(stream_->mode, OST_MODE_PRINTER);
  std::string first = pattern(2048, 1);
  EXPECT_EQ(ost_Write(stream_, 2048, first.data()), 2048);
  EXPECT_TRUE(sizesOf(job).empty());
  const char one = 'z';
  EXPECT_EQ(ost_Write(stream_, 1, &one), 1);
  EXPECT_EQ(sizesOf(job), (std::vector<DWORD>{2048, 1}));
  EXPECT_EQ(stream_->buffered, 0u);
  EXPECT_EQ(bytesOf(job), first + "z");
}

TEST_F(OstInnerTest, LargeWritesGoInMillionBytePieces) {
  // An exact multiple must not end in an empty write: 2,000,000 gives two calls, and 1,000,001
  // gives a second call of one byte.
  const struct {
    DWORD size;
    std::vector<DWORD> calls;
  } cases[] = {{1000000, {1000000}},
               {2000000, {1000000, 1000000}},
               {2500000, {1000000, 1000000, 500000}},
               {1000001, {1000000, 1}}};
  int seed = 0;
  for (const auto& c : cases) {
    DWORD job = 0;
    HANDLE h = openJob(&job);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(ost_Open(stream_, h, nullptr, nullptr, 0), 0);
    std::string data = pattern(c.size, ++seed);
    EXPECT_EQ(ost_Write(stream_, c.size, data.data()), static_cast<int>(c.size)) << c.size;
    EXPECT_EQ(sizesOf(job), c.calls) << c.size;
    EXPECT_TRUE(bytesOf(job) == data) << c.size;
  }
}

TEST_F(OstInnerTest, FailingOrShortPieceFails) {
  // 2,500,000 bytes take three calls, and n picks the one that goes wrong. A short last piece
  // still returns 1, with 2,000,000 + 10 written. A failed call, or a short piece before the last,
  // returns 0 and a count of 0.
  const struct {
    bool shortWrite;
    DWORD n;
  } cases[] = {{false, 1}, {false, 2}, {false, 3}, {true, 1}, {true, 3}};
  for (const auto& c : cases) {
    DWORD job = 0;
    HANDLE h = openJob(&job);
    ASSERT_NE(h, nullptr);
    std::string data = pattern(2500000, 3);
    if (c.shortWrite) {
      plat_SpoolerShortWrite(c.n, 10);
    } else {
      plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, c.n, 0);
    }
    // A value no case expects, so a count left untouched is noticed.
    DWORD written = 77;
    EXPECT_EQ(spf_WritePrinter(h, data.data(), 2500000, &written), c.shortWrite && c.n == 3 ? 1 : 0) << c.n;
    EXPECT_EQ(written, c.shortWrite && c.n == 3 ? 2000010u : 0u) << c.n;
    // Zero arguments disarm the fault, so it cannot reach the calls that follow.
    plat_SpoolerShortWrite(0, 0);
    plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, 0, 0);

    // Through the stream every one of them is a failed write.
    DWORD job2 = 0;
    HANDLE h2 = openJob(&job2);
    ASSERT_NE(h2, nullptr);
    ASSERT_EQ(ost_Open(stream_, h2, nullptr, nullptr, 0), 0);
    if (c.shortWrite) {
      plat_SpoolerShortWrite(c.n, 10);
    } else {
      plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, c.n, 0);
    }
    // The case that returned 1 above fails here too, because the stream compares the count with
    // the length: 2,000,010 is not 2,500,000.
    EXPECT_EQ(ost_Write(stream_, 2500000, data.data()), -1) << c.n;
    plat_SpoolerShortWrite(0, 0);
    plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, 0, 0);
  }
  EXPECT_EQ(spf_WritePrinter(nullptr, "a", 1, nullptr), 0);
  EXPECT_EQ(spf_WritePrinter(opened_[0], nullptr, 1, nullptr), 0);
  DWORD w = 5;
  // Null data is accepted when the length is 0, and the count is still set.
  EXPECT_EQ(spf_WritePrinter(opened_[0], nullptr, 0, &w), 1);
  EXPECT_EQ(w, 0u);
}

// The buffer is emptied even though its write failed, so the second flush has nothing to do and
// returns 0. The five bytes are lost, not sent later behind other data.
TEST_F(OstInnerTest, FailedFlushDropsTheBuffer) {
  DWORD job = 0;
  HANDLE h = openJob(&job);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(ost_Open(stream_, h, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ost_Write(stream_, 5, "abcde"), 5);
  plat_SpoolerFailCall(PLAT_SPL_CALL_WRITE, 1, 0);
  EXPECT_EQ(ost_Flush(stream_), -1);
  EXPECT_EQ(stream_->buffered, 0u);
  EXPECT_EQ(ost_Flush(stream_), 0);
  EXPECT_EQ(bytesOf(job), "");
}

// Success is 0 here, not the byte count that ost_Write returns. The data shows up in the job
// without a flush, and before the output-begun flag is set the call is refused and sends nothing.
TEST_F(OstInnerTest, JobDataReachesTheSpoolerAtOnce) {
  DWORD job = 0;
  HANDLE h = openJob(&job);
  ASSERT_NE(h, nullptr);
  auto context = std::make_unique<PdevContext>();
  context->output = stream_;
  ASSERT_EQ(ost_Open(stream_, h, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ost_WriteJobData(context.get(), 5, "cover"), -1);  // output not begun
  EXPECT_EQ(bytesOf(job), "");
  context->pageState.pageFlags = DOC_PAGE_OUTPUT_BEGUN;
  EXPECT_EQ(ost_WriteJobData(context.get(), 5, "cover"), 0);
  EXPECT_EQ(bytesOf(job), "cover");
  context->output = nullptr;
}

// The buffer is shared by both targets, so it has to be flushed at each switch: "head" must reach
// the printer before the file takes over, and "end" must reach the file before it closes.
TEST_F(OstInnerTest, PrinterAndFileModeWritesTheFileOnly) {
  DWORD job = 0;
  HANDLE h = openJob(&job);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(ost_Open(stream_, h, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ost_Write(stream_, 4, "head"), 4);
  ASSERT_EQ(ost_AddOutputFile(stream_, u"C:\\form.kfd"), 0);
  EXPECT_EQ(stream_->mode, OST_MODE_PRINTER_FILE);
  EXPECT_EQ(bytesOf(job), "head");  // flushed to the printer before the switch
  std::string big = pattern(5000, 9);
  EXPECT_EQ(ost_Write(stream_, 6, "small-"), 6);
  // 5,000 bytes exceed the buffer and are written directly, after the waiting "small-", so the
  // order in the file holds.
  EXPECT_EQ(ost_Write(stream_, 5000, big.data()), 5000);
  EXPECT_EQ(ost_Write(stream_, 3, "end"), 3);
  EXPECT_EQ(ost_CloseOutputFile(stream_), 0);
  EXPECT_EQ(stream_->mode, OST_MODE_PRINTER);
  EXPECT_EQ(stream_->file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(bytesOf(job), "head");
  EXPECT_EQ(hostFile(u"C:\\form.kfd"), "small-" + big + "end");
  EXPECT_EQ(ost_AddOutputFile(stream_, nullptr), -1);
}

TEST_F(OstInnerTest, OutputFileOpensAtItsEnd) {
  // With a last argument of 1 the file starts empty; the second open passes 0, keeps the three
  // bytes, reports their number and continues behind them.
  ASSERT_EQ(ost_OpenOutputFile(stream_, u"C:\\out.bin", nullptr, 1), 0);
  EXPECT_EQ(stream_->mode, OST_MODE_FILE);
  EXPECT_EQ(ost_Write(stream_, 3, "abc"), 3);
  EXPECT_EQ(ost_Flush(stream_), 0);
  spf_CloseFile(stream_->file);
  // The handle was closed without the stream's knowledge, so the field is reset to stop the stream
  // from using it again.
  stream_->file = INVALID_HANDLE_VALUE;
  DWORD size = 0;
  ASSERT_EQ(ost_OpenOutputFile(stream_, u"C:\\out.bin", &size, 0), 0);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(ost_Write(stream_, 2, "de"), 2);
  EXPECT_EQ(ost_Flush(stream_), 0);
  EXPECT_EQ(spf_CloseFile(stream_->file), 1);
  stream_->file = INVALID_HANDLE_VALUE;
  EXPECT_EQ(hostFile(u"C:\\out.bin"), "abcde");
  EXPECT_EQ(ost_OpenOutputFile(stream_, nullptr, nullptr, 1), -1);
  EXPECT_EQ(stream_->file, INVALID_HANDLE_VALUE);
}

// The box text comes from the string module given to ost_Create, and the right-to-left module adds
// its two flags to the style. OK repeats the write and Cancel gives up.
TEST_F(OstInnerTest, FileErrorBox) {
  const struct {
    const char16_t* module;
    UINT rtl;
  } cases[] = {{u"ost-strings.rsb", 0}, {u"ost-strings-rtl.rsb", MB_RIGHT | MB_RTLREADING}};
  for (const auto& c : cases) {
    HMODULE module = strings(c.module);
    ASSERT_NE(module, nullptr);
    OutputStream* stream = ost_Create(module);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(ost_OpenOutputFile(stream, u"C:\\ro.bin", nullptr, 1), 0);
    stream->fileMessage = 4;
    // A read-only handle in place of the file: every write fails.
    spf_CloseFile(stream->file);
    stream->file = CreateFileW(u"C:\\ro.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(stream->file, INVALID_HANDLE_VALUE);
    plat_MessageBoxClear();
    // The direct write uses the first two answers, OK for one retry and then Cancel. The third is
    // for the flush further down, which makes three boxes in total.
    const int answers[] = {IDOK, IDCANCEL, IDCANCEL};
    plat_MessageBoxScript(answers, 3);
    std::string big = pattern(3000, 2);
    EXPECT_EQ(ost_Write(stream, 3000, big.data()), -1);  // fails, OK, fails, Cancel
    EXPECT_EQ(plat_MessageBoxCount(), 2);
    WCHAR caption[64];
    WCHAR text[300];
    UINT style = 0;
    ASSERT_TRUE(plat_MessageBoxGet(0, caption, 64, text, 300, &style));
    EXPECT_EQ(std::u16string(caption), u"File Output");
    EXPECT_EQ(std::u16string(text), u"The form file could not be written.");
    EXPECT_EQ(style, MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND | c.rtl);
    // A buffered write fails the same way at the flush.
    EXPECT_EQ(ost_Write(stream, 3, "abc"), 3);
    EXPECT_EQ(ost_Flush(stream), -1);
    EXPECT_EQ(plat_MessageBoxCount(), 3);
    EXPECT_EQ(stream->buffered, 0u);
    ost_Free(stream);
    EXPECT_EQ(hostFile(u"C:\\ro.bin"), "");
  }
}

// A handle passed in by the caller is only detached on close, and its job stays open. A job that
// ost_OpenNextJob started on its own handle belongs to the stream and is ended by the same close
// call.
TEST_F(OstInnerTest, ClosingOwnAndStartedJobs) {
  DWORD job = 0;
  HANDLE own = openJob(&job);
  ASSERT_NE(own, nullptr);
  auto context = std::make_unique<PdevContext>();
  context->printer = own;
  context->output = stream_;
  ASSERT_EQ(ost_OpenForJob(context.get(), own, nullptr, u"doc", 0), 0);
  EXPECT_EQ(ost_Write(stream_, 3, "one"), 3);
  EXPECT_EQ(ost_CloseForJob(context.get(), 0), 0);
  EXPECT_EQ(ost_HasPrinter(stream_), 0);
  EXPECT_EQ(stream_->mode, OST_MODE_CLOSED);
  EXPECT_EQ(bytesOf(job), "one");
  DWORD w = 0;
  EXPECT_TRUE(WritePrinter(own, const_cast<char*>("!"), 1, &w));  // the job is still open
  EXPECT_EQ(bytesOf(job), "one!");
  // Closing again is harmless and returns 0, unlike ost_EndPrinterJob and ost_Detach, which return
  // -1 without a handle.
  EXPECT_EQ(ost_CloseForJob(context.get(), 0), 0);  // nothing left to close

  ASSERT_EQ(ost_OpenNextJob(context.get(), own, nullptr, u"second", 0), 0);
  DWORD second = plat_SpoolerGetLastJobId();
  EXPECT_NE(second, job);
  EXPECT_NE(stream_->printer, own);
  EXPECT_EQ(ost_Write(stream_, 3, "two"), 3);
  EXPECT_EQ(ost_CloseForJob(context.get(), 0), 0);
  EXPECT_EQ(ost_HasPrinter(stream_), 0);
  EXPECT_EQ(bytesOf(second), "two");
  EXPECT_EQ(ost_CloseForJob(context.get(), 0), 0);
  EXPECT_EQ(ost_CloseForContext(context.get(), 0), 0);
  context->output = nullptr;
}

// Opening, starting the document and starting the page are made to fail in turn. The stream is
// attached to the caller's handle beforehand, so the checks also show that a failure does not
// leave it on the old one.
TEST_F(OstInnerTest, OpenPrinterJobFailuresLeaveNothingOpen) {
  DWORD job = 0;
  HANDLE own = openJob(&job);
  ASSERT_NE(own, nullptr);
  const DWORD calls[] = {PLAT_SPL_CALL_OPEN, PLAT_SPL_CALL_STARTDOC, PLAT_SPL_CALL_STARTPAGE};
  for (DWORD call : calls) {
    ASSERT_EQ(ost_Open(stream_, own, nullptr, nullptr, 0), 0);
    DWORD last = plat_SpoolerGetLastJobId();
    plat_SpoolerFailCall(call, 1, 0);
    EXPECT_EQ(ost_OpenPrinterJob(stream_, own, nullptr, u"next", 0), -1) << call;
    plat_SpoolerFailCall(call, 0, 0);
    EXPECT_EQ(ost_HasPrinter(stream_), 0) << call;
    EXPECT_EQ(stream_->mode, OST_MODE_CLOSED) << call;
    // A job started before the failure was ended: a new one gets the next id.
    HANDLE h = spf_OpenPrinterJob(own, u"check");
    ASSERT_NE(h, nullptr);
    EXPECT_GT(plat_SpoolerGetLastJobId(), last);
    EXPECT_TRUE(EndPagePrinter(h));
    EXPECT_TRUE(EndDocPrinter(h));
    EXPECT_TRUE(ClosePrinter(h));
  }
  EXPECT_EQ(spf_OpenPrinterJob(nullptr, u"x"), nullptr);
}

// Each of the three closing steps fails in turn. The error is reported, but the stream drops the
// handle and goes to the closed mode, so the next round can open a job on it.
TEST_F(OstInnerTest, FailingCloseStillForgetsTheHandle) {
  DWORD job = 0;
  HANDLE own = openJob(&job);
  ASSERT_NE(own, nullptr);
  const DWORD calls[] = {PLAT_SPL_CALL_ENDPAGE, PLAT_SPL_CALL_ENDDOC, PLAT_SPL_CALL_CLOSE};
  for (DWORD call : calls) {
    ASSERT_EQ(ost_OpenPrinterJob(stream_, own, nullptr, u"next", 0), 0);
    plat_SpoolerFailCall(call, 1, 0);
    EXPECT_EQ(ost_EndPrinterJob(stream_, 0), -1) << call;
    plat_SpoolerFailCall(call, 0, 0);
    EXPECT_EQ(ost_HasPrinter(stream_), 0) << call;
    EXPECT_EQ(stream_->mode, OST_MODE_CLOSED) << call;
  }
  EXPECT_EQ(ost_EndPrinterJob(stream_, 0), -1);  // no handle
  EXPECT_EQ(ost_Detach(stream_, 0), -1);
}

TEST_F(OstInnerTest, ModesAndFileHelpers) {
  DWORD job = 0;
  HANDLE h = openJob(&job);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(ost_Open(stream_, h, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ost_SetMode(stream_, 5), -1);
  EXPECT_EQ(ost_Write(stream_, 2, "ab"), 2);
  EXPECT_EQ(ost_SetMode(stream_, OST_MODE_PRINTER), 0);  // flushes
  EXPECT_EQ(bytesOf(job), "ab");
  // An unknown mode is written into the field directly, since ost_SetMode refuses to set one. It
  // then also refuses to leave one, so the field is put back by hand before TearDown.
  stream_->mode = 9;
  EXPECT_EQ(ost_SetMode(stream_, OST_MODE_PRINTER), -1);
  stream_->mode = OST_MODE_PRINTER;

  EXPECT_EQ(spf_CreateFile(nullptr, 1), INVALID_HANDLE_VALUE);
  HANDLE f = spf_CreateFile(u"C:\\h.bin", 1);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD n = 9;
  EXPECT_EQ(spf_WriteFile(f, "hello", 5, &n), 1);
  EXPECT_EQ(n, 5u);
  // The count is reset on failure, so the 5 from the last write does not remain.
  EXPECT_EQ(spf_WriteFile(f, nullptr, 1, &n), 0);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(spf_WriteFile(f, nullptr, 0, &n), 1);
  EXPECT_EQ(spf_SeekFromStart(f, 1), 1);
  char buffer[8] = {};
  // Eight bytes are asked for and four are left after position 1; a short read at the end of the
  // file still succeeds.
  EXPECT_EQ(spf_ReadFile(f, buffer, 8, &n), 1);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(buffer, 4), "ello");
  // The return value is the new position, 5, which equals the file size.
  EXPECT_EQ(spf_SeekToEnd(f), 5);
  EXPECT_EQ(spf_ReadFile(INVALID_HANDLE_VALUE, buffer, 1, &n), 0);
  EXPECT_EQ(spf_CloseFile(f), 1);
  EXPECT_EQ(spf_CloseFile(INVALID_HANDLE_VALUE), 0);
  EXPECT_EQ(spf_SeekToEnd(INVALID_HANDLE_VALUE), -1);
}

}  // namespace

namespace {

// After OK the file must hold the data exactly once, also when the first attempt had already
// written part of it: 100 bytes of 3,000 must be neither repeated nor skipped by the retry.
TEST_F(OstInnerTest, RetriedFileWritesLandOnce) {
  HMODULE module = strings(u"ost-strings.rsb");
  ASSERT_NE(module, nullptr);
  // The result belongs to the call that meets the fault: ost_Write returns the length for direct
  // data, ost_Flush returns 0 for buffered data, and either returns -1 after Cancel.
  const struct {
    const char* name;
    DWORD length;   // above 2,048: written past the buffer, else at the flush
    BOOL shortOnly;
    DWORD bytes;
    int answer;
    int result;
    int boxes;
  } cases[] = {
      {"direct, fails, OK", 3000, FALSE, 0, IDOK, 3000, 1},
      {"direct, short, OK", 3000, TRUE, 100, IDOK, 3000, 1},
      {"direct, fails, Cancel", 3000, FALSE, 0, IDCANCEL, -1, 1},
      {"buffered, fails, OK", 500, FALSE, 0, IDOK, 0, 1},
      {"buffered, short, OK", 500, TRUE, 120, IDOK, 0, 1},
      {"buffered, short, Cancel", 500, TRUE, 120, IDCANCEL, -1, 1},
  };
  for (const auto& c : cases) {
    OutputStream* stream = ost_Create(module);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(ost_OpenOutputFile(stream, u"C:\\retry.kfd", nullptr, 1), 0);
    stream->fileMessage = 4;
    plat_MessageBoxClear();
    plat_MessageBoxScript(&c.answer, 1);
    std::string data = pattern(c.length, 5);
    // The fault is set for the first file write, so the retry goes through and one box is enough.
    spf_FailFileWriteForTests(1, c.shortOnly, c.bytes);
    int wrote = ost_Write(stream, c.length, data.data());
    int flushed = ost_Flush(stream);
    spf_FailFileWriteForTests(0, FALSE, 0);
    // Up to the buffer size ost_Write merely stores the data and reports the full length, so the
    // fault shows at the flush.
    if (c.length > OST_BUFFER_BYTES) {
      EXPECT_EQ(wrote, c.result) << c.name;
    } else {
      EXPECT_EQ(wrote, static_cast<int>(c.length)) << c.name;
      EXPECT_EQ(flushed, c.result) << c.name;
    }
    EXPECT_EQ(plat_MessageBoxCount(), c.boxes) << c.name;
    ost_Free(stream);
    // Cancel does not take back what was already written: the short case keeps its first 120
    // bytes, and the failed one leaves an empty file.
    std::string want = c.answer == IDOK ? data : (c.shortOnly ? data.substr(0, c.bytes) : "");
    EXPECT_TRUE(hostFile(u"C:\\retry.kfd") == want) << c.name;
  }
}

}  // namespace
