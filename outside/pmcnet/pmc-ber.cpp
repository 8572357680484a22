// BER encoding and the strict decoder of SNMP v1/v2c messages.
#include "pmc-ber.h"

#include <charconv>
#include <cstdio>
#include <optional>

namespace {

// ---------------------------------------------------------------- encoding

void local_PutLength(std::vector<std::byte>* out, size_t length) {
  // Short form: a length up to 127 is its own single byte, so 127 gives 7F. From 128 on the top
  // bit would be set, which marks the long form below.
  if (length < 0x80) {
    out->push_back(static_cast<std::byte>(length));
    return;
  }
  // The long form collects the length bytes lowest first and then writes them highest first. For
  // 300 the loop stores 2C, 01 and the output is 82 01 2C: 0x80 plus a count of two, then the
  // length. Length 0 never gets here, so the count is at least one.
  std::byte digits[sizeof(size_t)];
  int count = 0;
  for (size_t rest = length; rest != 0; rest >>= 8) digits[count++] = static_cast<std::byte>(rest & 0xFF);
  out->push_back(static_cast<std::byte>(0x80 | count));
  while (count > 0) out->push_back(digits[--count]);
}

// Appends to out without clearing it, so calls in a row build the members of a sequence. The
// content has to be complete beforehand, because its length is written in front of it.
void local_PutTlv(std::vector<std::byte>* out, uint8_t tag, const std::vector<std::byte>& content) {
  out->push_back(static_cast<std::byte>(tag));
  local_PutLength(out, content.size());
  out->insert(out->end(), content.begin(), content.end());
}

// Two's complement, the fewest bytes that keep the sign.
std::vector<std::byte> local_SignedContent(int64_t value) {
  std::vector<std::byte> bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::byte>((value >> shift) & 0xFF));
  size_t first = 0;
  // Drops a leading byte only while the next one already carries the same sign. 128 shrinks to 00
  // 80, since 80 alone would read as -128, while -128 shrinks to 80. The last byte is never
  // dropped, so 0 stays 00 and -1 stays FF.
  while (first + 1 < bytes.size()) {
    const auto b0 = std::to_integer<uint8_t>(bytes[first]);
    const auto b1 = std::to_integer<uint8_t>(bytes[first + 1]);
    if ((b0 == 0x00 && (b1 & 0x80) == 0) || (b0 == 0xFF && (b1 & 0x80) != 0)) {
      ++first;
    } else {
      break;
    }
  }
  return {bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end()};
}

// Strips leading zero bytes but keeps the last byte, so 0 gives 00 and content[0] below exists for
// any input. 200 shrinks to C8, whose top bit is set, and goes out as 00 C8.
std::vector<std::byte> local_UnsignedContent(uint64_t value) {
  std::vector<std::byte> bytes;
  for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::byte>((value >> shift) & 0xFF));
  size_t first = 0;
  while (first + 1 < bytes.size() && std::to_integer<uint8_t>(bytes[first]) == 0) ++first;
  std::vector<std::byte> content(bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end());
  // A set top bit would read as negative: one zero byte before it.
  if (std::to_integer<uint8_t>(content[0]) & 0x80) content.insert(content.begin(), std::byte{0});
  return content;
}

// Seven bits per byte, highest group first, with the top bit set on each byte but the last. 311 is
// 2 * 128 + 55, so it becomes 82 37. The do loop runs at least once, which gives 0 its one byte.
void local_PutBase128(std::vector<std::byte>* out, uint64_t value) {
  // Ten groups of seven bits hold 70 bits, enough for any 64-bit value.
  std::byte digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<std::byte>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out->push_back(digits[--count] | std::byte{0x80});
  out->push_back(digits[0]);
}

bool local_OidContent(const BerOid& oid, std::vector<std::byte>* content) {
  // The first two ids share one number, first * 40 + second, so under 0 and 1 the second must stay
  // below 40 or it would read back as another pair. Under 2 it has no such limit.
  if (oid.size() < 2 || oid.size() > kBerMaxOidIds || oid[0] > 2 || (oid[0] < 2 && oid[1] >= 40)) return false;
  content->clear();
  // 1.3 becomes 43, or 2B; 2.100 becomes 180, or 81 34. The sum is made in 64 bits because 80 plus
  // a large second id can pass 32 bits.
  local_PutBase128(content, static_cast<uint64_t>(oid[0]) * 40 + oid[1]);
  for (size_t i = 2; i < oid.size(); ++i) local_PutBase128(content, oid[i]);
  return true;
}

std::vector<std::byte> local_Bytes(std::string_view text) {
  std::vector<std::byte> bytes;
  for (char c : text) bytes.push_back(static_cast<std::byte>(c));
  return bytes;
}

// The tag decides which field of the value counts: number for integers, unsignedNumber for
// counters, gauges and ticks, bytes for strings and addresses, oid for object ids. Fields that do
// not belong to the tag are ignored. A refused value leaves out as it was, because the element is
// appended only at the end.
bool local_PutValue(std::vector<std::byte>* out, const BerValue& value) {
  std::vector<std::byte> content;
  switch (value.tag) {
    case kBerInteger:
      content = local_SignedContent(value.number);
      break;
    case kBerCounter32:
    case kBerGauge32:
    case kBerTimeTicks:
      // These kinds are 32 bits wide on the wire but held in a 64-bit field, so a larger number is
      // refused rather than cut.
      if (value.unsignedNumber > 0xFFFFFFFFu) return false;
      content = local_UnsignedContent(value.unsignedNumber);
      break;
    case kBerCounter64:
      content = local_UnsignedContent(value.unsignedNumber);
      break;
    case kBerOctetString:
    case kBerOpaque:
      content = local_Bytes(value.bytes);
      break;
    case kBerIpAddress:
      if (value.bytes.size() != 4) return false;
      content = local_Bytes(value.bytes);
      break;
    case kBerOid:
      if (!local_OidContent(value.oid, &content)) return false;
      break;
    // These kinds carry no content: the tag followed by a zero length is the whole element.
    case kBerNull:
    case kBerNoSuchObject:
    case kBerNoSuchInstance:
    case kBerEndOfMibView:
      break;
    default:
      return false;
  }
  local_PutTlv(out, value.tag, content);
  return true;
}

// ---------------------------------------------------------------- decoding

// A bounded window of the datagram; every read checks what is left.
struct BerReader {
  std::span<const std::byte> bytes;
  size_t at = 0;

  bool empty() const { return at >= bytes.size(); }
  // The subtraction cannot wrap, because local_ReadElement moves the position only after checking
  // that the bytes are there.
  size_t left() const { return bytes.size() - at; }
};

// One element's tag and the window of its content; the reader moves past it.
struct BerElement {
  uint8_t tag = 0;
  std::span<const std::byte> content;
};

// On failure the reader may already stand past the tag and length bytes, so a caller must give up
// and not retry from the same reader.
bool local_ReadElement(BerReader* reader, BerElement* element) {
  // The shortest element is two bytes, a tag and a zero length.
  if (reader->left() < 2) return false;
  const auto tag = std::to_integer<uint8_t>(reader->bytes[reader->at]);
  // High tag numbers never occur in SNMP.
  if ((tag & 0x1F) == 0x1F) return false;
  const auto first = std::to_integer<uint8_t>(reader->bytes[reader->at + 1]);
  reader->at += 2;
  size_t length = first;
  if (first & 0x80) {
    const size_t count = first & 0x7F;
    // 0x80 is the indefinite form; more than four length bytes is more than any datagram.
    if (count == 0 || count > 4 || reader->left() < count) return false;
    length = 0;
    // Length bytes come highest first: 82 01 2C gives 1, then 1 * 256 + 44 = 300. A padded long
    // form such as 81 05 is accepted as 5.
    for (size_t i = 0; i < count; ++i) length = (length << 8) | std::to_integer<uint8_t>(reader->bytes[reader->at + i]);
    reader->at += count;
  }
  // Compared with what is left, not by adding to the position, so a huge announced length cannot
  // overflow the sum. A nested element is read from its parent's window and so cannot reach beyond
  // it.
  if (length > reader->left()) return false;
  element->tag = tag;
  element->content = reader->bytes.subspan(reader->at, length);
  reader->at += length;
  return true;
}

// A wrong tag is noticed only after the element has been consumed, so this cannot be used to probe
// for an optional element.
bool local_ReadExpected(BerReader* reader, uint8_t tag, BerElement* element) {
  return local_ReadElement(reader, element) && element->tag == tag;
}

std::optional<int64_t> local_Signed(std::span<const std::byte> content) {
  if (content.empty() || content.size() > 8) return std::nullopt;
  // Starts from all ones when the top bit of the first byte is set, so that short negative numbers
  // are sign-extended: FF 7F ends as -129, and 80 as -128. The shifting is done unsigned and
  // converted last.
  uint64_t value = (std::to_integer<uint8_t>(content[0]) & 0x80) ? ~uint64_t{0} : 0;
  for (std::byte b : content) value = (value << 8) | std::to_integer<uint8_t>(b);
  return static_cast<int64_t>(value);
}

// An unsigned application number of at most maxBytes value bytes; one
// more byte is allowed when it is the zero that keeps the sign.
std::optional<uint64_t> local_Unsigned(std::span<const std::byte> content, size_t maxBytes) {
  if (content.empty()) return std::nullopt;
  if (content.size() > maxBytes) {
    // With four value bytes allowed, 00 FF FF FF FF reads as 4294967295, while 01 00 00 00 00 is
    // refused. Content within the limit is taken as unsigned even with its top bit set, so a lone
    // C8 reads as 200.
    if (content.size() != maxBytes + 1 || std::to_integer<uint8_t>(content[0]) != 0) return std::nullopt;
    content = content.subspan(1);
  }
  uint64_t value = 0;
  for (std::byte b : content) value = (value << 8) | std::to_integer<uint8_t>(b);
  return value;
}

// Reverses local_OidContent: gathers seven bits per byte until a byte without the top bit ends the
// number. On failure the ids read so far stay in oid.
bool local_ReadOid(std::span<const std::byte> content, BerOid* oid) {
  oid->clear();
  if (content.empty()) return false;
  uint64_t value = 0;
  size_t digits = 0;
  for (size_t i = 0; i < content.size(); ++i) {
    const auto b = std::to_integer<uint8_t>(content[i]);
    // A leading 0x80 pads a sub-identifier, which BER forbids.
    if (digits == 0 && b == 0x80) return false;
    value = (value << 7) | (b & 0x7F);
    // Five bytes carry 35 bits, enough for a 32-bit id. The extra 80 leaves room for the first
    // number, which under 2 is the second id plus 80. Checking at each byte keeps the sum from
    // growing without bound.
    if (++digits > 5 || value > 0xFFFFFFFFu + 80ull) return false;
    if (b & 0x80) continue;
    if (oid->empty()) {
      // Undoes the joining of the first two ids: 43 gives 1 and 3, and 180 gives 2 and 100. From
      // 80 up everything belongs to 2.
      const uint64_t top = value < 40 ? 0 : value < 80 ? 1 : 2;
      const uint64_t second = value - top * 40;
      if (second > 0xFFFFFFFFu) return false;
      oid->push_back(static_cast<uint32_t>(top));
      oid->push_back(static_cast<uint32_t>(second));
    } else {
      // Later ids stand alone, so the allowance of 80 does not apply to them.
      if (value > 0xFFFFFFFFu) return false;
      oid->push_back(static_cast<uint32_t>(value));
    }
    if (oid->size() > kBerMaxOidIds) return false;
    value = 0;
    digits = 0;
  }
  // The last byte may not promise another.
  return digits == 0;
}

// Fills only the field that belongs to the tag. Unlike local_PutValue it does not refuse an
// unknown primitive tag: the raw bytes are kept, so such a value decodes but cannot be encoded
// again.
bool local_ReadValue(const BerElement& element, BerValue* value) {
  value->tag = element.tag;
  // Only primitive values stand where a value belongs.
  if (element.tag & 0x20) return false;
  switch (element.tag) {
    case kBerInteger: {
      auto number = local_Signed(element.content);
      if (!number) return false;
      value->number = *number;
      return true;
    }
    case kBerCounter32:
    case kBerGauge32:
    case kBerTimeTicks: {
      auto number = local_Unsigned(element.content, 4);
      if (!number) return false;
      value->unsignedNumber = *number;
      return true;
    }
    case kBerCounter64: {
      auto number = local_Unsigned(element.content, 8);
      if (!number) return false;
      value->unsignedNumber = *number;
      return true;
    }
    case kBerOid:
      return local_ReadOid(element.content, &value->oid);
    case kBerIpAddress:
      if (element.content.size() != 4) return false;
      break;
    case kBerNull:
    case kBerNoSuchObject:
    case kBerNoSuchInstance:
    case kBerEndOfMibView:
      // A kind without content that does bring bytes is malformed.
      return element.content.empty();
    default:
      break;
  }
  // Reached by addresses, octet strings, opaque values and unknown tags. The bytes are copied, so
  // the value does not depend on the datagram buffer afterwards, and zero bytes within them
  // survive.
  value->bytes.assign(reinterpret_cast<const char*>(element.content.data()), element.content.size());
  return true;
}

bool local_ReadInteger(BerReader* reader, int64_t* out) {
  BerElement element;
  if (!local_ReadExpected(reader, kBerInteger, &element)) return false;
  auto number = local_Signed(element.content);
  if (!number) return false;
  *out = *number;
  return true;
}

// Appends to vars, which is why local_Decode clears the list first. An empty list is valid and
// adds nothing.
bool local_ReadVarBinds(std::span<const std::byte> content, std::vector<BerVarBind>* vars) {
  BerReader list{content};
  while (!list.empty()) {
    // Tested before reading a further pair, so exactly kBerMaxVarBinds bindings pass and one more
    // fails the whole message.
    if (vars->size() >= kBerMaxVarBinds) return false;
    BerElement pair;
    if (!local_ReadExpected(&list, kBerSequence, &pair)) return false;
    BerReader inner{pair.content};
    BerElement name, data;
    BerVarBind bind;
    if (!local_ReadExpected(&inner, kBerOid, &name) || !local_ReadOid(name.content, &bind.oid)) return false;
    // A pair is a name and one value; bytes left after them make the message invalid.
    if (!local_ReadElement(&inner, &data) || !local_ReadValue(data, &bind.value) || !inner.empty()) return false;
    vars->push_back(std::move(bind));
  }
  return true;
}

// Works from the outside in, giving each level a reader over its parent's content and requiring
// that level to be used up. Fields are stored as they are read, so after a failure out may hold
// part of the new message beside old values. The version is stored without being judged.
bool local_Decode(std::span<const std::byte> bytes, BerMessage* out) {
  BerReader whole{bytes};
  BerElement message;
  // Bytes after the outer sequence are refused, so the span must be cut to the size received, not
  // to the size of the buffer.
  if (!local_ReadExpected(&whole, kBerSequence, &message) || !whole.empty()) return false;
  BerReader body{message.content};
  BerElement community, pdu;
  if (!local_ReadInteger(&body, &out->version)) return false;
  if (!local_ReadExpected(&body, kBerOctetString, &community)) return false;
  out->community.assign(reinterpret_cast<const char*>(community.content.data()), community.content.size());
  if (!local_ReadElement(&body, &pdu) || !body.empty()) return false;
  if (pdu.tag != kBerGetRequest && pdu.tag != kBerGetNextRequest && pdu.tag != kBerResponse &&
      pdu.tag != kBerSetRequest) {
    return false;
  }
  out->pdu = pdu.tag;
  BerReader fields{pdu.content};
  BerElement list;
  if (!local_ReadInteger(&fields, &out->requestId) || !local_ReadInteger(&fields, &out->errorStatus) ||
      !local_ReadInteger(&fields, &out->errorIndex)) {
    return false;
  }
  if (!local_ReadExpected(&fields, kBerSequence, &list) || !fields.empty()) return false;
  out->vars.clear();
  return local_ReadVarBinds(list.content, &out->vars);
}

// Bytes a log line can show: controls, quotes, backslashes and bytes from
// 0x7F up as \xHH, so an agent's text cannot forge lines.
std::string local_Printable(std::string_view text) {
  std::string shown;
  for (char c : text) {
    // Through unsigned char, because a plain char may be negative and would then pass as a control
    // and print more than two hex digits.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') {
      // Holds the four characters of \xHH and the terminator.
      char hex[5];
      snprintf(hex, sizeof hex, "\\x%02X", b);
      shown += hex;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

// Builds from the inside out, since each length precedes its content: pairs, list, PDU, body, then
// the outer sequence. Any binding that cannot be encoded fails the whole message, and out is
// cleared only after the last check, so a failure leaves its old content alone.
bool ber_Encode(const BerMessage& message, std::vector<std::byte>* out) {
  std::vector<std::byte> list;
  for (const BerVarBind& bind : message.vars) {
    std::vector<std::byte> pair, oid;
    if (!local_OidContent(bind.oid, &oid)) return false;
    local_PutTlv(&pair, kBerOid, oid);
    if (!local_PutValue(&pair, bind.value)) return false;
    local_PutTlv(&list, kBerSequence, pair);
  }
  std::vector<std::byte> pdu;
  local_PutTlv(&pdu, kBerInteger, local_SignedContent(message.requestId));
  local_PutTlv(&pdu, kBerInteger, local_SignedContent(message.errorStatus));
  local_PutTlv(&pdu, kBerInteger, local_SignedContent(message.errorIndex));
  local_PutTlv(&pdu, kBerSequence, list);
  std::vector<std::byte> body;
  local_PutTlv(&body, kBerInteger, local_SignedContent(message.version));
  local_PutTlv(&body, kBerOctetString, local_Bytes(message.community));
  local_PutTlv(&body, message.pdu, pdu);
  out->clear();
  local_PutTlv(out, kBerSequence, body);
  return true;
}

// Maps the many ways a message can be malformed to one code, eDecodeError. Use the message only on
// eSuccess, because a failed decode may have filled it in part.
NPmcResult::ECode ber_Decode(std::span<const std::byte> bytes, BerMessage* out) {
  if (!out) return NPmcResult::eInvalidArgument;
  return local_Decode(bytes, out) ? NPmcResult::eSuccess : NPmcResult::eDecodeError;
}

// Accepts ids in decimal with or without one leading dot, so ".1.3.6" and "1.3.6" give the same
// result. The result is cleared first and filled along the way, so after a false answer it may
// hold the ids before the bad part.
bool ber_ParseOid(std::string_view text, BerOid* out) {
  out->clear();
  if (!text.empty() && text.front() == '.') text.remove_prefix(1);
  if (text.empty()) return false;
  while (true) {
    const size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    uint32_t id = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), id);
    // An empty part catches "1..3" and a trailing dot. The error code catches a sign or a number
    // beyond 32 bits, and the end test catches trailing characters as in "3x".
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return false;
    if (out->size() >= kBerMaxOidIds) return false;
    out->push_back(id);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // The same limits as in local_OidContent, so a parsed id can also be encoded: "1.39" passes,
  // "1.40" and a lone "1" do not.
  return out->size() >= 2 && (*out)[0] <= 2 && ((*out)[0] == 2 || (*out)[1] < 40);
}

std::string ber_OidText(const BerOid& oid) {
  std::string text;
  for (size_t i = 0; i < oid.size(); ++i) {
    if (i) text += '.';
    text += std::to_string(oid[i]);
  }
  return text;
}

int ber_CompareOid(const BerOid& a, const BerOid& b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool ber_OidUnder(const BerOid& oid, const BerOid& root) {
  if (oid.size() <= root.size()) return false;
  for (size_t i = 0; i < root.size(); ++i) {
    if (oid[i] != root[i]) return false;
  }
  return true;
}

// These tags arrive in place of a value for a single binding, so a message can decode well and
// still hold no answer for one of its names.
bool ber_IsException(const BerValue& value) {
  return value.tag == kBerNoSuchObject || value.tag == kBerNoSuchInstance || value.tag == kBerEndOfMibView;
}

// The text is assigned only on success; on the other answers the caller's string keeps its old
// content.
NPmcResult::ECode ber_ValueText(const BerValue& value, std::string* text) {
  if (ber_IsException(value)) return NPmcResult::eNoSuchObject;
  switch (value.tag) {
    case kBerOctetString: {
      // Text ends at the first zero byte, so padding after a terminator is not shown, and is then
      // cut to kBerMaxText bytes.
      const size_t nul = value.bytes.find('\0');
      std::string_view shown(value.bytes.data(), nul == std::string::npos ? value.bytes.size() : nul);
      *text = std::string(shown.substr(0, kBerMaxText));
      return NPmcResult::eSuccess;
    }
    case kBerOid:
      *text = ber_OidText(value.oid);
      return NPmcResult::eSuccess;
    case kBerInteger:
      *text = std::to_string(value.number);
      return NPmcResult::eSuccess;
    case kBerCounter32:
    case kBerGauge32:
    case kBerTimeTicks:
    case kBerCounter64:
      *text = std::to_string(value.unsignedNumber);
      return NPmcResult::eSuccess;
    case kBerIpAddress: {
      char dotted[16];
      snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", static_cast<unsigned char>(value.bytes[0]),
               static_cast<unsigned char>(value.bytes[1]), static_cast<unsigned char>(value.bytes[2]),
               static_cast<unsigned char>(value.bytes[3]));
      *text = dotted;
      return NPmcResult::eSuccess;
    }
    default:
      return NPmcResult::eTypeMismatch;
  }
}

// Only numeric kinds convert; text that looks like a number is a type mismatch. The 64-bit counter
// is left out as well, since it need not fit the result.
NPmcResult::ECode ber_ValueInteger(const BerValue& value, LONG* number) {
  if (ber_IsException(value)) return NPmcResult::eNoSuchObject;
  switch (value.tag) {
    case kBerInteger:
      // The decoder takes integers of up to eight bytes, so the range has to be tested before
      // narrowing.
      if (value.number < INT32_MIN || value.number > INT32_MAX) return NPmcResult::eTypeMismatch;
      *number = static_cast<LONG>(value.number);
      return NPmcResult::eSuccess;
    case kBerCounter32:
    case kBerGauge32:
    case kBerTimeTicks:
      *number = static_cast<LONG>(static_cast<uint32_t>(value.unsignedNumber));
      return NPmcResult::eSuccess;
    default:
      return NPmcResult::eTypeMismatch;
  }
}

// Gives one line for any value, including the exceptions and unknown tags that ber_ValueText
// refuses.
std::string ber_DescribeValue(const BerValue& value) {
  std::string text;
  switch (value.tag) {
    case kBerInteger: return "integer " + std::to_string(value.number);
    case kBerCounter32: return "counter " + std::to_string(value.unsignedNumber);
    case kBerGauge32: return "gauge " + std::to_string(value.unsignedNumber);
    case kBerTimeTicks: return "timeticks " + std::to_string(value.unsignedNumber);
    case kBerCounter64: return "counter64 " + std::to_string(value.unsignedNumber);
    case kBerNull: return "null";
    case kBerNoSuchObject: return "noSuchObject";
    case kBerNoSuchInstance: return "noSuchInstance";
    case kBerEndOfMibView: return "endOfMibView";
    case kBerOid: return "objectid " + ber_OidText(value.oid);
    case kBerIpAddress:
      ber_ValueText(value, &text);
      return "ipaddress " + text;
    case kBerOctetString:
      ber_ValueText(value, &text);
      // The string is shortened first and escaped second, so the result can be longer than
      // kBerMaxText: each escaped byte takes four characters.
      return "string \"" + local_Printable(text) + "\"";
    // Other tags show only their number and size, never their content, so raw bytes do not reach
    // the line.
    default: {
      char tag[8];
      snprintf(tag, sizeof tag, "0x%02x", value.tag);
      return std::string("type ") + tag + " of " + std::to_string(value.bytes.size()) + " bytes";
    }
  }
}
