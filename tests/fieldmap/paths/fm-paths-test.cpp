// The field map's direct rows against its general path: dma_GetValue and
// dma_SetValue take a field's direct row where it has one, and must answer
// and write exactly what dma_GetValueGeneral and dma_SetValueGeneral do, for
// every DDMID, over buffers of every kind of content and null buffers, with
// good and bad types, sizes and values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fm-internal.h"

namespace {

constexpr size_t kDevmodeBytes = DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES;
constexpr WORD kLastProbed = kDmaLastId + 0x20;

// The buffers a case runs over; a null one stands for a caller without it.
struct Buffers {
  std::string label;
  std::vector<BYTE> devmode;
  std::vector<BYTE> printerData;
  bool nullDevmode = false;
  bool nullPrinterData = false;
  void* dm() { return nullDevmode ? nullptr : devmode.data(); }
  void* pd() { return nullPrinterData ? nullptr : printerData.data(); }
};

// Contents: zeros, all bits set (no text ends inside its field), random
// bytes, and random bytes of which a quarter are zero (texts of every length).
std::vector<Buffers> local_BufferStates() {
  std::vector<Buffers> states;
  auto make = [&](const std::string& label, auto byteAt) {
    Buffers b;
    b.label = label;
    b.devmode.resize(kDevmodeBytes);
    b.printerData.resize(DMA_PRINTERDATA_BYTES);
    for (BYTE& x : b.devmode) x = byteAt();
    for (BYTE& x : b.printerData) x = byteAt();
    states.push_back(b);
  };
  make("zeros", [] { return BYTE{0}; });
  make("ones", [] { return BYTE{0xFF}; });
  std::mt19937 random(20261225);
  make("random", [&] { return static_cast<BYTE>(random()); });
  make("random with zeros", [&] { return random() % 4 == 0 ? BYTE{0} : static_cast<BYTE>(random()); });
  for (int which = 1; which <= 3; ++which) {
    Buffers b = states[3];
    b.label = which == 1 ? "no devmode" : which == 2 ? "no printer data" : "neither";
    b.nullDevmode = which != 2;
    b.nullPrinterData = which != 1;
    states.push_back(b);
  }
  return states;
}

// One read's whole answer: result, type, size, the value buffer, the area.
struct Read {
  WORD rc = 0;
  WORD type = 0xEEEE;
  DWORD size = 0xEEEEEEEE;
  std::array<BYTE, 16> value{};
  WORD area = 0xEEEE;
  bool operator==(const Read&) const = default;
};

template <typename Get>
Read local_Read(Get get, WORD id, Buffers& b, bool withArea) {
  Read r;
  r.value.fill(0xCD);
  r.rc = get(id, b.dm(), b.pd(), &r.type, &r.size, r.value.data(), withArea ? &r.area : nullptr);
  return r;
}

std::string local_Describe(const Read& r) {
  char text[160];
  snprintf(text, sizeof text, "rc %u type %u size %u area %u value %02x%02x%02x%02x%02x%02x%02x%02x", r.rc, r.type,
           r.size, r.area, r.value[0], r.value[1], r.value[2], r.value[3], r.value[4], r.value[5], r.value[6],
           r.value[7]);
  return text;
}

// The DDMIDs with a field row, and how many of them each direct kind has.
std::vector<WORD> local_FieldIds() {
  std::vector<WORD> ids;
  for (unsigned id = 0; id <= kDmaLastId; ++id) {
    if (dma_DirectRows[dma_DirectIndex[id]].field != nullptr) ids.push_back(static_cast<WORD>(id));
  }
  return ids;
}

// The fields among them that hold a text.
std::vector<WORD> local_TextFieldIds() {
  std::vector<WORD> ids;
  for (WORD id : local_FieldIds()) {
    if ((dma_DirectRows[dma_DirectIndex[id]].plain & kDmaPlainText) != 0) ids.push_back(id);
  }
  return ids;
}

TEST(FieldMapPaths, EveryDirectKindHasFields) {
  int plain = 0, flag = 0, byte = 0, text = 0, font = 0, general = 0;
  for (WORD id : local_FieldIds()) {
    const BYTE p = dma_DirectRows[dma_DirectIndex[id]].plain;
    plain += (p & kDmaPlainGet) != 0;
    flag += (p & kDmaPlainFlagGet) != 0;
    byte += (p & kDmaPlainByteGet) != 0;
    text += (p & kDmaPlainText) != 0;
    font += (p & kDmaPlainFont) != 0;
    general += (p & (kDmaPlainGet | kDmaPlainFlagGet | kDmaPlainByteGet | kDmaPlainText | kDmaPlainFont)) == 0;
  }
  EXPECT_GT(plain, 100);
  EXPECT_GT(flag, 100);
  EXPECT_EQ(byte, 12);  // 0x188 to 0x193
  EXPECT_GT(text, 10);
  EXPECT_GT(font, 0);
  // Only the special DDMIDs read through the general path: the quality and
  // resolution pair and the first escapement.
  EXPECT_EQ(general, 2);
}

TEST(FieldMapPaths, ReadsMatchTheGeneralPathForEveryDdmid) {
  std::vector<Buffers> states = local_BufferStates();
  int failures = 0;
  for (Buffers& b : states) {
    for (unsigned n = 0; n <= kLastProbed + 1 && failures < 20; ++n) {
      const WORD id = n == kLastProbed + 1 ? WORD{0xFFFF} : static_cast<WORD>(n);
      for (const bool withArea : {true, false}) {
        const Read fast = local_Read(dma_GetValue, id, b, withArea);
        const Read general = local_Read(dma_GetValueGeneral, id, b, withArea);
        if (!(fast == general)) {
          ADD_FAILURE() << b.label << " DDMID 0x" << std::hex << id << ": direct " << local_Describe(fast)
                        << ", general " << local_Describe(general);
          ++failures;
        }
      }
    }
  }
  // Null out arguments: 16 on both, nothing written.
  Buffers& b = states[0];
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8] = {};
  for (WORD id : {WORD{8}, WORD{0x0188}, WORD{0x0501}}) {
    EXPECT_EQ(dma_GetValue(id, b.dm(), b.pd(), nullptr, &size, value, nullptr), DMA_RC_NOT_FOUND);
    EXPECT_EQ(dma_GetValue(id, b.dm(), b.pd(), &type, nullptr, value, nullptr), DMA_RC_NOT_FOUND);
    EXPECT_EQ(dma_GetValue(id, b.dm(), b.pd(), &type, &size, nullptr, nullptr), DMA_RC_NOT_FOUND);
    EXPECT_EQ(dma_GetValueGeneral(id, b.dm(), b.pd(), &type, &size, nullptr, nullptr), DMA_RC_NOT_FOUND);
  }
}

// The values a write is given: numbers, texts (in buffers long enough for
// any size tried) and a font, each by type.
struct Given {
  std::vector<std::array<BYTE, 8>> numbers;
  std::vector<std::u16string> texts;  // each padded with zeros to 700 chars
  std::vector<BYTE> font = std::vector<BYTE>(700);
};

Given local_Given() {
  Given g;
  for (DWORD v : {0u, 1u, 2u, 3u, 0x7Fu, 0x80u, 0xFFu, 0x100u, 0x1234u, 0xFFFFu, 0x10000u, 0x7FFFFFFFu, 0x80000000u,
                  0xFFFFFFFFu}) {
    std::array<BYTE, 8> bytes{};
    std::memcpy(bytes.data(), &v, sizeof v);
    g.numbers.push_back(bytes);
  }
  for (const std::u16string& t : {std::u16string(), std::u16string(u"A"), std::u16string(u"Orim C5 text"),
                                  std::u16string(31, u'x'), std::u16string(32, u'y'), std::u16string(63, u'z'),
                                  std::u16string(64, u'w'), std::u16string(300, u'v')}) {
    std::u16string padded = t;
    padded.resize(700, 0);
    g.texts.push_back(padded);
  }
  for (size_t i = 0; i < g.font.size(); ++i) g.font[i] = static_cast<BYTE>(i * 7 + 1);
  return g;
}

TEST(FieldMapPaths, WritesMatchTheGeneralPathForEveryField) {
  std::vector<Buffers> all = local_BufferStates();
  const Given given = local_Given();
  // The sizes tried: every number width, wrong ones around them, a font's
  // and a text's around the common field capacities.
  std::vector<DWORD> sizes = {0, 1, 2, 3, 4, 5, 8, sizeof(LOGFONTW) - 1, sizeof(LOGFONTW), sizeof(LOGFONTW) + 1};
  for (DWORD s : {6u, 26u, 62u, 63u, 64u, 66u, 126u, 128u, 130u, 256u, 512u, 602u, 1200u}) sizes.push_back(s);
  std::vector<WORD> ids = local_FieldIds();
  // DDMIDs without a row, in a range and outside any.
  for (WORD id : {WORD{0}, WORD{0x0001}, WORD{0x01BF}, WORD{kDmaLastId + 1}, WORD{0x7FFF}, WORD{0xFFFF}})
    ids.push_back(id);
  int failures = 0;
  for (const size_t state : {1u, 3u, 4u, 5u, 6u}) {
    Buffers a = all[state];
    Buffers b = all[state];
    for (WORD id : ids) {
      for (WORD type = 0; type <= 11 && failures < 20; ++type) {
        auto write = [&](DWORD size, const void* value, const char* what) {
          const WORD fast = dma_SetValue(id, a.dm(), a.pd(), type, size, value);
          const WORD general = dma_SetValueGeneral(id, b.dm(), b.pd(), type, size, value);
          if (fast != general) {
            ADD_FAILURE() << a.label << " DDMID 0x" << std::hex << id << std::dec << " type " << type << " size "
                          << size << " " << what << ": direct " << fast << ", general " << general;
            ++failures;
          }
        };
        for (DWORD size : sizes) {
          if (type == DDM_TYPE_WSTR || type == DDM_TYPE_LOGFONT) {
            const void* null = nullptr;
            write(size, &null, "a null pointer");
            if (type == DDM_TYPE_LOGFONT) {
              const void* font = given.font.data();
              write(size, &font, "a font");
            } else {
              for (const std::u16string& t : given.texts) {
                const void* text = t.data();
                write(size, &text, "a text");
              }
            }
          } else {
            for (const auto& number : given.numbers) write(size, number.data(), "a number");
          }
        }
        write(4, nullptr, "no value");
        if (a.devmode != b.devmode || a.printerData != b.printerData) {
          ADD_FAILURE() << a.label << " DDMID 0x" << std::hex << id << std::dec << " type " << type
                        << ": the buffers differ after the writes";
          ++failures;
          b = a;
        }
      }
    }
  }
}

// Where a field's offsets count from in the buffers: the printer data, the
// block after the devmode's own bytes, or the devmode.
BYTE* local_AreaBase(Buffers& b, const DmaDirectRow& d) {
  if (d.area == DMA_AREA_PRINTERDATA) return b.printerData.data();
  return d.area == DMA_AREA_NONDEV ? b.devmode.data() + DMA_DEVMODE_BYTES : b.devmode.data();
}

// Read back what was written: a text of each length in every text field
// reads as its own length, in the field at the offset the read reports.
TEST(FieldMapPaths, TextsWrittenDirectlyReadBack) {
  Buffers b = local_BufferStates()[1];
  const std::vector<WORD> fields = local_TextFieldIds();
  for (WORD id : fields) {
    const DmaDirectRow& d = dma_DirectRows[dma_DirectIndex[id]];
    const DWORD capacity = d.field->byteSize;
    // Empty, one char and full (a field of one char holds only the terminator).
    for (DWORD chars : {DWORD{0}, std::min<DWORD>(1, capacity / 2 - 1), capacity / 2 - 1}) {
      std::u16string text(chars, u'q');
      text.resize(700, 0);
      const void* p = text.data();
      ASSERT_EQ(dma_SetValue(id, b.dm(), b.pd(), DDM_TYPE_WSTR, 2 * chars + 2, &p), DMA_RC_OK) << id;
      Read r = local_Read(dma_GetValue, id, b, true);
      ASSERT_EQ(r.rc, DMA_RC_OK) << id;
      EXPECT_EQ(r.type, DDM_TYPE_WSTR);
      EXPECT_EQ(r.size, 2 * chars + 2) << id;
      uintptr_t offset = 0;
      std::memcpy(&offset, r.value.data(), sizeof offset);
      EXPECT_EQ(offset, d.field->offset);
      const BYTE* base = local_AreaBase(b, d);
      EXPECT_EQ(std::memcmp(base + offset, text.data(), 2 * chars + 2), 0) << id;
    }
    // One char more than the field holds with its terminator: too long, the field as it was.
    std::u16string full(capacity / 2, u'r');
    full.resize(700, 0);
    const void* p = full.data();
    EXPECT_EQ(dma_SetValue(id, b.dm(), b.pd(), DDM_TYPE_WSTR, capacity + 2, &p), DMA_RC_TOO_LONG) << id;
  }
  EXPECT_GT(fields.size(), 10u);
}

// A text's stored bytes put straight into its field, its terminator at every
// place in it (and none, and one just past it): each read, direct and
// general, finds the terminator a plain walk over the byte pairs finds, or
// answers too long. The characters have a zero low or high byte, so no
// single zero byte passes for a terminator.
TEST(FieldMapPaths, TextReadsFindTheirTerminatorAtEveryPlace) {
  Buffers b = local_BufferStates()[1];
  const std::vector<WORD> fields = local_TextFieldIds();
  for (WORD id : fields) {
    const DmaDirectRow& d = dma_DirectRows[dma_DirectIndex[id]];
    const DWORD capacity = d.field->byteSize;
    BYTE* base = local_AreaBase(b, d);
    BYTE* field = base + d.field->offset;
    const size_t room = (d.area == DMA_AREA_PRINTERDATA ? b.printerData.data() + b.printerData.size()
                                                         : b.devmode.data() + b.devmode.size()) -
                        field;
    static constexpr char16_t kChars[] = {u'A', u'\x0100', u'\x00FF', u'\xFF00', u'\x4E00'};
    // chars == capacity / 2: no terminator inside the field.
    for (DWORD chars = 0; chars <= capacity / 2; ++chars) {
      for (DWORD i = 0; i < capacity / 2; ++i) {
        const char16_t c = i < chars ? kChars[(i + id) % std::size(kChars)] : u'\x0101';
        field[2 * i] = static_cast<BYTE>(c & 0xFF);
        field[2 * i + 1] = static_cast<BYTE>(c >> 8);
      }
      if (chars < capacity / 2) field[2 * chars] = field[2 * chars + 1] = 0;
      // Past a field without a terminator: zeros, which must not count.
      if (chars == capacity / 2 && room >= capacity + 2) field[capacity] = field[capacity + 1] = 0;
      DWORD walked = 0;
      while (walked < capacity / 2 && (field[2 * walked] != 0 || field[2 * walked + 1] != 0)) ++walked;
      ASSERT_EQ(walked, chars) << id;
      using GetFn = WORD (*)(WORD, void*, void*, WORD*, DWORD*, void*, WORD*);
      for (GetFn get : {GetFn{&dma_GetValue}, GetFn{&dma_GetValueGeneral}}) {
        Read r = local_Read(get, id, b, true);
        if (chars == capacity / 2) {
          EXPECT_EQ(r.rc, DMA_RC_TOO_LONG) << "DDMID 0x" << std::hex << id << std::dec << " unterminated";
        } else {
          ASSERT_EQ(r.rc, DMA_RC_OK) << id << " chars " << chars;
          EXPECT_EQ(r.size, 2 * chars + 2) << "DDMID 0x" << std::hex << id << std::dec << " chars " << chars;
        }
      }
    }
    std::memset(field, 0, capacity);
  }
  EXPECT_GT(fields.size(), 10u);
}

}  // namespace
