// The devmode merge and the fix-ups over the sample model: own and foreign
// sources, short public parts, the dmFields gates, the two merge operations,
// the tray gate, and an application devmode of only 220 bytes.
#include <cstring>
#include <memory>

#include "common/cfg.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "merge-fixture.h"

namespace {

// Target and source both start as the same defaults, so a difference after a merge comes from what
// the test wrote into one of them.
class Merge : public MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    ASSERT_TRUE(open("ORIMC5.DDD"));
    target_ = defaultDevmode();
    source_ = defaultDevmode();
    pd_ = defaultPrinterData();
  }

  // A null source stands for source_ here, so a merge without a source has to call
  // ddm_MergeDevmode directly.
  BOOL merge(WORD operation, const DriverDevmode* source = nullptr) {
    return ddm_MergeDevmode(session_, test_Dm(target_), source ? source : test_Dm(source_), test_Pd(pd_), printer_,
                            operation);
  }
  // Item 6 is the dmFields mask, whose bits say which public fields count.
  long fields(Bytes& b) { return number(6, b); }

  Bytes target_, source_, pd_;
};

TEST_F(Merge, OwnSourceBringsItsPrivatePart) {
  // Makes sure that 5 is not already the default; otherwise the check after the merge would pass
  // without any copy.
  ASSERT_NE(number(274, source_), 5);
  ASSERT_TRUE(setNumber(274, 5, source_));
  ASSERT_TRUE(setNumber(12, 4, source_));
  ASSERT_TRUE(ddm_IsOwnDevmode(session_, test_Dm(source_), test_Pd(pd_)));
  ASSERT_TRUE(merge(DM_MERGE_MODEL));
  EXPECT_EQ(number(274, target_), 5);
  EXPECT_EQ(number(12, target_), 4);
}

TEST_F(Merge, ForeignPrivatePartGivesThePublicFieldsOnly) {
  const long before = number(274, target_);
  ASSERT_TRUE(setNumber(274, before + 3, source_));
  ASSERT_TRUE(setNumber(12, 4, source_));
  // Item 5 is the size of the private part. 1000 is not this model's 1348, so the source no longer
  // counts as its own and item 274 must stay behind, while the public copies (item 12) still come
  // over.
  ASSERT_TRUE(setNumber(5, 1000, source_));
  EXPECT_FALSE(ddm_IsOwnDevmode(session_, test_Dm(source_), test_Pd(pd_)));
  for (WORD op : {DM_MERGE_MODEL, DM_MERGE_PLAUSIBLE}) {
    ASSERT_TRUE(merge(op));
    EXPECT_EQ(number(274, target_), before);
    EXPECT_EQ(number(12, target_), 4);
  }
}

TEST_F(Merge, ShortSourceChangesNothingButTheRules) {
  ASSERT_TRUE(useRules(kSampleModel, "ORIMC5.cfg"));
  ASSERT_TRUE(setNumber(12, 4, source_));
  // Item 4 is dmSize; 156 cuts the public part short, so even the 4 copies set above must not
  // arrive.
  ASSERT_TRUE(setNumber(4, 156, source_));
  // The expected result is built from copies taken before the merge, by running the rules alone
  // over them. The merge must then end with exactly the same bytes in both buffers.
  Bytes expected = target_, expectedPd = pd_;
  ASSERT_TRUE(dep_ApplyRules(session_->rules, test_Dm(expected), test_Pd(expectedPd), 1));
  ASSERT_NE(expected, target_) << "the rules must change something to be seen";
  ASSERT_TRUE(merge(DM_MERGE_MODEL));
  EXPECT_EQ(target_, expected);
  EXPECT_EQ(pd_, expectedPd);
}

TEST_F(Merge, FieldWithoutItsBitStaysAsItWas) {
  ASSERT_TRUE(setNumber(12, 4, source_));
  // Clears DM_COPIES (0x100) in the source, which closes the gate for its 4 copies. The target's
  // bit is cleared as well, so that the second half can show the merge setting it again.
  ASSERT_TRUE(setNumber(6, fields(source_) & ~0x100L, source_));
  ASSERT_TRUE(setNumber(6, fields(target_) & ~0x100L, target_));
  ASSERT_TRUE(merge(DM_MERGE_PLAUSIBLE));
  EXPECT_EQ(number(12, target_), 1);
  EXPECT_EQ(fields(target_) & 0x100, 0);
  // With the bit the copies are taken and the bit is added.
  ASSERT_TRUE(setNumber(6, fields(source_) | 0x100L, source_));
  ASSERT_TRUE(merge(DM_MERGE_PLAUSIBLE));
  EXPECT_EQ(number(12, target_), 4);
  EXPECT_EQ(fields(target_) & 0x100, 0x100);
}

TEST_F(Merge, ZeroCopiesAreNotTaken) {
  // The copies bit stays set in the source, so here it is the value 0 that is refused and not the
  // gate; the default of 1 remains under both operations.
  ASSERT_TRUE(setNumber(12, 0, source_));
  for (WORD op : {DM_MERGE_MODEL, DM_MERGE_PLAUSIBLE}) {
    ASSERT_TRUE(merge(op));
    EXPECT_EQ(number(12, target_), 1) << op;
  }
}

TEST_F(Merge, PlausiblePrintQualityIsTakenIntoBothFields) {
  ASSERT_TRUE(setNumber(5, 1000, source_));  // no private part to copy
  const long quality = number(20, target_);
  const long y = number(21, target_);
  // 0x2400 is DM_PRINTQUALITY (0x400) and DM_YRESOLUTION (0x2000) together. Both are cleared
  // first, so that a refused value can be seen to leave them off.
  ASSERT_TRUE(setNumber(6, fields(target_) & ~0x2400L, target_));
  // Negative print qualities are the symbolic DMRES codes, not dpi. -3 is refused, and neither the
  // two fields nor their bits change.
  ASSERT_TRUE(setNumber(20, -3, source_));
  ASSERT_TRUE(merge(DM_MERGE_PLAUSIBLE));
  EXPECT_EQ(number(20, target_), quality);
  EXPECT_EQ(number(21, target_), y);
  EXPECT_EQ(fields(target_) & 0x2400, 0);
  // A positive value is taken as dpi: 600 goes into item 20 and is repeated in item 21, and both
  // bits come on.
  ASSERT_TRUE(setNumber(20, 600, source_));
  ASSERT_TRUE(merge(DM_MERGE_PLAUSIBLE));
  EXPECT_EQ(number(20, target_), 600);
  EXPECT_EQ(number(21, target_), 600);
  EXPECT_EQ(fields(target_) & 0x2400, 0x2400);
  // Operation 4 is neither of the two merge operations, and the resolution step reports false for
  // it.
  EXPECT_FALSE(ddm_MergeResolution(session_, test_Dm(target_), test_Dm(source_), test_Pd(pd_), 4));
}

// Operation 2 takes the combined resolution only when it is one of the
// model's choices (600 or 1200 dpi), and the copies only up to the model's
// maximum; operation 16 takes any positive value.
TEST_F(Merge, ModelOperationChecksAgainstTheModel) {
  ASSERT_TRUE(setNumber(5, 1000, source_));
  const long resolution = number(14, target_);
  ASSERT_TRUE(setNumber(6, fields(target_) & ~0x2400L, target_));
  // The combined value holds one resolution in each 16-bit half: 0x12C is 300 and 0x4B0 is 1200.
  // 300 is not a choice of this model, so neither the value nor the field bits change.
  ASSERT_TRUE(setNumber(14, 0x12C012C, source_));  // 300 x 300
  ASSERT_TRUE(merge(DM_MERGE_MODEL));
  EXPECT_EQ(number(14, target_), resolution);
  EXPECT_EQ(fields(target_) & 0x2400, 0);
  ASSERT_TRUE(setNumber(14, 0x4B004B0, source_));  // 1200 x 1200
  ASSERT_TRUE(merge(DM_MERGE_MODEL));
  EXPECT_EQ(number(14, target_), 0x4B004B0);
  // An accepted combined resolution also reaches the public print quality, here as 1200.
  EXPECT_EQ(number(20, target_), 1200);
  EXPECT_EQ(fields(target_) & 0x2400, 0x2400);

  // 1000 copies are above the model's maximum, so the model operation leaves 1, and the same
  // source then gets through with the other operation.
  ASSERT_TRUE(setNumber(12, 1000, source_));
  ASSERT_TRUE(merge(DM_MERGE_MODEL));
  EXPECT_EQ(number(12, target_), 1);
  ASSERT_TRUE(merge(DM_MERGE_PLAUSIBLE));
  EXPECT_EQ(number(12, target_), 1000);
}

TEST_F(Merge, TrayGateStopsBothDirections) {
  ASSERT_TRUE(setNumber(5, 1000, source_));
  ASSERT_TRUE(setNumber(13, 7, source_));
  const long tray = number(265, target_);
  ASSERT_NE(tray, 7);
  // Item 457 is the gate between dmDefaultSource (13) and the driver's own tray (265). While it is
  // 0 the public field still takes 7, but the tray does not follow, and the sync does not write
  // the old tray back over the 7.
  ASSERT_TRUE(setNumber(457, 0, target_));
  ASSERT_TRUE(merge(DM_MERGE_PLAUSIBLE));
  EXPECT_EQ(number(13, target_), 7);
  EXPECT_EQ(number(265, target_), tray);
  ASSERT_TRUE(ddm_SyncDefaultSource(test_Dm(target_), test_Pd(pd_)));
  EXPECT_EQ(number(13, target_), 7);

  // With the gate open, the same source now carries its 7 on into the driver's tray.
  ASSERT_TRUE(setNumber(457, 1, target_));
  ASSERT_TRUE(merge(DM_MERGE_PLAUSIBLE));
  EXPECT_EQ(number(265, target_), 7);
  // A form source (15) is not a tray.
  ASSERT_TRUE(setNumber(13, 15, source_));
  ASSERT_TRUE(merge(DM_MERGE_PLAUSIBLE));
  // The 7 is left from the merge before, which shows that 15 was not passed on.
  EXPECT_EQ(number(265, target_), 7);
  // The driver's tray into dmDefaultSource, unless it is 258.
  ASSERT_TRUE(setNumber(265, 1008, target_));
  ASSERT_TRUE(ddm_SyncDefaultSource(test_Dm(target_), test_Pd(pd_)));
  EXPECT_EQ(number(13, target_), 1008);
  ASSERT_TRUE(setNumber(265, 258, target_));
  // 13 is set to 1 first, so that the value it keeps differs from the 1008 of the previous step.
  ASSERT_TRUE(setNumber(13, 1, target_));
  ASSERT_TRUE(ddm_SyncDefaultSource(test_Dm(target_), test_Pd(pd_)));
  EXPECT_EQ(number(13, target_), 1);
}

// The application's devmode is exactly its 220 bytes: any read past them is
// caught by the address sanitizer.
TEST_F(Merge, ApplicationDevmodeIsReadWithinItsBytes) {
  constexpr size_t kBytes = 220;
  // The heap block has exactly 220 bytes, so a read of byte 220 or later leaves the allocation. A
  // vector of the full devmode size would hide such a read.
  auto app = std::make_unique<std::byte[]>(kBytes);
  Bytes image(kBytes);
  // The offsets are those of the public DEVMODEW: 64 dmSpecVersion, 68 dmSize, 70 dmDriverExtra,
  // 72 dmFields, 76 dmOrientation and 86 dmCopies. The other bytes stay 0.
  test_PutU16(image, 64, 0x401);
  test_PutU16(image, 68, 220);
  test_PutU16(image, 70, 0);
  test_PutU16(image, 72, 0x101);  // DM_ORIENTATION | DM_COPIES
  test_PutU16(image, 76, 2);
  test_PutU16(image, 86, 3);
  std::memcpy(app.get(), image.data(), kBytes);
  const long privateBefore = number(274, target_);
  ASSERT_TRUE(merge(DM_MERGE_PLAUSIBLE, reinterpret_cast<const DriverDevmode*>(app.get())));
  EXPECT_EQ(number(7, target_), 2);
  EXPECT_EQ(number(12, target_), 3);
  // With dmDriverExtra at 0 there is no private part to take, so item 274 must keep its value.
  EXPECT_EQ(number(274, target_), privateBefore);
}

TEST_F(Merge, MissingBuffers) {
  const Bytes before = target_;
  // A missing source counts as success and changes nothing, while a missing target or missing
  // printer data makes the merge fail.
  EXPECT_TRUE(ddm_MergeDevmode(session_, test_Dm(target_), nullptr, test_Pd(pd_), printer_, DM_MERGE_MODEL));
  EXPECT_EQ(target_, before);
  EXPECT_FALSE(ddm_MergeDevmode(session_, nullptr, test_Dm(source_), test_Pd(pd_), printer_, DM_MERGE_MODEL));
  EXPECT_FALSE(ddm_MergeDevmode(session_, test_Dm(target_), test_Dm(source_), nullptr, printer_, DM_MERGE_MODEL));
  EXPECT_FALSE(ddm_IsOwnDevmode(session_, nullptr, test_Pd(pd_)));
}

TEST_F(Merge, PublicFieldsOfShortDevmodes) {
  struct Case {
    long size;
    DDMID id;
    BOOL expected;
  };
  // The boundary lies at a dmSize of 212: items 24 and 25 are refused at 211 and accepted at 212.
  // Item 8 is accepted at 211 already, so a short devmode loses its later fields and not the
  // earlier ones.
  const Case cases[] = {{211, 22, 0}, {211, 24, 0}, {211, 25, 0}, {212, 24, 1}, {212, 25, 1}, {211, 8, 1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(setNumber(4, c.size, source_));
    EXPECT_EQ(ddm_CheckPublicField(session_, test_Dm(source_), test_Pd(pd_), c.id, DM_MERGE_PLAUSIBLE), c.expected)
        << c.size << " " << c.id;
  }
}

// Uses the target and printer data that Merge prepares, but calls the single fix-up steps
// directly, without a merge.
class FixUps : public Merge {};

TEST_F(FixUps, GroupMask) {
  struct Case {
    long perGroup;
    DDMID set;  // the one member that is not 0
    long mask;
  };
  // With item 1314 at 1, members 283, 276 and 281 give the separate bits 1, 2 and 4. With it at 0,
  // member 282 alone gives all three bits, 1 + 2 + 4 = 7. Members 274 and 275 give no bit in the
  // cases that set them.
  const Case cases[] = {{1, 283, 1}, {1, 276, 2}, {1, 281, 4}, {1, 274, 0}, {0, 282, 7}, {0, 275, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    // The target is shared by all cases, so the whole range is cleared each time; a member left
    // from the case before would add its bits.
    for (DDMID id = 274; id <= 285; ++id) ASSERT_TRUE(setNumber(id, 0, target_)) << id;
    ASSERT_TRUE(setNumber(1314, c.perGroup, target_));
    if (c.set) {
      ASSERT_TRUE(setNumber(c.set, 1, target_));
    }
    ASSERT_TRUE(ddm_SyncGroupMask(test_Dm(target_), test_Pd(pd_)));
    EXPECT_EQ(number(273, target_), c.mask) << c.perGroup << " " << c.set;
  }
}

TEST_F(FixUps, TrueTypeOption) {
  struct Case {
    DDMID from;
    long option, driver;
    long expectOption, expectDriver;
  };
  // from names the item that was changed, and the other one follows it. The mapping is not
  // symmetric: option 2 gives driver value 2, but driver value 2 gives option 3.
  const Case cases[] = {
      {17, 2, 1, 2, 2}, {17, 1, 0, 1, 1}, {17, 3, 0, 3, 0}, {292, 2, 1, 1, 1}, {292, 1, 2, 3, 2}, {292, 1, 0, 3, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(setNumber(17, c.option, target_));
    ASSERT_TRUE(setNumber(292, c.driver, target_));
    ASSERT_TRUE(ddm_SyncTrueTypeOption(test_Dm(target_), test_Pd(pd_), c.from));
    EXPECT_EQ(number(17, target_), c.expectOption);
    EXPECT_EQ(number(292, target_), c.expectDriver);
  }
}

TEST_F(FixUps, FieldBitsFollowTheirFlags) {
  // On comes before off, so the second round also proves that bits already set are taken away
  // again.
  for (long on : {1L, 0L}) {
    ASSERT_TRUE(setNumber(1324, on, target_));
    ASSERT_TRUE(setNumber(1331, on, target_));
    ASSERT_TRUE(ddm_SyncScaleField(test_Dm(target_)));
    ASSERT_TRUE(ddm_SyncPaperDimFields(test_Dm(target_)));
    // 0x10 is DM_SCALE; 0xC is DM_PAPERLENGTH (4) with DM_PAPERWIDTH (8), which must change
    // together.
    EXPECT_EQ(fields(target_) & 0x10, on == 1 ? 0x10 : 0);
    EXPECT_EQ(fields(target_) & 0xC, on == 1 ? 0xC : 0);
  }
}

TEST_F(FixUps, ColorAndIcmMethod) {
  struct Case {
    long mode;   // 345
    long color;  // dmColor
    long halftone;  // 293
    long method;    // dmICMMethod
  };
  // Modes 2 and 0 both give dmColor 2 (color), and mode 1 gives 1 (monochrome). Halftone 3 goes
  // with ICM method 2, halftones 1 and 2 with method 1.
  const Case cases[] = {{1, 1, 3, 2}, {2, 2, 1, 1}, {0, 2, 2, 1}};
  for (const Case& c : cases) {
    // Starting from an empty mask lets the last check demand exactly DM_COLOR (0x800) and
    // DM_ICMMETHOD (0x800000), with no other bit added.
    ASSERT_TRUE(setNumber(6, 0, target_));
    ASSERT_TRUE(setNumber(345, c.mode, target_));
    ASSERT_TRUE(setNumber(293, c.halftone, target_));
    ASSERT_TRUE(ddm_SyncColorField(test_Dm(target_), test_Pd(pd_)));
    ASSERT_TRUE(ddm_SyncIcmMethod(test_Dm(target_), test_Pd(pd_)));
    EXPECT_EQ(number(15, target_), c.color);
    EXPECT_EQ(number(22, target_), c.method);
    EXPECT_EQ(fields(target_), 0x800 | 0x800000);
  }
}

}  // namespace
