// The defaults engine: filling a new devmode and printer-data buffer from the
// item defaults, checked writes, resetting one setting, and the default
// dmFields mask for the operating-system class.
#pragma once

#include "common/ddm-types.h"
#include "common/values.h"

struct DdmSession;

// Bytes cleared by a defaults run: the devmode with its NonDevBlock, and the
// printer-data buffer.
constexpr DWORD DDM_FULL_DEVMODE_BYTES = 5456;
constexpr DWORD DDM_PRINTERDATA_BYTES = 5312;

// Modes of ddm_GetDefaultFields.
constexpr int DDM_FIELDS_DEFAULT = 1;  // a default devmode
constexpr int DDM_FIELDS_MERGE = 2;    // the merge

// ddm_BuildDefaults: clears and fills whichever of the two buffers is given
// (either may be null) with the default of every item of the twelve groups.
// Returns 1, or 0 when a write or free failed or a group is missing; every
// item is still tried.
BOOL ddm_BuildDefaults(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                       const WCHAR* printerName);

// ddm_GetDefaultFields: the dmFields mask of a default devmode (mode 1) or of
// the merge (mode 2) for the running system's class. Returns 1 with *mask
// set, 0 (mask 0) for another class, an unreadable class or a null out.
BOOL ddm_GetDefaultFields(DdmSession* session, DWORD* mask, int mode);

// ddm_DefaultFieldsFor: the mask for a given class (0x101, 0x102, 0x201,
// 0x202), old-class answer (dm_IsOsClassOld: 0 old, 1 new) and extended-fields
// byte (ddm_GetTable7Byte). Returns 1 with *mask set, 0 (mask 0) for another
// class, an old-class answer other than 0 or 1, or a null out.
BOOL ddm_DefaultFieldsFor(WORD osClass, WORD oldAnswer, int extendedByte, int mode, DWORD* mask);

// ddm_SetValueChecked: writes a value (a holder: the number, or the text or
// font pointer) through the field map; size -1 means val_GetSize of the
// type. Returns 1 when the field map took it, 0 for a null value or a refusal.
BOOL ddm_SetValueChecked(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG size, WORD type,
                         const DdmValue* value);

// ddm_ResetToDefault: writes a setting's default. Returns 1 when written or
// when the setting has no default, 0 when the write or free failed.
BOOL ddm_ResetToDefault(DdmSession* session, DriverDevmode* devmode, DDMID id, PrinterDataBuffer* printerData);

// ddm_QueryColorKind: the device's colour kind, 1 or 2; 0xFFFF when the
// settings database gives none (or for a null session).
WORD ddm_QueryColorKind(DdmSession* session);
