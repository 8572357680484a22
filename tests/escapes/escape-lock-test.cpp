// The job-data lock: a transfer begun before the document, inside it before
// its output, and after the first drawing call.
#include <cstring>

#include "common/units.h"
#include "doc-sides.h"
#include "escape-fixture.h"
#include "jh.h"

namespace {

// A two-header attribute block of slot size s (headers "AB" and "CD").
Bytes attributeBlock(uint32_t s) {
  Bytes b = dwords({2, s, 0, 0, 0});
  b.resize(20 + 2 * (s + 8));
  put32(b, 20, 2);
  b[24] = 'A';
  b[25] = 'B';
  put32(b, 20 + s, 2);
  b[24 + s] = 'C';
  b[25 + s] = 'D';
  return b;
}

struct Effects {
  bool settings, printerData, stamps, name, attributes;
  ULONG fax;  // the answer to the fax data
};

}  // namespace

class EscapeLockTest : public EscapeTest {
 protected:
  // Begins a transfer, sends the locked codes and ends it; what took effect.
  Effects transfer() {
    const Bytes before = settings();
    Bytes changed = before;
    put16(changed, DMO_COPIES, static_cast<uint32_t>(get16(before, DMO_COPIES) + 3));
    Bytes printerData(PDEV_PRINTERDATA_BYTES);
    std::memcpy(printerData.data(), ctx()->printerData, PDEV_PRINTERDATA_BYTES);
    printerData[100] ^= 0x5A;
    const BYTE marker = printerData[100];
    ctx()->job.documentName[0] = u'x';
    ctx()->job.documentName[1] = 0;
    jh_FreeHeaderBlock(ctx());
    esc_FreeStampTexts(ctx());

    EXPECT_EQ(esc(0x5021, words({0})), 1u);
    EXPECT_EQ(esc(0x5005, changed), 1u);
    EXPECT_EQ(esc(0x500B, printerData), 1u);
    EXPECT_EQ(esc(0x5007, Bytes(768)), 1u);
    EXPECT_EQ(esc(0x5023, words({'N', 'e', 'w', 0})), 1u);
    const ULONG fax = esc(0x5024, dwords({0, 0, 0}));
    EXPECT_EQ(esc(0x5025, attributeBlock(16)), 1u);
    // These apply whatever the lock says.
    EXPECT_EQ(esc(0x5029, dwords({1, 1, 2})), 1u);
    EXPECT_EQ(esc(0x502B, dwords({0x77})), 1u);
    EXPECT_EQ(esc(0x5100, words({1})), 1u);
    Bytes state(12);
    EXPECT_EQ(esc(0x5028, {}, state), 1u);
    EXPECT_EQ(state, (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(ctx()->job.documentEventValue, 0x77u);
    EXPECT_EQ(cmn_GetMeasureDefault(TRUE), 1);
    EXPECT_EQ(esc(0x5100, words({2})), 1u);
    EXPECT_EQ(cmn_GetMeasureDefault(TRUE), 2);

    Effects e{};
    e.settings = settings() == changed;
    e.printerData = ctx()->printerData && reinterpret_cast<BYTE*>(ctx()->printerData)[100] == marker;
    e.stamps = ctx()->stampTexts != nullptr;
    e.name = std::u16string_view(ctx()->job.documentName) == u"New";
    e.attributes = ctx()->jobAttributes != nullptr;
    e.fax = fax;
    EXPECT_EQ(esc(0x5021, words({1})), 1u);
    EXPECT_EQ(ctx()->job.jobDataLock & ESC_LOCK_BIT, 0u);
    EXPECT_EQ(ctx()->job.jobDataLock & ESC_TRANSFER_ENDED_BIT, ESC_TRANSFER_ENDED_BIT);
    // Put the settings back for what follows.
    EXPECT_EQ(esc(0x5005, before), 1u);
    return e;
  }
};

TEST_F(EscapeLockTest, BeforeTheDocumentNothingOfTheTransferTakesEffect) {
  Effects e = transfer();
  EXPECT_FALSE(e.settings);
  EXPECT_FALSE(e.printerData);
  EXPECT_FALSE(e.stamps);
  EXPECT_FALSE(e.name);
  EXPECT_FALSE(e.attributes);
  EXPECT_EQ(e.fax, 1u);
}

TEST_F(EscapeLockTest, InsideTheDocumentBeforeItsOutputEverythingTakesEffect) {
  startDocument();
  Effects e = transfer();
  EXPECT_TRUE(e.settings);
  EXPECT_TRUE(e.printerData);
  EXPECT_TRUE(e.stamps);
  EXPECT_TRUE(e.name);
  EXPECT_TRUE(e.attributes);
}

TEST_F(EscapeLockTest, AfterTheFirstDrawingCallTheTransferIsIgnored) {
  startDocument();
  ASSERT_TRUE(pdev_StartPage(&surface_));
  // The gate every drawing call passes first.
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  ASSERT_NE(ctx()->pageState.pageFlags & DOC_PAGE_OUTPUT_BEGUN, 0u);
  Effects e = transfer();
  EXPECT_FALSE(e.settings);
  EXPECT_FALSE(e.printerData);
  EXPECT_FALSE(e.stamps);
  EXPECT_FALSE(e.name);
  EXPECT_FALSE(e.attributes);
  EXPECT_EQ(e.fax, 1u);
}

TEST_F(EscapeLockTest, WrongSizeWhileLockedIsStillIgnored) {
  ASSERT_EQ(esc(0x5021, words({0})), 1u);
  EXPECT_EQ(esc(0x5005, Bytes(PDEV_SETTINGS_BYTES - 1)), 1u);
  EXPECT_EQ(esc(0x5023, {}), 1u);
  EXPECT_EQ(esc(0x5025, Bytes(3)), 1u);
  // 0x5024 without data answers before the lock for a job without fax.
  EXPECT_EQ(esc(0x5024, {}), ctx()->fax.faxJob ? 1u : 0u);
  ASSERT_EQ(esc(0x5021, words({1})), 1u);
  EXPECT_EQ(esc(0x5005, Bytes(PDEV_SETTINGS_BYTES - 1)), kFail);
  EXPECT_EQ(esc(0x5023, {}), kFail);
}
