// Fax send data: the chunked send list, loading, the attribute line of a
// destination and the fax lines of the job header.
#include <gtest/gtest.h>

#include <cstring>

#include "common/fax.h"
#include "common/text.h"
#include "fax-data.h"
#include "pjl-fixture.h"

namespace {

// The expected text comes from cmn_EncodeDecodeString64 itself, so the form 2 case checks where
// the encoded text stands in the line, not the encoding. The caller owns the returned buffer and
// frees it.
std::string local_Encoded(const char16_t* text) {
  WCHAR* out = nullptr;
  EXPECT_TRUE(cmn_EncodeDecodeString64(1, text, &out));
  std::string ansi;
  for (const WCHAR* p = out; p && *p; ++p) ansi += static_cast<char>(*p);
  cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(out));
  return ansi;
}

// Goes through the byte image and fax_GetDestination instead of filling FaxDestination by hand, so
// a wrong field offset shows up in the lines too.
FaxDestination local_Parse(const TestFaxDestination& d) {
  std::vector<BYTE> data = test_FaxData({d});
  FaxDestination out{};
  EXPECT_TRUE(fax_GetDestination(data.data(), static_cast<DWORD>(data.size()), 0, &out));
  return out;
}

struct LineCase {
  const char* what;
  TestFaxDestination d;
  int form;
  BOOL attribute;
  bool ok;
  std::string line;  // expected line, or "" with the length
  // Compared only when ok is false; a line that succeeds must report its own size.
  int length;
};

class FaxTest : public PjlTest {};

TEST_F(FaxTest, AttributeLines) {
  TestFaxDestination address;
  address.addressKind = 1;
  address.number = u"a@b";
  // The option word picks the second brace group: 0 gives {30}, 1 gives {32} and 2 gives {34}. Any
  // other meaning is refused, as badOption shows with 3.
  address.option = 1;
  TestFaxDestination dialled;
  dialled.number = u"0312345678";
  dialled.lineKind = 2;
  dialled.extensionKind = 2;
  dialled.value2 = 7;
  dialled.flag2 = 1;
  // List entries are padded to four digits, so 1,12 comes out as 00010012, and value2 7 as 0007.
  // An entry of three digits, as in wideList, is refused.
  dialled.numberList = u"1,12";
  dialled.text3 = u"Dept";
  TestFaxDestination extension;
  extension.number = u"555";
  extension.extensionKind = 1;
  extension.value1 = 42;
  extension.text1 = u"1234";
  extension.option = 2;
  extension.text4 = u"Secret";
  TestFaxDestination wideList = dialled;
  wideList.numberList = u"1,123";
  TestFaxDestination badOption = address;
  badOption.option = 3;
  TestFaxDestination longNumber;
  // 121 digits are refused and the 119 of justFits pass, so the limit lies between the two. The
  // sender's prefix adds one more digit to both.
  longNumber.number = std::u16string(121, u'9');
  TestFaxDestination justFits;
  justFits.number = std::u16string(119, u'9');
  // The tail is the {5...} and {6...} groups, with three characters of frame each: 20 + 3 and 21 +
  // 3 make 47, one too many. tailFits drops one character and passes with 46.
  TestFaxDestination longTail;
  longTail.number = u"1";
  longTail.text3 = std::u16string(20, u'x');
  longTail.text4 = std::u16string(21, u'y');
  TestFaxDestination tailFits = longTail;
  tailFits.text4 = std::u16string(20, u'y');

  FaxSenderSettings sender{};
  // The prefix goes before a dialled number, so 0312345678 becomes 00312345678, but not before an
  // address in quotes. The flag turns {20} into {21}, as a comparison with the zeroed sender of
  // the next test shows.
  plat_wcscpy(sender.prefix, u"0");
  sender.flag = TRUE;
  const LineCase cases[] = {
      {"address in quotes", address, FAX_FORM_1, FALSE, true, "@FANU='a@b'{21}{32}\r\n", 0},
      {"number list widened, attribute form", dialled, FAX_FORM_1, TRUE, true,
       "@PJL SET JOBATTR=\"@FANU=00312345678{10007100010012}{21}{30}{5Dept}\"\r\n", 0},
      {"extension kind 1, form 1", extension, FAX_FORM_1, FALSE, true, "@FANU=0555{400421234}{21}{34}{6Secret}\r\n", 0},
      {"extension kind 1, form 2 encodes", extension, FAX_FORM_2, FALSE, true,
       "@FAEN=0555{40042" + local_Encoded(u"1234") + "}{21}{34}{6" + local_Encoded(u"Secret") + "}\r\n", 0},
      {"three-digit number", wideList, FAX_FORM_1, FALSE, false, "", -1},
      {"option word 3", badOption, FAX_FORM_1, FALSE, false, "", -1},
      {"129 characters", longNumber, FAX_FORM_1, FALSE, false, "", -1},
      {"128 characters", justFits, FAX_FORM_1, FALSE, true,
       "@FANU=0" + std::string(119, '9') + "{21}{30}\r\n", 0},
      {"tail of 47", longTail, FAX_FORM_1, FALSE, false, "", -1},
      {"tail of 46", tailFits, FAX_FORM_1, FALSE, true,
       "@FANU=01{21}{30}{5" + std::string(20, 'x') + "}{6" + std::string(20, 'y') + "}\r\n", 0},
  };
  for (const LineCase& c : cases) {
    FaxDestination d = local_Parse(c.d);
    char out[FAX_LINE_MAX];
    // Starts at a value no case expects, so a call that leaves the length alone fails the check.
    int length = 99;
    BOOL ok = fax_BuildAttributeLine(c.form, &d, &sender, 512, c.attribute, out, &length);
    EXPECT_EQ(ok != 0, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(std::string(out), c.line) << c.what;
      EXPECT_EQ(length, static_cast<int>(c.line.size())) << c.what;
    } else {
      // Refused content gives -1, while a line too long for the capacity gives 0, as
      // CapacityAndLengthQuery expects. The 512 passed here is ample, so these failures come from
      // the content.
      EXPECT_EQ(length, c.length) << c.what;
    }
  }
}

TEST_F(FaxTest, CapacityAndLengthQuery) {
  TestFaxDestination t;
  t.addressKind = 1;
  t.number = u"a@b";
  FaxDestination d = local_Parse(t);
  FaxSenderSettings sender{};
  char out[FAX_LINE_MAX];
  int length = 0;
  const std::string line = "@FANU='a@b'{20}{30}\r\n";
  // 21 characters, without the terminating zero. A capacity of exactly 21 is enough and 20 is not.
  const DWORD n = static_cast<DWORD>(line.size());
  EXPECT_TRUE(fax_BuildAttributeLine(FAX_FORM_1, &d, &sender, n, FALSE, out, &length));
  EXPECT_FALSE(fax_BuildAttributeLine(FAX_FORM_1, &d, &sender, n - 1, FALSE, out, &length));
  EXPECT_EQ(length, 0);
  // Attribute form asks for 19 bytes more than the line.
  const DWORD a = n + 19;
  EXPECT_TRUE(fax_BuildAttributeLine(FAX_FORM_1, &d, &sender, a + 19, TRUE, out, &length));
  EXPECT_FALSE(fax_BuildAttributeLine(FAX_FORM_1, &d, &sender, a + 18, TRUE, out, &length));
  EXPECT_EQ(length, 0);
  // Without a buffer: the length of the address and extension part.
  EXPECT_TRUE(fax_BuildAttributeLine(FAX_FORM_1, &d, &sender, 512, FALSE, nullptr, &length));
  // Two more than the 11 characters of @FANU='a@b', with {20}{30} left out. It is no size for a
  // whole line, which takes 21.
  EXPECT_EQ(length, 13);
}

TEST_F(FaxTest, SendListChunksAndTag) {
  ASSERT_TRUE(open("PJLP.DDD"));
  TestFaxDestination one;
  one.number = u"123";
  std::vector<BYTE> data = test_FaxData({one});
  // 768 bytes are one chunk.
  std::vector<BYTE> exact(768, 0x5A);
  ASSERT_TRUE(fax_WriteSendList(printer_, exact.data(), 768));
  DWORD type = 0, needed = 0;
  // Larger than a chunk, so the needed size of 768 reflects what was stored and not the room
  // given.
  BYTE probe[800];
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"FaxSendList1"), &type, probe, sizeof probe, &needed), 0u);
  EXPECT_EQ(needed, 768u);
  // A size that is an exact multiple of the chunk must not leave an empty second value behind.
  EXPECT_NE(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"FaxSendList2"), &type, probe, sizeof probe, &needed), 0u);
  BYTE* read = nullptr;
  DWORD size = 0;
  ASSERT_TRUE(fax_ReadSendList(printer_, &read, &size));
  EXPECT_EQ(size, 768u);
  EXPECT_EQ(memcmp(read, exact.data(), 768), 0);
  // The read allocates the buffer and the caller has to release it with fax_FreeBuffer.
  fax_FreeBuffer(read);
  // A stored size of 100 chunks is refused.
  DWORD big = 100 * 768;
  // Only the size value is changed; the stored chunk stays good, so the refusal rests on the size
  // alone.
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"FaxSendListSize"), REG_DWORD, reinterpret_cast<BYTE*>(&big), 4);
  EXPECT_FALSE(fax_ReadSendList(printer_, &read, &size));
  // The send data from printer data, and its tag.
  ASSERT_TRUE(fax_WriteSendList(printer_, data.data(), static_cast<DWORD>(data.size())));
  DWORD count = 0, loaded = 0;
  // Size 0 and no data make the loader read the send list from the printer; the later calls hand
  // their bytes in directly.
  BYTE* copy = fax_LoadSendData(printer_, 0, nullptr, &count, &loaded);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(loaded, data.size());
  fax_FreeBuffer(copy);
  std::vector<BYTE> wrong = test_FaxData({one}, u"RFAX002");
  EXPECT_EQ(fax_LoadSendData(printer_, static_cast<DWORD>(wrong.size()), wrong.data(), &count, &loaded), nullptr);
  // A count the data cannot hold.
  std::vector<BYTE> shortData = test_FaxData({one}, u"RFAX001", 2);
  EXPECT_EQ(fax_LoadSendData(printer_, static_cast<DWORD>(shortData.size()), shortData.data(), &count, &loaded),
            nullptr);
}

TEST_F(FaxTest, HeaderFaxLines) {
  ASSERT_TRUE(open("PJLP.DDD"));
  ASSERT_TRUE(set(16, 1));
  TestFaxDestination a, b;
  a.addressKind = 1;
  a.number = u"a@b";
  b.addressKind = 1;
  b.number = u"c@d";
  b.option = 2;
  std::vector<BYTE> data = test_FaxData({a, b});
  ASSERT_TRUE(set(380, 2));
  const std::string lineA = "@FANU='a@b'{20}{30}\r\n";
  const std::string lineB = "@FANU='c@d'{20}{34}\r\n";
  // Ranges count from 0 and include both ends, so 1 to 1 gives the second line only. Reversed
  // ends, or a last index of 2 with two destinations, fail the build. When setting 380 says 3 and
  // the data holds two, the header is still built, but without fax lines.
  const struct {
    WORD first, last;
    long count;
    int result;
    std::string lines;
  } cases[] = {
      {0, 1, 2, 0, lineA + lineB}, {1, 1, 2, 0, lineB}, {1, 0, 2, PJL_ERR_PAPER, ""},
      {0, 2, 2, PJL_ERR_PAPER, ""}, {0, 1, 3, 0, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(set(380, c.count));
    PjlFaxRange range{c.first, c.last, data.data(), static_cast<DWORD>(data.size())};
    PjlJobContext ctx = context();
    // The context only borrows the range, which in turn points into data; both must live until the
    // build returns.
    ctx.fax = &range;
    int n = 0;
    std::string header = build(&ctx, &n);
    if (c.result < 0) {
      EXPECT_EQ(n, c.result);
      continue;
    }
    ASSERT_GT(n, 0);
    std::string expected = std::string("\x1b%-12345X") + "@PJL COMMENT DATE=03/05/2026\n" +
                           "@PJL COMMENT TIME=14:07:09\n" + "@PJL COMMENT DNAME=Report\n" + c.lines;
    EXPECT_EQ(header, expected) << c.first << "-" << c.last;
  }
}

}  // namespace
