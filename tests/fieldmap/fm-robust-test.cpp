// Bad input across the whole identifier space: every call answers one of its
// result codes and stays inside the buffers it was given (the buffers here
// are sized exactly, so the sanitizer build catches any step outside them).
#include <set>

#include "fm-test-support.h"

namespace {

using FmRobust = FieldMapTest;

TEST_F(FmRobust, EveryDdmidTypeAndSize) {
  // A long text with its NUL at the very end, so every capacity check is hit.
  std::u16string text(299, u'a');
  const WCHAR* textPointer = text.c_str();
  const std::set<WORD> codes = {0, 1, 2, 4, 8, 16};
  for (DWORD id = 0; id <= 0x2100; ++id) {
    const WORD ddmid = static_cast<WORD>(id);
    std::array<BYTE, 8> value{};
    WORD type = 0;
    DWORD size = 0;
    const WORD got = fm_.dmaGetValue(ddmid, devmode_.data(), printerData_.data(), &type, &size,
                                     value.data(), nullptr);
    ASSERT_TRUE(codes.count(got)) << std::hex << ddmid;
    for (WORD t = 0; t <= 11; ++t) {
      for (DWORD s : {0u, 1u, 2u, 4u, 8u, 92u, 600u}) {
        const WORD rc = fm_.dmaSetValue(ddmid, devmode_.data(), printerData_.data(), t, s, &textPointer);
        ASSERT_TRUE(codes.count(rc)) << std::hex << ddmid << " t" << t << " s" << s;
      }
    }
  }
}

TEST_F(FmRobust, EveryDmaidWithTightBuffers) {
  const std::set<LONG> codes = {1, -1, -2, -3, -5, -6, -7, -10};
  for (DWORD id = 0; id <= 0xFFFF; ++id) {
    const WORD dmaid = static_cast<WORD>(id);
    if (!((id >= 0x0001 && id <= 0x0620) || (id >= 0x1000 && id <= 0x1012) ||
          (id >= 0x9000 && id <= 0x9010) || id == 0xFFFF))
      continue;
    LONG v = 0;
    ASSERT_TRUE(codes.count(fm_.getValue(&record_, dmaid, &v))) << std::hex << dmaid;
    ASSERT_TRUE(codes.count(fm_.setValue(&record_, dmaid, 0xFFFFFFFF))) << std::hex << dmaid;
    DWORD length = 0;
    ASSERT_TRUE(codes.count(fm_.getString(&record_, dmaid, nullptr, &length))) << std::hex << dmaid;
    std::vector<CHAR> exact(length > 0 ? length : 1);
    DWORD given = static_cast<DWORD>(exact.size());
    ASSERT_TRUE(codes.count(fm_.getString(&record_, dmaid, exact.data(), &given))) << std::hex << dmaid;
    // Text exactly as long as the length given, no NUL behind it.
    std::vector<CHAR> text(given > 0 ? given : 1, '\x93');
    ASSERT_TRUE(codes.count(fm_.setString(&record_, dmaid, text.data(), static_cast<DWORD>(text.size()))))
        << std::hex << dmaid;
    std::vector<BYTE> font(60, 0x81);
    DWORD fontSize = 60;
    ASSERT_TRUE(codes.count(fm_.getFont(&record_, dmaid, reinterpret_cast<LOGFONTA*>(font.data()), &fontSize)))
        << std::hex << dmaid;
    std::vector<BYTE> shortFont(7, 0x81);
    ASSERT_TRUE(codes.count(fm_.setFont(&record_, dmaid, reinterpret_cast<const LOGFONTA*>(shortFont.data()), 7)))
        << std::hex << dmaid;
  }
}

TEST_F(FmRobust, CodePage932WithBrokenDoubleByteText) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  // Lead bytes without their trail byte, at the end of the caller's length.
  const char broken[] = "\x93\xFA\x96";
  EXPECT_EQ(fm_.setString(&record_, 0x0203, broken, 3), DMA_SUCCESS);
  std::vector<CHAR> out(129, '#');
  DWORD length = 129;
  EXPECT_EQ(fm_.getString(&record_, 0x0203, out.data(), &length), DMA_SUCCESS);
  EXPECT_NE(std::memchr(out.data(), 0, out.size()), nullptr);
}

}  // namespace
