// The field-map client: the one path through which the driver modules read
// and write a setting by DDMID. The field map is never linked: fmap_Load
// loads the library named by string 32766 of the module's own strings from
// the module's directory, and dma_GetValue / dma_SetValue are bound by name
// on first use.
#pragma once

#include "common/ddm-types.h"

struct DdmValue;

// Answered by the client itself, without the field map.
constexpr DDMID FMAP_ID_CLIENT_CONSTANT = 0x9030;

// Result code of a read or write that cannot be made (no field map, no entry,
// null pointer, an exception inside the field map).
constexpr WORD FMAP_ERR_UNAVAILABLE = 16;

// fmap_Load: takes a reference on the field map. The first call loads it from
// the module directory (mod_InitPaths) by the module's string 32766.
// Returns 1 loaded (later calls always 1), 0 when the first load fails or the
// first call has a null module.
BOOL fmap_Load(HMODULE module);

// fmap_Release: drops a reference; the last one frees the field map.
void fmap_Release(void);

// fmap_Identity: a number naming the loaded field map (0 without one).
ULONG_PTR fmap_Identity(void);

// fmap_IsLoaded: 1 while the field map's module is held (tests).
BOOL fmap_IsLoaded(void);

// fmap_ResetForTests: drops every reference at once (tests only).
void fmap_ResetForTests(void);

// fmap_GetValue: reads a setting. value receives the number, or for types 6
// and 9 the address of the text or LOGFONTW inside the buffers; it must hold
// 8 bytes. Returns the field map's result code; 16 for null type, size or
// value, without a field map, or when the field map raised an exception
// (then *type is 1).
WORD fmap_GetValue(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD* type,
                   DWORD* size, void* value);

// fmap_SetValue: writes a setting (value points at the number, or for types 6
// and 9 at a pointer to the text or LOGFONTW). Returns the field map's result;
// 16 without a field map.
WORD fmap_SetValue(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD type,
                   DWORD size, const void* value);

// fmap_GetHolder: reads a setting into a value holder (*type and, unless
// size is null, *size as the field map gives them; both 0 before the read).
// False on a failed read or a null type or value.
bool fmap_GetHolder(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD* type, DWORD* size,
                    DdmValue* value);

// fmap_GetNumber: a number setting as 32 bits (its type's value widened as
// val_GetUInt does). False on a failed read, for a text or font setting, or
// a null out.
bool fmap_GetNumber(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, DWORD* out);

// fmap_GetTyped: the setting's value when it reads and its size fits the type
// (types 1, 4, 5: 4 bytes; 2, 3: 2; 8: 1; 6: the text's address). 0 for a
// null devmode, another type, or a failed read.
ULONG_PTR fmap_GetTyped(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id,
                        WORD type);

// fmap_SetTyped: writes the argument that follows type: an int for types 1-5,
// 8 and 10 (1, 4, 5, 10: 4 bytes; 2, 3: 2; 8: 1), a const WCHAR* for type 6
// (its bytes with the NUL). Returns the write's result (0 success), 0xFFFF for
// a null devmode, 2 for a type it does not write (nothing is written).
// The type is taken as an int: the last named argument in front of "..."
// must not be one that the call promotes.
WORD fmap_SetTyped(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, int type,
                   ...);

// fmap_IsUserStringId: 1 for the settings that hold text typed in by the user
// (297-320, 1286-1288).
BOOL fmap_IsUserStringId(DDMID id);
