// The driver-data interface library ddmbridge.dll: the DdmDLL_* exports
// through which other applications read and change a printer's driver
// settings without the property sheets, the result codes, the escape
// back end's session record, and the optional field-map entry points that
// the field-map back end binds when a field map has them.
//
// Nobody links the library: load it by file name and fetch each export with
// GetProcAddress, using the PFN_* types below. Texts are ANSI.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fieldmap/fieldmap.h"
#include "platform/gdi-types.h"
#include "platform/wintypes.h"

// ---------------------------------------------------------------- results

#define DDM_OK 1
#define DDM_ERR_NO_FIELD (-1)     // no field has this DMAID
#define DDM_ERR_STRING (-2)       // a string field asked for as a value or font
#define DDM_ERR_VALUE (-3)        // a value field asked for as a string or font
#define DDM_ERR_MORE_DATA (-5)    // buffer too small, or the answer to a size query
#define DDM_ERR_TOO_LONG (-6)     // longer than the field
#define DDM_ERR_LOGFONT (-7)      // a font field asked for as a value or string
#define DDM_ERR_SIZE (-8)         // a devmode or handle image of the wrong size
#define DDM_ERR_MISMATCH (-9)     // an image of another printer, driver, version or session
#define DDM_ERR_FAILED (-10)      // any other failure
#define DDM_ERR_NO_DATA (-11)     // an empty TMB block
#define DDM_ERR_UNSUPPORTED (-12) // the operation is not available here
#define DDM_ERR_KIND (-19)        // target kind not supported by the operation
#define DDM_ERR_FOREIGN (-24)     // a settings image of another printer
#define DDM_ERR_LOCKED (-25)      // another session holds the exclusive lock

// The library's version, also the answer to DMAID 0xA003.
#define DDM_LIBRARY_VERSION 0x01010009u
#define DDM_VERSION_DMAID 0xA003

// Target kinds of the list and item functions.
#define DDM_KIND_SETTINGS 1
#define DDM_KIND_STAMP 2
#define DDM_KIND_FAX_SENDER 3
#define DDM_KIND_PAPER_MARGIN 4
#define DDM_KIND_FAX_ADDRESS 5
#define DDM_KIND_FAX_HEADER 6  // DMA_QueryStructSize only
#define DDM_KIND_FAX_SENDER2 7
#define DDM_KIND_TMBINFO 100   // settings image only
#define DDM_KIND_SPINFO 101    // settings image only

// Open modes.
#define DDM_MODE_ADMINISTRATOR 0
#define DDM_MODE_CURRENT_USER 1

// DdmDLL_ExtractDevmodeEx / ReplaceDevmodeEx flags.
#define DDM_DEVMODE_ANSI 0x1u      // the devmode is a DEVMODEA
#define DDM_DEVMODE_ONE_TIME 0x2u  // attach the session's private settings as one-time data

// ------------------------------------------------------ escape back end

// The first word of an escape session's handle; a field-map session record
// starts with its devmode version word instead.
#define DDM_LUMO_TAG 0x1D9Fu

// The session record of the escape back end (printers of another driver
// family that answer printer escape 4608); also the image that
// DdmDLL_ExtractData hands out. Allocated zero-filled.
struct DdmLumoHandle {
  WORD tag;              // DDM_LUMO_TAG
  WORD reserved;
  CHAR printerName[260];
  DWORD libraryVersion;  // DDM_LIBRARY_VERSION
  HDC dc;                // the printer's device context
  DWORD devmodeSize;     // as the driver reports it for item 2
  BYTE* block;           // the session's settings block (item 1)
  WORD values[4];        // DMAIDs 545, 547, 546, 548 in this order (item 11)
};
static_assert(offsetof(DdmLumoHandle, printerName) == 4);
static_assert(offsetof(DdmLumoHandle, libraryVersion) == 264);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(DdmLumoHandle, dc) == 268);
static_assert(offsetof(DdmLumoHandle, devmodeSize) == 272);
static_assert(offsetof(DdmLumoHandle, block) == 276);
static_assert(offsetof(DdmLumoHandle, values) == 280);
static_assert(sizeof(DdmLumoHandle) == 288);
#else
static_assert(offsetof(DdmLumoHandle, dc) == 272);
static_assert(offsetof(DdmLumoHandle, devmodeSize) == 280);
static_assert(offsetof(DdmLumoHandle, block) == 288);
static_assert(offsetof(DdmLumoHandle, values) == 296);
static_assert(sizeof(DdmLumoHandle) == 304);
#endif

// The settings block of item 1 (little-endian, no pointers): u32 row count,
// u32 data size, row count rows {u16 DMAID, u16 kind, u32 slot size, u32
// slot offset from the data area}, then the data area.
#define DDM_BLOCK_HEADER_BYTES 8u
#define DDM_BLOCK_ROW_BYTES 12u
#define DDM_ROW_VALUE 1
#define DDM_ROW_STRING 2
#define DDM_ROW_LOGFONT 3

// The header at the front of every escape 4608 input (16 bytes).
#define DDM_ESCAPE 4608
#define DDM_ESCAPE_HEADER_BYTES 16u
#define DDM_REQUEST_NOTICE 0
#define DDM_REQUEST_QUERY_SIZE 1
#define DDM_REQUEST_RECEIVE 2
#define DDM_REQUEST_SEND 3
// Items and notices of the escape.
#define DDM_ITEM_SETTINGS 1
#define DDM_ITEM_DEVMODE 2
#define DDM_ITEM_FONT_TABLE 3
#define DDM_ITEM_TMB 4
#define DDM_ITEM_STAMP_NAMES 5
#define DDM_ITEM_STAMP 6
#define DDM_ITEM_MARGIN_NAMES 9
#define DDM_ITEM_MARGIN 10
#define DDM_ITEM_MARGIN_VALUES 11
#define DDM_NOTICE_START 1000
#define DDM_NOTICE_STARTED 1001
#define DDM_NOTICE_SAVE 1002

// ------------------------------------------------------ settings image

// The header of a settings image (DdmDLL_GetDDMSetting of a field-map
// session), followed by the items; all numbers little-endian.
#define DDM_IMAGE_HEADER_BYTES 280u
#define DDM_IMAGE_ITEM_HEADER_BYTES 6u
#define DDM_IMAGE_ENTRY_HEADER_BYTES 12u
#define DDM_ENTRY_STRING 0x1u   // entry flags
#define DDM_ENTRY_LOGFONT 0x2u

// ----------------------------------------- optional field-map entry points

// One DMAID of a target kind, as DMA_EnumDMAID_ByTargetInfo lists it.
struct DdmDmaIdEntry {
  WORD dmaid;
  WORD reserved;
  DWORD flags;  // DDM_ENTRY_STRING, DDM_ENTRY_LOGFONT, or 0 for a value
};
static_assert(sizeof(DdmDmaIdEntry) == 8);

// The private settings that travel with a devmode as one-time data.
struct DdmDocPropBlock {
  BYTE* nDev;  // N_Dev block (header and NonDevBlock)
  DWORD nDevSize;
  BYTE* tmbInfo;
  DWORD tmbInfoSize;
  BYTE* fax;  // fax header followed by the fax addresses
  DWORD faxSize;
  BYTE* spInfo;
  DWORD spInfoSize;
};

typedef LONG (*PFN_DMA_ReplaceDocProp)(DdmAccessRecord*, DdmDocPropBlock*);
typedef LONG (*PFN_DMA_ExtractDocProp)(DdmAccessRecord*, BYTE*, DWORD, BYTE*, DWORD, BYTE*, DWORD, BYTE*,
                                       DWORD);
typedef LONG (*PFN_DMA_ExtractDocPropEx)(DdmAccessRecord*, const DdmDocPropBlock*);
typedef LONG (*PFN_DMA_ExtractOneTime)(DdmAccessRecord*, BYTE*, DWORD, BYTE*, DWORD, BYTE*, DWORD, BYTE*,
                                       DWORD);
typedef LONG (*PFN_DMA_ExtractOneTimeEx)(DdmAccessRecord*, const DdmDocPropBlock*);
typedef DWORD (*PFN_DMA_QueryStructSize)(DWORD kind);
// item: one item of the kind's list; *length: in the buffer's size, out the
// name's bytes with the NUL (null buffer: a size query, -5).
typedef LONG (*PFN_DMA_GetNameFromInfo)(const BYTE* item, DWORD kind, DWORD* length, CHAR* name);
// name: the item's name; for kind 5 the 1-based number of the fax address.
typedef LONG (*PFN_DMA_AccessibleData)(DdmAccessRecord*, DWORD kind, const CHAR* name);
// mode 0 updates the named item (-21 or -22 when there is none), mode 1
// fills the list's new last item.
typedef LONG (*PFN_DMA_ApplyData)(DdmAccessRecord*, DWORD kind, DWORD mode, const CHAR* name);
typedef LONG (*PFN_DMA_DeleteData)(DdmAccessRecord*, DWORD kind, const CHAR* name);
// (0, 0) after all fax addresses were deleted, (1, 1) after one was added.
typedef LONG (*PFN_DMA_SetFaxAddressNum)(DdmAccessRecord*, DWORD, DWORD);
typedef LONG (*PFN_DMA_GetFaxAddressNum)(const BYTE* faxHeader, WORD* count);
// list null: *count gets the number of entries, -5.
typedef LONG (*PFN_DMA_EnumDMAID_ByTargetInfo)(DdmAccessRecord*, DWORD kind, DWORD* count, DdmDmaIdEntry* list);
typedef LONG (*PFN_DMA_GetStringData_StrLength)(const DdmAccessRecord*, WORD, CHAR*, DWORD*);
typedef LONG (*PFN_DMA_SetStringData_StrLength)(const DdmAccessRecord*, WORD, const CHAR*, DWORD);
typedef LONG (*PFN_DMA_CheckAndUpdateNonDev)(HANDLE printer, DdmAccessRecord*, BYTE** nDev, DWORD* nDevSize);

// Results of DMA_ApplyData for an item that does not exist yet.
#define DMA_ERR_NO_ITEM (-21)
#define DMA_ERR_NO_ITEM_NAME (-22)

// ------------------------------------------------------------- exports

// The session handle of the exports: a DdmAccessRecord or a DdmLumoHandle.
typedef void* DDMHANDLE;

// Opening and closing.
DRV_EXPORT DDMHANDLE DdmDLL_Initialize(LPCSTR printer);
DRV_EXPORT DDMHANDLE DdmDLL_InitializeEx(LPCSTR printer, WORD mode);
DRV_EXPORT DDMHANDLE DdmDLL_InitializeExSpecialOne(LPCSTR printer, WORD mode, INT* result);
DRV_EXPORT INT DdmDLL_Termination(DDMHANDLE handle);
DRV_EXPORT INT DdmDLL_SaveData(DDMHANDLE handle);
DRV_EXPORT INT DdmDLL_SaveDataForUser(DDMHANDLE handle);
// Single settings by DMAID.
DRV_EXPORT INT DdmDLL_GetValue(DDMHANDLE handle, WORD dmaid, DWORD* value);
DRV_EXPORT INT DdmDLL_SetValue(DDMHANDLE handle, WORD dmaid, DWORD value);
DRV_EXPORT INT DdmDLL_GetStringData(DDMHANDLE handle, WORD dmaid, CHAR* buffer, DWORD* size);
DRV_EXPORT INT DdmDLL_SetStringData(DDMHANDLE handle, WORD dmaid, const CHAR* text, DWORD size);
DRV_EXPORT INT DdmDLL_GetLogFontData(DDMHANDLE handle, WORD dmaid, LOGFONTA* buffer, DWORD* size);
DRV_EXPORT INT DdmDLL_SetLogFontData(DDMHANDLE handle, WORD dmaid, const LOGFONTA* font, DWORD size);
// Devmodes.
DRV_EXPORT INT DdmDLL_ExtractDevmode(DDMHANDLE handle, DWORD* size, DEVMODEW* buffer);
DRV_EXPORT INT DdmDLL_ExtractDevmodeEx(DDMHANDLE handle, DWORD* size, void* buffer, DWORD flags, DWORD reserved);
DRV_EXPORT INT DdmDLL_ReplaceDevmode(DDMHANDLE handle, DWORD size, const DEVMODEW* devmode);
DRV_EXPORT INT DdmDLL_ReplaceDevmodeEx(DDMHANDLE handle, DWORD size, const void* devmode, DWORD flags,
                                       DWORD reserved);
// Whole blocks.
DRV_EXPORT INT DdmDLL_ExtractData(DDMHANDLE handle, DWORD* size, void* buffer);
DRV_EXPORT INT DdmDLL_ReplaceData(DDMHANDLE handle, DWORD size, const void* image);
DRV_EXPORT INT DdmDLL_GetTMBData(DDMHANDLE handle, DWORD* size, void* buffer);
DRV_EXPORT INT DdmDLL_SetTMBData(DDMHANDLE handle, DWORD size, const void* data);
DRV_EXPORT INT DdmDLL_GetFontTable(DDMHANDLE handle, DWORD* size, CHAR* buffer);
DRV_EXPORT INT DdmDLL_SetFontTable(DDMHANDLE handle, DWORD size, const CHAR* list);
// Supported settings and named items.
DRV_EXPORT INT DdmDLL_GetSupportIDList(DDMHANDLE handle, DWORD kind, DWORD* size, WORD* count, WORD* buffer);
DRV_EXPORT INT DdmDLL_GetSupportNameList(DDMHANDLE handle, DWORD kind, DWORD* size, CHAR* buffer);
DRV_EXPORT INT DdmDLL_AccessibleData(DDMHANDLE handle, DWORD kind, const CHAR* name, DWORD reserved);
DRV_EXPORT INT DdmDLL_ApplyData(DDMHANDLE handle, DWORD kind, const CHAR* name, DWORD reserved);
DRV_EXPORT INT DdmDLL_DeleteData(DDMHANDLE handle, DWORD kind, const CHAR* name, DWORD reserved);
DRV_EXPORT INT DdmDLL_DeleteAllData(DDMHANDLE handle, DWORD kind);
// Settings images.
DRV_EXPORT INT DdmDLL_GetDDMSetting(DDMHANDLE handle, DWORD* size, void* buffer);
DRV_EXPORT INT DdmDLL_SetDDMSetting(DDMHANDLE handle, DWORD size, const void* image);
// Stored password text.
DRV_EXPORT INT DdmDLL_EncryptString(void* context, WORD method, DWORD reserved, const CHAR* source,
                                    WORD sourceSize, CHAR* target, WORD* targetSize);

typedef DDMHANDLE (*PFN_DdmDLL_Initialize)(LPCSTR);
typedef DDMHANDLE (*PFN_DdmDLL_InitializeEx)(LPCSTR, WORD);
typedef DDMHANDLE (*PFN_DdmDLL_InitializeExSpecialOne)(LPCSTR, WORD, INT*);
typedef INT (*PFN_DdmDLL_Handle)(DDMHANDLE);  // Termination, SaveData, SaveDataForUser
typedef INT (*PFN_DdmDLL_GetValue)(DDMHANDLE, WORD, DWORD*);
typedef INT (*PFN_DdmDLL_SetValue)(DDMHANDLE, WORD, DWORD);
typedef INT (*PFN_DdmDLL_GetStringData)(DDMHANDLE, WORD, CHAR*, DWORD*);
typedef INT (*PFN_DdmDLL_SetStringData)(DDMHANDLE, WORD, const CHAR*, DWORD);
typedef INT (*PFN_DdmDLL_GetLogFontData)(DDMHANDLE, WORD, LOGFONTA*, DWORD*);
typedef INT (*PFN_DdmDLL_SetLogFontData)(DDMHANDLE, WORD, const LOGFONTA*, DWORD);
typedef INT (*PFN_DdmDLL_ExtractDevmode)(DDMHANDLE, DWORD*, DEVMODEW*);
typedef INT (*PFN_DdmDLL_ExtractDevmodeEx)(DDMHANDLE, DWORD*, void*, DWORD, DWORD);
typedef INT (*PFN_DdmDLL_ReplaceDevmode)(DDMHANDLE, DWORD, const DEVMODEW*);
typedef INT (*PFN_DdmDLL_ReplaceDevmodeEx)(DDMHANDLE, DWORD, const void*, DWORD, DWORD);
typedef INT (*PFN_DdmDLL_GetBlock)(DDMHANDLE, DWORD*, void*);        // ExtractData, GetTMBData, GetDDMSetting
typedef INT (*PFN_DdmDLL_SetBlock)(DDMHANDLE, DWORD, const void*);   // ReplaceData, SetTMBData, SetDDMSetting
typedef INT (*PFN_DdmDLL_GetFontTable)(DDMHANDLE, DWORD*, CHAR*);
typedef INT (*PFN_DdmDLL_SetFontTable)(DDMHANDLE, DWORD, const CHAR*);
typedef INT (*PFN_DdmDLL_GetSupportIDList)(DDMHANDLE, DWORD, DWORD*, WORD*, WORD*);
typedef INT (*PFN_DdmDLL_GetSupportNameList)(DDMHANDLE, DWORD, DWORD*, CHAR*);
typedef INT (*PFN_DdmDLL_Item)(DDMHANDLE, DWORD, const CHAR*, DWORD);  // Accessible, Apply, Delete
typedef INT (*PFN_DdmDLL_DeleteAllData)(DDMHANDLE, DWORD);
typedef INT (*PFN_DdmDLL_EncryptString)(void*, WORD, DWORD, const CHAR*, WORD, CHAR*, WORD*);
