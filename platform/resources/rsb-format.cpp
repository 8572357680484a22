// Reading, checking and writing resource containers.
#include "rsb-format.h"

#include <algorithm>
#include <cstring>

// Reads, checks and writes resource containers: a header, a directory sorted by kind, id and
// language, and payloads aligned to 4 bytes. Parsing validates the whole layout once and then
// keeps a view of the caller's bytes, so the finders can search by halves and rsb_Payload can
// slice without further checks. Dialog templates have their own decoder and encoder, which work on
// a single payload with a running offset. All numbers go through the little-endian helpers, whose
// reads fail rather than pass the end. The builder produces the layout that the parser accepts,
// given distinct keys.
bool rsb_ReadU16(std::span<const std::byte> bytes, size_t at, uint16_t* value) {
  if (at > bytes.size() || bytes.size() - at < 2) return false;
  *value = static_cast<uint16_t>(std::to_integer<uint16_t>(bytes[at]) |
                                 (std::to_integer<uint16_t>(bytes[at + 1]) << 8));
  return true;
}

bool rsb_ReadU32(std::span<const std::byte> bytes, size_t at, uint32_t* value) {
  // The room left is found by subtraction, since at + 4 could wrap round for a very large offset.
  // The first test keeps the subtraction itself from going below zero.
  if (at > bytes.size() || bytes.size() - at < 4) return false;
  uint32_t v = 0;
  // The lowest byte comes first whatever the host's byte order: 78 56 34 12 reads as 0x12345678.
  for (size_t i = 0; i < 4; ++i) v |= std::to_integer<uint32_t>(bytes[at + i]) << (8 * i);
  *value = v;
  return true;
}

void rsb_PutU16(std::vector<std::byte>& out, uint16_t value) {
  out.push_back(static_cast<std::byte>(value & 0xFF));
  out.push_back(static_cast<std::byte>(value >> 8));
}

void rsb_PutU32(std::vector<std::byte>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
}

namespace {

// Relies on the kinds being consecutive numbers from RSB_KIND_STRING to RSB_KIND_DATA; a kind
// added outside that range would be refused by the parser.
bool local_KindKnown(uint16_t kind) { return kind >= RSB_KIND_STRING && kind <= RSB_KIND_DATA; }

// The directory order. The parser's sort check and both finders use it, and rsb_Build sorts by the
// same three keys, so a change here must be made there too.
bool local_Less(const RsbEntry& a, const RsbEntry& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (a.id != b.id) return a.id < b.id;
  return a.language < b.language;
}

}  // namespace

namespace {

// Names an entry in error messages as kind/id, with /language added only when it is not 0.
std::string local_Entry(const RsbEntry& e) {
  return std::to_string(e.kind) + "/" + std::to_string(e.id) + (e.language != 0 ? "/" + std::to_string(e.language) : "");
}

}  // namespace

bool rsb_Parse(std::span<const std::byte> bytes, RsbImage* out) { return rsb_ParseWhy(bytes, out, nullptr); }

// *out is emptied first and filled only after the last check, so a failure leaves an empty image.
// The image keeps a span, not a copy: the caller's bytes must outlive it. why may be null.
bool rsb_ParseWhy(std::span<const std::byte> bytes, RsbImage* out, std::string* why) {
  *out = RsbImage{};
  auto fail = [&](const std::string& what) {
    if (why) *why = what;
    return false;
  };
  const uint64_t size = bytes.size();
  const std::string fileSize = "the file's " + std::to_string(size) + " bytes";
  uint32_t magic = 0, count = 0, dirOffset = 0;
  uint16_t version = 0, reserved = 0;
  // A wrong mark is tested before the length, so a short file of another format is reported as
  // foreign and not as a damaged container. Files under 4 bytes fall through to the next check.
  if (rsb_ReadU32(bytes, 0, &magic) && magic != kRsbMagic) return fail("not a resource container: no \"PRSB\" at offset 0");
  if (!rsb_ReadU32(bytes, 0, &magic) || !rsb_ReadU16(bytes, 4, &version) ||
      !rsb_ReadU16(bytes, 6, &reserved) || !rsb_ReadU32(bytes, 8, &count) ||
      !rsb_ReadU32(bytes, 12, &dirOffset))
    return fail("damaged container: cut short, " + fileSize + " do not hold the 16-byte header");
  if (version != kRsbVersion1 && version != kRsbVersion2)
    return fail("damaged container: version " + std::to_string(version) + " at offset 4, not 1 or 2");
  if (reserved != 0) return fail("damaged container: offset 6 holds " + std::to_string(reserved) + ", not 0");
  // Version 1 entries hold kind, id, offset and size; version 2 puts a language and a zero word
  // before the offset.
  const size_t entrySize = version == kRsbVersion1 ? kRsbEntrySize1 : kRsbEntrySize2;
  // The directory must lie whole inside the file, behind the header: this
  // also refuses a count larger than the file can hold before any allocation.
  if (dirOffset < kRsbHeaderSize || dirOffset % 4 != 0)
    return fail("damaged container: directory offset " + std::to_string(dirOffset) + " (at offset 12) " +
                (dirOffset < kRsbHeaderSize ? "lies inside the header" : "is not a multiple of 4"));
  // Computed in 64 bits because a hostile or damaged count times the entry size can exceed 32.
  // Three 16-byte entries at offset 16 end at 64.
  const uint64_t dirEnd = uint64_t{dirOffset} + uint64_t{count} * entrySize;
  if (dirEnd > size)
    return fail("damaged container: the directory of " + std::to_string(count) + " entries at offset " +
                std::to_string(dirOffset) + " ends at " + std::to_string(dirEnd) + ", past " + fileSize);

  std::vector<RsbEntry> entries(count);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = dirOffset + size_t{i} * entrySize;
    const std::string entry = "damaged container: directory entry " + std::to_string(i + 1) + " (at offset " +
                              std::to_string(at) + ")";
    RsbEntry& e = entries[i];
    size_t field = at + 4;
    if (!rsb_ReadU16(bytes, at, &e.kind) || !rsb_ReadU16(bytes, at + 2, &e.id)) return fail(entry + " is cut short");
    if (version == kRsbVersion2) {
      uint16_t pad = 0;
      if (!rsb_ReadU16(bytes, at + 4, &e.language) || !rsb_ReadU16(bytes, at + 6, &pad))
        return fail(entry + " is cut short");
      if (pad != 0) return fail(entry + ": offset " + std::to_string(at + 6) + " holds " + std::to_string(pad) + ", not 0");
      field = at + 8;
    }
    if (!rsb_ReadU32(bytes, field, &e.offset) || !rsb_ReadU32(bytes, field + 4, &e.size))
      return fail(entry + " is cut short");
    if (!local_KindKnown(e.kind)) return fail(entry + ": unknown kind " + std::to_string(e.kind));
    // Strict order against the previous entry alone proves the whole directory sorted and free of
    // duplicates, which the binary searches depend on.
    if (i > 0 && !local_Less(entries[i - 1], e)) {  // unsorted or duplicate
      return fail(entry + ": " + local_Entry(e) +
                  (local_Less(e, entries[i - 1]) ? " comes after " + local_Entry(entries[i - 1]) : " is given twice"));
    }
    const std::string payload = entry + ": the payload of " + local_Entry(e) + " at offset " + std::to_string(e.offset);
    if (e.offset % 4 != 0) return fail(payload + " is not 4-byte aligned");
    // The sum is widened to 64 bits, as offset plus size can wrap in 32 and then look small
    // enough.
    if (uint64_t{e.offset} + e.size > size)
      return fail(payload + " ends at " + std::to_string(uint64_t{e.offset} + e.size) + ", past " + fileSize);
    // String payloads are 16-bit units without a terminator or length, so an odd size cannot be
    // one.
    if (e.kind == RSB_KIND_STRING && e.size % 2 != 0)
      return fail(payload + " is a string of an odd size, " + std::to_string(e.size) + " bytes");
    // An empty payload occupies no bytes, so its offset may fall anywhere in the file, even inside
    // the header or directory.
    if (e.size > 0) {
      const uint64_t begin = e.offset, end = uint64_t{e.offset} + e.size;
      if (begin < kRsbHeaderSize) return fail(payload + " overlaps the header");
      // Both ranges exclude their end. With a directory from 16 to 64, a payload at 64 passes,
      // while one from 60 to 68 is refused.
      if (begin < dirEnd && end > dirOffset) return fail(payload + " overlaps the directory");
    }
  }
  // No two payloads may share a byte.
  std::vector<const RsbEntry*> byOffset;
  byOffset.reserve(entries.size());
  for (const RsbEntry& e : entries)
    if (e.size > 0) byOffset.push_back(&e);
  // Once sorted by offset, comparing neighbours is enough: if any two payloads overlapped, some
  // neighbouring pair would too.
  std::sort(byOffset.begin(), byOffset.end(),
            [](const RsbEntry* a, const RsbEntry* b) { return a->offset < b->offset; });
  for (size_t i = 1; i < byOffset.size(); ++i) {
    if (uint64_t{byOffset[i - 1]->offset} + byOffset[i - 1]->size > byOffset[i]->offset)
      return fail("damaged container: the payloads of " + local_Entry(*byOffset[i - 1]) + " and " +
                  local_Entry(*byOffset[i]) + " overlap at offset " + std::to_string(byOffset[i]->offset));
  }
  out->bytes = bytes;
  out->version = version;
  out->entries = std::move(entries);
  return true;
}

// Returns the entry with the lowest language for this kind and id, as language 0 sorts before all
// others. Callers can step forward from it through the remaining languages.
const RsbEntry* rsb_Find(const RsbImage& image, uint16_t kind, uint16_t id) {
  RsbEntry key;
  key.kind = kind;
  key.id = id;
  key.language = 0;
  auto it = std::lower_bound(image.entries.begin(), image.entries.end(), key, local_Less);
  if (it == image.entries.end() || it->kind != kind || it->id != id) return nullptr;
  return &*it;
}

const RsbEntry* rsb_FindLanguage(const RsbImage& image, uint16_t kind, uint16_t id, uint16_t language) {
  RsbEntry key;
  key.kind = kind;
  key.id = id;
  key.language = language;
  auto it = std::lower_bound(image.entries.begin(), image.entries.end(), key, local_Less);
  // lower_bound gives the first entry not below the key, which may be a different resource, so all
  // three fields are compared again.
  if (it == image.entries.end() || it->kind != kind || it->id != id || it->language != language) return nullptr;
  return &*it;
}

// subspan does not check its range, so entry must come from this image's own directory, where
// parsing has verified offset and size.
std::span<const std::byte> rsb_Payload(const RsbImage& image, const RsbEntry& entry) {
  return image.bytes.subspan(entry.offset, entry.size);
}

namespace {

// Reads a 16-bit count and then that many units, moving *at along. On failure *at and text are
// left partway, so callers give up on the whole template.
bool local_ReadText(std::span<const std::byte> bytes, size_t* at, std::u16string* text) {
  uint16_t count = 0;
  if (!rsb_ReadU16(bytes, *at, &count)) return false;
  *at += 2;
  text->clear();
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t unit = 0;
    if (!rsb_ReadU16(bytes, *at, &unit)) return false;
    *at += 2;
    text->push_back(static_cast<char16_t>(unit));
  }
  return true;
}

void local_PutText(std::vector<std::byte>& out, const std::u16string& text) {
  // The length prefix has 16 bits, so longer text is cut to 65535 units to keep prefix and
  // contents in step.
  const size_t count = std::min<size_t>(text.size(), 0xFFFF);
  rsb_PutU16(out, static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) rsb_PutU16(out, static_cast<uint16_t>(text[i]));
}

bool local_ReadI16(std::span<const std::byte> bytes, size_t* at, int16_t* value) {
  uint16_t raw = 0;
  if (!rsb_ReadU16(bytes, *at, &raw)) return false;
  *at += 2;
  *value = static_cast<int16_t>(raw);
  return true;
}

bool local_ReadU16At(std::span<const std::byte> bytes, size_t* at, uint16_t* value) {
  if (!rsb_ReadU16(bytes, *at, value)) return false;
  *at += 2;
  return true;
}

bool local_ReadU32At(std::span<const std::byte> bytes, size_t* at, uint32_t* value) {
  if (!rsb_ReadU32(bytes, *at, value)) return false;
  *at += 4;
  return true;
}

bool local_ReadRect(std::span<const std::byte> bytes, size_t* at, int16_t* x, int16_t* y, int16_t* cx,
                    int16_t* cy) {
  // The && chain fixes the order x, y, cx, cy and stops at the first field that is cut short.
  return local_ReadI16(bytes, at, x) && local_ReadI16(bytes, at, y) && local_ReadI16(bytes, at, cx) &&
         local_ReadI16(bytes, at, cy);
}

}  // namespace

namespace {

// Passes over a counted text, with the bounds a read of it has.
bool local_SkipText(std::span<const std::byte> bytes, size_t* at) {
  uint16_t count = 0;
  if (!rsb_ReadU16(bytes, *at, &count)) return false;
  *at += 2;
  // Compares whole units left with the count, accepting exactly what local_ReadText would: 5 bytes
  // left hold 2 units, so a count of 3 fails.
  if (*at > bytes.size() || (bytes.size() - *at) / 2 < count) return false;
  *at += size_t{count} * 2;
  return true;
}

// A template from the start of bytes; with controls false the controls
// are checked and passed over as a read of them would, and not kept.
bool local_DecodeDialog(std::span<const std::byte> bytes, RsbDialog* out, size_t* used, bool controls) {
  *out = RsbDialog{};
  size_t at = 0;
  uint16_t count = 0;
  uint32_t first = 0;
  if (!rsb_ReadU32(bytes, 0, &first)) return false;
  // Without the mark, at stays 0 and the same four bytes are read again as the style, the first
  // field of a plain template.
  if (first == kRsbDialogMark) {
    out->extended = true;
    at = 4;
    if (!local_ReadU32At(bytes, &at, &out->helpId)) return false;
  }
  if (!local_ReadU32At(bytes, &at, &out->style) || !local_ReadU32At(bytes, &at, &out->exStyle) ||
      !local_ReadRect(bytes, &at, &out->x, &out->y, &out->cx, &out->cy) ||
      !local_ReadU16At(bytes, &at, &out->pointSize))
    return false;
  if (out->extended) {
    uint16_t packed = 0;
    if (!local_ReadU16At(bytes, &at, &out->weight) || !local_ReadU16At(bytes, &at, &packed)) return false;
    // Two one-byte fields share this word, italic low and charset high: 0x0201 means italic 1,
    // charset 2. rsb_EncodeDialog packs them the same way.
    out->italic = static_cast<uint8_t>(packed & 0xFF);
    out->charset = static_cast<uint8_t>(packed >> 8);
  }
  if (!local_ReadText(bytes, &at, &out->faceName) || !local_ReadText(bytes, &at, &out->caption) ||
      !local_ReadU16At(bytes, &at, &count))
    return false;
  // The count is 16 bits wide, so a damaged one can reserve at most 65535 controls before the
  // reads fail.
  if (controls) out->controls.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    if (!controls) {
      // helpId (extended), id, class, title, rectangle, style, exStyle.
      const size_t head = out->extended ? 6 : 2;
      if (at > bytes.size() || bytes.size() - at < head) return false;
      at += head;
      if (!local_SkipText(bytes, &at) || !local_SkipText(bytes, &at)) return false;
      // 16 bytes are the rectangle (four 2-byte values) and the two 4-byte styles. These sizes
      // must follow any change to the field reads below, or the two modes will disagree.
      if (at > bytes.size() || bytes.size() - at < 16) return false;
      at += 16;
      continue;
    }
    RsbDialogControl c;
    if (out->extended && !local_ReadU32At(bytes, &at, &c.helpId)) return false;
    if (!local_ReadU16At(bytes, &at, &c.id) || !local_ReadText(bytes, &at, &c.className) ||
        !local_ReadText(bytes, &at, &c.title) || !local_ReadRect(bytes, &at, &c.x, &c.y, &c.cx, &c.cy) ||
        !local_ReadU32At(bytes, &at, &c.style) || !local_ReadU32At(bytes, &at, &c.exStyle))
      return false;
    out->controls.push_back(std::move(c));
  }
  *used = at;
  return true;
}

}  // namespace

// Bytes after the template are allowed, and *used tells where it ends. Unlike the two decoders
// below, a failure here can leave *out partly filled.
bool rsb_DecodeDialogPrefix(std::span<const std::byte> bytes, RsbDialog* out, size_t* used) {
  return local_DecodeDialog(bytes, out, used, true);
}

// Leaves out->controls empty even when the template has controls, though each is still
// bounds-checked. With exact, trailing bytes also count as failure.
bool rsb_DecodeDialogHeader(std::span<const std::byte> bytes, bool exact, RsbDialog* out) {
  size_t used = 0;
  if (!local_DecodeDialog(bytes, out, &used, false) || (exact && used != bytes.size())) {
    *out = RsbDialog{};
    return false;
  }
  return true;
}

bool rsb_DecodeDialog(std::span<const std::byte> bytes, RsbDialog* out) {
  size_t used = 0;
  if (!rsb_DecodeDialogPrefix(bytes, out, &used) || used != bytes.size()) {
    *out = RsbDialog{};
    return false;
  }
  return true;
}

// Writes the fields in the order local_DecodeDialog reads them; the two must change together.
std::vector<std::byte> rsb_EncodeDialog(const RsbDialog& d) {
  std::vector<std::byte> out;
  if (d.extended) {
    rsb_PutU32(out, kRsbDialogMark);
    rsb_PutU32(out, d.helpId);
  }
  rsb_PutU32(out, d.style);
  rsb_PutU32(out, d.exStyle);
  for (int16_t v : {d.x, d.y, d.cx, d.cy}) rsb_PutU16(out, static_cast<uint16_t>(v));
  rsb_PutU16(out, d.pointSize);
  if (d.extended) {
    rsb_PutU16(out, d.weight);
    rsb_PutU16(out, static_cast<uint16_t>(d.italic | (d.charset << 8)));
  }
  local_PutText(out, d.faceName);
  local_PutText(out, d.caption);
  rsb_PutU16(out, static_cast<uint16_t>(std::min<size_t>(d.controls.size(), 0xFFFF)));
  size_t written = 0;
  for (const RsbDialogControl& c : d.controls) {
    // Stops at the same limit as the count written above, so the count always matches the controls
    // that follow.
    if (written++ == 0xFFFF) break;
    if (d.extended) rsb_PutU32(out, c.helpId);
    rsb_PutU16(out, c.id);
    local_PutText(out, c.className);
    local_PutText(out, c.title);
    for (int16_t v : {c.x, c.y, c.cx, c.cy}) rsb_PutU16(out, static_cast<uint16_t>(v));
    rsb_PutU32(out, c.style);
    rsb_PutU32(out, c.exStyle);
  }
  return out;
}

// Takes the items by value because it sorts them. Keys must be distinct, as the parser refuses
// duplicates; version 1 stores no language, so there kind and id alone must differ.
std::vector<std::byte> rsb_Build(std::vector<RsbItem> items, uint16_t version) {
  std::stable_sort(items.begin(), items.end(), [](const RsbItem& a, const RsbItem& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.id != b.id) return a.id < b.id;
    return a.language < b.language;
  });
  // Any version other than 2 is written as version 1.
  const bool languages = version == kRsbVersion2;
  const size_t entrySize = languages ? kRsbEntrySize2 : kRsbEntrySize1;
  std::vector<std::byte> out;
  rsb_PutU32(out, kRsbMagic);
  rsb_PutU16(out, languages ? kRsbVersion2 : kRsbVersion1);
  rsb_PutU16(out, 0);
  rsb_PutU32(out, static_cast<uint32_t>(items.size()));
  rsb_PutU32(out, static_cast<uint32_t>(kRsbHeaderSize));
  // Directory right behind the header, payloads after it in directory order.
  size_t at = kRsbHeaderSize + items.size() * entrySize;
  std::vector<uint32_t> offsets;
  for (const RsbItem& item : items) {
    // Rounds up to a multiple of 4. Two 16-byte entries end at 48; a 5-byte payload placed there
    // ends at 53, so the next one starts at 56.
    at = (at + 3) & ~size_t{3};
    offsets.push_back(static_cast<uint32_t>(at));
    at += item.payload.size();
  }
  for (size_t i = 0; i < items.size(); ++i) {
    rsb_PutU16(out, items[i].kind);
    rsb_PutU16(out, items[i].id);
    if (languages) {
      rsb_PutU16(out, items[i].language);
      rsb_PutU16(out, 0);
    }
    rsb_PutU32(out, offsets[i]);
    rsb_PutU32(out, static_cast<uint32_t>(items[i].payload.size()));
  }
  for (size_t i = 0; i < items.size(); ++i) {
    // Growing to the precomputed offset fills the alignment gap with zeros, in the example three
    // bytes from 53 to 56. It never shrinks, since the offsets were laid out in this same order.
    out.resize(offsets[i], std::byte{0});
    out.insert(out.end(), items[i].payload.begin(), items[i].payload.end());
  }
  return out;
}
