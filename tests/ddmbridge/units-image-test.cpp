// The settings image of a field-map session, over the in-memory entry table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ddm-internal.h"
#include "fm-memory.h"
#include "machine-fixture.h"

namespace {

constexpr WORD kVersion = 0x5213;
constexpr const char* kDriver = "Orim C5 Driver";

// Little-endian bytes as the image's tables lay them out.
struct Bytes {
  std::vector<BYTE> b;
  Bytes& u16(DWORD v) {
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
    return *this;
  }
  Bytes& u32(DWORD v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& raw(const void* p, size_t n) {
    const BYTE* s = static_cast<const BYTE*>(p);
    b.insert(b.end(), s, s + n);
    return *this;
  }
  Bytes& text(const std::string& s) { return raw(s.c_str(), s.size() + 1); }
  Bytes& item(DWORD kind, DWORD entries, DWORD nameLength) { return u16(kind).u16(entries).u16(nameLength); }
  Bytes& entry(DWORD dmaid, DWORD flags, DWORD length) { return u16(dmaid).u16(0).u32(flags).u16(length).u16(0); }
  Bytes& value(DWORD dmaid, DWORD v) { return entry(dmaid, 0, 4).u32(v); }
  Bytes& string(DWORD dmaid, const std::string& s) { return entry(dmaid, 1, static_cast<DWORD>(s.size() + 1)).text(s); }
};

class DdmImageTest : public MachineTest {
 protected:
  void TearDown() override {
    local_DeleteDdmAccessHandle(first_);
    local_DeleteDdmAccessHandle(second_);
    MachineTest::TearDown();
  }

  static void set(DdmAccessRecord* r, WORD id, DWORD v) {
    ASSERT_EQ(ddm_Proc<PFN_DMA_SetValue>(r->setValue)(r, id, v), 1) << id;
  }
  static void setText(DdmAccessRecord* r, WORD id, const char* s) {
    ASSERT_EQ(ddm_Proc<PFN_DMA_SetStringData>(r->setStringData)(r, id, s, static_cast<DWORD>(strlen(s))), 1) << id;
  }
  static DWORD get(DdmAccessRecord* r, WORD id) {
    LONG v = 0;
    EXPECT_EQ(ddm_Proc<PFN_DMA_GetValue>(r->getValue)(r, id, &v), 1) << id;
    return static_cast<DWORD>(v);
  }
  static LOGFONTA font() {
    LOGFONTA f{};
    f.lfHeight = -12;
    f.lfWeight = 700;
    strcpy(f.lfFaceName, "Arial");
    return f;
  }

  // A session with one stamp, one paper margin, one fax address, TMBInfo
  // and SPInfo blocks, and plain settings of every field kind.
  void fill(DdmAccessRecord* r) {
    set(r, 0x0106, 11);
    set(r, 0x0109, 12);
    setText(r, 0x0203, "stamp");
    ASSERT_EQ(local_ApplyData(r, DDM_KIND_STAMP, "S1"), 1);
    set(r, 0x0107, 31);
    set(r, 0x010D, 32);
    ASSERT_EQ(local_ApplyData(r, DDM_KIND_PAPER_MARGIN, "M1"), 1);
    setText(r, 0x0207, "0123");
    set(r, 0x010F, 41);
    ASSERT_EQ(local_ApplyData(r, DDM_KIND_FAX_ADDRESS, nullptr), 1);
    // The current values differ from the stored items'.
    set(r, 0x0106, 21);
    set(r, 0x0107, 22);
    set(r, 0x0102, 1);
    set(r, 0x0104, 0x01020304);
    setText(r, 0x0103, "abc");
    const LOGFONTA f = font();
    ASSERT_EQ(ddm_Proc<PFN_DMA_SetLogFontData>(r->setLogFontData)(r, 0x0130, &f, sizeof f), 1);
    set(r, 0x0202, 2);
    set(r, 0x0301, 3);
  }

  std::vector<BYTE> image(DdmAccessRecord* r) {
    DWORD size = 0;
    EXPECT_EQ(DdmTQ2x_GetDDMSetting(r, &size, nullptr), DDM_ERR_MORE_DATA);
    std::vector<BYTE> bytes(size, 0xCC);
    EXPECT_EQ(DdmTQ2x_GetDDMSetting(r, &size, bytes.data()), 1);
    return bytes;
  }

  DdmAccessRecord* first_ = fakemem_NewRecord(kDriver, kVersion, 10, 6);
  DdmAccessRecord* second_ = nullptr;
};

// The image byte for byte as the layout tables give it; the size query
// names exactly the bytes written.
TEST_F(DdmImageTest, ImageBytesFollowTheLayout) {
  fill(first_);
  const std::vector<BYTE> bytes = image(first_);

  Bytes header;
  header.u16(280);
  std::vector<BYTE> name(262, 0);
  memcpy(name.data(), kDriver, strlen(kDriver));
  header.raw(name.data(), name.size()).u32(kVersion).u32(0x01010009).u16(6).u16(0);
  Bytes items;
  items.item(2, 3, 3).text("S1").value(0x0106, 11).value(0x0109, 12).string(0x0203, "stamp");
  items.item(4, 2, 3).text("M1").value(0x0107, 31).value(0x010D, 32);
  items.item(5, 2, 2).u16(1).string(0x0207, "0123").value(0x010F, 41);
  const LOGFONTA f = font();
  items.item(1, 6, 0).value(0x0102, 1).value(0x0104, 0x01020304).string(0x0103, "abc");
  items.entry(0x0130, 2, 60).raw(&f, sizeof f).value(0x0202, 2).value(0x0301, 3);
  items.item(100, 1, 0).entry(0, 0, 30).raw(first_->tmbInfo, 30);
  items.item(101, 1, 0).entry(0, 0, 26).raw(first_->spInfo, 26);
  header.u32(static_cast<DWORD>(280 + items.b.size()));
  std::vector<BYTE> expected = header.b;
  expected.insert(expected.end(), items.b.begin(), items.b.end());
  EXPECT_EQ(bytes, expected);

  // A buffer one byte short is refused.
  DWORD shorter = static_cast<DWORD>(bytes.size() - 1);
  std::vector<BYTE> small(shorter);
  EXPECT_EQ(DdmTQ2x_GetDDMSetting(first_, &shorter, small.data()), DDM_ERR_MORE_DATA);
  DWORD nonzero = 4;
  EXPECT_EQ(DdmTQ2x_GetDDMSetting(first_, &nonzero, nullptr), DDM_ERR_FAILED);
  EXPECT_EQ(DdmTQ2x_GetDDMSetting(first_, nullptr, small.data()), DDM_ERR_FAILED);
}

// An image applied to a second session of the printer gives that session
// the same items and values: its own image is the same bytes.
TEST_F(DdmImageTest, ImagesTravelToAnotherSession) {
  fill(first_);
  const std::vector<BYTE> bytes = image(first_);
  second_ = fakemem_NewRecord(kDriver, kVersion, 3, 0);
  ASSERT_EQ(DdmTQ2x_SetDDMSetting(second_, static_cast<DWORD>(bytes.size()), bytes.data()), 1);
  EXPECT_EQ(second_->stamps.count, 1u);
  EXPECT_EQ(second_->paperMargins.count, 1u);
  EXPECT_EQ(second_->faxAddresses.count, 1u);
  EXPECT_EQ(get(second_, 0x0104), 0x01020304u);
  EXPECT_EQ(image(second_), bytes);
}

// A session without items, TMBInfo and SPInfo writes the plain settings only.
TEST_F(DdmImageTest, EmptySessionsWriteThePlainSettingsOnly) {
  second_ = fakemem_NewRecord(kDriver, kVersion, 0, 0);
  const std::vector<BYTE> bytes = image(second_);
  ASSERT_GE(bytes.size(), 286u);
  EXPECT_EQ(ddm_Load16(bytes.data() + 272), 1);
  EXPECT_EQ(ddm_Load16(bytes.data() + 280), 1);  // kind 1
  EXPECT_EQ(ddm_Load32(bytes.data() + 276), bytes.size());
}

// An image with no items only removes the fax addresses.
TEST_F(DdmImageTest, ImagesWithoutItemsOnlyDeleteFaxAddresses) {
  fill(first_);
  std::vector<BYTE> bytes = image(first_);
  bytes.resize(280);
  ddm_Store16(bytes.data() + 272, 0);
  ASSERT_EQ(DdmTQ2x_SetDDMSetting(first_, 280, bytes.data()), 1);
  EXPECT_EQ(first_->faxAddresses.count, 0u);
  EXPECT_EQ(first_->stamps.count, 1u);
  WORD count = 9;
  ASSERT_EQ(fake_GetFaxAddressNum(first_->faxHeader, &count), 1);
  EXPECT_EQ(count, 0);
}

// Another size, driver name or version word in the header: -24 before anything changes.
TEST_F(DdmImageTest, ForeignImagesAreRefused) {
  fill(first_);
  const std::vector<BYTE> good = image(first_);
  struct Case {
    size_t at;
    BYTE value;
  };
  for (const Case& c : {Case{0, 0x19}, Case{2, 'X'}, Case{15, 'x'}, Case{264, 0x14}, Case{265, 0x53}}) {
    std::vector<BYTE> bytes = good;
    bytes[c.at] = c.value;
    EXPECT_EQ(DdmTQ2x_SetDDMSetting(first_, static_cast<DWORD>(bytes.size()), bytes.data()), DDM_ERR_FOREIGN) << c.at;
    EXPECT_EQ(first_->faxAddresses.count, 1u) << c.at;
  }
  EXPECT_EQ(DdmTQ2x_SetDDMSetting(first_, 0, nullptr), DDM_ERR_FAILED);
}

// An image cut anywhere gives -10; what came before the cut is applied.
TEST_F(DdmImageTest, CutImagesApplyWhatCameBefore) {
  fill(first_);
  const std::vector<BYTE> bytes = image(first_);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    DdmAccessRecord* r = fakemem_NewRecord(kDriver, kVersion, 0, 0);
    EXPECT_EQ(DdmTQ2x_SetDDMSetting(r, static_cast<DWORD>(cut), bytes.data()), DDM_ERR_FAILED) << cut;
    local_DeleteDdmAccessHandle(r);
  }
  // Cut right behind the stamp item: the stamp exists, the margin does not.
  const size_t stampEnd = 280 + 6 + 3 + 3 * 12 + 4 + 4 + 6;
  second_ = fakemem_NewRecord(kDriver, kVersion, 0, 0);
  EXPECT_EQ(DdmTQ2x_SetDDMSetting(second_, static_cast<DWORD>(stampEnd), bytes.data()), DDM_ERR_FAILED);
  EXPECT_EQ(second_->stamps.count, 1u);
  EXPECT_EQ(second_->paperMargins.count, 0u);
  EXPECT_EQ(get(second_, 0x0106), 11u);
}

// Pseudo entries must hold their block's header and payload, value entries
// four bytes; a failing setting ends the import with its result.
TEST_F(DdmImageTest, DamagedEntriesAreRefused) {
  Bytes header;
  header.u16(280);
  std::vector<BYTE> name(262, 0);
  memcpy(name.data(), kDriver, strlen(kDriver));
  header.raw(name.data(), name.size()).u32(kVersion).u32(0x01010009).u16(1).u16(0).u32(0);
  BYTE tmbHeader[20] = {};
  ddm_Store32(tmbHeader + 16, 8);
  struct Case {
    const char* what;
    Bytes item;
    INT rc;
  };
  std::vector<Case> cases;
  cases.push_back({"short pseudo entry", Bytes().item(100, 1, 0).entry(0, 0, 10).raw(tmbHeader, 10), DDM_ERR_FAILED});
  cases.push_back({"payload past the block", Bytes().item(100, 1, 0).entry(0, 0, 24).raw(tmbHeader, 20).u32(0),
                   DDM_ERR_FAILED});
  cases.push_back({"whole block", Bytes().item(101, 1, 0).entry(0, 0, 28).raw(tmbHeader, 20).u32(1).u32(2), 1});
  cases.push_back({"two-byte value", Bytes().item(1, 1, 0).entry(0x0102, 0, 2).u16(7), DDM_ERR_FAILED});
  cases.push_back({"unknown setting", Bytes().item(1, 1, 0).value(0x0999, 7), DDM_ERR_NO_FIELD});
  cases.push_back({"value as text", Bytes().item(1, 1, 0).string(0x0102, "7"), DDM_ERR_VALUE});
  cases.push_back({"unterminated name", Bytes().item(2, 1, 2).u16(0x4141).value(0x0106, 1), DDM_ERR_FAILED});
  for (const Case& c : cases) {
    std::vector<BYTE> bytes = header.b;
    bytes.insert(bytes.end(), c.item.b.begin(), c.item.b.end());
    DdmAccessRecord* r = fakemem_NewRecord(kDriver, kVersion, 0, 0);
    EXPECT_EQ(DdmTQ2x_SetDDMSetting(r, static_cast<DWORD>(bytes.size()), bytes.data()), c.rc) << c.what;
    local_DeleteDdmAccessHandle(r);
  }
  second_ = fakemem_NewRecord(kDriver, kVersion, 0, 0);
  std::vector<BYTE> bytes = header.b;
  Bytes ok = Bytes().item(1, 1, 0).value(0x0102, 7);
  bytes.insert(bytes.end(), ok.b.begin(), ok.b.end());
  fakemem_FailSet(1);
  EXPECT_EQ(DdmTQ2x_SetDDMSetting(second_, static_cast<DWORD>(bytes.size()), bytes.data()), DDM_ERR_FAILED);
}

// Without the optional entry points both directions answer -12.
TEST_F(DdmImageTest, FieldMapsWithoutItemEntriesAnswerUnsupported) {
  first_->enumDmaIdByTargetInfo = nullptr;
  first_->applyData = nullptr;
  DWORD size = 0;
  EXPECT_EQ(DdmTQ2x_GetDDMSetting(first_, &size, nullptr), DDM_ERR_UNSUPPORTED);
  BYTE bytes[280] = {};
  EXPECT_EQ(DdmTQ2x_SetDDMSetting(first_, sizeof bytes, bytes), DDM_ERR_UNSUPPORTED);
  EXPECT_EQ(DdmTQ2x_GetDDMSetting(nullptr, &size, nullptr), DDM_ERR_FAILED);
}

}  // namespace
