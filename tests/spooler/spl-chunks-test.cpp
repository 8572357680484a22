// Chunked printer data over the spooler stand-in: the chunk layout and its
// limits, the write order that keeps an interrupted write unreadable, the
// readers' refusals of stored sizes that do not fit, and writers and readers
// in several processes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "common/fax.h"
#include "common/lock.h"
#include "common/margins.h"
#include "common/ndev.h"
#include "common/spl.h"
#include "common/text.h"
#include "spooler-fixture.h"
#include "peer-process.h"

namespace {

class ChunkTest : public SpoolerTest {
 protected:
  // Reads a kind into a new buffer; empty when the reader answers 0.
  std::vector<BYTE> read(DWORD kind, BOOL* ok = nullptr) {
    DWORD size = 0;
    void* data = nullptr;
    BOOL r = spl_GetChunkedData(printer_, &size, kind, 0, &data, FALSE);
    if (ok) *ok = r;
    std::vector<BYTE> out;
    if (r) {
      out.assign(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
      cmn_SafeGlobalFree(data);
    } else {
      EXPECT_EQ(data, nullptr);
    }
    return out;
  }
  // The chunk names and sizes of the dump, one "name size" a line.
  std::string layout() {
    std::string text = dump(), out;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      std::string line = text.substr(at, end - at);
      size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
      out += line.substr(0, a) + " " + line.substr(b + 1, c - b - 1) + "\n";
      at = end + 1;
    }
    return out;
  }
};

std::string local_Chunks(const char* stem, DWORD size) {
  std::string out;
  DWORD k = 1;
  for (DWORD left = size; left; ++k) {
    DWORD part = left < 768 ? left : 768;
    out += std::string(stem) + std::to_string(k) + " " + std::to_string(part) + "\n";
    left -= part;
  }
  return out;
}

}  // namespace

TEST_F(ChunkTest, TheKindTableNamesEveryValue) {
  const char* names[][2] = {{"FontSubTableSize", "FontSubTable"},
                            {"SysTTFontListSize", "SysTTFontList"},
                            {"PrinterDataSize", "PrinterData"},
                            {"UserSettingInfoSize", "UserSettingInfo"},
                            {"PaperMarginArraySize", "PaperMarginArray"}};
  for (DWORD kind = 0; kind < 5; ++kind) {
    EXPECT_EQ(std::u16string(PrinterDataChunkTable[kind].sizeName), test_W(names[kind][0]));
    EXPECT_EQ(std::u16string(PrinterDataChunkTable[kind].stem), test_W(names[kind][1]));
    std::vector<BYTE> data = test_Pattern(800 + kind, 3, 1, kind);
    ASSERT_TRUE(spl_SetChunkedData(printer_, data.data(), static_cast<DWORD>(data.size()), kind));
    EXPECT_EQ(read(kind), data) << kind;
  }
  BYTE b = 1;
  EXPECT_FALSE(spl_SetChunkedData(printer_, &b, 1, 5));
  EXPECT_FALSE(spl_DeleteChunkedData(printer_, 5));
}

TEST_F(ChunkTest, ChunkCountsAtTheEdges) {
  struct Case {
    DWORD size;
    bool written;
  } cases[] = {{1, true}, {768, true}, {769, true}, {1536, true}, {76032, true}, {76033, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(spl_DeleteChunkedData(printer_, SPL_KIND_PRINTERDATA));
    std::vector<BYTE> data = test_Pattern(c.size, 5, 11, 1);
    EXPECT_EQ(spl_SetChunkedData(printer_, data.data(), c.size, SPL_KIND_PRINTERDATA), c.written ? TRUE : FALSE)
        << c.size;
    if (!c.written) {
      EXPECT_EQ(dump(), "") << "nothing is written for " << c.size;
      continue;
    }
    std::string size = "PrinterDataSize 4\n";
    EXPECT_EQ(layout(), local_Chunks("PrinterData", c.size) + size) << c.size;
    EXPECT_EQ(read(SPL_KIND_PRINTERDATA), data) << c.size;
  }
}

TEST_F(ChunkTest, SevenSixtyEightAndSevenSixtyNineBytes) {
  std::vector<BYTE> data = test_Pattern(769, 1, 0, 0);
  ASSERT_TRUE(spl_SetChunkedData(printer_, data.data(), 768, SPL_KIND_FONTSUB));
  EXPECT_EQ(layout(), "FontSubTable1 768\nFontSubTableSize 4\n");
  ASSERT_TRUE(spl_DeleteChunkedData(printer_, SPL_KIND_FONTSUB));
  ASSERT_TRUE(spl_SetChunkedData(printer_, data.data(), 769, SPL_KIND_FONTSUB));
  EXPECT_EQ(layout(), "FontSubTable1 768\nFontSubTable2 1\nFontSubTableSize 4\n");
  EXPECT_EQ(dump().substr(dump().find("FontSubTable2")),
            "FontSubTable2 REG_BINARY 1 00\nFontSubTableSize REG_DWORD 4 01030000\n");
}

TEST_F(ChunkTest, BadArgumentsWriteNothing) {
  BYTE b = 1;
  EXPECT_FALSE(spl_SetChunkedData(nullptr, &b, 1, 2));
  EXPECT_FALSE(spl_SetChunkedData(printer_, nullptr, 1, 2));
  EXPECT_FALSE(spl_SetChunkedData(printer_, &b, 0, 2));
  EXPECT_EQ(dump(), "");
  DWORD size = 0;
  void* data = nullptr;
  EXPECT_FALSE(spl_GetChunkedData(printer_, &size, 2, 0, &data, FALSE));
  EXPECT_FALSE(spl_GetChunkedData(printer_, nullptr, 2, 0, &data, FALSE));
  EXPECT_FALSE(spl_GetChunkedData(printer_, &size, 2, 0, nullptr, FALSE));
}

TEST_F(ChunkTest, PrinterDataBufferAndUserRecordMatchTheGoldenDump) {
  std::vector<BYTE> buffer = test_Pattern(SPL_PRINTERDATA_BUFFER_BYTES, 7, 13, 3);
  std::vector<BYTE> record(980);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<BYTE>((255 - i * 3 - (i >> 8) * 5) & 0xFF);
  ASSERT_TRUE(spl_SetChunkedData(printer_, buffer.data(), static_cast<DWORD>(buffer.size()), SPL_KIND_PRINTERDATA));
  ASSERT_TRUE(spl_SetChunkedData(printer_, record.data(), static_cast<DWORD>(record.size()), SPL_KIND_USERSETTINGINFO));
  std::string golden = test_ReadHostFile(std::string(DRV_SPOOLER_TEST_DATA) + "/printer-data.golden");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(dump(), golden);
}

// The data is written completely once, then a rewrite of the same size
// fails at write k (1: the first chunk; K + 1: the size value).
TEST_F(ChunkTest, AnInterruptedRewriteLeavesTheDataUnreadable) {
  const DWORD size = 5 * 768 + 100;  // 6 chunks
  std::vector<BYTE> before = test_Pattern(size, 3, 7, 1);
  std::vector<BYTE> after = test_Pattern(size, 11, 5, 9);
  for (DWORD k : {1u, 2u, 4u, 6u, 7u}) {
    ASSERT_TRUE(spl_SetChunkedData(printer_, before.data(), size, SPL_KIND_PRINTERDATA));
    ASSERT_EQ(read(SPL_KIND_PRINTERDATA), before);
    plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, k);
    EXPECT_FALSE(spl_SetChunkedData(printer_, after.data(), size, SPL_KIND_PRINTERDATA)) << k;
    BOOL ok = TRUE;
    EXPECT_TRUE(read(SPL_KIND_PRINTERDATA, &ok).empty()) << k;
    EXPECT_FALSE(ok) << "no mix of old and new chunks after failing write " << k;
    EXPECT_EQ(dump().find("PrinterDataSize"), std::string::npos) << k;
    ASSERT_TRUE(spl_SetChunkedData(printer_, after.data(), size, SPL_KIND_PRINTERDATA));
    EXPECT_EQ(read(SPL_KIND_PRINTERDATA), after) << k;
  }
}

TEST_F(ChunkTest, AFailedChunkReadFreesTheBuffer) {
  std::vector<BYTE> data = test_Pattern(2000, 3, 1, 0);
  ASSERT_TRUE(spl_SetChunkedData(printer_, data.data(), 2000, SPL_KIND_USERSETTINGINFO));
  DWORD live = plat_GlobalLiveCount();
  for (DWORD n : {1u, 2u, 4u}) {  // the size value, chunk 1, chunk 3
    plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_READ, n);
    BOOL ok = TRUE;
    read(SPL_KIND_USERSETTINGINFO, &ok);
    EXPECT_FALSE(ok) << n;
    EXPECT_EQ(plat_GlobalLiveCount(), live) << n;
  }
  EXPECT_EQ(read(SPL_KIND_USERSETTINGINFO), data);
}

TEST_F(ChunkTest, AMissingOrResizedChunkFailsTheRead) {
  std::vector<BYTE> data = test_Pattern(1600, 3, 1, 0);
  ASSERT_TRUE(spl_SetChunkedData(printer_, data.data(), 1600, SPL_KIND_PRINTERDATA));
  BYTE shorter[10] = {};
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterData2"), REG_BINARY, shorter, 10), 0u);
  BOOL ok = TRUE;
  read(SPL_KIND_PRINTERDATA, &ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterData2")), 0u);
  read(SPL_KIND_PRINTERDATA, &ok);
  EXPECT_FALSE(ok);
  // A stored size of 0 or of more than 99 chunks reads as nothing.
  for (DWORD stored : {0u, 76033u}) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterDataSize"), REG_DWORD, (LPBYTE)&stored, 4), 0u);
    read(SPL_KIND_PRINTERDATA, &ok);
    EXPECT_FALSE(ok) << stored;
    EXPECT_FALSE(spl_DeleteChunkedData(printer_, SPL_KIND_PRINTERDATA)) << stored;
  }
}

// A stored size near 4 GiB once wrapped the 32-bit chunk count to 0: the
// limit passed, the reader allocated the claimed size and answered success
// with nothing read. Every size above 99 chunks is refused before anything
// is allocated, by the readers that allocate and by those given a buffer,
// and by the deleter.
TEST_F(ChunkTest, StoredSizesAboveNinetyNineChunksAreRefusedBeforeAnyAllocation) {
  const DWORD limit = SPL_MAX_CHUNKS * SPL_CHUNK_BYTES;
  ASSERT_EQ(limit, 99u * 768u);
  const std::vector<BYTE> full = test_Pattern(limit, 5, 3, 2);
  ASSERT_TRUE(spl_SetChunkedData(printer_, full.data(), limit, SPL_KIND_PRINTERDATA));
  const struct {
    DWORD stored;
    bool reads;
  } kSizes[] = {{limit, true}, {limit + 1, false}, {0xFFFFFD01u, false}, {0xFFFFFFFFu, false}};
  for (const auto& c : kSizes) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterDataSize"), REG_DWORD, (LPBYTE)&c.stored, 4), 0u);
    const DWORD live = plat_GlobalLiveCount();
    DWORD size = 0;
    void* data = nullptr;
    EXPECT_EQ(spl_GetChunkedData(printer_, &size, SPL_KIND_PRINTERDATA, 0, &data, FALSE), c.reads ? TRUE : FALSE)
        << c.stored;
    if (c.reads) {
      EXPECT_EQ(std::vector<BYTE>(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size), full);
      cmn_SafeGlobalFree(data);
    } else {
      EXPECT_EQ(data, nullptr) << c.stored;
    }
    EXPECT_EQ(plat_GlobalLiveCount(), live) << c.stored;
    // Given a buffer that holds the largest legal size.
    std::vector<BYTE> mine(limit, 0xEE);
    void* holder = mine.data();
    size = limit;
    EXPECT_EQ(spl_GetChunkedData(printer_, &size, SPL_KIND_PRINTERDATA, 0, &holder, TRUE), c.reads ? TRUE : FALSE)
        << c.stored;
    EXPECT_EQ(mine, c.reads ? full : std::vector<BYTE>(limit, 0xEE)) << c.stored;
    if (!c.reads) {
      EXPECT_FALSE(spl_DeleteChunkedData(printer_, SPL_KIND_PRINTERDATA)) << c.stored;
      EXPECT_NE(dump().find("PrinterData99 "), std::string::npos) << c.stored;
    }
  }
}

// The readers over chunked data that allocate for themselves: a size value
// of 0xFFFFFD01 and no chunks is no data, never a 4 GiB buffer.
TEST_F(ChunkTest, ReadersOfStoredDataRefuseASizeThatWraps) {
  const DWORD wraps = 0xFFFFFD01u;
  for (const char16_t* name : {u"FontSubTableSize", u"PaperMarginArraySize", u"FaxSendListSize", u"N_DevSize"})
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, (LPBYTE)&wraps, 4), 0u);
  const DWORD live = plat_GlobalLiveCount();
  EXPECT_EQ(spl_ReadFontSubTable(printer_), nullptr);
  PaperMarginList* margins = mrg_LoadMarginArray(printer_);
  ASSERT_NE(margins, nullptr);
  EXPECT_EQ(margins->count, 0u);
  EXPECT_EQ(margins->entries, nullptr);
  mrg_FreeMarginArray(margins);
  BYTE* list = nullptr;
  DWORD size = 0;
  EXPECT_FALSE(fax_ReadSendList(printer_, &list, &size));
  EXPECT_EQ(list, nullptr);
  void* blob = nullptr;
  EXPECT_FALSE(spl_GetChunkedDataNamed(printer_, &size, NDEV_VALUE_NONDEV_SIZE, NDEV_VALUE_NONDEV, &blob, FALSE));
  EXPECT_EQ(blob, nullptr);
  EXPECT_EQ(plat_GlobalLiveCount(), live);
}

TEST_F(ChunkTest, AStoredSizeAboveTheCallersBufferIsRefused) {
  std::vector<BYTE> big = test_Pattern(SPL_PRINTERDATA_BUFFER_BYTES + 1, 3, 1, 0);
  std::vector<BYTE> mine(SPL_PRINTERDATA_BUFFER_BYTES, 0xEE);
  ASSERT_TRUE(spl_SetChunkedData(printer_, big.data(), static_cast<DWORD>(big.size()), SPL_KIND_PRINTERDATA));
  DWORD size = SPL_PRINTERDATA_BUFFER_BYTES;
  void* holder = mine.data();
  EXPECT_FALSE(spl_GetChunkedData(printer_, &size, SPL_KIND_PRINTERDATA, 0, &holder, TRUE));
  EXPECT_EQ(mine, std::vector<BYTE>(SPL_PRINTERDATA_BUFFER_BYTES, 0xEE));

  big.resize(SPL_PRINTERDATA_BUFFER_BYTES);
  ASSERT_TRUE(spl_SetChunkedData(printer_, big.data(), static_cast<DWORD>(big.size()), SPL_KIND_PRINTERDATA));
  size = SPL_PRINTERDATA_BUFFER_BYTES;
  ASSERT_TRUE(spl_GetChunkedData(printer_, &size, SPL_KIND_PRINTERDATA, 0, &holder, TRUE));
  EXPECT_EQ(holder, mine.data());
  EXPECT_EQ(size, SPL_PRINTERDATA_BUFFER_BYTES);
  EXPECT_EQ(mine, big);
}

TEST_F(ChunkTest, DeletingRemovesChunksAndSize) {
  EXPECT_TRUE(spl_DeleteChunkedData(printer_, SPL_KIND_PAPERMARGINS));  // nothing there
  std::vector<BYTE> data = test_Pattern(1700, 3, 1, 0);
  DWORD other = 1;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Other"), REG_DWORD, (LPBYTE)&other, 4), 0u);
  ASSERT_TRUE(spl_SetChunkedData(printer_, data.data(), 1700, SPL_KIND_PAPERMARGINS));
  EXPECT_TRUE(spl_DeleteChunkedData(printer_, SPL_KIND_PAPERMARGINS));
  EXPECT_EQ(dump(), "Other REG_DWORD 4 01000000\n");
  // A chunk already gone stops the deletion before the size value.
  ASSERT_TRUE(spl_SetChunkedData(printer_, data.data(), 1700, SPL_KIND_PAPERMARGINS));
  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"PaperMarginArray2")), 0u);
  EXPECT_FALSE(spl_DeleteChunkedData(printer_, SPL_KIND_PAPERMARGINS));
  EXPECT_NE(dump().find("PaperMarginArraySize"), std::string::npos);
}

TEST_F(ChunkTest, OtherNamesUseTheSameLayout) {
  std::vector<BYTE> data = test_Pattern(900, 3, 1, 0);
  ASSERT_TRUE(spl_SetChunkedDataNamed(printer_, data.data(), 900, u"N_DevSize", u"N_Dev"));
  EXPECT_EQ(layout(), "N_Dev1 768\nN_Dev2 132\nN_DevSize 4\n");
  DWORD size = 0;
  void* holder = nullptr;
  ASSERT_TRUE(spl_GetChunkedDataNamed(printer_, &size, u"N_DevSize", u"N_Dev", &holder, FALSE));
  EXPECT_EQ(std::vector<BYTE>(static_cast<BYTE*>(holder), static_cast<BYTE*>(holder) + size), data);
  cmn_SafeGlobalFree(holder);
  EXPECT_TRUE(spl_DeleteChunkedDataNamed(printer_, u"N_DevSize", u"N_Dev"));
  EXPECT_EQ(dump(), "");
  EXPECT_FALSE(spl_SetChunkedDataNamed(printer_, data.data(), 900, nullptr, u"N_Dev"));
}

TEST_F(ChunkTest, PrinterAndDriverInformationAreAllocated) {
  auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(printer_, 2));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(std::u16string(info->pPrinterName), kPrinter);
  cmn_SafeGlobalFree(info);
  auto* driver = static_cast<DRIVER_INFO_2W*>(spl_GetDriverInfo(printer_, 2));
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(std::u16string(driver->pName), u"Orim C5 Driver");
  cmn_SafeGlobalFree(driver);
  EXPECT_EQ(spl_GetPrinterInfo(printer_, 7), nullptr);
  EXPECT_EQ(spl_GetDriverInfo(printer_, 4), nullptr);
  EXPECT_EQ(spl_GetPrinterInfo(nullptr, 2), nullptr);
}

TEST_F(ChunkTest, TheFirstDeletionMustSucceedOrFindNothing) {
  std::vector<BYTE> data = test_Pattern(1000, 3, 1, 0);
  ASSERT_TRUE(spl_SetChunkedData(printer_, data.data(), 1000, SPL_KIND_PRINTERDATA));  // the size was missing
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_DELETE, 1);
  std::vector<BYTE> other = test_Pattern(1000, 5, 2, 1);
  EXPECT_FALSE(spl_SetChunkedData(printer_, other.data(), 1000, SPL_KIND_PRINTERDATA));
  EXPECT_EQ(read(SPL_KIND_PRINTERDATA), data);  // nothing was written
  // A printer that refuses data writes keeps what it has.
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kPrinter, PLAT_SPL_DENY_DATA_WRITE));
  EXPECT_FALSE(spl_SetChunkedData(printer_, other.data(), 1000, SPL_KIND_PRINTERDATA));
  EXPECT_FALSE(spl_DeleteChunkedData(printer_, SPL_KIND_PRINTERDATA));
  EXPECT_EQ(read(SPL_KIND_PRINTERDATA), data);
}

// ------------------------------------------------------ several processes

namespace {

constexpr DWORD kRaceBytes = 5 * 768;  // five whole chunks

// The value writer id writes the seq-th time: one 32-bit tag all through.
std::vector<BYTE> local_Tagged(DWORD id, DWORD seq) {
  std::vector<BYTE> bytes(kRaceBytes);
  const DWORD tag = id << 24 | (seq & 0xFFFFFF);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(tag >> (8 * (i % 4)));
  return bytes;
}

// Whether a value read back is one write's whole.
bool local_OneWrite(const std::vector<BYTE>& bytes) {
  if (bytes.size() != kRaceBytes) return false;
  for (size_t i = 4; i < bytes.size(); ++i)
    if (bytes[i] != bytes[i % 4]) return false;
  return true;
}

}  // namespace

class ChunkProcessTest : public ChunkTest {
 protected:
  void TearDown() override {
    for (pid_t child : children_) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    plat_SetWaitScale(100);
    ChunkTest::TearDown();
  }
  // fork, with the child kept to be killed at the test's end: the child's
  // id in the parent (-1 when fork failed), 0 in the child.
  pid_t forkKept() {
    const pid_t child = fork();
    if (child > 0) children_.push_back(child);
    return child;
  }
  // A writer process: writes its tagged value over and over on its own
  // handle for at most seconds, until it is killed; 1 byte to ready once
  // it has written once.
  pid_t startWriter(DWORD id, int seconds, int ready) {
    const pid_t child = forkKept();
    if (child != 0) return child;
    HANDLE mine = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &mine, nullptr)) _exit(3);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (DWORD seq = 0; std::chrono::steady_clock::now() < end; ++seq) {
      const std::vector<BYTE> value = local_Tagged(id, seq);
      if (!spl_SetChunkedData(mine, value.data(), kRaceBytes, SPL_KIND_PRINTERDATA)) _exit(4);
      if (seq == 0 && ready >= 0 && write(ready, "r", 1) != 1) _exit(5);
      // A moment between writes, as writers of settings have.
      usleep(2000);
    }
    _exit(0);
  }
  // A process that takes the printer's data lock and then waits to be killed.
  pid_t startHolder(int ready) {
    const pid_t child = forkKept();
    if (child != 0) return child;
    HANDLE mine = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &mine, nullptr)) _exit(3);
    HANDLE lock = cmn_LockPrinter(mine, CMN_LOCK_PRINTER_DATA, CMN_LOCK_WAIT_MS);
    if (write(ready, lock ? "y" : "n", 1) != 1) _exit(5);
    sleep(60);
    _exit(0);
  }
  void forget(pid_t child) { children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end()); }
  static void awaitByte(int fd, char expected) {
    char c = 0;
    ASSERT_EQ(::read(fd, &c, 1), 1);
    ASSERT_EQ(c, expected);
  }

  std::vector<pid_t> children_;
};

TEST_F(ChunkProcessTest, TwoWritersAndAReaderNeverMixTwoValues) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_GT(startWriter(1, 60, ready[1]), 0);
  ASSERT_GT(startWriter(2, 60, ready[1]), 0);
  close(ready[1]);
  awaitByte(ready[0], 'r');
  awaitByte(ready[0], 'r');
  close(ready[0]);
  int whole = 0, mixed = 0;
  DWORD firstWriter = 0, secondWriter = 0;
  for (int i = 0; i < 1500; ++i) {
    BOOL ok = FALSE;
    const std::vector<BYTE> value = read(SPL_KIND_PRINTERDATA, &ok);
    if (!ok) continue;
    if (!local_OneWrite(value)) {
      ++mixed;
      continue;
    }
    ++whole;
    (value[3] == 1 ? firstWriter : secondWriter)++;
  }
  EXPECT_EQ(mixed, 0) << "reads of chunks of two writes";
  // Under the lock no read finds a write half done.
  EXPECT_EQ(whole, 1500);
  EXPECT_GT(firstWriter + secondWriter, 0u);
  for (pid_t child : std::vector<pid_t>(children_)) {
    kill(child, SIGKILL);
    EXPECT_EQ(test_ReapChild(child, 10000), -1);
    forget(child);
  }
}

TEST_F(ChunkProcessTest, AHeldLockTimesOutAndAKilledHolderLetsItGo) {
  const std::vector<BYTE> first = local_Tagged(7, 1), second = local_Tagged(7, 2);
  ASSERT_TRUE(spl_SetChunkedData(printer_, first.data(), kRaceBytes, SPL_KIND_PRINTERDATA));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = startHolder(ready[1]);
  ASSERT_GT(holder, 0);
  awaitByte(ready[0], 'y');
  // Held by a live process: the bounded wait ends, nothing is written or read.
  plat_SetWaitScale(2);
  EXPECT_FALSE(spl_SetChunkedData(printer_, second.data(), kRaceBytes, SPL_KIND_PRINTERDATA));
  BOOL ok = TRUE;
  EXPECT_TRUE(read(SPL_KIND_PRINTERDATA, &ok).empty());
  EXPECT_FALSE(ok);
  EXPECT_FALSE(spl_DeleteChunkedData(printer_, SPL_KIND_PRINTERDATA));
  plat_SetWaitScale(100);
  // Killed while it holds the lock: the next writer has it at once.
  kill(holder, SIGKILL);
  EXPECT_EQ(test_ReapChild(holder, 10000), -1);
  forget(holder);
  ASSERT_TRUE(spl_SetChunkedData(printer_, second.data(), kRaceBytes, SPL_KIND_PRINTERDATA));
  EXPECT_EQ(read(SPL_KIND_PRINTERDATA), second);

  // Writers killed at any point of their writes never keep the lock either.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const pid_t writer = startWriter(static_cast<DWORD>(round + 1), 30, ready[1]);
    ASSERT_GT(writer, 0);
    awaitByte(ready[0], 'r');
    usleep(static_cast<useconds_t>(1000 * (round * 3 + 1)));
    kill(writer, SIGKILL);
    EXPECT_EQ(test_ReapChild(writer, 10000), -1);
    forget(writer);
    const std::vector<BYTE> after = local_Tagged(9, static_cast<DWORD>(round));
    ASSERT_TRUE(spl_SetChunkedData(printer_, after.data(), kRaceBytes, SPL_KIND_PRINTERDATA));
    EXPECT_EQ(read(SPL_KIND_PRINTERDATA), after);
  }
  close(ready[0]);
  close(ready[1]);
}
