// The job header and trailer of a started document: a device context of the
// sample model (or a variant with the booklet placeholder), its writer
// state and back-end session with the stand-in loaded by name; what the
// back end is handed is read from the session's slots and the stand-in's
// call log.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "common/jobinfo.h"
#include "common/pjl.h"
#include "common/text.h"
#include "common/units.h"
#include "doc.h"
#include "hbif.h"
#include "jh.h"
#include "machine-fixture.h"
#include "ost.h"
#include "pji.h"
#include "pws.h"
#include "qjm.h"
#include "sample-context.h"

namespace {

using Bytes = std::vector<BYTE>;

// Headers and the job information trailer start with this sequence. The hex escape ends at the
// percent sign, which is not a hex digit.
const std::string kUel = "\x1b%-12345X";

uint32_t local_Crc(const std::string& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The stand-in's log text of a byte block: "<length>:<crc in hex>".
std::string local_Block(const std::string& bytes) {
  char hex[16];
  // Padding to eight digits keeps leading zeros, so an empty block reads "0:00000000".
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(local_Crc(bytes)));
  return std::to_string(bytes.size()) + ":" + hex;
}

DWORD local_Get32(const Bytes& b, size_t at) {
  // Reads the lowest byte first and does not check the range, so the caller must have at + 3
  // inside the block. The top byte is widened before the shift, as shifting it as an int could
  // reach the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24;
}
void local_Put32(Bytes& b, size_t at, DWORD v) {
  // The counterpart of local_Get32: 0x80000002 is stored as 02 00 00 80.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// The text of a counted buffer {total, length, bytes}; "" for none or a
// buffer whose words disagree.
std::string local_Counted(const BYTE* counted) {
  if (!counted) return {};
  Bytes head(counted, counted + 8);
  DWORD total = local_Get32(head, 0);
  DWORD length = local_Get32(head, 4);
  // The first word counts the two words as well, so a text of 3 bytes has total 11 and length 3. A
  // mismatch gives a text no header equals, and the comparison then fails visibly.
  if (total != length + 8) return "<bad words>";
  return std::string(reinterpret_cast<const char*>(counted + 8), length);
}

size_t local_Count(const std::vector<std::string>& lines, const std::string& start) {
  size_t n = 0;
  // Searching backwards from position 0 can match only at the start of the line, so each line adds
  // 1 or 0.
  for (const std::string& line : lines) n += line.rfind(start, 0) == 0;
  return n;
}

// A replacement of part inside text (the first one), or "" when absent.
std::string local_Replace(const std::string& text, const std::string& part, const std::string& with) {
  size_t at = text.find(part);
  // The empty result shows that the part was not there. Returning the text unchanged would hide a
  // placeholder that the header lacks.
  if (at == std::string::npos) return {};
  return text.substr(0, at) + with + text.substr(at + part.size());
}

// A test calls open, changes settings, calls start, and then sets the job flags just before
// jh_WriteJobHeaderOrTrailer. Afterwards sentHeader and sentTrailer read what the session keeps,
// and newLines shows which back-end calls were made. The teardown closes everything, also after a
// test that stopped halfway.
class JobHeaderAssemblyTest : public MachineTest {
 protected:
  void TearDown() override {
    close();
    MachineTest::TearDown();
  }

  // The context on the sample model or on the variant of that name (its
  // database replaces the sample's), with the fixed clock.
  void open(const std::string& variant = "") {
    // Module state, locale defaults and output encoding outlive a single test, so they are reset
    // before anything is installed. close resets them again.
    test_ResetGfxModule();
    cmn_ResetLocaleDefaults();
    pjl_SetOutputEncoding(PJL_ENCODING_UNSET);
    test_InstallBandCodec(root());
    test_InstallSampleModel(root());
    if (!variant.empty()) {
      ASSERT_TRUE(test_InstallModelVariant(root(), "jobheader-models/" + variant)) << variant;
    }
    // With a fixed time, a header built for comparison is byte for byte the one that was sent. It
    // appears there as 01/02/2024 and 03:04:05.
    SYSTEMTIME clock{};
    clock.wYear = 2024;
    clock.wMonth = 1;
    clock.wDay = 2;
    clock.wHour = 3;
    clock.wMinute = 4;
    clock.wSecond = 5;
    plat_SetFixedTime(&clock, 0);
    printer_ = test_OpenSamplePrinter(u"LPT1:");
    ASSERT_NE(printer_, nullptr);
    InitializeCriticalSection(gfx_DriverDataLock());
    // Recorded so that close deletes the critical section only if it was really initialised.
    locked_ = true;
    device_ = plat_EngCreateDevice();
    pdev_ = reinterpret_cast<DHPDEV>(test_EnableSampleContext(printer_, device_));
    ASSERT_NE(pdev_, nullptr);
    // pdev_StartDoc and pdev_EndDoc take a surface, and this pointer is the only member set in it.
    surface_.dhpdev = pdev_;
    // The writer state takes its version from this value when the document starts: the bytes 01,
    // 09, 03 show up as 1.9.3 in the job information trailer.
    ASSERT_TRUE(set(8205, 0x01010903));
    ASSERT_TRUE(set(410, 9));  // A4 for the header's paper item
  }

  // The document started (writer state, output, back-end session) and
  // the job opened on the back end, as the header's caller does first.
  void start() {
    ASSERT_TRUE(pdev_StartDoc(&surface_, const_cast<LPWSTR>(u"Doc"), 7));
    started_ = true;
    // Later code follows these pointers without checking, so the chain down to the back-end handle
    // is tested here link by link.
    ASSERT_NE(ctx()->writer, nullptr);
    ASSERT_NE(ctx()->output, nullptr);
    ASSERT_NE(ctx()->output->backend, nullptr);
    ASSERT_NE(ctx()->output->backend->handle, nullptr);
    ASSERT_EQ(pws_StartJob(ctx()->writer, 2, 1, 0, 0, 0), 0);
    // Skips the calls made while starting, so that the first new line a test sees belongs to its
    // own header or trailer.
    newLines();
  }

  // Undoes open and start in reverse order. Each member is tested before its release and cleared
  // after it, so a half-finished open can be closed and a second call releases nothing twice.
  void close() {
    if (pdev_) {
      // The job's own flags go back to what the settings said, so the end
      // of the document does not replay pages that were never stored.
      if (started_) {
        if (flagsSaved_) std::memcpy(&ctx()->job, &savedJob_, sizeof savedJob_);
        ctx()->pageState.replayPass = 0;
        ctx()->pageState.storedSides = 0;
        // The document has to end before pdev_DisablePdev, because both the flags restored above
        // and the call itself still use the device context.
        pdev_EndDoc(&surface_, ED_ABORTDOC);
      }
      started_ = false;
      pdev_DisablePdev(pdev_);
      pdev_ = nullptr;
    }
    if (device_) plat_EngDeleteDevice(device_);
    device_ = nullptr;
    if (locked_) DeleteCriticalSection(gfx_DriverDataLock());
    locked_ = false;
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
    // The monitor tests install a sender; clearing it keeps it from reaching later tests.
    job_SetMonitorSender(nullptr);
    plat_SetFixedTime(nullptr, 0);
    pjl_SetOutputEncoding(PJL_ENCODING_UNSET);
    test_ShutdownGfxModule();
    cmn_ResetLocaleDefaults();
  }

  // Valid only between open and close, while pdev_ is set.
  PdevContext* ctx() { return reinterpret_cast<PdevContext*>(pdev_); }

  // A setting written through the field map in its own type.
  bool set(DDMID id, long value) { return test_SetSetting(ctx(), id, value); }

  // Duplex (long edge) and the booklet item's three settings.
  void setDuplexAndBooklet() {
    ASSERT_TRUE(set(16, 2));
    ASSERT_TRUE(set(321, 2));
    ASSERT_TRUE(set(446, 1));
    ASSERT_TRUE(set(1328, 1));
  }

  // Lines the stand-in's log gained since the last call, without numbers.
  std::vector<std::string> newLines() { return test_NewBandLogLines(root(), &logSeen_); }

  // The context a header of this job is written for, as the user-interface
  // module fills it for the prepared headers.
  PjlJobContext headerContext() {
    // Members not set here stay zero, among them the owner lines, the booklet total and the
    // second-side start. Tests of the job's own header fill those in before they build the header
    // to compare with. The document name must match the one given in start.
    PjlJobContext c{};
    c.devmode = pdev_Devmode(ctx());
    c.printerData = ctx()->printerData;
    c.documentName = u"Doc";
    c.printer = ctx()->printer;
    return c;
  }

  // A block of count prepared headers made by the header writer.
  Bytes makeBlock(DWORD count) {
    PjlJobContext c = headerContext();
    DWORD size = 0;
    int result = 0;
    BYTE* block = pjl_BuildHeaderBlock(ctx()->mainFile, ctx()->linkedFile, &c, count, nullptr, &size, &result);
    // ASSERT macros work only in functions returning void, so a failure is recorded with the
    // writer's result code and an empty block is returned. The callers stop on that.
    EXPECT_NE(block, nullptr) << result;
    if (!block) return {};
    Bytes bytes(block, block + size);
    // The writer hands over global memory, which is released once its bytes are in the vector.
    cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(block));
    return bytes;
  }

  // Keeps the block as escape 0x5025 does: record and bytes on the process heap.
  void keep(const Bytes& bytes) {
    // The block kept before is released first, so a test can keep many blocks one after another,
    // as the damaged cases do.
    jh_FreeHeaderBlock(ctx());
    auto* record = static_cast<PjlHeaderBlock*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(PjlHeaderBlock)));
    ASSERT_NE(record, nullptr);
    // An empty block still gets one byte, so that the pointer is set while the recorded size is 0.
    record->bytes = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), 0, bytes.size() ? bytes.size() : 1));
    ASSERT_NE(record->bytes, nullptr);
    if (!bytes.empty()) std::memcpy(record->bytes, bytes.data(), bytes.size());
    record->size = static_cast<DWORD>(bytes.size());
    ctx()->jobAttributes = record;
  }

  // A block starts with five 32-bit words: the header count, the slot size, and the offsets of the
  // headers (20), the booklet table and the second-side table. The slots follow, then the two
  // tables with one word per header. With 2 headers and slot size s, the booklet table is at 20 +
  // 2s and the second-side table 8 bytes later.
  static DWORD slotSize(const Bytes& block) { return local_Get32(block, 4); }
  static DWORD count(const Bytes& block) { return local_Get32(block, 0); }
  static std::string header(const Bytes& block, DWORD c) {
    // Each slot begins with the length of its header, and the text follows 4 bytes later. The slot
    // may be larger than the text.
    size_t at = 20 + static_cast<size_t>(c) * slotSize(block);
    return std::string(reinterpret_cast<const char*>(block.data() + at + 4), local_Get32(block, at));
  }
  static DWORD bookletOffset(const Bytes& block, DWORD c) {
    // The value is a position inside the header's text, not inside the block. 0 means that this
    // header has no placeholder.
    return local_Get32(block, 20 + count(block) * slotSize(block) + 4 * c);
  }
  static DWORD sideOffset(const Bytes& block, DWORD c) {
    // This table lies directly behind the booklet table, hence the extra 4 bytes per header.
    return local_Get32(block, 20 + count(block) * slotSize(block) + 4 * count(block) + 4 * c);
  }

  // The session keeps the last header until another replaces it or the session ends, so it can be
  // read after the call. An empty slot gives "".
  std::string sentHeader() { return local_Counted(ctx()->output->backend->jobHeader); }
  std::string sentTrailer() { return local_Counted(ctx()->output->backend->jobTrailer); }

  // Sets the job flags the header depends on; the settings' own values are
  // kept for the end of the document.
  void jobFlags(DWORD bookletStapling, DWORD duplexStoring, DWORD paperChange, WORD storedSides) {
    // Only the first call saves the settings. A later one would save flags that a test has already
    // changed, and close would then restore the wrong values.
    if (!flagsSaved_) {
      std::memcpy(&savedJob_, &ctx()->job, sizeof savedJob_);
      flagsSaved_ = true;
    }
    ctx()->job.bookletStapling = bookletStapling;
    ctx()->job.duplexStoring = duplexStoring;
    ctx()->job.separateCover = 0;
    // A paper change is signalled by bit 0x100 of the replay pass, and the header then carries
    // 65535 as its second-side start.
    ctx()->pageState.replayPass = paperChange ? 0x100 : 0;
    ctx()->pageState.storedSides = storedSides;
  }

  HANDLE printer_ = nullptr;
  HDEV device_ = nullptr;
  DHPDEV pdev_ = nullptr;
  SURFOBJ surface_{};
  bool started_ = false;
  bool locked_ = false;
  bool flagsSaved_ = false;
  JobSettings savedJob_{};
  // The position reached in the log. Each newLines call continues from here, so lines are seen
  // once.
  size_t logSeen_ = 0;

  // The prepared-block patches of one form (attribute or plain) on the
  // variant with the placeholder record.
  void checkPreparedPatches(const char* variant, int blanks, const char* bookletText) {
    open(variant);
    setDuplexAndBooklet();
    start();
    if (!flagsSaved_) {
      std::memcpy(&savedJob_, &ctx()->job, sizeof savedJob_);
      flagsSaved_ = true;
    }
    Bytes block = makeBlock(2);
    ASSERT_FALSE(block.empty());
    // Header 1 differs from header 0, so the copy number is seen.
    const std::string first = header(block, 1);
    const size_t name = first.find("DNAME=Doc");
    ASSERT_NE(name, std::string::npos) << first;
    // The 20 skips the block's head, the slot size skips header 0, and 4 skips the length word. In
    // "DNAME=Doc" the last letter is at position 8, so header 1 now reads "Dog" and a mix-up of
    // the copies shows.
    block[20 + slotSize(block) + 4 + name + 8] = 'g';
    for (DWORD c = 0; c < 2; ++c) {
      ASSERT_NE(bookletOffset(block, c), 0u);
      ASSERT_NE(sideOffset(block, c), 0u);
      // Both placeholders are whole lines: the blanks with their line feed, and the 23 characters
      // of the marker followed by a five-digit number and a line feed, 29 in all.
      EXPECT_EQ(header(block, c).substr(bookletOffset(block, c), blanks + 1), std::string(blanks, ' ') + "\n");
      EXPECT_EQ(header(block, c).substr(sideOffset(block, c), 29), "@PJL SET KLOSIDE2START=    0\n");
    }
    keep(block);

    // The line feeds on both sides make the search match a complete blank line and not blanks
    // inside another one.
    const std::string placeholder = "\n" + std::string(blanks, ' ') + "\n";
    const std::string marker = "@PJL SET KLOSIDE2START=    0\n";
    const std::string booklet = std::string(bookletText);
    // A patch must keep the header's length, so the booklet text is filled up with blanks to the
    // size of the placeholder. Five stored sides give the total 4 for either copy.
    const struct {
      const char* name;
      DWORD stapling, storing, paperChange;
      WORD stored;
      DWORD copy;
      std::string bookletLine;  // "" : placeholder untouched
      std::string markerLine;   // "" : marker untouched
    } cases[] = {
        {"booklet stapling, 5 stored pages", 1, 0, 0, 5, 1, booklet + std::string(blanks - booklet.size(), ' '), ""},
        {"booklet stapling, copy 0", 1, 0, 0, 5, 0, booklet + std::string(blanks - booklet.size(), ' '), ""},
        {"duplex storing, nothing stored", 0, 1, 0, 0, 1, "", "@PJL SET KLOSIDE2START=    1\n"},
        {"paper change while storing", 0, 0, 1, 0, 1, "", "@PJL SET KLOSIDE2START=65535\n"},
        {"nothing to patch", 0, 0, 0, 0, 1, "", ""},
    };
    // All cases use the same kept block, so a patch written into it would spoil the expected text
    // of the cases after it.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      jobFlags(c.stapling, c.storing, c.paperChange, c.stored);
      std::string expected = header(block, c.copy);
      if (!c.bookletLine.empty()) expected = local_Replace(expected, placeholder, "\n" + c.bookletLine + "\n");
      if (!c.markerLine.empty()) expected = local_Replace(expected, marker, c.markerLine);
      // local_Replace returns "" when a placeholder is absent, and the case then stops here
      // instead of comparing with nothing.
      ASSERT_FALSE(expected.empty());
      EXPECT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, c.copy), 0);
      EXPECT_EQ(sentHeader(), expected);
      const std::vector<std::string> lines = newLines();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], "HB_SendJobHeader data=" + local_Block(expected) + " -> 0");
      // The kept block itself is never patched.
      ASSERT_NE(ctx()->jobAttributes, nullptr);
      EXPECT_EQ(Bytes(ctx()->jobAttributes->bytes, ctx()->jobAttributes->bytes + ctx()->jobAttributes->size), block);
    }
  }
};

TEST_F(JobHeaderAssemblyTest, PreparedHeaderPatchedInAttributeForm) {
  // The text has 26 characters, so 12 of the 38 blanks remain behind it.
  checkPreparedPatches("attribute", 38, "@PJL SET JOBATTR=\"@BKTP=4\"");
}

TEST_F(JobHeaderAssemblyTest, PreparedHeaderPatchedInPlainForm) {
  // The plain form holds just the item: 7 characters, followed by 13 of the 20 blanks.
  checkPreparedPatches("plain", 20, "@BKTP=4");
}

TEST_F(JobHeaderAssemblyTest, PreparedHeaderWithoutPlaceholdersIsSentAsItIs) {
  open("attribute");
  start();
  Bytes block = makeBlock(1);  // simplex, no booklet item: both offsets 0
  ASSERT_FALSE(block.empty());
  ASSERT_EQ(bookletOffset(block, 0), 0u);
  ASSERT_EQ(sideOffset(block, 0), 0u);
  keep(block);
  // These flags ask for both patches. With offset 0 they must be skipped; taking 0 as a position
  // would overwrite the start of the header.
  jobFlags(1, 1, 0, 5);
  EXPECT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  EXPECT_EQ(sentHeader(), header(block, 0));
  jobFlags(0, 0, 1, 0);
  EXPECT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  EXPECT_EQ(sentHeader(), header(block, 0));
  // Both calls send the same bytes, so the same log line has to appear twice.
  EXPECT_EQ(local_Count(newLines(), "HB_SendJobHeader data=" + local_Block(header(block, 0)) + " -> 0"), 2u);
}

TEST_F(JobHeaderAssemblyTest, DamagedPreparedBlocksAreRefused) {
  open("attribute");
  setDuplexAndBooklet();
  start();
  const Bytes good = makeBlock(2);
  ASSERT_FALSE(good.empty());
  // Positions in a block of two headers, used by the damage functions below. length1 is the text
  // length of header 1, against which the patch positions are checked.
  const DWORD s = slotSize(good);
  const DWORD booklet = 20 + 2 * s;
  const DWORD side = booklet + 8;
  const DWORD length1 = local_Get32(good, 20 + s);
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    DWORD copy;
  };
  // Each case breaks one rule of the layout. The count 0x80000002 is chosen because 8 table bytes
  // per header wrap to 16 in 32 bits, the same as for 2 headers. A length of s - 3 plus its own
  // 4-byte word ends one byte behind the slot. The patch cases leave 10 or 20 bytes before the
  // header's end, fewer than the patch needs.
  const Case cases[] = {
      {"kept size one longer", [](Bytes& b) { b.push_back(0); }, 0},
      {"kept size one shorter", [](Bytes& b) { b.pop_back(); }, 0},
      {"no headers", [](Bytes& b) { local_Put32(b, 0, 0); }, 0},
      {"count that wraps", [](Bytes& b) { local_Put32(b, 0, 0x80000002u); }, 0},
      {"slot size off by one", [s](Bytes& b) { local_Put32(b, 4, s + 1); }, 0},
      {"header offset not 20", [](Bytes& b) { local_Put32(b, 8, 24); }, 0},
      {"booklet table moved", [booklet](Bytes& b) { local_Put32(b, 12, booklet + 4); }, 0},
      {"second-side table moved", [side](Bytes& b) { local_Put32(b, 16, side - 4); }, 0},
      {"copy beyond the count", [](Bytes&) {}, 2},
      {"header filling its whole slot", [s](Bytes& b) { local_Put32(b, 20 + s, s - 3); }, 1},
      {"header longer than its slot", [s](Bytes& b) { local_Put32(b, 20 + s, 0xFFFFFFF0u); }, 1},
      {"booklet patch passing the header's end", [=](Bytes& b) { local_Put32(b, booklet + 4, length1 - 10); }, 1},
      {"booklet offset far outside", [=](Bytes& b) { local_Put32(b, booklet + 4, 0xFFFFFFF0u); }, 1},
      {"second-side patch passing the header's end", [=](Bytes& b) { local_Put32(b, side + 4, length1 - 20); }, 1},
      {"too short for the head", [](Bytes& b) { b.resize(12); }, 0},
  };
  // Both patches are requested, so the cases with a wrong booklet or second-side offset reach the
  // code that uses it.
  jobFlags(1, 1, 0, 5);
  const DWORD live = ctx()->output->liveAllocations;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the good block again, so only one thing is wrong at a time.
    Bytes damaged = good;
    c.damage(damaged);
    keep(damaged);
    // A refusal must leave no trace: no header in the session, no additional allocation and no
    // call to the back end.
    EXPECT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, c.copy), -1);
    EXPECT_EQ(ctx()->output->backend->jobHeader, nullptr);
    EXPECT_EQ(ctx()->output->liveAllocations, live);
    for (const std::string& line : newLines()) EXPECT_EQ(line.find("HB_SendJobHeader"), std::string::npos) << line;
  }
  // The undamaged block goes through for both copies.
  keep(good);
  // Also shows that the refusals before it left the session usable.
  EXPECT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 1), 0);
  EXPECT_EQ(local_Count(newLines(), "HB_SendJobHeader"), 1u);
}

TEST_F(JobHeaderAssemblyTest, OwnHeaderIsTheWritersHeader) {
  open();
  ASSERT_TRUE(set(16, 2));
  start();
  // Without a kept block the header is built by the header writer at the time of the call.
  ASSERT_EQ(ctx()->jobAttributes, nullptr);
  const struct {
    const char* name;
    DWORD storing, paperChange;
    WORD side2;
  } cases[] = {
      {"duplex without storing", 0, 0, 0},
      {"duplex storing, nothing stored", 1, 0, 1},
      {"paper change while storing", 0, 1, 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    jobFlags(0, c.storing, c.paperChange, 0);
    ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
    const std::string sent = sentHeader();

    PjlJobContext expected = headerContext();
    // Unlike the prepared headers, the job's own header carries the owner lines. This and the next
    // two values are what the job adds to the common context.
    expected.ownerLines = 1;
    expected.side2Start = c.side2;
    expected.paperCode = static_cast<SHORT>(fmap_GetTyped(pdev_Devmode(ctx()), ctx()->printerData, 8, CMN_TYPE_SHORT));
    // The size is only an upper bound for the buffer; the text length is what pjl_BuildJobHeader
    // returns.
    const int size = pjl_GetHeaderSize(ctx()->mainFile, ctx()->linkedFile);
    ASSERT_GT(size, 0);
    Bytes out(static_cast<size_t>(size));
    const int n = pjl_BuildJobHeader(ctx()->mainFile, ctx()->linkedFile, &expected, out.data(), out.size());
    ASSERT_GT(n, 0);
    const std::string bytes(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
    EXPECT_EQ(sent, bytes);
    char marker[64];
    // The number is right-aligned in five places, so 0 gives four blanks and a zero, and 65535
    // just fits.
    std::snprintf(marker, sizeof marker, "@PJL SET KLOSIDE2START=%5d\n", static_cast<int>(c.side2));
    EXPECT_NE(sent.find(marker), std::string::npos) << sent;
    EXPECT_EQ(sent.rfind(kUel, 0), 0u);
    EXPECT_NE(sent.find("@PJL COMMENT DATE=01/02/2024\n@PJL COMMENT TIME=03:04:05\n@PJL COMMENT DNAME=Doc\n"),
              std::string::npos)
        << sent;
    const std::vector<std::string> lines = newLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "HB_SendJobHeader data=" + local_Block(bytes) + " -> 0");
  }
}

TEST_F(JobHeaderAssemblyTest, OwnHeaderCarriesTheBookletTotal) {
  open("attribute");
  setDuplexAndBooklet();
  start();
  jobFlags(1, 0, 0, 5);
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  PjlJobContext expected = headerContext();
  expected.ownerLines = 1;
  // The same total that the prepared headers get for five stored sides.
  expected.bookletTotal = 4;
  expected.paperCode = static_cast<SHORT>(fmap_GetTyped(pdev_Devmode(ctx()), ctx()->printerData, 8, CMN_TYPE_SHORT));
  const int size = pjl_GetHeaderSize(ctx()->mainFile, ctx()->linkedFile);
  ASSERT_GT(size, 0);
  Bytes out(static_cast<size_t>(size));
  const int n = pjl_BuildJobHeader(ctx()->mainFile, ctx()->linkedFile, &expected, out.data(), out.size());
  ASSERT_GT(n, 0);
  const std::string sent = sentHeader();
  EXPECT_EQ(sent, std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n)));
  // Here the line ends right after the closing quote. Only a patched placeholder is followed by
  // filling blanks.
  EXPECT_NE(sent.find("\n@PJL SET JOBATTR=\"@BKTP=4\"\n"), std::string::npos) << sent;
}

TEST_F(JobHeaderAssemblyTest, OwnerNameFailureEndsTheOwnHeader) {
  open();
  start();
  // This account name is not accepted as the owner, and the registry has nothing to fall back on,
  // so the header cannot be built.
  plat_SetUserName(u"SYSTEM");  // and no Winlogon default user
  const DWORD live = ctx()->output->liveAllocations;
  EXPECT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), -1);
  // The failure comes before anything is stored or sent.
  EXPECT_EQ(ctx()->output->backend->jobHeader, nullptr);
  EXPECT_EQ(ctx()->output->liveAllocations, live);
  EXPECT_TRUE(newLines().empty());

  // With the Winlogon default user the same job gets its header.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char16_t user[] = u"operator";
  // The size counts the terminating null, as a REG_SZ value should include it: 9 characters of 2
  // bytes, 18 in all.
  ASSERT_EQ(RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(user), sizeof user),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // The owner is looked up on each call, so the earlier failure does not stick to the job.
  EXPECT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  EXPECT_NE(ctx()->output->backend->jobHeader, nullptr);
  EXPECT_EQ(local_Count(newLines(), "HB_SendJobHeader"), 1u);
}

TEST_F(JobHeaderAssemblyTest, SecondHeaderFreesTheFirstAndTheSessionEndsWithNothingLeft) {
  open("attribute");
  setDuplexAndBooklet();
  start();
  // The session holds at most one header and one trailer. The count therefore rises by 1 with the
  // first header, stays there for later ones, and reaches 2 with the trailer.
  const DWORD live = ctx()->output->liveAllocations;
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  EXPECT_EQ(ctx()->output->liveAllocations, live + 1);
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  EXPECT_EQ(ctx()->output->liveAllocations, live + 1);
  // A prepared block's header in the same slot.
  Bytes block = makeBlock(2);
  ASSERT_FALSE(block.empty());
  keep(block);
  jobFlags(1, 0, 0, 5);
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 1), 0);
  // The prepared path uses the same slot as the own header, so switching between them must not
  // leave the older buffer behind.
  EXPECT_EQ(ctx()->output->liveAllocations, live + 1);
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), FALSE, 0), 0);
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), FALSE, 0), 0);
  EXPECT_EQ(ctx()->output->liveAllocations, live + 2);
  EXPECT_EQ(local_Count(newLines(), "HB_SendJobHeader"), 3u);
  EXPECT_EQ(hbif_EndSession(ctx()->output), 0);
  // Ending the session releases both slots and the session's own blocks, so the count falls to 0
  // and not just back to the value noted at the start.
  EXPECT_EQ(ctx()->output->liveAllocations, 0u);
  EXPECT_EQ(ctx()->output->backend, nullptr);
}

TEST_F(JobHeaderAssemblyTest, BackEndFailureIsTheResult) {
  open("attribute");
  setDuplexAndBooklet();
  // The stand-in reads its answers at its initialisation.
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), "HB_SendJobHeader * -1\nHB_SendJobTrailer * -1\n"));
  start();
  // Own build, prepared block and trailer alike.
  EXPECT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), -1);
  Bytes block = makeBlock(1);
  ASSERT_FALSE(block.empty());
  keep(block);
  jobFlags(1, 0, 0, 5);
  EXPECT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), -1);
  EXPECT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), FALSE, 0), -1);
  const std::vector<std::string> lines = newLines();
  // The calls did reach the back end: two headers and one trailer. The -1 is its answer passed on,
  // not a refusal made earlier.
  EXPECT_EQ(local_Count(lines, "HB_SendJobHeader data="), 2u);
  EXPECT_EQ(local_Count(lines, "HB_SendJobTrailer data="), 1u);
  for (const std::string& line : lines) {
    if (line.rfind("HB_", 0) == 0) {
      // The ending compared is exactly 15 characters long, so the length must change along with
      // the text.
      EXPECT_EQ(line.substr(line.size() - 15), " -> -1 injected") << line;
    }
  }
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), ""));
  EXPECT_EQ(hbif_EndSession(ctx()->output), 0);
  EXPECT_EQ(ctx()->output->liveAllocations, 0u);
}

TEST_F(JobHeaderAssemblyTest, PlainTrailerIsTheEndOfJobLine) {
  open("plain");
  start();
  // This flag chooses the form of the trailer. When it is clear, the trailer is a fixed run of 15
  // bytes without job information.
  ASSERT_EQ(ctx()->job.monochromeCapable, 0u);  // feature bit 18 clear
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  // Skips the header's log lines, so the comparison below can demand that the trailer is the only
  // call.
  newLines();
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), FALSE, 0), 0);
  const std::string expected("\x1b\x25\x2d\x31\x32\x33\x34\x35\x58\x40\x45\x4f\x4a\x4f\x0a", 15);
  EXPECT_EQ(sentTrailer(), expected);
  EXPECT_EQ(newLines(), std::vector<std::string>{"HB_SendJobTrailer data=" + local_Block(expected) + " -> 0"});
}

TEST_F(JobHeaderAssemblyTest, AttributeTrailerCarriesTheJobInformation) {
  open();
  start();
  // The sample model sets the flag, which selects the trailer with the job information lines.
  ASSERT_EQ(ctx()->job.monochromeCapable, 1u);  // feature bit 18 set
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  newLines();
  jobFlags(0, 0, 0, 0);
  // These values reappear in the expected lines. Sizes are in tenths of a millimetre, so 2100 by
  // 2970 is written as 210.0X297.0, and tray 1 gives INTRAY[1].
  ctx()->job.copies = 1;
  ctx()->page.pagesPerSheet = 1;
  ctx()->page.outputPaper.paperCode = 9;
  ctx()->page.outputPaper.width = 2100;
  ctx()->page.outputPaper.height = 2970;
  ctx()->job.colourMode = 1;
  ctx()->pageState.tray = 1;
  ctx()->pageState.logicalPageCount = 2;
  // Each call adds one page item. Two items make PHYSICALPAGES=2, while LOGICALPAGES comes from
  // the count set above.
  ASSERT_EQ(pji_AddPageInfo(ctx(), FALSE), 0);
  ASSERT_EQ(pji_AddPageInfo(ctx(), FALSE), 0);
  // The version is the one the job's writer state took at its opening.
  ASSERT_TRUE(set(8205, 0x01020304));
  // The trailer must still say 1.9.3. A version read from the setting now would come out as 2.3.4.
  pji_FillFromJobSettings(ctx());
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), FALSE, 0), 0);
  std::string expected = kUel;
  for (const char* body :
       {"VERSION=1.0.0", "BEGIN", "PDLTYPE=PDL[RSTL]:VERSION[1.9.3]", "JOBTYPE=PRINT", "STOREDJOBTYPE=IMMEDIATE",
        "JOBCOPIES=1", "PAGECOPIES=1", "DUPLEXTYPE=SIMPLEX", "NUP=1", "POSTER=1", "BOOKLETTYPE=TYPE[NOBOOKLET]",
        "PAGEORDER=1TON", "SLIPSHEET=NOSLIPSHEET", "TONERSAVE=OFF", "PHYSICALPAGES=2", "LOGICALPAGES=2",
        "PAGEINFOBEGIN", "PAGEINFO=SIZE[210.0X297.0]:MODE[MONOCHROME]:INTRAY[1]",
        "PAGEINFO=SIZE[210.0X297.0]:MODE[MONOCHROME]:INTRAY[1]", "PAGEINFOEND", "END"})
    expected += std::string("@PJL COMMENT VTJOBINFO ") + body + "\n";
  expected += "@PJL EOJ\n";
  EXPECT_EQ(sentTrailer(), expected);
  EXPECT_EQ(newLines(), std::vector<std::string>{"HB_SendJobTrailer data=" + local_Block(expected) + " -> 0"});

  // Enough page items for several 513-byte pieces: every line still whole.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(pji_AddPageInfo(ctx(), FALSE), 0);
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), FALSE, 0), 0);
  const std::string many = sentTrailer();
  const std::string item = "@PJL COMMENT VTJOBINFO PAGEINFO=SIZE[210.0X297.0]:MODE[MONOCHROME]:INTRAY[1]\n";
  std::string items;
  for (int i = 0; i < 42; ++i) items += item;
  // The inner replacement puts 42 items in place of the 2, and the outer one adapts the page
  // count. LOGICALPAGES stays at 2, because only items were added.
  EXPECT_EQ(many, local_Replace(local_Replace(expected, item + item, items), "PHYSICALPAGES=2", "PHYSICALPAGES=42"));
}

// The document monitor inside the own header: registered under HKLM, with
// settings 8201 and 1321 set.
class JobHeaderMonitorTest : public JobHeaderAssemblyTest {
 protected:
  void install() {
    ASSERT_TRUE(test_InstallJobLens("joblens.dll"));
    // Replaces the sender for the whole process; close sets it back to none.
    job_SetMonitorSender(job_SendRecordToMonitor);
  }
  // The job started with 8201 on and 1321 as given, the monitor installed.
  void startMonitored(long withId) {
    // open comes first because the settings need a device context, and the monitor is in place
    // before the document starts.
    open();
    ASSERT_TRUE(set(8201, 1));
    ASSERT_TRUE(set(1321, withId));
    install();
    start();
  }
  std::vector<std::string> monitorLog() {
    // If no monitor function was ever called there is no log file. Reading then fails at once and
    // the result is empty, which the tests take as proof that nothing was called.
    std::ifstream in(rootPath("log/joblens.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Builds the header the job should have sent, with the identifier or, for a null jobId, without
  // it. A failure gives "", which cannot equal a real header.
  std::string expectedHeader(const char* jobId) {
    PjlJobContext expected = headerContext();
    expected.ownerLines = 1;
    if (jobId) {
      std::snprintf(expected.jobId, sizeof expected.jobId, "%s", jobId);
      expected.jobIdFlag = 1;
    }
    expected.paperCode = static_cast<SHORT>(fmap_GetTyped(pdev_Devmode(ctx()), ctx()->printerData, 8, CMN_TYPE_SHORT));
    const int size = pjl_GetHeaderSize(ctx()->mainFile, ctx()->linkedFile);
    Bytes out(static_cast<size_t>(size > 0 ? size : 1));
    const int n = pjl_BuildJobHeader(ctx()->mainFile, ctx()->linkedFile, &expected, out.data(), out.size());
    return n > 0 ? std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n)) : std::string();
  }
};

TEST_F(JobHeaderMonitorTest, JobIdentifierGoesIntoTheHeader) {
  startMonitored(1);
  // A failed ASSERT inside startMonitored leaves only that helper, so the test has to ask for it
  // and stop by itself.
  if (HasFatalFailure()) return;
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  // The monitor is opened twice: session 1 is closed again at once, and session 2 is the one the
  // job keeps.
  EXPECT_EQ(ctx()->jobMonitor, 2u);
  const std::string sent = sentHeader();
  // The identifier joins the client and the job part with a dot: C1 and J1 give C1.J1.
  EXPECT_EQ(sent, expectedHeader("C1.J1"));
  EXPECT_NE(sent.find("@JOID=C1.J1"), std::string::npos) << sent;
  const std::vector<std::string> log = monitorLog();
  // Checked with ASSERT because the lines below are read by index.
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], "1 QjmInitializeJobLens value=0 -> 1");
  EXPECT_EQ(log[1], "2 QjmUnInitializeJobLens handle=1 -> 1");
  EXPECT_EQ(log[2], "3 QjmInitializeJobLens value=0 -> 2");
  EXPECT_EQ(log[3], "4 QjmCreateClientId handle=2 id=\"C1\" -> 1");
  EXPECT_EQ(log[4], "5 QjmCreateJobId handle=2 id=\"J1\" -> 1");
  // Only the fixed parts of this long line are compared: its start here, then the sizes, the
  // identifier with the document name, and the result.
  EXPECT_EQ(log[5].rfind("6 QjmSetQjmDataEx handle=2 size=600 count=1 kind=3 word4=11 port=\"LPT1:\" printer=\"Orim "
                         "Office\" ",
                         0),
            0u)
      << log[5];
  EXPECT_NE(log[5].find("first=600 | size=812 "), std::string::npos) << log[5];
  EXPECT_NE(log[5].find(" jobid=\"C1.J1\" document=\"Doc\" "), std::string::npos) << log[5];
  EXPECT_EQ(log[5].substr(log[5].size() - 5), " -> 1");
  EXPECT_EQ(log.size(), 6u);
  EXPECT_EQ(qjm_GetTable()->useCount, 1);
  // The job holds the session until its end.
  EXPECT_EQ(job_EndMonitor(ctx()->jobMonitor), JOB_MONITOR_DONE);
  // The session is over, so its handle must not remain in the job when the document ends.
  ctx()->jobMonitor = 0;
  EXPECT_EQ(qjm_GetTable()->useCount, 0);
}

TEST_F(JobHeaderMonitorTest, SecondHeaderOfTheJobClosesTheEarlierSession) {
  startMonitored(1);
  if (HasFatalFailure()) return;
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  ASSERT_EQ(ctx()->jobMonitor, 2u);
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  // The second header goes through the same steps again: session 3 is opened and closed, and
  // session 4 is kept with the new identifier C2.J2.
  EXPECT_EQ(ctx()->jobMonitor, 4u);
  EXPECT_EQ(sentHeader(), expectedHeader("C2.J2"));
  const std::vector<std::string> log = monitorLog();
  ASSERT_EQ(log.size(), 13u);
  EXPECT_EQ(log[6], "7 QjmInitializeJobLens value=0 -> 3");
  EXPECT_EQ(log[7], "8 QjmUnInitializeJobLens handle=3 -> 1");
  EXPECT_EQ(log[8], "9 QjmInitializeJobLens value=0 -> 4");
  EXPECT_EQ(log[9], "10 QjmCreateClientId handle=4 id=\"C2\" -> 1");
  EXPECT_EQ(log[10], "11 QjmCreateJobId handle=4 id=\"J2\" -> 1");
  EXPECT_EQ(log[11].rfind("12 QjmSetQjmDataEx handle=4 ", 0), 0u) << log[11];
  // The earlier session is closed last, after the new one has sent its record. The use count
  // therefore never falls to 0 in between, and it ends at 1, not 2.
  EXPECT_EQ(log[12], "13 QjmUnInitializeJobLens handle=2 -> 1");
  EXPECT_EQ(qjm_GetTable()->useCount, 1);
  EXPECT_EQ(job_EndMonitor(ctx()->jobMonitor), JOB_MONITOR_DONE);
  ctx()->jobMonitor = 0;
  EXPECT_EQ(qjm_GetTable()->useCount, 0);
  // When the last use ends, the monitor's library is released as well.
  EXPECT_EQ(qjm_GetTable()->module, nullptr);
}

TEST_F(JobHeaderMonitorTest, WithoutBothSettingsOrWithoutTheMonitorNoIdentifier) {
  // Setting 8201 alone is not enough: no session is opened, and the header is the one without an
  // identifier.
  startMonitored(0);
  if (HasFatalFailure()) return;
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  EXPECT_EQ(ctx()->jobMonitor, 0u);
  EXPECT_EQ(sentHeader(), expectedHeader(nullptr));
  EXPECT_TRUE(monitorLog().empty());

  // Both set, but the key's file is missing: not installed.
  ASSERT_TRUE(set(1321, 1));
  // The settings are read at each header, so switching 1321 on after the start counts. The missing
  // file is then the only reason left for having no identifier.
  ASSERT_TRUE(DeleteFileW(u"c:\\joblens\\client.exe"));
  ASSERT_EQ(jh_WriteJobHeaderOrTrailer(ctx(), TRUE, 0), 0);
  EXPECT_EQ(ctx()->jobMonitor, 0u);
  EXPECT_EQ(sentHeader(), expectedHeader(nullptr));
  EXPECT_EQ(sentHeader().find("@JOID="), std::string::npos);
  // The installation check comes before any call into the monitor, so even now its log stays
  // empty.
  EXPECT_TRUE(monitorLog().empty());
}

}  // namespace
