// The SNMP message codec: bytes of known messages, the decoder over every
// kind of damaged answer (each must be refused with the decode-error code,
// never read past its bytes), the value readers and the OID helpers.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "pmc-ber.h"

namespace {

// Checks the codec in both directions: messages built as structs are encoded and compared with hex
// dumps or decoded back, and hand-made bytes are fed to the decoder. The hex reader turns dumps
// into bytes, and the TLV and message builders wrap a varbind fragment in correct lengths, so that
// a damaged fragment is refused for its own fault. Values are compared mostly through their log
// form, which gives failures a readable text. The later tests need no message at all and call the
// value readers and OID helpers directly. The tests share constants and builder functions but no
// changing state.
std::vector<std::byte> local_Hex(const std::string& text) {
  std::vector<std::byte> bytes;
  int high = -1;
  for (char c : text) {
    // Spaces are skipped, so a dump may be grouped in any way, even between the two digits of a
    // byte.
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    // The cast matters for isxdigit and isdigit, whose argument must not be negative; past the
    // first check c is a plain hex digit, so tolower can take it as it is.
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
    if (high < 0) {
      high = digit;
    } else {
      // The first digit waits in high until its partner comes: "3a" gives 3 * 16 + 10 = 58.
      bytes.push_back(static_cast<std::byte>(high * 16 + digit));
      high = -1;
    }
  }
  // A last digit without a partner adds no byte, so a dump needs an even number of digits.
  return bytes;
}

// Uses EXPECT because an ASSERT cannot return from a function with a result; after a failed parse
// the test goes on with whatever the OID holds.
BerOid local_Oid(const char* text) {
  BerOid oid;
  EXPECT_TRUE(ber_ParseOid(text, &oid)) << text;
  return oid;
}

// The answer to the search's GETNEXT of sysObjectID: v1, "public", request
// id 2^31-1, sysObjectID.0 = 1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.
const char* const kSearchAnswer =
    "30 3a 02 01 00 04 06 70 75 62 6c 69 63 a2 2d 02 04 7f ff ff ff 02 01 00 02 01 00 30 1f 30 1d"
    "06 08 2b 06 01 02 01 01 02 00"
    "06 11 2b 06 01 04 01 83 cb 42 01 28 82 29 5d 01 1b 25 03";

// Debian's snmpd (5.9.3) answering a v2c GET of sysObjectID, sysName,
// hrMemorySize, an input tray's description, sysUpTime and an object it
// does not have, as it came off the test network.
const char* const kSnmpdAnswer =
    "30 81 98 02 01 01 04 06 70 75 62 6c 69 63 a2 81 "
    "8a 02 02 12 67 02 01 00 02 01 00 30 7e 30 1e 06 "
    "08 2b 06 01 02 01 01 02 00 06 12 2b 06 01 04 01 "
    "83 cb 42 01 28 82 29 5d 01 1b 25 03 01 30 0e 06 "
    "08 2b 06 01 02 01 01 05 00 04 02 41 32 30 10 06 "
    "09 2b 06 01 02 01 19 02 02 00 02 03 04 00 00 30 "
    "1d 06 0c 2b 06 01 02 01 2b 08 02 01 12 01 01 04 "
    "0d 42 61 63 20 c3 a0 20 70 61 70 69 65 72 30 0d "
    "06 08 2b 06 01 02 01 01 03 00 43 01 40 30 0c 06 "
    "08 2b 06 01 02 01 01 63 00 80 00 ";

// A v2c Response with every value type: text, negative integer, OID,
// IpAddress, Counter32, Gauge32, TimeTicks, Counter64, NULL and two exceptions.
BerMessage local_AllTypes() {
  // The values sit at the edges of their types where that matters, so a round trip also covers
  // sign bytes and the longest contents. It serves both the round trip and the cutting test.
  BerMessage m;
  m.version = kBerVersion2c;
  m.community = "public";
  m.pdu = kBerResponse;
  m.requestId = 0x12345;
  // The value is taken by copy, so v can be cleared and used again after each call.
  auto add = [&m](const char* oid, BerValue value) { m.vars.push_back({local_Oid(oid), value}); };
  BerValue v;
  v.tag = kBerOctetString;
  v.bytes = "Inkvale A2";
  add("1.3.6.1.2.1.1.5.0", v);
  // Clearing v keeps the fields of the last value out of the next one; a leftover text would
  // otherwise travel along under the integer tag.
  v = {};
  v.tag = kBerInteger;
  v.number = -131072;
  add("1.3.6.1.2.1.25.2.2.0", v);
  v = {};
  v.tag = kBerOid;
  v.oid = local_Oid("1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.1");
  add("1.3.6.1.2.1.1.2.0", v);
  v = {};
  v.tag = kBerIpAddress;
  // The length is given because the third byte is zero and would end a plain C string after two
  // bytes.
  v.bytes = std::string("\x0a\xe7\x00\x02", 4);
  add("1.3.6.1.2.1.4.20.1.1.10.231.0.2", v);
  for (auto [tag, number] : {std::pair<uint8_t, uint64_t>{kBerCounter32, 4294967295u}, {kBerGauge32, 100000000},
                             {kBerTimeTicks, 123456}, {kBerCounter64, 18446744073709551615ull}}) {
    // BER integers are signed, so the largest Counter32 needs a leading zero byte, five bytes in
    // all, and the largest Counter64 needs nine. Both must come back as the same unsigned number.
    v = {};
    v.tag = tag;
    v.unsignedNumber = number;
    add("1.3.6.1.2.1.2.2.1.10.1", v);
  }
  for (uint8_t tag : {kBerNull, kBerNoSuchObject, kBerNoSuchInstance, kBerEndOfMibView}) {
    // These four tags carry no content, so the tag alone is set.
    v = {};
    v.tag = tag;
    add("1.3.6.1.2.1.1.9.0", v);
  }
  return m;
}

// Pins the encoder to fixed bytes, which a round trip could not do, since an encoder and a decoder
// with the same mistake would still agree. Sub-identifiers go out in groups of seven bits: 58818
// is 3 * 16384 + 75 * 128 + 66, hence 83 cb 42, and 297 is 2 * 128 + 41, hence 82 29.
TEST(BerCodec, EncodesTheSearchAnswerByteForByte) {
  BerMessage m;
  m.version = kBerVersion1;
  m.community = "public";
  m.pdu = kBerResponse;
  m.requestId = 0x7FFFFFFF;
  BerValue value;
  value.tag = kBerOid;
  value.oid = local_Oid("1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3");
  m.vars.push_back({local_Oid("1.3.6.1.2.1.1.2.0"), value});
  std::vector<std::byte> bytes;
  ASSERT_TRUE(ber_Encode(m, &bytes));
  EXPECT_EQ(bytes, local_Hex(kSearchAnswer));
}

// Sends one value of each listed type through both directions.
TEST(BerCodec, DecodesWhatItEncodes) {
  const BerMessage m = local_AllTypes();
  std::vector<std::byte> bytes;
  ASSERT_TRUE(ber_Encode(m, &bytes));
  BerMessage back;
  ASSERT_EQ(ber_Decode(bytes, &back), NPmcResult::eSuccess);
  EXPECT_EQ(back.version, m.version);
  EXPECT_EQ(back.community, m.community);
  EXPECT_EQ(back.pdu, kBerResponse);
  EXPECT_EQ(back.requestId, m.requestId);
  // Stops here on a different count, since the loop indexes both lists by the same i.
  ASSERT_EQ(back.vars.size(), m.vars.size());
  for (size_t i = 0; i < m.vars.size(); ++i) {
    EXPECT_EQ(back.vars[i].oid, m.vars[i].oid) << i;
    EXPECT_EQ(back.vars[i].value.tag, m.vars[i].value.tag) << i;
    // The log form is made from the value according to its tag, so one comparison serves text,
    // numbers, OIDs and the empty exceptions alike.
    EXPECT_EQ(ber_DescribeValue(back.vars[i].value), ber_DescribeValue(m.vars[i].value)) << i;
  }
}

TEST(BerCodec, DecodesARealAgentsAnswer) {
  BerMessage m;
  ASSERT_EQ(ber_Decode(local_Hex(kSnmpdAnswer), &m), NPmcResult::eSuccess);
  EXPECT_EQ(m.version, kBerVersion2c);
  EXPECT_EQ(m.community, "public");
  EXPECT_EQ(m.pdu, kBerResponse);
  // The request id stands in the dump as 02 02 12 67, and 0x1267 is 4711.
  EXPECT_EQ(m.requestId, 4711);
  ASSERT_EQ(m.vars.size(), 6u);
  // The contents come straight from the dump: 04 00 00 is 262144 and 40 is 64 ticks. The two UTF-8
  // bytes of the accented letter appear as escapes because the log form keeps to ASCII here.
  const char* const shown[] = {"objectid 1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.1", "string \"A2\"",
                               "integer 262144", "string \"Bac \\xC3\\xA0 papier\"", "timeticks 64",
                               "noSuchObject"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(ber_DescribeValue(m.vars[i].value), shown[i]) << i;
  EXPECT_EQ(ber_OidText(m.vars[3].oid), "1.3.6.1.2.1.43.8.2.1.18.1.1");
  // Encoded again it is the same bytes.
  std::vector<std::byte> again;
  // This holds because the dump uses the shortest length forms, as the encoder does: 0x98 is past
  // 127 and takes the prefix 81, while the inner lengths below 128 take one byte.
  ASSERT_TRUE(ber_Encode(m, &again));
  EXPECT_EQ(again, local_Hex(kSnmpdAnswer));
}

// The outer length covers the whole message, so no proper prefix can be complete. The cuts run
// from zero bytes to one byte short of the end, over the two dumps and two encoded messages, the
// second of them a default message without varbinds.
TEST(BerCodec, RefusesEveryCutOfAnAnswer) {
  std::vector<std::vector<std::byte>> answers = {local_Hex(kSnmpdAnswer), local_Hex(kSearchAnswer)};
  for (const BerMessage& m : {local_AllTypes(), BerMessage{}}) {
    // The new empty entry is the encoder's output buffer, so the encoded bytes land directly in
    // the list.
    answers.emplace_back();
    ASSERT_TRUE(ber_Encode(m, &answers.back()));
  }
  for (const std::vector<std::byte>& bytes : answers) {
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      // A copy of exactly the cut bytes, so a read past them is a sanitizer error.
      const std::vector<std::byte> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      BerMessage out;
      EXPECT_EQ(ber_Decode(part, &out), NPmcResult::eDecodeError) << "cut at " << cut;
    }
  }
}

// A TLV with a length in the short or the one-byte long form, for
// building messages whose only fault is the one a case names.
std::vector<std::byte> local_Tlv(uint8_t tag, const std::vector<std::byte>& content) {
  std::vector<std::byte> out{static_cast<std::byte>(tag)};
  // From 128 bytes on, the length needs the prefix 81: 127 bytes give 7f, 128 bytes give 81 80.
  if (content.size() >= 0x80) out.push_back(std::byte{0x81});
  // Content may be at most 255 bytes long, as the cast keeps only the low eight bits of the size.
  out.push_back(static_cast<std::byte>(content.size()));
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

// A v1 Response, community "", request id 1, around the varbind list's content.
std::vector<std::byte> local_Message(const std::vector<std::byte>& varbinds) {
  // Three integers open the PDU: the request id, then error status and error index, both zero.
  std::vector<std::byte> pdu = local_Hex("02 01 01 02 01 00 02 01 00");
  const auto list = local_Tlv(kBerSequence, varbinds);
  pdu.insert(pdu.end(), list.begin(), list.end());
  std::vector<std::byte> body = local_Hex("02 01 00 04 00");
  const auto response = local_Tlv(kBerResponse, pdu);
  body.insert(body.end(), response.begin(), response.end());
  // Built from the inside out, because each length must count the finished part within it. An
  // empty varbind list gives a PDU of 9 + 2 = 11 bytes (0b) and a body of 5 + 13 = 18 (12), the
  // same lengths as in the whole messages of the table below.
  return local_Tlv(kBerSequence, body);
}

// One broken input; the text in what names the fault and is printed when the decoder takes the
// message after all.
struct DamagedCase {
  const char* what;
  bool whole;       // hex is the whole message; otherwise the varbind list's content
  const char* hex;
};

// When a case adds or drops bytes inside a message, the outer lengths are adjusted to match, so
// that a plain length error does not hide the fault meant. Two bytes after the PDU, for example,
// turn the outer 12 into 14. In the 2^32 case the bytes 90 80 80 80 00 carry 0x10 shifted left by
// 28 bits, one more than a sub-identifier can hold.
constexpr DamagedCase kDamaged[] = {
    {"indefinite length", true, "30 80 02 01 00 04 00 a2 0b 02 01 01 02 01 00 02 01 00 30 00 00 00"},
    {"five length bytes", true, "30 85 00 00 00 00 12 02 01 00 04 00 a2 0b 02 01 01 02 01 00 02 01 00 30 00"},
    {"length past the datagram", true, "30 7f 02 01 00 04 00 a2 0b 02 01 01 02 01 00 02 01 00 30 00"},
    {"long length past the datagram", true, "30 84 7f ff ff ff 02 01 00"},
    {"inner length past its parent", true, "30 12 02 01 00 04 00 a2 0c 02 01 01 02 01 00 02 01 00 30 00"},
    {"bytes after the message", true, "30 12 02 01 00 04 00 a2 0b 02 01 01 02 01 00 02 01 00 30 00 00"},
    {"bytes after the PDU", true, "30 14 02 01 00 04 00 a2 0b 02 01 01 02 01 00 02 01 00 30 00 05 00"},
    {"bytes after the varbind list", true, "30 14 02 01 00 04 00 a2 0d 02 01 01 02 01 00 02 01 00 30 00 05 00"},
    {"request id of nine bytes", true,
     "30 1a 02 01 00 04 00 a2 13 02 09 01 00 00 00 00 00 00 00 00 02 01 00 02 01 00 30 00"},
    {"version of no bytes", true, "30 11 02 00 04 00 a2 0b 02 01 01 02 01 00 02 01 00 30 00"},
    {"version no integer", true, "30 12 04 01 00 04 00 a2 0b 02 01 01 02 01 00 02 01 00 30 00"},
    {"community no octet string", true, "30 12 02 01 00 02 00 a2 0b 02 01 01 02 01 00 02 01 00 30 00"},
    {"trap PDU", true, "30 12 02 01 00 04 00 a4 0b 02 01 01 02 01 00 02 01 00 30 00"},
    {"high tag number", true, "30 13 02 01 00 04 00 bf 1f 0b 02 01 01 02 01 00 02 01 00 30 00"},
    {"varbind list no sequence", true, "30 12 02 01 00 04 00 a2 0b 02 01 01 02 01 00 02 01 00 31 00"},
    {"message no sequence", true, "31 12 02 01 00 04 00 a2 0b 02 01 01 02 01 00 02 01 00 30 00"},
    {"one byte", true, "30"},
    {"varbind no sequence", false, "06 02 2b 06"},
    {"varbind without a value", false, "30 04 06 02 2b 06"},
    {"varbind with a third element", false, "30 08 06 02 2b 06 05 00 05 00"},
    {"name no OID", false, "30 06 04 02 2b 06 05 00"},
    {"constructed value", false, "30 08 06 02 2b 06 30 02 05 00"},
    {"constructed context value", false, "30 06 06 02 2b 06 a0 00"},
    {"OID sub-identifier of 2^32", false, "30 0a 06 06 2b 90 80 80 80 00 05 00"},
    {"OID sub-identifier of six bytes", false, "30 0b 06 07 2b 80 80 80 80 80 01 05 00"},
    {"OID ending in a continuation byte", false, "30 07 06 03 2b 06 81 05 00"},
    {"OID padded sub-identifier", false, "30 07 06 03 2b 80 01 05 00"},
    {"empty OID", false, "30 04 06 00 05 00"},
    {"integer of nine bytes", false, "30 0f 06 02 2b 06 02 09 01 00 00 00 00 00 00 00 00"},
    {"Counter32 over 32 bits", false, "30 0b 06 02 2b 06 41 05 01 00 00 00 00"},
    {"Counter64 over 64 bits", false, "30 0f 06 02 2b 06 46 09 01 00 00 00 00 00 00 00 00"},
    {"IpAddress of three bytes", false, "30 09 06 02 2b 06 40 03 0a e7 00"},
    {"NULL with content", false, "30 07 06 02 2b 06 05 01 00"},
    {"exception with content", false, "30 07 06 02 2b 06 82 01 00"},
    {"value length past the varbind", false, "30 06 06 02 2b 06 04 05"},
};

TEST(BerCodec, RefusesDamagedAnswers) {
  // The wrapper itself makes a message that decodes.
  BerMessage ok;
  // Without this check the fragment cases could pass merely because the wrapper was refused.
  ASSERT_EQ(ber_Decode(local_Message(local_Hex("30 06 06 02 2b 06 05 00")), &ok), NPmcResult::eSuccess);
  ASSERT_EQ(ok.vars.size(), 1u);
  // The undamaged form of the whole messages, with an empty varbind list, must decode too.
  ASSERT_EQ(ber_Decode(local_Hex("30 12 02 01 00 04 00 a2 0b 02 01 01 02 01 00 02 01 00 30 00"), &ok),
            NPmcResult::eSuccess);
  for (const DamagedCase& c : kDamaged) {
    // Whole messages go in as they are; the others are only the list's content and get their
    // envelope here.
    const std::vector<std::byte> bytes = c.whole ? local_Hex(c.hex) : local_Message(local_Hex(c.hex));
    BerMessage out;
    EXPECT_EQ(ber_Decode(bytes, &out), NPmcResult::eDecodeError) << c.what;
  }
}

// Covers the upper limits of sizes that are still legal, then steps just over the limit in each
// direction.
TEST(BerCodec, TakesLongFormLengthsAndUpTo128SubIdentifiers) {
  BerMessage m;
  m.pdu = kBerResponse;
  BerOid oid = local_Oid("1.3");
  while (oid.size() < kBerMaxOidIds) oid.push_back(4294967295u);
  // With 300 bytes of text the length no longer fits in one byte and takes the form 82 01 2c. The
  // name is long as well: 126 sub-identifiers of five bytes after the one byte for 1.3 make 631.
  BerValue text;
  text.tag = kBerOctetString;
  text.bytes = std::string(300, 'x');
  m.vars.push_back({oid, text});
  std::vector<std::byte> bytes;
  ASSERT_TRUE(ber_Encode(m, &bytes));
  BerMessage back;
  ASSERT_EQ(ber_Decode(bytes, &back), NPmcResult::eSuccess);
  EXPECT_EQ(back.vars.at(0).oid, oid);
  EXPECT_EQ(back.vars.at(0).value.bytes.size(), 300u);

  // One sub-identifier more cannot be encoded, and as bytes is refused.
  oid.push_back(1);
  m.vars[0].oid = oid;
  EXPECT_FALSE(ber_Encode(m, &bytes));
  // The byte 2b is 1 * 40 + 3 and stands for two sub-identifiers. The loop adds 127 more, which
  // makes 129, one over the limit.
  std::vector<std::byte> ids = local_Hex("2b");
  for (size_t i = 2; i <= kBerMaxOidIds; ++i) ids.push_back(std::byte{1});
  std::vector<std::byte> bind = local_Tlv(kBerOid, ids);
  const std::vector<std::byte> null = local_Hex("05 00");
  bind.insert(bind.end(), null.begin(), null.end());
  EXPECT_EQ(ber_Decode(local_Message(local_Tlv(kBerSequence, bind)), &back), NPmcResult::eDecodeError);
  // With one id less the same bytes are taken.
  ids.pop_back();
  // The TLV is built anew because its length has changed: 127 content bytes now fit the short
  // form, where 128 needed 81 80.
  bind = local_Tlv(kBerOid, ids);
  bind.insert(bind.end(), null.begin(), null.end());
  ASSERT_EQ(ber_Decode(local_Message(local_Tlv(kBerSequence, bind)), &back), NPmcResult::eSuccess);
  EXPECT_EQ(back.vars.at(0).oid.size(), kBerMaxOidIds);
}

// What the two readers should make of one value. A null text stands for the 255 letters left of
// the overlong string, and integer counts only when its code is success.
struct ReaderCase {
  BerValue value;
  NPmcResult::ECode textCode;
  const char* text;
  NPmcResult::ECode integerCode;
  LONG integer;
};

// Signed integers go in number, counters, gauges and ticks in unsignedNumber, and strings and
// addresses in bytes; the tag decides which of them is read.
BerValue local_Value(uint8_t tag, int64_t number = 0, uint64_t unsignedNumber = 0, std::string bytes = {}) {
  BerValue v;
  v.tag = tag;
  v.number = number;
  v.unsignedNumber = unsignedNumber;
  v.bytes = std::move(bytes);
  return v;
}

TEST(BerValues, ReadAsTextAndAsInteger) {
  BerValue oid = local_Value(kBerOid);
  // The leading dot is accepted by the parser and is gone in the text expected below.
  oid.oid = local_Oid(".1.3.6.1.4.1.58818");
  const std::string long256(256, 'L');
  // The integer reader has two limits. A signed 2147483648 does not fit a LONG and is a type
  // mismatch, while the unsigned 4294967295 of a Counter32 passes with its 32 bits unchanged and
  // reads as -1. Text ends at the first zero byte, so five bytes with one in the middle give "ab".
  const ReaderCase cases[] = {
      {local_Value(kBerInteger, -5), NPmcResult::eSuccess, "-5", NPmcResult::eSuccess, -5},
      {local_Value(kBerInteger, 2147483648LL), NPmcResult::eSuccess, "2147483648", NPmcResult::eTypeMismatch, 0},
      {local_Value(kBerCounter32, 0, 4294967295u), NPmcResult::eSuccess, "4294967295", NPmcResult::eSuccess, -1},
      {local_Value(kBerGauge32, 0, 7), NPmcResult::eSuccess, "7", NPmcResult::eSuccess, 7},
      {local_Value(kBerTimeTicks, 0, 100), NPmcResult::eSuccess, "100", NPmcResult::eSuccess, 100},
      {local_Value(kBerCounter64, 0, 1ull << 40), NPmcResult::eSuccess, "1099511627776", NPmcResult::eTypeMismatch, 0},
      {local_Value(kBerOctetString, 0, 0, std::string("ab\0cd", 5)), NPmcResult::eSuccess, "ab",
       NPmcResult::eTypeMismatch, 0},
      {local_Value(kBerOctetString, 0, 0, long256), NPmcResult::eSuccess, nullptr, NPmcResult::eTypeMismatch, 0},
      {local_Value(kBerIpAddress, 0, 0, std::string("\x0a\xe7\x00\xff", 4)), NPmcResult::eSuccess, "10.231.0.255",
       NPmcResult::eTypeMismatch, 0},
      {oid, NPmcResult::eSuccess, "1.3.6.1.4.1.58818", NPmcResult::eTypeMismatch, 0},
      {local_Value(kBerNull), NPmcResult::eTypeMismatch, "", NPmcResult::eTypeMismatch, 0},
      {local_Value(kBerOpaque, 0, 0, "x"), NPmcResult::eTypeMismatch, "", NPmcResult::eTypeMismatch, 0},
      {local_Value(kBerNoSuchObject), NPmcResult::eNoSuchObject, "", NPmcResult::eNoSuchObject, 0},
      {local_Value(kBerNoSuchInstance), NPmcResult::eNoSuchObject, "", NPmcResult::eNoSuchObject, 0},
      {local_Value(kBerEndOfMibView), NPmcResult::eNoSuchObject, "", NPmcResult::eNoSuchObject, 0},
  };
  for (const ReaderCase& c : cases) {
    std::string text;
    EXPECT_EQ(ber_ValueText(c.value, &text), c.textCode) << ber_DescribeValue(c.value);
    // The empty texts in the failing rows are not compared; for them only the code counts.
    if (c.textCode == NPmcResult::eSuccess) {
      EXPECT_EQ(text, c.text ? std::string(c.text) : std::string(255, 'L')) << ber_DescribeValue(c.value);
    }
    // A number no case expects, so a reader that writes its output despite failing is noticed.
    LONG number = 12345;
    EXPECT_EQ(ber_ValueInteger(c.value, &number), c.integerCode) << ber_DescribeValue(c.value);
    EXPECT_EQ(number, c.integerCode == NPmcResult::eSuccess ? c.integer : 12345) << ber_DescribeValue(c.value);
  }
}

// The quote and the backslash are escaped along with the newline, so the closing quote of the log
// form cannot be mistaken for content.
TEST(BerValues, LogFormShowsNoControlBytes) {
  EXPECT_EQ(ber_DescribeValue(local_Value(kBerOctetString, 0, 0, "a\nb\"\\")), "string \"a\\x0Ab\\x22\\x5C\"");
  EXPECT_EQ(ber_DescribeValue(local_Value(kBerInteger, 3)), "integer 3");
}

TEST(BerOids, ParseCompareAndSubtree) {
  struct ParseCase {
    const char* text;
    bool ok;
  };
  // An OID needs two parts, the first at most 2, and under 0 and 1 the second stays below 40,
  // which keeps 40 * first + second unambiguous; so 1.40 is refused and 2.999 taken. A
  // sub-identifier ends at 2^32 - 1.
  const ParseCase cases[] = {{"1.3.6.1", true},   {".1.3.6.1", true},   {"2.999.1", true}, {"1", false},
                             {"", false},         {".", false},         {"1..3", false},   {"1.3.", false},
                             {"1.40", false},     {"3.1", false},       {"1.3.x", false},  {"1.3.4294967295", true},
                             {"1.3.4294967296", false}, {"1.3.-1", false}};
  for (const ParseCase& c : cases) {
    BerOid oid;
    EXPECT_EQ(ber_ParseOid(c.text, &oid), c.ok) << c.text;
  }
  EXPECT_EQ(ber_OidText(local_Oid(".1.3.6")), "1.3.6");
  // Parts compare as numbers: 2 comes before 10, where a comparison of the texts would put it
  // after.
  EXPECT_LT(ber_CompareOid(local_Oid("1.3.6.1.2"), local_Oid("1.3.6.1.10")), 0);
  // A prefix sorts before anything that extends it.
  EXPECT_LT(ber_CompareOid(local_Oid("1.3.6"), local_Oid("1.3.6.0")), 0);
  EXPECT_EQ(ber_CompareOid(local_Oid("1.3.6"), local_Oid("1.3.6")), 0);
  EXPECT_TRUE(ber_OidUnder(local_Oid("1.3.6.1.2.1.1.2.0"), local_Oid("1.3.6.1.2.1.1.2")));
  // An OID is not under itself, so a walk that has come back to its starting object has no entry
  // there.
  EXPECT_FALSE(ber_OidUnder(local_Oid("1.3.6.1.2.1.1.2"), local_Oid("1.3.6.1.2.1.1.2")));
  // The match goes by whole parts: 20 is not below 2, though its text begins the same.
  EXPECT_FALSE(ber_OidUnder(local_Oid("1.3.6.1.2.1.1.20"), local_Oid("1.3.6.1.2.1.1.2")));
}

}  // namespace
