// Apply-time fix-ups and the devmode merge: settings stored twice (a public
// devmode field and a private setting) are brought into line, and the public
// fields (and, for this driver's own devmodes, the private part) of a source
// devmode are taken into a target devmode.
//
// Every fix-up answers 0 as soon as a read or write fails, 1 otherwise.
// Devmodes that come from outside are only ever read through a zero-filled
// copy of at most their dmSize + dmDriverExtra bytes (dm_CopyOutsideDevmode).
#pragma once

#include <cstddef>
#include <span>

#include "common/ddm-types.h"

struct DdmSession;

// dmFields bits the fix-ups and the merge use.
constexpr DWORD DM_FIELD_ORIENTATION = 0x1;
constexpr DWORD DM_FIELD_PAPERSIZE = 0x2;
constexpr DWORD DM_FIELD_PAPERDIMS = 0xC;  // DM_PAPERLENGTH | DM_PAPERWIDTH
constexpr DWORD DM_FIELD_SCALE = 0x10;
constexpr DWORD DM_FIELD_COPIES = 0x100;
constexpr DWORD DM_FIELD_QUALITY_Y = 0x2400;  // DM_PRINTQUALITY | DM_YRESOLUTION
constexpr DWORD DM_FIELD_COLOR = 0x800;
constexpr DWORD DM_FIELD_PAPER_ANY = 0x1000E;  // size, length, width, form name
constexpr DWORD DM_FIELD_ICMMETHOD = 0x800000;

// Operations of the merge.
constexpr WORD DM_MERGE_MODEL = 2;      // values checked against the model
constexpr WORD DM_MERGE_PLAUSIBLE = 16; // values checked for plausible public values

// Bytes of the public part and of the private part of the exchanged form.
constexpr DWORD DM_PUBLIC_BYTES = 220;
constexpr DWORD DM_PRIVATE_BYTES = 1348;

// dm_CopyOutsideDevmode: a zero-filled copy of a devmode that came from
// outside: its dmSize + dmDriverExtra bytes (read from bytes 68-71, which
// every devmode has), never more than copy.size(). source: the caller's
// devmode (null: nothing is read). Returns the bytes copied, 0 for null.
size_t dm_CopyOutsideDevmode(const DriverDevmode* source, std::span<std::byte> copy);

// dm_SetOwnSizes: dmSize and dmDriverExtra (bytes 68-71) set to this
// driver's own 220 and 1348, so that a devmode the driver hands out
// describes exactly the 1568 bytes it wrote, whatever its source claimed.
// devmode: the driver's devmode (null: nothing happens).
void dm_SetOwnSizes(DriverDevmode* devmode);

// dm_GetNumber: a numeric setting as a 32-bit number (val_GetInt of its
// type). Returns 1, or 0 (*out 0) for a failed read or a text or font.
BOOL dm_GetNumber(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG* out);

// dm_SetNumber: writes a number into a numeric setting in the setting's own
// type and size. Returns 1, or 0 for a failed read or write or a text.
BOOL dm_SetNumber(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG value);

// dm_CopySetting: reads fromId of the source buffers and writes it into toId
// of the target buffers: a number in toId's own type, a text or font as it
// is. Returns 1, or 0 for a failed read or write.
BOOL dm_CopySetting(DDMID fromId, DriverDevmode* sourceDevmode, PrinterDataBuffer* sourcePrinterData, DDMID toId,
                    DriverDevmode* targetDevmode, PrinterDataBuffer* targetPrinterData);

// ---------------------------------------------------------------- fix-ups

// ddm_SyncScaleField: DM_SCALE in dmFields set when bit flag 1324 is 1,
// cleared otherwise. Returns 1 or 0.
BOOL ddm_SyncScaleField(DriverDevmode* devmode);

// ddm_SyncPaperDimFields: DM_PAPERLENGTH | DM_PAPERWIDTH in dmFields set when
// bit flag 1331 is 1, cleared otherwise. Returns 1 or 0.
BOOL ddm_SyncPaperDimFields(DriverDevmode* devmode);

// ddm_SyncGroupMask: setting 273 becomes the mask of the non-zero member
// settings (flag 1314 at 1: bits 1, 2, 4 for 275/279/283, 276/280/284,
// 277/281/285; else 7 for any of 274, 278, 282). Returns 1 or 0.
BOOL ddm_SyncGroupMask(DriverDevmode* devmode, PrinterDataBuffer* printerData);

// ddm_SyncTrueTypeOption: fromId 17: setting 292 from dmTTOption (1 -> 1,
// else 2 when 292 was not 0, else 0); any other fromId: dmTTOption from 292
// (1 -> 1, else 3). Returns 1 or 0.
BOOL ddm_SyncTrueTypeOption(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID fromId);

// ddm_SyncIcmMethod: dmICMMethod 2 when setting 293 is 3, else 1; then
// DM_ICMMETHOD is set in dmFields. Returns 1 or 0.
BOOL ddm_SyncIcmMethod(DriverDevmode* devmode, PrinterDataBuffer* printerData);

// ddm_SyncColorField: dmColor 1 when setting 345 is 1, else 2; then DM_COLOR
// is set in dmFields. Returns 1 or 0.
BOOL ddm_SyncColorField(DriverDevmode* devmode, PrinterDataBuffer* printerData);

// ddm_SyncTraySource: when setting 457 is not 0 and setting fromId differs
// from constant, toId receives fromId's value in toId's own type and size.
// Returns 1 (also when nothing is done) or 0.
BOOL ddm_SyncTraySource(DriverDevmode* devmode, PrinterDataBuffer* printerData, LONG constant, DDMID fromId,
                        DDMID toId);

// ddm_SyncDefaultSource: the driver's tray 265, unless it holds 258, into
// dmDefaultSource (ddm_SyncTraySource(258, 265, 13)). Returns 1 or 0.
BOOL ddm_SyncDefaultSource(DriverDevmode* devmode, PrinterDataBuffer* printerData);

// ------------------------------------------------------------------ merge

// ddm_IsOwnDevmode: whether settings 2, 4, 5, 258 and 259 all pass the model
// check (dmSpecVersion 0x401, a known dmSize, dmDriverExtra 1348, the private
// stamp 8546, this model's name). Returns 1, or 0 (null devmode too).
BOOL ddm_IsOwnDevmode(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData);

// ddm_CheckPublicField: 0 for 22-25 when the devmode's dmSize is at most 211;
// the item check (operation) for 7, 11, 12, 13, 15, 16, 17, 18, 22 and 23;
// 1 for every other DDMID.
BOOL ddm_CheckPublicField(DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id,
                          WORD operation);

// ddm_MergeResolution: operation 2: the source's setting 14 when it is one of
// the model's options; operation 16: the source's dmPrintQuality, when above
// 0, into the target's dmPrintQuality and dmYResolution. After a write
// DM_PRINTQUALITY | DM_YRESOLUTION is set in the target. Returns 1 (also when
// nothing is taken), 0 for another operation or a failed read or write.
BOOL ddm_MergeResolution(DdmSession* session, DriverDevmode* target, DriverDevmode* source,
                         PrinterDataBuffer* printerData, WORD operation);

// ddm_ResolveConstraints: paper (when fieldMask & sourceFields has 0x1000E),
// resolution (0x2400), then the TrueType, colour, scale, tray and ICM
// fix-ups on the target; stops at the first failure. Returns 1 or 0.
BOOL ddm_ResolveConstraints(DdmSession* session, DriverDevmode* target, DriverDevmode* source,
                            PrinterDataBuffer* printerData, HANDLE printer, DWORD fieldMask, DWORD sourceFields,
                            WORD operation);

// ddm_MergeDevmode: takes the public fields (own devmodes: also the private
// part) of source into target, resolves the pairs and applies the
// configuration file's enforced rules. source is read through a zero-filled
// copy (null source: 1, nothing changed but the rules are not applied either).
// operation: 2 or 16. Returns 1, or 0 for a null target or printer data or a
// failed step.
BOOL ddm_MergeDevmode(DdmSession* session, DriverDevmode* target, const DriverDevmode* source,
                      PrinterDataBuffer* printerData, HANDLE printer, WORD operation);
