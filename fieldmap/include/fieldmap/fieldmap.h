// The devmode field map's public interface: the exports of fieldmap32.dll /
// fieldmap64.dll, their function-pointer types for modules that bind them by
// name, the result codes, the access record of the driver-data interface
// library and the per-user settings record.
//
// Nobody links the field map: load it by file name and fetch each export with
// GetProcAddress, using the PFN_* types below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi-types.h"
#include "platform/wintypes.h"

typedef WORD DDMID;  // setting identifier of the driver
typedef WORD DMAID;  // setting identifier of the outward DMA_* interface

// Sizes of the three areas a setting can live in.
#define DMA_DEVMODE_BYTES 1568u      // DriverDevmode: DEVMODEW + private part
#define DMA_NONDEV_BYTES 3888u       // NonDevBlock, directly behind the devmode
#define DMA_PRINTERDATA_BYTES 5312u  // PrinterDataBuffer

// Result bits of dma_GetValue / dma_SetValue.
#define DMA_RC_OK 0
#define DMA_RC_NO_RANGE 1    // the DDMID lies in no range of the field map
#define DMA_RC_BAD_TYPE 2    // the type is neither the storage nor the exposed type
#define DMA_RC_TOO_LONG 4    // text or font too long for the field or the size given
#define DMA_RC_BAD_SIZE 8    // the size does not match the type's data size
#define DMA_RC_NOT_FOUND 16  // no field, null pointer, bad type, coupled step failed

// Results of the DMA_* exports.
#define DMA_SUCCESS 1
#define DMA_ERR_NO_ID (-1)       // the DMAID converts to no DDMID
#define DMA_ERR_STRING (-2)      // the field is text: use the string operations
#define DMA_ERR_KIND (-3)        // the field is not of the kind the call handles
#define DMA_ERR_MORE_DATA (-5)   // buffer too small, or a size was asked for
#define DMA_ERR_TOO_LONG (-6)    // the value does not fit the field
#define DMA_ERR_LOGFONT (-7)     // the field is a font: use the font operations
#define DMA_ERR_FAILED (-10)     // any other failure

// A list of named items of one kind (stamps, paper margins, fax senders, fax
// addresses) in the driver-data interface library's session record: count
// items of itemSize bytes back to back, and one flag byte per item.
#define DDM_ITEM_PRESENT 1  // flag: the item is there
#define DDM_ITEM_DELETED 2  // flag: marked deleted; skipped, removed at the next save
struct DdmTargetList {
  DWORD count;
  DWORD itemSize;
  BYTE* flags;
  BYTE* items;
};

// The session record of the driver-data interface library, also the handle
// it passes as first argument of every DMA_* export. The field map reads the
// driver name and the two buffer pointers; the optional entry points (which
// this field map does not export) work on the item lists and blocks behind
// them. The record is allocated zero-filled and owned by the library.
struct DdmAccessRecord {
  WORD devmodeVersion;      // first word of the devmode's private part
  WORD printerDataVersion;  // the word at byte 2 of the PrinterDataBuffer
  CHAR printerName[260];    // ANSI
  CHAR driverName[260];     // ANSI; becomes the model name of a user record
  void* devmode;            // DriverDevmode followed by the NonDevBlock
  void* printerData;        // PrinterDataBuffer
  DWORD libraryVersion;     // 0x01010009
  DWORD recordSize;         // sizeof(DdmAccessRecord)
  BYTE* faxHeader;          // DMA_QueryStructSize(6) bytes, or null
  DdmTargetList faxAddresses;   // kind 5
  DdmTargetList paperMargins;   // kind 4
  DdmTargetList stamps;         // kind 2
  DdmTargetList faxSenders;     // kind 3
  DdmTargetList faxSenders2;    // kind 7
  WORD openMode;            // 0 administrator, 1 current user
  WORD reserved;
  DWORD driverVersion;      // 0, 2 or 3
  DWORD devmodeSize;        // without the NonDevBlock behind it
  DWORD printerDataSize;
  BYTE* nDev;               // the N_Dev block: header, NonDevBlock, fax data
  DWORD nDevSize;
  BYTE* tmbInfo;            // null when the printer has none
  DWORD tmbInfoSize;
  BYTE* fontTable;          // font substitution list, null when none
  DWORD fontTableSize;
  CHAR* oneTimeFile;        // the one-time data file, null until made
  HMODULE fieldMap;
  // The field map's entry points in this order; an absent optional one is null.
  FARPROC getValue;
  FARPROC getStringData;
  FARPROC getLogFontData;
  FARPROC setValue;
  FARPROC setStringData;
  FARPROC setLogFontData;
  FARPROC getUserSettingInfo;
  FARPROC setUserSettingInfo;
  FARPROC replaceDocProp;
  FARPROC extractDocProp;
  FARPROC extractOneTime;
  FARPROC queryStructSize;
  FARPROC getNameFromInfo;
  FARPROC accessibleData;
  FARPROC applyData;
  FARPROC deleteData;
  FARPROC setFaxAddressNum;
  FARPROC getFaxAddressNum;
  FARPROC enumDmaIdByTargetInfo;
  FARPROC getStringDataStrLength;
  FARPROC setStringDataStrLength;
  FARPROC extractDocPropEx;
  FARPROC extractOneTimeEx;
  void* userSettings;       // the user record as the field map last made it
  DWORD userSettingsSize;
  BYTE* spInfo;             // null when the printer has none
  DWORD spInfoSize;
};
static_assert(offsetof(DdmAccessRecord, printerName) == 4);
static_assert(offsetof(DdmAccessRecord, driverName) == 264);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(DdmTargetList) == 16);
static_assert(sizeof(DdmAccessRecord) == 780);
static_assert(offsetof(DdmAccessRecord, devmode) == 524);
static_assert(offsetof(DdmAccessRecord, printerData) == 528);
static_assert(offsetof(DdmAccessRecord, libraryVersion) == 532);
static_assert(offsetof(DdmAccessRecord, recordSize) == 536);
static_assert(offsetof(DdmAccessRecord, faxHeader) == 540);
static_assert(offsetof(DdmAccessRecord, faxAddresses) == 544);
static_assert(offsetof(DdmAccessRecord, paperMargins) == 560);
static_assert(offsetof(DdmAccessRecord, stamps) == 576);
static_assert(offsetof(DdmAccessRecord, faxSenders) == 592);
static_assert(offsetof(DdmAccessRecord, faxSenders2) == 608);
static_assert(offsetof(DdmAccessRecord, openMode) == 624);
static_assert(offsetof(DdmAccessRecord, reserved) == 626);
static_assert(offsetof(DdmAccessRecord, driverVersion) == 628);
static_assert(offsetof(DdmAccessRecord, devmodeSize) == 632);
static_assert(offsetof(DdmAccessRecord, printerDataSize) == 636);
static_assert(offsetof(DdmAccessRecord, nDev) == 640);
static_assert(offsetof(DdmAccessRecord, nDevSize) == 644);
static_assert(offsetof(DdmAccessRecord, tmbInfo) == 648);
static_assert(offsetof(DdmAccessRecord, tmbInfoSize) == 652);
static_assert(offsetof(DdmAccessRecord, fontTable) == 656);
static_assert(offsetof(DdmAccessRecord, fontTableSize) == 660);
static_assert(offsetof(DdmAccessRecord, oneTimeFile) == 664);
static_assert(offsetof(DdmAccessRecord, fieldMap) == 668);
static_assert(offsetof(DdmAccessRecord, getValue) == 672);
static_assert(offsetof(DdmAccessRecord, extractOneTimeEx) == 672 + 22 * 4);
static_assert(offsetof(DdmAccessRecord, userSettings) == 764);
static_assert(offsetof(DdmAccessRecord, userSettingsSize) == 768);
static_assert(offsetof(DdmAccessRecord, spInfo) == 772);
static_assert(offsetof(DdmAccessRecord, spInfoSize) == 776);
#else
static_assert(sizeof(DdmTargetList) == 24);
static_assert(sizeof(DdmAccessRecord) == 976);
static_assert(offsetof(DdmAccessRecord, devmode) == 528);
static_assert(offsetof(DdmAccessRecord, printerData) == 536);
static_assert(offsetof(DdmAccessRecord, faxAddresses) == 560);
static_assert(offsetof(DdmAccessRecord, openMode) == 680);
static_assert(offsetof(DdmAccessRecord, fieldMap) == 752);
static_assert(offsetof(DdmAccessRecord, getValue) == 760);
static_assert(offsetof(DdmAccessRecord, spInfo) == 960);
#endif

// The per-user settings record, version 3 (980 bytes, little-endian). Every
// item is a field of the PrinterDataBuffer; texts are NUL-terminated WCHAR
// strings, the password items hold protected text.
#define USERSETTING_VERSION 3
#define USERSETTING_V3_BYTES 980u
#define USERSETTING_V2_BYTES 556u
#define USERSETTING_V1_BYTES 484u

struct UserSettingInfoRecord {
  WORD version;             // 3 (an up-converted record keeps its old word)
  WORD headerId200B;        // DDMID 0x200B
  WORD headerId200C;        // DDMID 0x200C
  WORD headerId1411;        // DDMID 0x1411
  WCHAR modelName[32];      // the driver name
  WORD docPartBytes;        // 354 when built by the settings library
  WCHAR doc1409[25];        // 0x1409
  WCHAR doc140A[5];         // 0x140A
  WORD doc141A;             // 0x141A
  WCHAR doc141B[129];       // 0x141B
  WCHAR doc1427[17];        // 0x1427, password
  WORD prnPartBytes;        // 548 when built by the settings library
  WORD reserved1;
  WCHAR prn141E[33];        // 0x141E
  WCHAR prn141C[13];        // 0x141C
  WCHAR prn1429[17];        // 0x1429, password
  WCHAR prn142F[33];        // 0x142F
  BYTE prn142D;             // 0x142D
  BYTE reserved2[3];
  DWORD prn1431;            // 0x1431, flag word
  DWORD prn1433;            // 0x1433, flag word
  DWORD prn1435;            // 0x1435, flag word
  WORD prn143A;             // 0x143A
  WCHAR prn1436[33];        // 0x1436
  WCHAR prn1437[17];        // 0x1437, password
  WCHAR prn1438[33];        // 0x1438
  WCHAR prn143C[25];        // 0x143C
  WCHAR prn143E[17];        // 0x143E, password
  BYTE prn143F;             // 0x143F
  BYTE reserved3;
  WCHAR prn1440[25];        // 0x1440
  WCHAR prn1441[17];        // 0x1441, password
  WORD reserved4;
};
static_assert(sizeof(UserSettingInfoRecord) == USERSETTING_V3_BYTES);
static_assert(offsetof(UserSettingInfoRecord, modelName) == 8);
static_assert(offsetof(UserSettingInfoRecord, docPartBytes) == 72);
static_assert(offsetof(UserSettingInfoRecord, doc1409) == 74);
static_assert(offsetof(UserSettingInfoRecord, doc140A) == 124);
static_assert(offsetof(UserSettingInfoRecord, doc141A) == 134);
static_assert(offsetof(UserSettingInfoRecord, doc141B) == 136);
static_assert(offsetof(UserSettingInfoRecord, doc1427) == 394);
static_assert(offsetof(UserSettingInfoRecord, prnPartBytes) == 428);
static_assert(offsetof(UserSettingInfoRecord, prn141E) == 432);
static_assert(offsetof(UserSettingInfoRecord, prn141C) == 498);
static_assert(offsetof(UserSettingInfoRecord, prn1429) == 524);
static_assert(offsetof(UserSettingInfoRecord, prn142F) == 558);
static_assert(offsetof(UserSettingInfoRecord, prn142D) == 624);
static_assert(offsetof(UserSettingInfoRecord, prn1431) == 628);
static_assert(offsetof(UserSettingInfoRecord, prn1433) == 632);
static_assert(offsetof(UserSettingInfoRecord, prn1435) == 636);
static_assert(offsetof(UserSettingInfoRecord, prn143A) == 640);
static_assert(offsetof(UserSettingInfoRecord, prn1436) == 642);
static_assert(offsetof(UserSettingInfoRecord, prn1437) == 708);
static_assert(offsetof(UserSettingInfoRecord, prn1438) == 742);
static_assert(offsetof(UserSettingInfoRecord, prn143C) == 808);
static_assert(offsetof(UserSettingInfoRecord, prn143E) == 858);
static_assert(offsetof(UserSettingInfoRecord, prn143F) == 892);
static_assert(offsetof(UserSettingInfoRecord, prn1440) == 894);
static_assert(offsetof(UserSettingInfoRecord, prn1441) == 944);
static_assert(offsetof(UserSettingInfoRecord, reserved4) == 978);

// Version 2: the first 556 bytes of version 3 (it ends inside the 0x1429 text).
struct UserSettingInfoRecordV2 {
  WORD version;  // 2
  BYTE sameAsVersion3[USERSETTING_V2_BYTES - 2];
};
static_assert(sizeof(UserSettingInfoRecordV2) == USERSETTING_V2_BYTES);

// Version 1: only these parts are carried over; the bytes between are unused.
struct UserSettingInfoRecordV1 {
  WORD version;           // 1
  BYTE unused[70];
  WCHAR text141E[33];     // 72, becomes 0x141E
  WCHAR text141C[13];     // 138, becomes 0x141C
  WCHAR text1409[25];     // 164, becomes 0x1409
  WCHAR text140A[5];      // 214, becomes 0x140A
  WORD word141A;          // 224, becomes 0x141A
  WCHAR text141B[129];    // 226, becomes 0x141B
};
static_assert(sizeof(UserSettingInfoRecordV1) == USERSETTING_V1_BYTES);
static_assert(offsetof(UserSettingInfoRecordV1, text141E) == 72);
static_assert(offsetof(UserSettingInfoRecordV1, text141C) == 138);
static_assert(offsetof(UserSettingInfoRecordV1, text1409) == 164);
static_assert(offsetof(UserSettingInfoRecordV1, text140A) == 214);
static_assert(offsetof(UserSettingInfoRecordV1, word141A) == 224);
static_assert(offsetof(UserSettingInfoRecordV1, text141B) == 226);

// Value convention of the two DDMID exports. For fixed-size types the value
// buffer holds the number. For type 6 (text) and 9 (LOGFONTW) dma_GetValue
// hands out the field's offset inside its area (pointer-sized), and
// dma_SetValue expects the value buffer to hold a pointer to the caller's
// WCHAR text or LOGFONTW. The value buffer of dma_GetValue must hold at least
// 4 bytes, 8 in the 64-bit build.

// dma_GetValue: reads one setting by DDMID.
// devmode/printerData: the area buffers (may be null when not needed); type,
// size, value: out (null: 16); area: out, may be null. Returns DMA_RC_* bits.
DRV_EXPORT WORD dma_GetValue(WORD ddmid, void* devmode, void* printerData, WORD* type,
                             DWORD* size, void* value, WORD* area);
// dma_SetValue: writes one setting by DDMID, keeping coupled fields in step.
// type: storage or exposed type; size: its data size (text: the caller's
// buffer bytes); value: the new value (null: 16). Returns DMA_RC_* bits.
// A text (type 6) or font (type 9) value is passed as a pointer to a pointer
// to the WCHAR text or LOGFONTW, never as the text itself: value points at a
// pointer-sized slot holding the address, the same size as the offset
// dma_GetValue hands out for these types. The driver-data library and
// outside callers depend on this form.
DRV_EXPORT WORD dma_SetValue(WORD ddmid, void* devmode, void* printerData, WORD type,
                             DWORD size, const void* value);

// The DMA_* exports: the access record first, a DMAID second; each answers
// DMA_SUCCESS or one of the DMA_ERR_* codes. Texts are ANSI in the system's
// ANSI code page; password DMAIDs (0x9001-0x9008) are written only.
// A null buffer with *length / *size 0 asks for the size needed (answer -5).
DRV_EXPORT LONG DMA_GetValue(const DdmAccessRecord* record, WORD dmaid, LONG* value);
DRV_EXPORT LONG DMA_SetValue(const DdmAccessRecord* record, WORD dmaid, DWORD value);
DRV_EXPORT LONG DMA_GetStringData(const DdmAccessRecord* record, WORD dmaid, CHAR* buffer,
                                  DWORD* length);
DRV_EXPORT LONG DMA_SetStringData(const DdmAccessRecord* record, WORD dmaid, const CHAR* text,
                                  DWORD length);
DRV_EXPORT LONG DMA_GetLogFontData(const DdmAccessRecord* record, WORD dmaid, LOGFONTA* buffer,
                                   DWORD* size);
DRV_EXPORT LONG DMA_SetLogFontData(const DdmAccessRecord* record, WORD dmaid, const LOGFONTA* font,
                                   DWORD size);
DRV_EXPORT LONG DMA_GetUserSettingInfo(const DdmAccessRecord* record, void* userRecord,
                                       DWORD* size);
DRV_EXPORT LONG DMA_SetUserSettingInfo(const DdmAccessRecord* record, const void* userRecord,
                                       DWORD size);

typedef WORD (*PFN_dma_GetValue)(WORD, void*, void*, WORD*, DWORD*, void*, WORD*);
typedef WORD (*PFN_dma_SetValue)(WORD, void*, void*, WORD, DWORD, const void*);
typedef LONG (*PFN_DMA_GetValue)(const DdmAccessRecord*, WORD, LONG*);
typedef LONG (*PFN_DMA_SetValue)(const DdmAccessRecord*, WORD, DWORD);
typedef LONG (*PFN_DMA_GetStringData)(const DdmAccessRecord*, WORD, CHAR*, DWORD*);
typedef LONG (*PFN_DMA_SetStringData)(const DdmAccessRecord*, WORD, const CHAR*, DWORD);
typedef LONG (*PFN_DMA_GetLogFontData)(const DdmAccessRecord*, WORD, LOGFONTA*, DWORD*);
typedef LONG (*PFN_DMA_SetLogFontData)(const DdmAccessRecord*, WORD, const LOGFONTA*, DWORD);
typedef LONG (*PFN_DMA_GetUserSettingInfo)(const DdmAccessRecord*, void*, DWORD*);
typedef LONG (*PFN_DMA_SetUserSettingInfo)(const DdmAccessRecord*, const void*, DWORD);

// fieldmap_ProcAs: a GetProcAddress result as one of the PFN_* types above
// (through void*, as the compiler warns on a direct function-type cast).
template <typename Pfn>
inline Pfn fieldmap_ProcAs(FARPROC proc) {
  return reinterpret_cast<Pfn>(reinterpret_cast<void*>(proc));
}
