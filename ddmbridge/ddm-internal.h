// Private to ddmbridge: what its files share. The two back ends (the field
// map's, DdmTQ2x_*, and the printer escape's, DdmLumo_*), the conversions
// (DdmUtil_*), and the helpers that more than one file of a back end uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ddmbridge/ddmbridge.h"
#include "platform/platform.h"

// ------------------------------------------------------------------ bytes

// Little-endian numbers in foreign buffers, at places already checked.
inline WORD ddm_Load16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
inline DWORD ddm_Load32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}
inline void ddm_Store16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
inline void ddm_Store32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
// Whether n bytes at offset at lie inside size bytes (no overflow).
inline bool ddm_Fits(uint64_t size, uint64_t at, uint64_t n) { return at <= size && size - at >= n; }

// ----------------------------------------------------------------- memory

// Every buffer of a session is a zero-filled GlobalAlloc block, so its true
// size is known wherever a stored size may have gone stale.
void* ddm_Alloc(uint64_t bytes);  // null for 0 bytes, above 256 MiB, or without memory
void ddm_Free(void* block);       // null: nothing
DWORD ddm_BufferBytes(const void* block);  // 0 for null
// A copy of bytes in a new block; null on failure (or for size 0).
BYTE* ddm_Duplicate(const void* bytes, DWORD size);

// The record's 23 entry points in their order.
inline constexpr FARPROC DdmAccessRecord::*kDdmEntryPoints[] = {
    &DdmAccessRecord::getValue,         &DdmAccessRecord::getStringData,
    &DdmAccessRecord::getLogFontData,   &DdmAccessRecord::setValue,
    &DdmAccessRecord::setStringData,    &DdmAccessRecord::setLogFontData,
    &DdmAccessRecord::getUserSettingInfo, &DdmAccessRecord::setUserSettingInfo,
    &DdmAccessRecord::replaceDocProp,   &DdmAccessRecord::extractDocProp,
    &DdmAccessRecord::extractOneTime,   &DdmAccessRecord::queryStructSize,
    &DdmAccessRecord::getNameFromInfo,  &DdmAccessRecord::accessibleData,
    &DdmAccessRecord::applyData,        &DdmAccessRecord::deleteData,
    &DdmAccessRecord::setFaxAddressNum, &DdmAccessRecord::getFaxAddressNum,
    &DdmAccessRecord::enumDmaIdByTargetInfo, &DdmAccessRecord::getStringDataStrLength,
    &DdmAccessRecord::setStringDataStrLength, &DdmAccessRecord::extractDocPropEx,
    &DdmAccessRecord::extractOneTimeEx};
static_assert(sizeof kDdmEntryPoints / sizeof kDdmEntryPoints[0] == 23);

// ddm_Deliver: bytes into a caller's buffer by the interface's size rules:
// a null buffer with *size 0 asks for the size (-5 with *size = bytes); a
// null buffer with another size or a null size is -10; a buffer smaller
// than bytes is -5; else the copy and 1.
INT ddm_Deliver(const void* bytes, DWORD count, void* buffer, DWORD* size);

// An entry point of the record as its function type.
template <typename Pfn>
inline Pfn ddm_Proc(FARPROC proc) {
  return fieldmap_ProcAs<Pfn>(proc);
}

// ----------------------------------------------------------- conversions

DWORD DdmUtil_ConvertSizeDevmodeA(DWORD wideSize);
// Both take the sizes of both buffers: the private part (dmDriverExtra
// bytes) must fit each. 1, or 0.
INT DdmUtil_DevmodeWtoDevmodeA(const CHAR* deviceName, const DEVMODEW* source, DWORD sourceSize, DEVMODEA* target,
                               DWORD targetSize);
INT DdmUtil_DevmodeAtoDevmodeW(const CHAR* deviceName, const DEVMODEA* source, DWORD sourceSize, DEVMODEW* target,
                               DWORD targetSize);
// Allocated copies (GlobalFree); *length without the terminator. 1, or 0.
INT DdmUtil_MultiByteToWideChar(const CHAR* text, WCHAR** wide, DWORD* length, UINT codePage);
INT DdmUtil_WideCharToMultiByte(const WCHAR* text, CHAR** ansi, DWORD* length, UINT codePage);
UINT local_getValidCodePage(UINT codePage);
// Copies ANSI text into capacity bytes, always terminated, never splitting
// a double-byte character.
void ddm_CopyAnsi(CHAR* target, const CHAR* source, size_t capacity);

// ----------------------------------------------- field-map back end: data

// Private blocks kept in printer data: N_Dev, and TMBInfo / SPInfo.
constexpr int DDM_BLOCK_NDEV = 0;
constexpr int DDM_BLOCK_TMB = 1;
// The header length and payload length of a block of a driver version;
// false unless the header and the payload it names lie inside size bytes.
bool local_GetRegDataHeaderInfo(DWORD driverVersion, int shape, const BYTE* block, DWORD size, DWORD* headerLength,
                                DWORD* payloadLength);
// Bytes the devmode buffer and the printer-data buffer get at least: the
// field map reads them at fixed offsets without knowing their size.
constexpr DWORD DDM_DEVMODE_BUFFER_BYTES = DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES;
constexpr DWORD DDM_PRINTERDATA_BUFFER_BYTES = DMA_PRINTERDATA_BYTES;

// Frees everything a session record owns and the record (null: nothing).
void local_DeleteDdmAccessHandle(DdmAccessRecord* record);

// The list of a target kind (2, 3, 4, 5, 7), null for another kind.
DdmTargetList* local_ListOfKind(DdmAccessRecord* record, DWORD kind);
// Whether item i of a list counts (not marked deleted).
inline bool local_ItemLive(const DdmTargetList& list, DWORD i) { return list.flags[i] != DDM_ITEM_DELETED; }
void local_DeleteDdmdataList(DdmTargetList* list);
// The names of a kind's live items, NUL-separated with one more NUL;
// *count (may be null) gets their number. 1, -5 with *size, -10, -12.
INT local_GetSupportNameList(DdmAccessRecord* record, DWORD kind, DWORD* size, CHAR* buffer, DWORD* count);
INT local_ApplyData(DdmAccessRecord* record, DWORD kind, const CHAR* name);
INT local_DeleteAllData(DdmAccessRecord* record, DWORD kind);
// Fax data from fax data bytes (header then addresses): replaces the
// record's fax header and address list. 1, or 0.
INT local_InitializeFaxInfo(DdmAccessRecord* record, const BYTE* fax, DWORD size);
// The packed fax data (header + live addresses) in a new block, or null
// and 0 when there is none. false only when memory fails.
bool local_ExtractFaxInfo(DdmAccessRecord* record, BYTE** data, DWORD* size);
// The NonDevBlock behind the devmode copied into the N_Dev block, and the
// N_Dev payload put behind the devmode (a new devmode buffer).
bool local_ExtractNonDev_DevData(DdmAccessRecord* record);
bool local_ReplaceNonDev_DevData(DdmAccessRecord* record, const BYTE* nDev, DWORD nDevSize);

// ----------------------------------------------- field-map back end: API

DdmAccessRecord* DdmTQ2x_Initialize(LPCSTR printer);
DdmAccessRecord* DdmTQ2x_InitializeEx(LPCSTR printer, WORD mode);
INT DdmTQ2x_Termination(void* handle);
INT DdmTQ2x_SaveData(void* handle);
INT DdmTQ2x_SaveDataForUser(void* handle);
INT DdmTQ2x_GetValue(void* handle, WORD dmaid, DWORD* value);
INT DdmTQ2x_SetValue(void* handle, WORD dmaid, DWORD value);
INT DdmTQ2x_GetStringData(void* handle, WORD dmaid, CHAR* buffer, DWORD* size);
INT DdmTQ2x_SetStringData(void* handle, WORD dmaid, const CHAR* text, DWORD size);
INT DdmTQ2x_GetLogFontData(void* handle, WORD dmaid, LOGFONTA* buffer, DWORD* size);
INT DdmTQ2x_SetLogFontData(void* handle, WORD dmaid, const LOGFONTA* font, DWORD size);
INT DdmTQ2x_ExtractDevmode(void* handle, DWORD* size, DEVMODEW* buffer);
INT DdmTQ2x_ExtractDevmodeEx(void* handle, DWORD* size, void* buffer, DWORD flags, DWORD reserved);
INT DdmTQ2x_ReplaceDevmode(void* handle, DWORD size, const DEVMODEW* devmode);
INT DdmTQ2x_ReplaceDevmodeEx(void* handle, DWORD size, const void* devmode, DWORD flags, DWORD reserved);
INT DdmTQ2x_ExtractData(void* handle, DWORD* size, void* buffer);
INT DdmTQ2x_ReplaceData(void* handle, DWORD size, const void* image);
INT DdmTQ2x_GetTMBData(void* handle, DWORD* size, void* buffer);
INT DdmTQ2x_SetTMBData(void* handle, DWORD size, const void* data);
INT DdmTQ2x_GetFontTable(void* handle, DWORD* size, CHAR* buffer);
INT DdmTQ2x_SetFontTable(void* handle, DWORD size, const CHAR* list);
INT DdmTQ2x_GetSupportIDList(void* handle, DWORD kind, DWORD* size, WORD* count, WORD* buffer);
INT DdmTQ2x_GetSupportNameList(void* handle, DWORD kind, DWORD* size, CHAR* buffer);
INT DdmTQ2x_AccessibleData(void* handle, DWORD kind, const CHAR* name, DWORD reserved);
INT DdmTQ2x_ApplyData(void* handle, DWORD kind, const CHAR* name, DWORD reserved);
INT DdmTQ2x_DeleteData(void* handle, DWORD kind, const CHAR* name, DWORD reserved);
INT DdmTQ2x_DeleteAllData(void* handle, DWORD kind);
INT DdmTQ2x_GetDDMSetting(void* handle, DWORD* size, void* buffer);
INT DdmTQ2x_SetDDMSetting(void* handle, DWORD size, const void* image);

// ------------------------------------------------------- escape back end

// Whether size bytes hold a well-formed settings block: size = 8 + 12 x
// rows + data size, every row of kind 1-3 with its slot inside the data area.
bool local_CheckSettingsBlock(const BYTE* block, uint64_t size);
// The size of a checked block, from its own header.
DWORD local_SettingsBlockBytes(const BYTE* block);
// The largest item the escape back end takes from a driver.
constexpr DWORD DDM_PEER_ITEM_MAX_BYTES = 16u * 1024u * 1024u;

INT ddmExtEscape(HDC dc, WORD type, WORD item, DWORD* length, void* data, INT argument);
INT ddmExtEscape_NoticeOnly(HDC dc, WORD notice, INT argument);
INT ddmExtEscape_QueryDataSize(HDC dc, WORD item, DWORD* size, INT argument);
INT ddmExtEscape_ReceiveData(HDC dc, WORD item, DWORD length, void* data, INT argument);
INT ddmExtEscape_SendData(HDC dc, WORD item, DWORD length, const void* data, INT argument);

DdmLumoHandle* DdmLumo_Initialize(LPCSTR printer, BOOL exclusive);
DdmLumoHandle* DdmLumo_InitializeEx(LPCSTR printer, WORD mode, BOOL exclusive, INT* result);
INT DdmLumo_Termination(void* handle);
INT DdmLumo_SaveData(void* handle);
INT DdmLumo_SaveDataForUser(void* handle);
INT DdmLumo_GetValue(void* handle, WORD dmaid, DWORD* value);
INT DdmLumo_SetValue(void* handle, WORD dmaid, DWORD value);
INT DdmLumo_GetStringData(void* handle, WORD dmaid, CHAR* buffer, DWORD* size);
INT DdmLumo_SetStringData(void* handle, WORD dmaid, const CHAR* text, DWORD size);
INT DdmLumo_GetLogFontData(void* handle, WORD dmaid, LOGFONTA* buffer, DWORD* size);
INT DdmLumo_SetLogFontData(void* handle, WORD dmaid, const LOGFONTA* font, DWORD size);
INT DdmLumo_ExtractDevmode(void* handle, DWORD* size, DEVMODEW* buffer);
INT DdmLumo_ExtractDevmodeEx(void* handle, DWORD* size, void* buffer, DWORD flags, DWORD reserved);
INT DdmLumo_ReplaceDevmode(void* handle, DWORD size, const DEVMODEW* devmode);
INT DdmLumo_ReplaceDevmodeEx(void* handle, DWORD size, const void* devmode, DWORD flags, DWORD reserved);
INT DdmLumo_ExtractData(void* handle, DWORD* size, void* buffer);
INT DdmLumo_ReplaceData(void* handle, DWORD size, const void* image);
INT DdmLumo_GetTMBData(void* handle, DWORD* size, void* buffer);
INT DdmLumo_SetTMBData(void* handle, DWORD size, const void* data);
INT DdmLumo_GetFontTable(void* handle, DWORD* size, CHAR* buffer);
INT DdmLumo_SetFontTable(void* handle, DWORD size, const CHAR* list);
INT DdmLumo_GetSupportIDList(void* handle, DWORD kind, DWORD* size, WORD* count, WORD* buffer);
INT DdmLumo_GetSupportNameList(void* handle, DWORD kind, DWORD* size, CHAR* buffer);
INT DdmLumo_AccessibleData(void* handle, DWORD kind, const CHAR* name, DWORD reserved);
INT DdmLumo_ApplyData(void* handle, DWORD kind, const CHAR* name, DWORD reserved);
INT DdmLumo_DeleteData(void* handle, DWORD kind, const CHAR* name, DWORD reserved);
INT DdmLumo_DeleteAllData(void* handle, DWORD kind);
INT DdmLumo_GetDDMSetting(void* handle, DWORD* size, void* buffer);
INT DdmLumo_SetDDMSetting(void* handle, DWORD size, const void* image);
