// Every DDMID of the field map against the golden list of its places: what
// the exported dma_GetValue / dma_SetValue show of each field, on zeroed
// buffers, black box. The list (data/golden-fields.txt) and the ranges
// (data/golden-ranges.txt) were written from the placement tables, not from
// the library's own tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fieldmap/fieldmap.h"
#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

// The block of area 1 follows the devmode directly, so one buffer of 1568 + 3888 = 5456 bytes
// serves areas 0 and 1. The printer data is a buffer of its own.
constexpr size_t kDevmodeBytes = 1568;
constexpr size_t kNonDevBytes = 3888;
constexpr size_t kPrinterDataBytes = 5312;

// One row of the list, with the members in the order of the file's columns. The offset counts from
// the start of the field's own area, and where exposed is 0 a read reports the storage type.
struct GoldenField {
  WORD ddmid;
  WORD area;
  uint32_t offset;
  WORD storage;
  WORD exposed;  // 0: none
  DWORD bytes;   // capacity of a text or font field, else 0
};

// Both ends belong to the range. An id inside it without a field is answered with 16, an id in no
// range with 1.
struct GoldenRange {
  WORD area;
  WORD first;
  WORD last;
};

// The data lines of a golden file, split into words.
std::vector<std::vector<std::string>> local_ReadWords(const std::string& name) {
  std::vector<std::vector<std::string>> lines;
  // A missing file is not reported here: no line is read, the result is empty, and the count check
  // in SetUp fails.
  std::ifstream in(std::string(DRV_TEST_DATA_DIR) + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    // A comment mark counts only in the first column. A line of blanks passes this test and yields
    // an empty row, which the loaders then reject by its word count.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    lines.push_back(row);
  }
  return lines;
}

// Base 0 lets the files mix notations: 0x1001 is hexadecimal, 308 decimal, and a leading 0 would
// mean octal. Text that is no number throws.
unsigned long local_Number(const std::string& text) { return std::stoul(text, nullptr, 0); }

std::vector<GoldenField> local_LoadFields() {
  std::vector<GoldenField> fields;
  for (const auto& w : local_ReadWords("golden-fields.txt")) {
    // One malformed row discards the whole list, so the count check in SetUp fails instead of the
    // tests running on a part of it.
    if (w.size() != 6) return {};
    fields.push_back({static_cast<WORD>(local_Number(w[0])), static_cast<WORD>(local_Number(w[1])),
                      static_cast<uint32_t>(local_Number(w[2])),
                      static_cast<WORD>(local_Number(w[3])), static_cast<WORD>(local_Number(w[4])),
                      static_cast<DWORD>(local_Number(w[5]))});
  }
  return fields;
}

std::vector<GoldenRange> local_LoadRanges() {
  std::vector<GoldenRange> ranges;
  for (const auto& w : local_ReadWords("golden-ranges.txt")) {
    // As for the fields, a row of the wrong length empties the list and stops the test in SetUp.
    if (w.size() != 3) return {};
    ranges.push_back({static_cast<WORD>(local_Number(w[0])), static_cast<WORD>(local_Number(w[1])),
                      static_cast<WORD>(local_Number(w[2]))});
  }
  return ranges;
}

// Data size of a fixed-size type as the caller passes it.
DWORD local_FixedSize(WORD type) {
  // Types 6, 7 and 9 have no fixed size and give 0. Callers treat text and fonts separately before
  // they use the result.
  switch (type) {
    case 1: case 4: case 5: case 10: return 4;
    case 2: case 3: return 2;
    case 8: return 1;
    default: return 0;
  }
}

// Six flag words of 32 ids each: three from 0x0501, two from 0x1001 and one from 0x1201. 0x1430
// also has storage type 1 but is a whole word, so it is not among them.
bool local_IsBitFlag(WORD id) {
  return (id >= 0x0501 && id <= 0x0560) || (id >= 0x1001 && id <= 0x1040) ||
         (id >= 0x1201 && id <= 0x1220);
}

bool local_IsByteAddressed(WORD id) { return id >= 0x0188 && id <= 0x0193; }

// Fields whose write is not a plain copy of the value into the field.
bool local_IsSpecial(WORD id) {
  // These ids are left out of the plain copy test and have tests of their own below. A new coupled
  // field belongs here and in the coupled cases, otherwise the plain test reports its partner's
  // bytes as a difference.
  return id == 0x000E || local_IsByteAddressed(id) || id == 0x0137 || id == 0x016C ||
         id == 0x010B || id == 0x0140 || id == 0x0155 || local_IsBitFlag(id);
}

// The bit of a flag DDMID within its flag word.
DWORD local_FlagMask(WORD id) {
  if (id == 0x0545) return 0x00010000;  // shares the bit of 0x0551
  WORD base = 0;
  // Finds the first id of the flag's word, so that the distance to it is the bit number: 0x0522 -
  // 0x0521 = 1 gives mask 2. Pass only ids that local_IsBitFlag accepts; for others base stays 0
  // and the shift can exceed 31.
  for (WORD b : {0x0501, 0x0521, 0x0541, 0x1001, 0x1021, 0x1201}) {
    if (id >= b && id < b + 32) base = b;
  }
  return DWORD{1} << (id - base);
}

std::string local_Hex(unsigned v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", v);
  return text;
}

// The devmode with its NonDevBlock as one buffer, and the printer data.
struct Areas {
  // Both vectors start zeroed. The tests build on that: they put the expected bytes into a fresh
  // object and compare it whole with the one the library wrote to.
  std::vector<BYTE> devmode = std::vector<BYTE>(kDevmodeBytes + kNonDevBytes);
  std::vector<BYTE> printerData = std::vector<BYTE>(kPrinterDataBytes);

  // Area 1 starts behind the devmode, so its offset 346 is byte 1568 + 346 = 1914 of the buffer.
  // The offset has to lie inside its area.
  BYTE* At(WORD area, size_t offset) {
    if (area == 2) return printerData.data() + offset;
    return devmode.data() + (area == 1 ? kDevmodeBytes : 0) + offset;
  }
  // Stores the low byte first and drops what does not fit the width: 0x0258 in 2 bytes is 58 02,
  // and 0x1234 in 1 byte is 34. The width may be at most 4, the size of the value.
  void PutLe(WORD area, size_t offset, DWORD value, size_t width) {
    for (size_t i = 0; i < width; ++i) At(area, offset)[i] = static_cast<BYTE>(value >> (8 * i));
  }
};

// The bytes where two buffer pairs differ (empty when they are the same).
std::string local_Diff(const Areas& want, const Areas& got) {
  std::string out;
  // Shared by both walks, so at most eight differences are listed in all, which keeps a failure
  // message readable when a large area is wrong.
  int shown = 0;
  auto walk = [&](const char* name, const std::vector<BYTE>& w, const std::vector<BYTE>& g) {
    for (size_t i = 0; i < w.size() && shown < 8; ++i) {
      if (w[i] == g[i]) continue;
      char text[64];
      std::snprintf(text, sizeof text, "%s+%zu: want %02X got %02X; ", name, i, w[i], g[i]);
      out += text;
      ++shown;
    }
  };
  walk("devmode", want.devmode, got.devmode);
  walk("printerData", want.printerData, got.printerData);
  return out;
}

// Fills the value buffer before each read. It is not zero, so an untouched byte cannot be mistaken
// for the zero of an empty field.
constexpr BYTE kUnwritten = 0xEE;

// What one dma_GetValue call gave.
struct ReadResult {
  // 0xFFFF is neither an answer nor an area, so a result that the call did not fill in cannot pass
  // for a real one.
  WORD rc = 0xFFFF;
  WORD type = 0;
  DWORD size = 0;
  WORD area = 0xFFFF;
  // 16 bytes are more than a pointer takes on 32-bit and 64-bit builds alike, so there are always
  // spare bytes behind it to reveal an overrun.
  alignas(8) BYTE value[16];

  // The value as a number of the size the call reported.
  uint64_t Number() const {
    // Takes as many bytes as the reported size says, low byte first, so a wrong size changes the
    // number too. For text and fonts the size describes the data in the area, and Offset must be
    // used instead.
    uint64_t v = 0;
    for (size_t i = 0; i < size && i < 8; ++i) v |= uint64_t{value[i]} << (8 * i);
    return v;
  }
  // The call wrote nothing beyond the pointer-sized value buffer callers provide.
  bool StayedInBuffer() const {
    for (size_t i = sizeof(void*); i < sizeof value; ++i) {
      if (value[i] != kUnwritten) return false;
    }
    return true;
  }
  uintptr_t Offset() const {
    // Copied at pointer width, since the offset is 4 or 8 bytes depending on the build.
    uintptr_t v = 0;
    std::memcpy(&v, value, sizeof v);
    return v;
  }
};

template <typename Fn>
Fn local_Bind(HMODULE module, const char* name) {
  // Compilers that warn about casts between unlike function types accept the detour through void
  // (*)(). A missing export stays null and is caught by the assertions in SetUp.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Loads the list, the ranges and the library anew for each test. The two function pointers are
// valid only while module_ is loaded, so nothing may call them after TearDown.
class GoldenFieldsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    fields_ = local_LoadFields();
    ranges_ = local_LoadRanges();
    // The counts are fixed, so a field added to or dropped from the list needs a change here. They
    // also catch a file that is missing or malformed, since the loaders return an empty list then.
    ASSERT_EQ(fields_.size(), 731u) << "golden-fields.txt";
    ASSERT_EQ(ranges_.size(), 12u) << "golden-ranges.txt";
    // The empty u"" turns the adjoining narrow literal of the macro into a UTF-16 one, as
    // LoadLibraryW needs it.
    module_ = LoadLibraryW(u"" DRV_FIELDMAP_FILE);
    ASSERT_NE(module_, nullptr) << DRV_FIELDMAP_FILE;
    getValue_ = local_Bind<PFN_dma_GetValue>(module_, "dma_GetValue");
    setValue_ = local_Bind<PFN_dma_SetValue>(module_, "dma_SetValue");
    ASSERT_NE(getValue_, nullptr);
    ASSERT_NE(setValue_, nullptr);
  }
  void TearDown() override {
    // A failed assertion in SetUp skips the test body but not TearDown, so the module may still be
    // null here.
    if (module_ != nullptr) FreeLibrary(module_);
    MachineTest::TearDown();
  }

  ReadResult Read(WORD id, Areas& areas) {
    return Read(id, areas.devmode.data(), areas.printerData.data());
  }
  ReadResult Read(WORD id, void* devmode, void* printerData) {
    ReadResult r;
    // Has to come before the call, because StayedInBuffer looks for this fill behind the
    // pointer-sized part.
    std::memset(r.value, kUnwritten, sizeof r.value);
    r.rc = getValue_(id, devmode, printerData, &r.type, &r.size, r.value, &r.area);
    return r;
  }
  WORD Write(WORD id, Areas& areas, WORD type, DWORD size, const void* value) {
    return setValue_(id, areas.devmode.data(), areas.printerData.data(), type, size, value);
  }
  WORD WriteNumber(WORD id, Areas& areas, WORD type, DWORD size, uint64_t number) {
    // All eight bytes are filled whatever size is claimed, so a deliberately wrong size such as 5
    // still points at readable memory.
    alignas(8) BYTE value[8];
    for (size_t i = 0; i < sizeof value; ++i) value[i] = static_cast<BYTE>(number >> (8 * i));
    return Write(id, areas, type, size, value);
  }

  // The pointer refers into fields_ and holds as long as the list is not changed; null means that
  // the id has no field.
  const GoldenField* Find(WORD id) const {
    for (const GoldenField& f : fields_) {
      if (f.ddmid == id) return &f;
    }
    return nullptr;
  }

  std::vector<GoldenField> fields_;
  std::vector<GoldenRange> ranges_;
  HMODULE module_ = nullptr;
  PFN_dma_GetValue getValue_ = nullptr;
  PFN_dma_SetValue setValue_ = nullptr;
};

// Four different bytes, none of them zero, so a cut, swapped or misplaced write shows: one byte
// stores A1, two bytes store A1 B2.
constexpr uint64_t kDistinct = 0xD4C3B2A1u;

TEST_F(GoldenFieldsTest, ListHoldsEachDdmidOnceInsideARangeOfItsArea) {
  std::set<WORD> seen;
  for (const GoldenField& f : fields_) {
    SCOPED_TRACE(local_Hex(f.ddmid));
    EXPECT_TRUE(seen.insert(f.ddmid).second);
    // Exactly one range must hold each id. Two overlapping ranges would leave its area open, and
    // none would mean an answer of 1.
    int rangesHolding = 0;
    for (const GoldenRange& r : ranges_) {
      if (f.ddmid >= r.first && f.ddmid <= r.last) {
        ++rangesHolding;
        EXPECT_EQ(r.area, f.area);
      }
    }
    EXPECT_EQ(rangesHolding, 1);
  }
}

TEST_F(GoldenFieldsTest, ReadGivesAreaExposedTypeSizeAndValue) {
  for (const GoldenField& f : fields_) {
    SCOPED_TRACE(local_Hex(f.ddmid));
    Areas areas;
    const ReadResult r = Read(f.ddmid, areas);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.area, f.area);
    EXPECT_TRUE(r.StayedInBuffer());
    // The exposed type wins where there is one. It also sets the size, so a byte shown as a WORD
    // is expected to report 2.
    const WORD shown = f.exposed != 0 ? f.exposed : f.storage;
    EXPECT_EQ(r.type, shown);
    if (f.storage == 6) {
      EXPECT_EQ(r.size, 2u);  // the empty text and its NUL
      EXPECT_EQ(r.Offset(), f.offset);
    } else if (f.storage == 9) {
      EXPECT_EQ(r.size, 92u);
      EXPECT_EQ(r.Offset(), f.offset);
    } else {
      EXPECT_EQ(r.size, local_FixedSize(shown));
      // A clear inverted flag reads as set.
      EXPECT_EQ(r.Number(), f.ddmid == 0x0504 ? 1u : 0u);
    }
  }
}

// Areas 0 and 1 both hang on the devmode pointer and area 2 on the printer data alone. The pointer
// of the other buffer may be null, but handing over only the wrong one gives 16.
TEST_F(GoldenFieldsTest, ReadNeedsOnlyTheBufferOfTheFieldsArea) {
  for (const GoldenField& f : fields_) {
    SCOPED_TRACE(local_Hex(f.ddmid));
    Areas areas;
    if (f.area == 2) {
      EXPECT_EQ(Read(f.ddmid, nullptr, areas.printerData.data()).rc, 0);
      EXPECT_EQ(Read(f.ddmid, areas.devmode.data(), nullptr).rc, 16);
    } else {
      EXPECT_EQ(Read(f.ddmid, areas.devmode.data(), nullptr).rc, 0);
      EXPECT_EQ(Read(f.ddmid, nullptr, areas.printerData.data()).rc, 16);
    }
  }
}

TEST_F(GoldenFieldsTest, WriteOfAnUnrelatedTypeAnswers2AndWritesNothing) {
  const Areas zero;
  for (const GoldenField& f : fields_) {
    SCOPED_TRACE(local_Hex(f.ddmid));
    // At most two of the seven candidates are ruled out, so one is always found. It is passed with
    // its own correct size, so the type is the only thing to refuse.
    WORD unrelated = 0;
    for (WORD t : {10, 2, 3, 5, 8, 4, 1}) {
      if (t != f.storage && t != f.exposed) {
        unrelated = t;
        break;
      }
    }
    Areas areas;
    EXPECT_EQ(WriteNumber(f.ddmid, areas, unrelated, local_FixedSize(unrelated), kDistinct), 2)
        << "type " << unrelated;
    EXPECT_EQ(WriteNumber(f.ddmid, areas, 7, 4, kDistinct), 2) << "type 7";
    EXPECT_EQ(local_Diff(zero, areas), "");
  }
}

TEST_F(GoldenFieldsTest, WriteOfAFixedSizeFieldChangesExactlyItsBytes) {
  const Areas zero;
  int checked = 0;
  for (const GoldenField& f : fields_) {
    // Text and fonts are passed through a pointer, and the special ids change other bytes than a
    // plain copy would, so both would fail the exact comparison below.
    if (f.storage == 6 || f.storage == 9 || local_IsSpecial(f.ddmid)) continue;
    SCOPED_TRACE(local_Hex(f.ddmid));
    ++checked;
    const DWORD width = local_FixedSize(f.storage);
    Areas areas;
    EXPECT_EQ(WriteNumber(f.ddmid, areas, f.storage, width, kDistinct), 0);
    Areas want;
    want.PutLe(f.area, f.offset, static_cast<DWORD>(kDistinct), width);
    EXPECT_EQ(local_Diff(want, areas), "");

    const ReadResult r = Read(f.ddmid, areas);
    EXPECT_EQ(r.rc, 0);
    // Keeps the low bytes that fit: width 2 gives 0xB2A1. The shift is done in 64 bits because
    // width 4 shifts by 32, which a 32-bit operand does not allow.
    const uint64_t stored = kDistinct & ((uint64_t{1} << (8 * width)) - 1);
    EXPECT_EQ(r.Number(), stored);  // zero-extended to the exposed size

    // A size other than the type's data size is refused before any write.
    Areas untouched;
    EXPECT_EQ(WriteNumber(f.ddmid, untouched, f.storage, width + 1, kDistinct), 8);
    EXPECT_EQ(local_Diff(zero, untouched), "");

    if (f.exposed != 0) {
      // The exposed type is accepted too, and stores what the field holds of it.
      Areas viaExposed;
      // Sized by the exposed type while the expected bytes use the stored width: a byte field
      // shown as a WORD takes 2 bytes and keeps only 0x34.
      EXPECT_EQ(WriteNumber(f.ddmid, viaExposed, f.exposed, local_FixedSize(f.exposed), 0x1234), 0);
      Areas wantExposed;
      wantExposed.PutLe(f.area, f.offset, 0x1234, width);
      EXPECT_EQ(local_Diff(wantExposed, viaExposed), "");
    }
  }
  // Guards against a filter that skips too much. With 98 texts, 2 fonts, 192 flags, 12
  // byte-addressed and 6 coupled fields this makes up the 731 of the list.
  EXPECT_EQ(checked, 421);
}

TEST_F(GoldenFieldsTest, TextFieldsHandOutTheirOffsetAndHonourTheirCapacity) {
  const Areas zero;
  int checked = 0;
  for (const GoldenField& f : fields_) {
    if (f.storage != 6) continue;
    SCOPED_TRACE(local_Hex(f.ddmid) + " capacity " + std::to_string(f.bytes));
    ++checked;
    // The longest text that fits: its NUL lies inside the capacity.
    const size_t fits = f.bytes / 2 - 1;
    // A capacity of 64 bytes gives 64 / 2 - 1 = 31 characters. The letters run through the
    // alphabet, so a shifted or shortened copy differs from the expected bytes.
    std::u16string text;
    for (size_t i = 0; i < fits; ++i) text.push_back(static_cast<char16_t>(u'A' + i % 26));
    const WCHAR* pointer = text.c_str();
    const DWORD bufferBytes = static_cast<DWORD>((text.size() + 1) * 2);
    Areas areas;
    EXPECT_EQ(Write(f.ddmid, areas, 6, bufferBytes, &pointer), 0);
    Areas want;
    for (size_t i = 0; i < fits; ++i) want.PutLe(f.area, f.offset + 2 * i, text[i], 2);
    EXPECT_EQ(local_Diff(want, areas), "");  // the NUL lands on a zero byte pair
    const ReadResult r = Read(f.ddmid, areas);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.type, 6);
    EXPECT_EQ(r.size, bufferBytes);
    EXPECT_EQ(r.Offset(), f.offset);

    // One character more leaves no room for the NUL.
    text.push_back(u'Z');
    // Taken again because growing the string may have moved its characters.
    pointer = text.c_str();
    Areas tooLong;
    // Both limits are tried: first a true size that is 2 bytes above the capacity, then the
    // capacity itself as the size with a text that does not end within it. Neither may write a
    // part of the text.
    EXPECT_EQ(Write(f.ddmid, tooLong, 6, static_cast<DWORD>((text.size() + 1) * 2), &pointer), 4);
    EXPECT_EQ(Write(f.ddmid, tooLong, 6, f.bytes, &pointer), 4);
    EXPECT_EQ(local_Diff(zero, tooLong), "");
  }
  EXPECT_EQ(checked, 98);
}

TEST_F(GoldenFieldsTest, FontFieldsHandOutTheirOffsetAndTakeAWholeLogfont) {
  const Areas zero;
  int checked = 0;
  for (const GoldenField& f : fields_) {
    if (f.storage != 9) continue;
    SCOPED_TRACE(local_Hex(f.ddmid));
    ++checked;
    EXPECT_EQ(f.bytes, 92u);
    // Longer than the 92 bytes of a font, so the later write that claims 93 still has real bytes
    // behind it. The content is no meaningful font, which shows that the bytes are copied as they
    // are.
    BYTE font[96];
    for (size_t i = 0; i < sizeof font; ++i) font[i] = static_cast<BYTE>(0x40 + i);
    const BYTE* pointer = font;
    Areas areas;
    EXPECT_EQ(Write(f.ddmid, areas, 9, 92, &pointer), 0);
    Areas want;
    std::memcpy(want.At(f.area, f.offset), font, 92);
    EXPECT_EQ(local_Diff(want, areas), "");
    const ReadResult r = Read(f.ddmid, areas);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.size, 92u);
    EXPECT_EQ(r.Offset(), f.offset);

    Areas tooBig;
    EXPECT_EQ(Write(f.ddmid, tooBig, 9, 93, &pointer), 4);
    EXPECT_EQ(local_Diff(zero, tooBig), "");
  }
  EXPECT_EQ(checked, 2);
}

TEST_F(GoldenFieldsTest, BitFlagsSetAndClearOneBitOfTheirWord) {
  const Areas zero;
  int checked = 0;
  for (const GoldenField& f : fields_) {
    if (!local_IsBitFlag(f.ddmid)) continue;
    SCOPED_TRACE(local_Hex(f.ddmid));
    ++checked;
    // Every flag is stored in a word of type 1, even where it is exposed as another type, so type
    // 1 is accepted for all of them here.
    EXPECT_EQ(f.storage, 1);
    const DWORD mask = local_FlagMask(f.ddmid);
    const bool inverted = f.ddmid == 0x0504;
    Areas areas;
    // Setting the bit: 1 for a plain flag, 0 for the inverted one.
    EXPECT_EQ(WriteNumber(f.ddmid, areas, 1, 4, inverted ? 0 : 1), 0);
    Areas want;
    // The expected word has this one bit set and all others clear, so a write to a wrong or
    // additional bit shows as a difference.
    want.PutLe(f.area, f.offset, mask, 4);
    EXPECT_EQ(local_Diff(want, areas), "");
    ReadResult r = Read(f.ddmid, areas);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.Number(), inverted ? 0u : 1u);

    // Clearing it again; a flag without an exposed type takes any size.
    const DWORD size = f.exposed == 0 ? 1 : 4;
    EXPECT_EQ(WriteNumber(f.ddmid, areas, 1, size, inverted ? 1 : 0), 0);
    EXPECT_EQ(local_Diff(zero, areas), "");
    r = Read(f.ddmid, areas);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.Number(), inverted ? 1u : 0u);
  }
  EXPECT_EQ(checked, 96 + 64 + 32);
}

TEST_F(GoldenFieldsTest, Flag0545SharesTheBitOf0551) {
  // The general flag test gives each id fresh buffers and so cannot show that two ids meet in one
  // bit. Here one buffer is kept, and each id is read after a write through the other.
  Areas areas;
  EXPECT_EQ(WriteNumber(0x0545, areas, 1, 4, 1), 0);
  EXPECT_EQ(Read(0x0551, areas).Number(), 1u);
  EXPECT_EQ(WriteNumber(0x0551, areas, 1, 4, 0), 0);
  EXPECT_EQ(Read(0x0545, areas).Number(), 0u);
  EXPECT_EQ(WriteNumber(0x0545, areas, 1, 4, 2), 0);  // any non-zero low byte sets
  EXPECT_EQ(Read(0x0551, areas).Number(), 1u);
  EXPECT_EQ(WriteNumber(0x0545, areas, 1, 4, 0x100), 0);  // a zero low byte clears
  EXPECT_EQ(Read(0x0545, areas).Number(), 0u);
}

TEST_F(GoldenFieldsTest, ByteAddressedFieldsReplaceOneByteOfTheirWord) {
  int checked = 0;
  for (WORD id = 0x0188; id <= 0x0193; ++id) {
    SCOPED_TRACE(local_Hex(id));
    const GoldenField* f = Find(id);
    ASSERT_NE(f, nullptr);
    ++checked;
    // The ids go round the low three bytes of a word: 0x018D - 0x0188 = 5, and 5 % 3 = 2, so it is
    // the third byte.
    const unsigned byte = (id - 0x0188) % 3;
    Areas areas;
    EXPECT_EQ(WriteNumber(id, areas, 5, 4, 0x00ABCDEFu), 0);
    Areas want;
    // The listed offset is that of the word, and the byte is added to it. The value is taken from
    // the same place, so 0x0189 stores CD one byte in.
    want.At(0, f->offset)[byte] = static_cast<BYTE>(0x00ABCDEFu >> (8 * byte));
    EXPECT_EQ(local_Diff(want, areas), "");
    const ReadResult r = Read(id, areas);
    EXPECT_EQ(r.rc, 0);
    // The byte stays at its place in the word, so 0x0189 reads back as 0xCD00 and not 0xCD.
    EXPECT_EQ(r.Number(), 0x00ABCDEFu & (0xFFu << (8 * byte)));
  }
  EXPECT_EQ(checked, 12);
}

// A write of a coupled or split field and every byte it changes.
struct CoupledCase {
  WORD ddmid;
  WORD type;
  DWORD size;
  DWORD value;
  // One run of bytes the write must leave behind. The first entry is the field itself or the high
  // half, the second its partner; every byte outside the two must stay zero.
  struct Bytes {
    uint32_t offset;  // devmode
    DWORD value;
    uint32_t width;
  } writes[2];
};

// The buffers are zeroed, so orientation and feed class are 0 when the staple and punch positions
// are written. Only positions with a fixed edge can succeed like that, which is why no others are
// listed.
TEST_F(GoldenFieldsTest, CoupledAndSplitFieldsWriteTheirPartners) {
  const CoupledCase cases[] = {
      // dmPrintQuality takes the high half, dmYResolution the low half.
      {0x000E, 5, 4, 0x00C80258u, {{90, 0x00C8, 2}, {96, 0x0258, 2}}},
      // The second name of lfEscapement also writes lfOrientation.
      {0x0137, 10, 4, 0x11223344u, {{596, 0x11223344u, 4}, {600, 0x11223344u, 4}}},
      {0x016C, 10, 4, 0x55667788u, {{824, 0x55667788u, 4}, {828, 0x55667788u, 4}}},
      // Margin code 7 is edge 4.
      {0x010B, 8, 1, 7, {{308, 7, 1}, {686, 4, 1}}},
      // Staple position 9 and punch position 5 need no orientation or feed class.
      {0x0140, 8, 1, 9, {{680, 9, 1}, {688, 0x0606, 2}}},
      {0x0155, 8, 1, 5, {{790, 5, 1}, {794, 0x0606, 2}}},
  };
  for (const CoupledCase& c : cases) {
    SCOPED_TRACE(local_Hex(c.ddmid));
    Areas areas;
    EXPECT_EQ(WriteNumber(c.ddmid, areas, c.type, c.size, c.value), 0);
    Areas want;
    for (const auto& w : c.writes) want.PutLe(0, w.offset, w.value, w.width);
    EXPECT_EQ(local_Diff(want, areas), "");
    const ReadResult r = Read(c.ddmid, areas);
    EXPECT_EQ(r.rc, 0);
    // For 0x0137 and 0x016C this works because both LONGs were just written alike; if they
    // differed, the read would fail.
    EXPECT_EQ(r.Number(), c.value);
  }
  Areas areas;
  EXPECT_EQ(WriteNumber(0x000E, areas, 5, 4, 0x00C80258u), 0);
  EXPECT_EQ(Read(0x0014, areas).Number(), 200u);
  EXPECT_EQ(Read(0x0015, areas).Number(), 600u);
}

TEST_F(GoldenFieldsTest, NamedIdsOutsideAndInsideTheRangesFail) {
  Areas areas;
  // These ids are written out here rather than derived from the range file, so they test the
  // library independently of what that file says.
  for (WORD id : {0x0000, 0x001A, 0x0200, 0x0747, 0x1300, 0x8001, 0x9030, 0xFFFF}) {
    EXPECT_EQ(Read(id, areas).rc, 1) << local_Hex(id);
  }
  for (WORD id : {0x0121, 0x0122, 0x0151, 0x015B, 0x017A, 0x019F, 0x01B2, 0x1402, 0x1450, 0x2001,
                  0x2008}) {
    EXPECT_EQ(Read(id, areas).rc, 16) << local_Hex(id);
  }
}

TEST_F(GoldenFieldsTest, EveryOtherDdmidAnswers1BetweenRangesAnd16InTheirGaps) {
  // A set, because the loop below asks for all 65536 ids.
  std::set<WORD> known;
  for (const GoldenField& f : fields_) known.insert(f.ddmid);
  const Areas zero;
  // One pair of buffers serves every id. None of these writes may succeed, so a single comparison
  // after the loop is enough.
  Areas areas;
  int gaps = 0;
  int outside = 0;
  // The counter is wider than a WORD, which would wrap from 0xFFFF to 0 and never end the loop.
  for (uint32_t n = 0; n <= 0xFFFF; ++n) {
    const WORD id = static_cast<WORD>(n);
    if (known.count(id) != 0) continue;
    bool inRange = false;
    for (const GoldenRange& r : ranges_) inRange = inRange || (id >= r.first && id <= r.last);
    const WORD want = inRange ? 16 : 1;
    (inRange ? gaps : outside)++;
    const WORD got = Read(id, areas).rc;
    // Type 3 with size 2 is a well-formed request, so the answer must come from the id. Read and
    // write have to agree on it.
    const WORD gotWrite = WriteNumber(id, areas, 3, 2, 1);
    if (got != want || gotWrite != want) {
      ADD_FAILURE() << local_Hex(id) << ": read " << got << ", write " << gotWrite << ", want "
                    << want;
    }
  }
  EXPECT_EQ(local_Diff(zero, areas), "");
  // The loop reports only mismatches, so these lower bounds make sure that both kinds of id really
  // occurred. Together they share the 65536 - 731 = 64805 ids without a field.
  EXPECT_GT(gaps, 2000);
  EXPECT_GT(outside, 60000);
}

}  // namespace
