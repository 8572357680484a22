// The mix and raster-operation tables: every mix pair to its ROP4 and back,
// and the copy mix for every ROP3 that reads the source.
#include <gtest/gtest.h>

#include <set>

#include "drw.h"

namespace {

// The engine's mixes 1 to 16 and the ROP3 each one stands for.
constexpr BYTE kRop3OfMix[17] = {0,    0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};

}  // namespace

TEST(DrawingRop, EveryMixPairGoesToItsRop4AndBack) {
  for (MIX background = 1; background <= 16; ++background) {
    for (MIX foreground = 1; foreground <= 16; ++foreground) {
      const MIX mix = (background << 8) | foreground;
      const ROP4 rop4 = drw_MixToRop4(mix);
      EXPECT_EQ(rop4, (static_cast<ROP4>(kRop3OfMix[background]) << 8) | kRop3OfMix[foreground]) << std::hex << mix;
      MIX low = 0, high = 0;
      drw_Rop4ToMix(rop4, &low, &high);
      EXPECT_EQ(low, foreground) << std::hex << mix;
      EXPECT_EQ(high, background) << std::hex << mix;
    }
  }
  EXPECT_EQ(drw_MixToRop4(0x0D0D), 0xF0F0u);
  EXPECT_EQ(drw_MixToRop4(0x1010), 0xFFFFu);
}

TEST(DrawingRop, EveryRop3ThatReadsTheSourceIsTheCopyMix) {
  const std::set<unsigned> own(std::begin(kRop3OfMix) + 1, std::end(kRop3OfMix));
  int outside = 0;
  for (unsigned rop3 = 0; rop3 < 256; ++rop3) {
    if (own.count(rop3)) continue;
    ++outside;
    MIX low = 0, high = 0;
    drw_Rop4ToMix((rop3 << 8) | rop3, &low, &high);
    EXPECT_EQ(low, 13u) << rop3;
    EXPECT_EQ(high, 13u) << rop3;
  }
  EXPECT_EQ(outside, 240);
  MIX low = 0, high = 0;
  drw_Rop4ToMix(0x1234, &low, &high);
  EXPECT_EQ(low, 13u);
  EXPECT_EQ(high, 13u);
}
