// Typed values: size, integer and text forms, copy and comparison of a value
// held by type code, and the option pages' colour table.
#include <array>
#include <cstring>

#include "common/values.h"
#include "platform/platform.h"

namespace {

constexpr DWORD kLogFontSize = 92;

template <typename T>
T local_Read(const void* value) {
  T out;
  std::memcpy(&out, value, sizeof out);
  return out;
}

template <typename T>
SHORT local_Order(T a, T b) {
  return a == b ? 0 : (a > b ? 1 : -1);
}

using LocalComparator = SHORT (*)(const void*, const void*);

// One comparator per type code 0-10; null where a type cannot be compared.
constexpr std::array<LocalComparator, 11> kComparators = {
    nullptr,           val_CompareInt,  val_CompareShort, val_CompareWord,
    val_CompareInt,    val_CompareDword, val_CompareString, nullptr,
    val_CompareByte,   nullptr,          val_CompareInt,
};

constexpr std::array<COLORREF, 7> kColourTable = {
    0x0033FF, 0x3399FF, 0x00CCFF, 0x658963, 0xCC6633, 0x93518D, 0x000000,
};
constexpr std::array<LONG, 8> kColourKeys = {1, 2, 3, 4, 5, 6, 7, 8};

}  // namespace

// val_GetSize: bytes of a value of the type; 0 where none is defined.
// holder: consulted for type 6 only; statedSize: -1 to measure the text.
DWORD val_GetSize(const DdmValue* holder, WORD type, DWORD statedSize) {
  switch (type) {
    case CMN_TYPE_FLAGS: case CMN_TYPE_INT: case CMN_TYPE_DWORD: case CMN_TYPE_LONG: return 4;
    case CMN_TYPE_SHORT: case CMN_TYPE_WORD: return 2;
    case CMN_TYPE_BYTE: return 1;
    case CMN_TYPE_LOGFONT: return kLogFontSize;
    case CMN_TYPE_WSTR: {
      if (statedSize != static_cast<DWORD>(-1)) return statedSize;
      if (holder == nullptr || holder->text == nullptr) return 0;
      DWORD n = 0;
      while (holder->text[n] != 0) ++n;
      return (n + 1) * 2;
    }
    default: return 0;
  }
}

// val_GetInt: the value as a signed 32-bit number; 0 for null or no number.
// value: a holder or bytes laid out like one.
LONG val_GetInt(WORD type, const void* value) {
  if (value == nullptr) return 0;
  switch (type) {
    case CMN_TYPE_FLAGS: case CMN_TYPE_INT: case CMN_TYPE_DWORD: case CMN_TYPE_LONG:
      return local_Read<LONG>(value);
    case CMN_TYPE_SHORT: return local_Read<SHORT>(value);
    case CMN_TYPE_WORD: return local_Read<WORD>(value);
    case CMN_TYPE_BYTE: return local_Read<BYTE>(value);
    default: return 0;
  }
}

// val_GetUInt: the same 32 bits as val_GetInt, unsigned.
// value: a holder or bytes laid out like one; null gives 0.
DWORD val_GetUInt(WORD type, const void* value) {
  return static_cast<DWORD>(val_GetInt(type, value));
}

// val_GetShort: the low 16 bits of the value (type 8: the byte).
// value: a holder or bytes laid out like one; null or other types give 0.
SHORT val_GetShort(WORD type, const void* value) {
  if (value == nullptr) return 0;
  switch (type) {
    case CMN_TYPE_FLAGS: case CMN_TYPE_INT: case CMN_TYPE_DWORD: case CMN_TYPE_LONG:
      return static_cast<SHORT>(local_Read<DWORD>(value) & 0xFFFF);
    case CMN_TYPE_SHORT: case CMN_TYPE_WORD: return local_Read<SHORT>(value);
    case CMN_TYPE_BYTE: return local_Read<BYTE>(value);
    default: return 0;
  }
}

// val_Copy: copies a value of the type into the holder (type 6: the pointer).
// Returns 1, or 0 for null pointers or a type that cannot be copied.
BOOL val_Copy(WORD type, DdmValue* holder, const void* source) {
  if (holder == nullptr || source == nullptr) return FALSE;
  size_t bytes;
  switch (type) {
    case CMN_TYPE_FLAGS: case CMN_TYPE_INT: case CMN_TYPE_DWORD: case CMN_TYPE_LONG: bytes = 4; break;
    case CMN_TYPE_SHORT: case CMN_TYPE_WORD: bytes = 2; break;
    case CMN_TYPE_BYTE: bytes = 1; break;
    case CMN_TYPE_WSTR: bytes = 0; break;
    default: return FALSE;
  }
  holder->u32 = 0;
  if (type == CMN_TYPE_WSTR) {
    holder->text = static_cast<const WCHAR*>(source);
  } else {
    std::memcpy(holder, source, bytes);
  }
  return TRUE;
}

// val_ToText: decimal text of the value, or the held text for type 6.
// Returns buffer; null for a null buffer or value or a type without text.
WCHAR* val_ToText(WORD type, const void* value, WCHAR* buffer) {
  if (buffer == nullptr || value == nullptr) return nullptr;
  switch (type) {
    case CMN_TYPE_FLAGS: case CMN_TYPE_LONG: case CMN_TYPE_SHORT: case CMN_TYPE_WORD:
    case CMN_TYPE_BYTE:
      wsprintfW(buffer, u"%d", static_cast<int>(val_GetInt(type, value)));
      return buffer;
    case CMN_TYPE_INT: case CMN_TYPE_DWORD:
      wsprintfW(buffer, u"%ld", val_GetInt(type, value));
      return buffer;
    case CMN_TYPE_WSTR: {
      const WCHAR* text = local_Read<const WCHAR*>(value);
      if (text == nullptr) {
        buffer[0] = 0;
        return buffer;
      }
      size_t i = 0;
      for (; text[i] != 0; ++i) buffer[i] = text[i];
      buffer[i] = 0;
      return buffer;
    }
    default: return nullptr;
  }
}

// val_Compare: three-way comparison of two values of the type.
// Returns 0, 1 or -1; 2 for a null operand or a type without a comparator.
SHORT val_Compare(WORD type, const void* a, const void* b) {
  if (a == nullptr || b == nullptr || type >= kComparators.size()) return 2;
  LocalComparator compare = kComparators[type];
  return compare == nullptr ? 2 : compare(a, b);
}

// val_CompareInt: 32-bit signed comparison; 2 for a null operand.
SHORT val_CompareInt(const void* a, const void* b) {
  if (a == nullptr || b == nullptr) return 2;
  return local_Order(local_Read<LONG>(a), local_Read<LONG>(b));
}

// val_CompareShort: 16-bit signed comparison; 2 for a null operand.
SHORT val_CompareShort(const void* a, const void* b) {
  if (a == nullptr || b == nullptr) return 2;
  return local_Order(local_Read<SHORT>(a), local_Read<SHORT>(b));
}

// val_CompareWord: 16-bit unsigned comparison; 2 for a null operand.
SHORT val_CompareWord(const void* a, const void* b) {
  if (a == nullptr || b == nullptr) return 2;
  return local_Order(local_Read<WORD>(a), local_Read<WORD>(b));
}

// val_CompareDword: 32-bit unsigned comparison; 2 for a null operand.
SHORT val_CompareDword(const void* a, const void* b) {
  if (a == nullptr || b == nullptr) return 2;
  return local_Order(local_Read<DWORD>(a), local_Read<DWORD>(b));
}

// val_CompareString: compares the held texts code unit by code unit (a
// prefix orders first). 2 for a null holder or a null text.
SHORT val_CompareString(const void* a, const void* b) {
  if (a == nullptr || b == nullptr) return 2;
  const WCHAR* x = local_Read<const WCHAR*>(a);
  const WCHAR* y = local_Read<const WCHAR*>(b);
  if (x == nullptr || y == nullptr) return 2;
  size_t i = 0;
  while (x[i] != 0 && x[i] == y[i]) ++i;
  return local_Order(static_cast<WORD>(x[i]), static_cast<WORD>(y[i]));
}

// val_CompareByte: 8-bit unsigned comparison; 2 for a null operand.
SHORT val_CompareByte(const void* a, const void* b) {
  if (a == nullptr || b == nullptr) return 2;
  return local_Order(local_Read<BYTE>(a), local_Read<BYTE>(b));
}

// val_MapKey: a colour of the seven-entry table by index, or by key (index -1).
// Returns 1 with *out set, or 0 leaving *out unchanged.
BOOL val_MapKey(LONG key, COLORREF* out, int index) {
  if (out == nullptr) return FALSE;
  if (index == -1) {
    index = -2;
    for (size_t i = 0; i < kColourKeys.size(); ++i) {
      if (kColourKeys[i] == key) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  if (index < 0 || index >= static_cast<int>(kColourTable.size())) return FALSE;
  *out = kColourTable[index];
  return TRUE;
}
