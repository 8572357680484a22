// devconfig's own dialogs and texts in the caller's language: each
// resource in the exact language, else its primary language, else what the
// lookup without a language finds; message boxes made of them.
#include <cstring>

#include "adc-local.h"

namespace {

// Longest text local_ReadString hands out, in UTF-16 units without the terminator. Callers size
// their wide buffers one larger, and a longer string is cut to this length, not refused.
constexpr int kMaxStringChars = 511;
// wsprintfA writes at most 1024 bytes with the terminator, so a buffer of this size holds whatever
// it formats. A smaller one would lose that bound.
constexpr int kFormatBytes = 1024;
constexpr int kCaptionBytes = 512;

// The low ten bits of a language id are the primary language, the rest the sublanguage: 0x0C0A
// gives 0x000A.
LANGID local_Primary(LANGID language) { return static_cast<LANGID>(language & 0x3FF); }

// String id of its block (read from the block's bytes with bounds) into
// buffer as UTF-16; the length.
int local_ReadString(const AdcResourceSet* set, UINT id, WCHAR* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  // Strings are stored in blocks of sixteen, numbered from 1: id 100 is in block 7 at place 4. The
  // language is chosen for the block as a whole, so a string left empty in the block found is not
  // looked up in another language.
  HRSRC found = AdcResourceSet_Find(set, RT_STRING, static_cast<WORD>(id / 16 + 1));
  if (found == nullptr) return 0;
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(set->module, found)));
  const DWORD total = SizeofResource(set->module, found);
  if (bytes == nullptr) return 0;
  DWORD at = 0;
  // Each entry is a 16-bit count followed by that many UTF-16 units, without a terminator, so a
  // string is reached only by stepping over those before it. The loop needs no limit of its own,
  // since the wanted place is at most 15.
  for (UINT place = 0;; ++place) {
    if (at + 2 > total) return 0;
    const DWORD count = bytes[at] | static_cast<DWORD>(bytes[at + 1]) << 8;
    at += 2;
    // This check keeps at from passing total, so the unsigned subtraction cannot wrap on the next
    // round.
    if (count * 2 > total - at) return 0;
    if (place == id % 16) {
      DWORD n = count;
      if (n > static_cast<DWORD>(kMaxStringChars)) n = kMaxStringChars;
      if (n > static_cast<DWORD>(size - 1)) n = static_cast<DWORD>(size - 1);
      for (DWORD i = 0; i < n; ++i)
        buffer[i] = static_cast<WCHAR>(bytes[at + 2 * i] | bytes[at + 2 * i + 1] << 8);
      buffer[n] = 0;
      return static_cast<int>(n);
    }
    at += count * 2;
  }
}

}  // namespace

UINT AdcResourceSet_RtlFlags(const AdcResourceSet* set) {
  return set->language == ADC_LANG_HEBREW ? MB_RTLREADING | MB_RIGHT : 0u;
}

// Spanish 0x0C0A, for example, is tried as 0x0C0A, then 0x000A, then 0. Null means that none of
// them has the resource.
HRSRC AdcResourceSet_Find(const AdcResourceSet* set, LPCWSTR type, WORD id) {
  LPCWSTR name = MAKEINTRESOURCEW(id);
  if (set->language != 0) {
    if (HRSRC exact = FindResourceExW(set->module, type, name, set->language)) return exact;
    const LANGID primary = local_Primary(set->language);
    if (primary != set->language) {
      if (HRSRC neutral = FindResourceExW(set->module, type, name, primary)) return neutral;
    }
  }
  return FindResourceExW(set->module, type, name, 0);
}

// The dialog object travels as the init parameter to adc_DialogProc and must live until this modal
// call returns. The result is the value given to EndDialog, or -1 when nothing could be shown.
INT_PTR AdcResourceSet_ShowDialog(const AdcResourceSet* set, WORD id, HWND owner, AdcDialog* dialog) {
  HRSRC found = AdcResourceSet_Find(set, RT_DIALOG, id);
  const void* bytes = found ? LockResource(LoadResource(set->module, found)) : nullptr;
  // A template of no language shows nothing and is not taken for success.
  if (bytes == nullptr) return -1;
  return DialogBoxIndirectParamW(set->module, bytes, owner, adc_DialogProc, reinterpret_cast<LPARAM>(dialog));
}

// The caller owns the copy and releases it with adc_Free. Null stands for a missing template as
// well as for no memory.
void* AdcResourceSet_CopyTemplate(const AdcResourceSet* set, WORD id) {
  HRSRC found = AdcResourceSet_Find(set, RT_DIALOG, id);
  if (found == nullptr) return nullptr;
  const void* bytes = LockResource(LoadResource(set->module, found));
  const DWORD size = SizeofResource(set->module, found);
  if (bytes == nullptr || size == 0) return nullptr;
  void* copy = adc_Alloc(size);
  if (copy != nullptr) std::memcpy(copy, bytes, size);
  return copy;
}

int AdcResourceSet_LoadStringW(const AdcResourceSet* set, UINT id, WCHAR* buffer, int size) {
  return local_ReadString(set, id, buffer, size);
}

int AdcResourceSet_LoadStringA(const AdcResourceSet* set, UINT id, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  WCHAR wide[kMaxStringChars + 1];
  const int chars = local_ReadString(set, id, wide, kMaxStringChars + 1);
  if (chars == 0) return 0;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, chars, buffer, size - 1, nullptr, nullptr);
  // With an exact character count the conversion writes no terminator, so it is set here. A failed
  // conversion gives 0 and leaves an empty string.
  buffer[bytes > 0 ? bytes : 0] = 0;
  return bytes > 0 ? bytes : 0;
}

int AdcResourceSet_MessageBox(const AdcResourceSet* set, HWND owner, UINT textId, UINT captionId, UINT flags) {
  WCHAR text[kMaxStringChars + 1];
  WCHAR caption[kMaxStringChars + 1];
  // The lengths are ignored: a text that is not found leaves its buffer empty, and the box is
  // still shown.
  local_ReadString(set, textId, text, kMaxStringChars + 1);
  local_ReadString(set, captionId, caption, kMaxStringChars + 1);
  return MessageBoxW(owner, text, caption, flags);
}

int AdcResourceSet_Warning(const AdcResourceSet* set, HWND owner, UINT textId, UINT flags) {
  return AdcResourceSet_MessageBox(set, owner, textId, ADC_IDS_WARNING, flags | AdcResourceSet_RtlFlags(set));
}

int AdcResourceSet_FormattedWarning(const AdcResourceSet* set, HWND owner, UINT textId, const char* argument) {
  char format[kFormatBytes];
  char caption[kCaptionBytes];
  char text[kFormatBytes];
  AdcResourceSet_LoadStringA(set, textId, format, kFormatBytes);
  AdcResourceSet_LoadStringA(set, ADC_IDS_WARNING, caption, kCaptionBytes);
  // The resource text itself is the format, so its placeholders must fit this single char string
  // argument.
  wsprintfA(text, format, argument != nullptr ? argument : "");
  return MessageBoxA(owner, text, caption, MB_SETFOREGROUND | MB_ICONWARNING | AdcResourceSet_RtlFlags(set));
}
