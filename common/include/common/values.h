// Typed values: one holder for a setting value of any type code, and the
// small family of operations on it (size, integer and text forms, copy,
// three-way comparison), plus the option pages' fixed colour table.
#pragma once

#include "common/ddm-types.h"

// DdmValue: holds one value of a type code. Numbers sit in the first bytes;
// types 6 and 9 hold a pointer the holder does not own.
// The pointer comes first so that DdmValue{} clears the whole holder.
struct DdmValue {
  union {
    const WCHAR* text;
    const void* font;
    DWORD u32;
    LONG i32;
    WORD u16;
    SHORT i16;
    BYTE u8;
  };
};

// val_GetSize: bytes of a value of the type (4, 2, 1, 92; type 6: statedSize
// unless it is -1, else the held text's bytes with its NUL; 0 for a null text
// or a type without a size).
DWORD val_GetSize(const DdmValue* holder, WORD type, DWORD statedSize);

// val_GetInt / val_GetUInt: the value as a 32-bit number (SHORT sign-extended,
// WORD and BYTE zero-extended). value is a holder or laid out like one; null
// or a type without a number gives 0.
LONG val_GetInt(WORD type, const void* value);
DWORD val_GetUInt(WORD type, const void* value);

// val_GetShort: the low 16 bits of the value (types 1-5, 10; 8: the byte);
// 0 for null or other types.
SHORT val_GetShort(WORD type, const void* value);

// val_Copy: clears the holder's first four bytes and copies the value of the
// type from source; type 6 stores source itself (the text is not copied).
// Returns 1, or 0 for a null pointer or a type other than 1-6, 8, 10.
BOOL val_Copy(WORD type, DdmValue* holder, const void* source);

// val_ToText: the value as decimal text ("%d"; types 4 and 5 "%ld", so a DWORD
// with its top bit set prints negative), type 6 the held text, into buffer.
// Returns buffer, or null for a null buffer or value or a type without text.
// The buffer must hold the text (12 characters for a number).
WCHAR* val_ToText(WORD type, const void* value, WCHAR* buffer);

// val_Compare: three-way comparison of two values of the type: 0 equal,
// 1 a greater, -1 a smaller, 2 a null operand or a type that cannot compare.
SHORT val_Compare(WORD type, const void* a, const void* b);

// The comparators val_Compare dispatches to; same results.
SHORT val_CompareInt(const void* a, const void* b);     // 32-bit signed
SHORT val_CompareShort(const void* a, const void* b);   // 16-bit signed
SHORT val_CompareWord(const void* a, const void* b);    // 16-bit unsigned
SHORT val_CompareDword(const void* a, const void* b);   // 32-bit unsigned
SHORT val_CompareString(const void* a, const void* b);  // held texts, by code unit
SHORT val_CompareByte(const void* a, const void* b);    // 8-bit unsigned

// val_MapKey: an entry of the seven-colour table into out. index 0-6 picks the
// entry; index -1 looks key up among the keys 1-8 and uses its position.
// Returns 1, or 0 (out unchanged) for key 8, an unknown key or another index.
BOOL val_MapKey(LONG key, COLORREF* out, int index);
