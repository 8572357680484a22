// Devmodes between the wide and the ANSI layout, and ANSI texts, for the
// spooler's ANSI calls.
#include <algorithm>
#include <cstring>

#include "platform/codepage.h"
#include "platform/kernel.h"
#include "platform/text.h"
#include "spooler-devmode.h"
#include "spooler-internal.h"

namespace {

// The two layouts differ only in their two names: 32 WCHARs against 32
// bytes each. The runs between them are the same bytes.
struct Run {
  // Byte offset of the run in DEVMODEW; ansi below is the offset of the same run in DEVMODEA.
  DWORD wide;
  DWORD ansi;
  // Length in the wide layout. A name run takes half of this on the ANSI side, so 64 here means 32
  // bytes there.
  DWORD bytes;
  bool name;  // a name field, converted through the ANSI code page
};
constexpr Run kRuns[] = {
    {0, 0, 64, true},       // dmDeviceName
    {64, 32, 38, false},    // dmSpecVersion .. dmCollate
    {102, 70, 64, true},    // dmFormName
    {166, 102, 54, false},  // dmLogPixels .. dmPanningHeight
};
// The table is written as plain numbers, so these checks stop the build if a structure change
// moves the second name or the end of either layout.
static_assert(offsetof(DEVMODEW, dmFormName) == 102 && offsetof(DEVMODEA, dmFormName) == 70);
static_assert(sizeof(DEVMODEW) == 166 + 54 && sizeof(DEVMODEA) == 102 + 54);

// Byte by byte, low byte first, so a devmode at an odd address can be read.
WORD local_Word(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
void local_PutWord(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

// The size of the public part in the other layout: a name field that the
// source's dmSize covers shrinks or grows by 32 bytes.
DWORD local_OtherPublic(DWORD size, bool toAnsi) {
  // The tests use the source size, never the adjusted one. Wide 220 covers both names (ends 64 and
  // 166) and gives 156; wide 102 stops before dmFormName and gives 70; ANSI 156 gives 220 again.
  DWORD other = size;
  for (const Run& r : kRuns) {
    if (!r.name) continue;
    const DWORD end = toAnsi ? r.wide + r.bytes : r.ansi + r.bytes / 2;
    if (size >= end) other = toAnsi ? other - 32 : other + 32;
  }
  return other;
}

bool local_Convert(const BYTE* from, size_t bytes, bool toAnsi, std::vector<BYTE>* out) {
  const size_t sizeAt = toAnsi ? offsetof(DEVMODEW, dmSize) : offsetof(DEVMODEA, dmSize);
  // dmSize and dmDriverExtra are adjacent words, and both must lie inside the buffer before either
  // is read.
  if (!from || bytes < sizeAt + 4) return false;
  const WORD size = local_Word(from + sizeAt);
  const WORD extra = local_Word(from + sizeAt + 2);
  const size_t minimum = toAnsi ? offsetof(DEVMODEW, dmFields) : offsetof(DEVMODEA, dmFields);
  // The public part must reach at least dmFields, which also guarantees a complete device name.
  // Public and private parts together may not exceed the bytes given.
  if (size < minimum || static_cast<size_t>(size) + extra > bytes) return false;
  const DWORD otherSize = local_OtherPublic(size, toAnsi);
  // Zero filling supplies the terminators of the names and leaves a partly covered name field
  // empty.
  out->assign(otherSize + extra, 0);
  BYTE* to = out->data();
  for (const Run& r : kRuns) {
    const DWORD src = toAnsi ? r.wide : r.ansi;
    const DWORD dst = toAnsi ? r.ansi : r.wide;
    if (!r.name) {
      if (src >= size) continue;
      // A short source ends inside a run: ANSI dmSize 110 copies only 8 of the last run's 54
      // bytes.
      memcpy(to + dst, from + src, std::min<size_t>(r.bytes, size - src));
      continue;
    }
    if (toAnsi) {
      if (src + 64 > size) continue;
      // One unit more than the field, so a name filling all 32 WCHARs is still terminated.
      WCHAR name[33] = {};
      memcpy(name, from + src, 64);
      CHAR ansi[64] = {};
      WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, sizeof ansi, nullptr, nullptr);
      // At most 31 bytes, never half of a double-byte character.
      size_t n = 0;
      while (ansi[n] != 0) {
        const size_t step = IsDBCSLeadByte(static_cast<BYTE>(ansi[n])) && ansi[n + 1] != 0 ? 2 : 1;
        // With 30 bytes taken, a double-byte character would reach 32, so the name ends at 30 and
        // the last byte stays zero.
        if (n + step > 31) break;
        n += step;
      }
      memcpy(to + dst, ansi, n);
    } else {
      if (src + 32 > size) continue;
      CHAR name[33] = {};
      memcpy(name, from + src, 32);
      WCHAR wide[33] = {};
      MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 33);
      memcpy(to + dst, wide, std::min<size_t>(plat_wcslen(wide), 31) * sizeof(WCHAR));
    }
  }
  // The run copy above brought over the source's dmSize, so the converted size has to be written
  // after the loop. dmDriverExtra stays as copied.
  local_PutWord(to + (toAnsi ? offsetof(DEVMODEA, dmSize) : offsetof(DEVMODEW, dmSize)), static_cast<WORD>(otherSize));
  memcpy(to + otherSize, from + size, extra);
  return true;
}

}  // namespace

bool splint_DevmodeToAnsi(const BYTE* wide, size_t bytes, std::vector<BYTE>* ansi) {
  return local_Convert(wide, bytes, true, ansi);
}

bool splint_DevmodeToWide(const BYTE* ansi, size_t bytes, std::vector<BYTE>* wide) {
  return local_Convert(ansi, bytes, false, wide);
}

size_t splint_DevmodeBytes(const void* devmode, bool ansi) {
  const BYTE* p = static_cast<const BYTE*>(devmode);
  const size_t at = ansi ? offsetof(DEVMODEA, dmSize) : offsetof(DEVMODEW, dmSize);
  return static_cast<size_t>(local_Word(p + at)) + local_Word(p + at + 2);
}

std::string splint_Ansi(const std::u16string& text) {
  // The explicit length keeps the terminator out of the count; an empty text yields no bytes and
  // skips the second call.
  const int need = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string out(need > 0 ? static_cast<size_t>(need) : 0, '\0');
  if (need > 0)
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), need, nullptr, nullptr);
  return out;
}

std::u16string splint_FromAnsi(const char* text) {
  if (!text) return {};
  const int length = static_cast<int>(strlen(text));
  const int need = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  std::u16string out(need > 0 ? static_cast<size_t>(need) : 0, u'\0');
  if (need > 0) MultiByteToWideChar(CP_ACP, 0, text, length, out.data(), need);
  return out;
}
