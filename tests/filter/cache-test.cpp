// The graphics-state cache: unset values after a reset, compares that only
// hold while enabled, float and word comparisons, the raster pattern copy.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "pcache.h"

namespace {

// Runs pcache_Destroy when the owning pointer goes out of scope, so a test that leaves early
// through a failed ASSERT still releases its cache.
struct CacheFree {
  void operator()(PdlStateCache* c) const { pcache_Destroy(c); }
};
using CachePtr = std::unique_ptr<PdlStateCache, CacheFree>;

CachePtr local_New() { return CachePtr(pcache_Create()); }

// Every call gives the same header, so two patterns from here differ only in their bytes and byte
// count. The result points into the caller's vector, which must outlive it; a temporary vector
// would leave data dangling.
PcacheRasterPattern local_Pattern(const std::vector<BYTE>& data) {
  return PcacheRasterPattern{10, -20, 2, 4, 8, 3, 2, 1, static_cast<DWORD>(data.size()), data.data()};
}

}  // namespace

TEST(PdlStateCache, CreatedEnabledAndUnset) {
  CachePtr c = local_New();
  ASSERT_NE(c, nullptr);
  // Checked first because a disabled cache answers false to every compare, which would make the
  // false answers below prove nothing.
  EXPECT_EQ(c->enabled, 1u);
  EXPECT_EQ(c->patternData, nullptr);
  // Unset values: the first setting of each goes out.
  EXPECT_FALSE(pcache_IsSameLineCap(c.get(), 0));
  EXPECT_FALSE(pcache_IsSameLineJoin(c.get(), 0));
  EXPECT_FALSE(pcache_IsSameStrokeAdjust(c.get(), 0));
  EXPECT_FALSE(pcache_IsSameMiterLimit(c.get(), 0.0f));
  EXPECT_FALSE(pcache_IsSameLineType(c.get(), 0));
  // Differs from the equal case further down only in the colour, so 0xFFFFFFFF alone marks the
  // solid colour as unset.
  EXPECT_FALSE(pcache_IsSameSolidColor(c.get(), 0, 0, 0));
  EXPECT_FALSE(pcache_IsSameGraphicsMode(c.get(), 0, 0));
  // Those whose reset value is a real value answer equal to it.
  EXPECT_TRUE(pcache_IsSameFillMode(c.get(), 0));
  EXPECT_TRUE(pcache_IsSameDrawMode(c.get(), 0));
  EXPECT_TRUE(pcache_IsSameLineWidth(c.get(), 0.0f));
  // Unset is an ordinary stored value, not a separate flag: asking for the reset value itself,
  // here -1, compares equal.
  EXPECT_TRUE(pcache_IsSameLineCap(c.get(), -1));
  EXPECT_TRUE(pcache_IsSameMiterLimit(c.get(), -1.0f));
  EXPECT_TRUE(pcache_IsSameLineType(c.get(), 255));
  EXPECT_TRUE(pcache_IsSameSolidColor(c.get(), 0, 0, 0xFFFFFFFFu));
  EXPECT_TRUE(pcache_IsSameGraphicsMode(c.get(), -1, -1));
  const BYTE zero3[3] = {0, 0, 0};
  EXPECT_TRUE(pcache_IsSameColorParameter(c.get(), zero3, 0));
  // The transform starts as six zeros, not as the identity, so a first identity matrix still
  // compares as different.
  const float zero6[6] = {};
  EXPECT_TRUE(pcache_IsSameTransform(c.get(), zero6));
}

// Setters record whether or not the cache is enabled; only the compares look at the flag. Each
// setter is called once while disabled, and the same values are then compared in both states.
TEST(PdlStateCache, DisabledComparesNotEqualButSetsRecord) {
  CachePtr c = local_New();
  ASSERT_NE(c, nullptr);
  // Returns the previous flag: 1 from creation here, and 0 when the cache is switched on again
  // below.
  EXPECT_EQ(pcache_SetEnabled(c.get(), 0), 1u);
  const float m[6] = {1, 0, 0, 1, 5, 6};
  const BYTE cp[3] = {1, 4, 1};
  std::vector<BYTE> bytes = {1, 2, 3};
  pcache_SetTransform(c.get(), m);
  pcache_SetLineWidth(c.get(), 2.0f);
  pcache_SetMiterLimit(c.get(), 10.0f);
  pcache_SetLineJoin(c.get(), 2);
  pcache_SetLineCap(c.get(), 1);
  pcache_SetStrokeAdjust(c.get(), 0);
  pcache_SetFillMode(c.get(), 1);
  pcache_SetDrawMode(c.get(), 2);
  pcache_SetRop(c.get(), 1, 13);
  pcache_SetSolidColor(c.get(), 1, 4, 0x123456);
  pcache_SetLineType(c.get(), 1);
  ASSERT_EQ(pcache_SetRasterPattern(c.get(), local_Pattern(bytes)), 0);
  pcache_SetColorParameter(c.get(), cp, 0xFF00FF);
  pcache_SetGraphicsMode(c.get(), 1, 1);
  pcache_SetPatternResolution(c.get(), 1, 600);

  // Asks all the compares afresh on each call, with exactly the values set above. Vector equality
  // also checks the length, so a compare added here needs the expected count of 15 raised in both
  // places.
  const auto allSame = [&] {
    return std::vector<bool>{pcache_IsSameTransform(c.get(), m), pcache_IsSameLineWidth(c.get(), 2.0f),
                             pcache_IsSameMiterLimit(c.get(), 10.0f), pcache_IsSameLineJoin(c.get(), 2),
                             pcache_IsSameLineCap(c.get(), 1), pcache_IsSameStrokeAdjust(c.get(), 0),
                             pcache_IsSameFillMode(c.get(), 1), pcache_IsSameDrawMode(c.get(), 2),
                             pcache_IsSameRop(c.get(), 1, 13), pcache_IsSameSolidColor(c.get(), 1, 4, 0x123456),
                             pcache_IsSameLineType(c.get(), 1), pcache_IsSameRasterPattern(c.get(), local_Pattern(bytes)),
                             pcache_IsSameColorParameter(c.get(), cp, 0xFF00FF), pcache_IsSameGraphicsMode(c.get(), 1, 1),
                             pcache_IsSamePatternResolution(c.get(), 1, 600)};
  };
  EXPECT_EQ(allSame(), std::vector<bool>(15, false));
  // Switched on again, every recorded value compares equal.
  EXPECT_EQ(pcache_SetEnabled(c.get(), 1), 0u);
  EXPECT_EQ(allSame(), std::vector<bool>(15, true));

  float out[6] = {};
  pcache_GetTransform(c.get(), out);
  // Exact float equality is right here, since the values are stored and handed back without
  // arithmetic.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], m[i]);
  SHORT sel = 0;
  LONG val = 0;
  pcache_GetRop(c.get(), &sel, &val);
  EXPECT_EQ(sel, 1);
  EXPECT_EQ(val, 13);
}

TEST(PdlStateCache, ResetKeepsEnabledFlagRopValueAndPatternState) {
  CachePtr c = local_New();
  ASSERT_NE(c, nullptr);
  // Disabled first, so the reset can be seen to leave the flag at 0. The setters still record, and
  // the fields are read directly because compares would all answer false.
  pcache_SetEnabled(c.get(), 0);
  pcache_SetRop(c.get(), 3, 0xCC);
  pcache_SetLineCap(c.get(), 2);
  pcache_SetFillMode(c.get(), 1);
  pcache_SetPatternResolution(c.get(), 1, 600);
  // Any selector other than 1 lands in patternResolutionOther, so 7 stores 300 there and leaves
  // the 600 of selector 1 alone.
  pcache_SetPatternResolution(c.get(), 7, 300);
  std::vector<BYTE> bytes = {9};
  ASSERT_EQ(pcache_SetRasterPattern(c.get(), local_Pattern(bytes)), 0);

  pcache_Reset(c.get());
  EXPECT_EQ(c->enabled, 0u);
  EXPECT_EQ(c->ropValue, 0xCC);
  // The reset splits the pair: the selector goes from 3 back to 0 while the value 0xCC stays.
  EXPECT_EQ(c->ropSelector, 0);
  EXPECT_EQ(c->lineCap, -1);
  EXPECT_EQ(c->fillMode, 0);
  EXPECT_EQ(c->patternData, nullptr);
  EXPECT_EQ(c->patternResolution1, 600);
  EXPECT_EQ(c->patternResolutionOther, 300);

  // Needed before the compares below, which could not answer true on a disabled cache.
  pcache_SetEnabled(c.get(), 1);
  c->patternState = 5;
  // Written directly so that the pattern reset has something to clear; pcache_Reset leaves the
  // resolutions alone, and pcache_ResetPattern zeroes them together with this state.
  c->patternStateBytes[23] = 7;
  pcache_ResetPattern(c.get());
  EXPECT_FALSE(pcache_IsSamePatternResolution(c.get(), 1, 600));
  EXPECT_TRUE(pcache_IsSamePatternResolution(c.get(), 1, 0));
  EXPECT_TRUE(pcache_IsSamePatternResolution(c.get(), 2, 0));
  EXPECT_EQ(c->patternState, 0u);
  EXPECT_EQ(c->patternStateBytes[23], 0);
}

TEST(PdlStateCache, FloatComparisons) {
  CachePtr c = local_New();
  ASSERT_NE(c, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  pcache_SetLineWidth(c.get(), 0.0f);
  // Line width and miter limit compare as float values: -0.0 equals 0.0, and NaN equals nothing,
  // so a NaN setting never counts as already sent.
  EXPECT_TRUE(pcache_IsSameLineWidth(c.get(), -0.0f));
  pcache_SetLineWidth(c.get(), nan);
  EXPECT_FALSE(pcache_IsSameLineWidth(c.get(), nan));
  pcache_SetMiterLimit(c.get(), -0.0f);
  EXPECT_TRUE(pcache_IsSameMiterLimit(c.get(), 0.0f));
  pcache_SetMiterLimit(c.get(), nan);
  EXPECT_FALSE(pcache_IsSameMiterLimit(c.get(), nan));

  // The transform is compared word by word: -0.0 differs from 0.0, and the
  // same NaN pattern is equal.
  const float zero[6] = {0, 0, 0, 0, 0, 0};
  // Only the sign bit of the first element differs from the zeros above, which a float compare
  // would miss.
  const float negZero[6] = {-0.0f, 0, 0, 0, 0, 0};
  const float nans[6] = {nan, 1, 0, 1, 0, 0};
  pcache_SetTransform(c.get(), zero);
  EXPECT_FALSE(pcache_IsSameTransform(c.get(), negZero));
  pcache_SetTransform(c.get(), nans);
  EXPECT_TRUE(pcache_IsSameTransform(c.get(), nans));
}

TEST(PdlStateCache, RasterPatternComparedByteByByte) {
  CachePtr c = local_New();
  ASSERT_NE(c, nullptr);
  std::vector<BYTE> bytes = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  ASSERT_EQ(pcache_SetRasterPattern(c.get(), local_Pattern(bytes)), 0);
  // The cache keeps its own copy: changing the caller's bytes changes nothing.
  std::vector<BYTE> same = bytes;
  // Had the cache kept the caller's pointer, its first byte would now read 0xFF and the compare
  // with the untouched copy would fail.
  bytes[0] = 0xFF;
  EXPECT_TRUE(pcache_IsSameRasterPattern(c.get(), local_Pattern(same)));
  for (size_t i = 0; i < same.size(); ++i) {
    std::vector<BYTE> other = same;
    // Flips the lowest bit of one byte, 0x10 to 0x11 for the first. Going through every position
    // shows that the compare reaches the last byte and does not stop at a prefix.
    other[i] ^= 1;
    EXPECT_FALSE(pcache_IsSameRasterPattern(c.get(), local_Pattern(other))) << i;
  }
  // Each header field counts.
  PcacheRasterPattern p = local_Pattern(same);
  // Applies one change to a fresh copy of the matching pattern, so each line below tests a single
  // field and no change carries over to the next.
  const auto differs = [&](auto change) {
    PcacheRasterPattern q = p;
    change(q);
    return !pcache_IsSameRasterPattern(c.get(), q);
  };
  EXPECT_TRUE(differs([](PcacheRasterPattern& q) { q.x++; }));
  EXPECT_TRUE(differs([](PcacheRasterPattern& q) { q.y++; }));
  EXPECT_TRUE(differs([](PcacheRasterPattern& q) { q.target++; }));
  EXPECT_TRUE(differs([](PcacheRasterPattern& q) { q.kind++; }));
  EXPECT_TRUE(differs([](PcacheRasterPattern& q) { q.bits++; }));
  EXPECT_TRUE(differs([](PcacheRasterPattern& q) { q.width++; }));
  EXPECT_TRUE(differs([](PcacheRasterPattern& q) { q.height++; }));
  EXPECT_TRUE(differs([](PcacheRasterPattern& q) { q.flag++; }));
  // Counts down, not up: 5 stays inside the six bytes, while 7 would claim one byte more than the
  // vector holds.
  EXPECT_TRUE(differs([](PcacheRasterPattern& q) { q.byteCount--; }));

  // A dropped pattern is sent again, even an empty one.
  pcache_DropPattern(c.get());
  EXPECT_FALSE(pcache_IsSameRasterPattern(c.get(), p));
  PcacheRasterPattern empty = p;
  // A zero count with null data is a valid pattern. Once set it compares equal, and after a drop
  // it does not, so holding an empty pattern is distinct from holding none.
  empty.byteCount = 0;
  empty.data = nullptr;
  ASSERT_EQ(pcache_SetRasterPattern(c.get(), empty), 0);
  EXPECT_TRUE(pcache_IsSameRasterPattern(c.get(), empty));
  pcache_DropPattern(c.get());
  EXPECT_FALSE(pcache_IsSameRasterPattern(c.get(), empty));
  // Data missing for a non-zero count is refused and nothing is held.
  PcacheRasterPattern missing = p;
  // The count is still 6, which is what separates this from the accepted empty pattern.
  missing.data = nullptr;
  EXPECT_EQ(pcache_SetRasterPattern(c.get(), missing), -1);
  EXPECT_EQ(c->patternData, nullptr);
  EXPECT_FALSE(pcache_IsSameRasterPattern(c.get(), missing));
}

TEST(PdlStateCache, ForgetSolidColourAndLineType) {
  CachePtr c = local_New();
  ASSERT_NE(c, nullptr);
  pcache_SetSolidColor(c.get(), 2, 3, 0x808080);
  pcache_SetLineType(c.get(), 1);
  EXPECT_TRUE(pcache_IsSameSolidColor(c.get(), 2, 3, 0x808080));
  // Each of these three compares changes one argument, so a match needs both selectors and the
  // colour to agree.
  EXPECT_FALSE(pcache_IsSameSolidColor(c.get(), 2, 4, 0x808080));
  EXPECT_FALSE(pcache_IsSameSolidColor(c.get(), 1, 3, 0x808080));
  EXPECT_FALSE(pcache_IsSameSolidColor(c.get(), 2, 3, 0x808081));
  pcache_ForgetSolidColor(c.get());
  EXPECT_FALSE(pcache_IsSameSolidColor(c.get(), 2, 3, 0x808080));
  EXPECT_EQ(c->solidColour, 0xFFFFFFFFu);
  pcache_ForgetLineType(c.get());
  EXPECT_FALSE(pcache_IsSameLineType(c.get(), 1));
  EXPECT_EQ(c->lineType, 255);
}

TEST(PdlStateCache, PatternResolutionPerSelector) {
  CachePtr c = local_New();
  ASSERT_NE(c, nullptr);
  pcache_SetPatternResolution(c.get(), 1, 600);
  // Set after selector 1 on purpose: with a single shared slot, 300 would overwrite 600 and the
  // first compare below would fail.
  pcache_SetPatternResolution(c.get(), 0, 300);
  EXPECT_TRUE(pcache_IsSamePatternResolution(c.get(), 1, 600));
  EXPECT_TRUE(pcache_IsSamePatternResolution(c.get(), 0, 300));
  // Every selector other than 1 shares one value.
  EXPECT_TRUE(pcache_IsSamePatternResolution(c.get(), 9, 300));
  EXPECT_FALSE(pcache_IsSamePatternResolution(c.get(), 1, 300));
}

// Every call here must accept a null cache: the setter reports 0 as the previous flag, the compare
// answers false, and the void calls simply return.
TEST(PdlStateCache, NullCache) {
  EXPECT_EQ(pcache_SetEnabled(nullptr, 1), 0u);
  EXPECT_FALSE(pcache_IsSameLineWidth(nullptr, 0.0f));
  pcache_Reset(nullptr);
  pcache_ResetPattern(nullptr);
  pcache_DropPattern(nullptr);
  pcache_Destroy(nullptr);
  // Filled with ones so that the zero read back shows pcache_GetTransform wrote to the output even
  // without a cache.
  float m[6] = {1, 1, 1, 1, 1, 1};
  pcache_GetTransform(nullptr, m);
  EXPECT_EQ(m[0], 0.0f);
  // A zeroed pattern has no bytes and null data, which a real cache takes as empty, so the -1
  // comes from the null cache.
  EXPECT_EQ(pcache_SetRasterPattern(nullptr, PcacheRasterPattern{}), -1);
}
