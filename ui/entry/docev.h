// The document events of the user-interface module: the job context kept
// per printer handle between the events of a device context, the devmode
// handed to the system when a device context is made or reset, and the
// settings exchange with the graphics module through its private escapes.
#pragma once

#include "common/ddm-types.h"
#include "common/pesc.h"
#include "platform/platform.h"

struct DdmSession;
struct DriverDevmode;
struct PrinterDataBuffer;

// Document event codes.
constexpr int DOCEV_CREATEDCPRE = 1;
constexpr int DOCEV_CREATEDCPOST = 2;
constexpr int DOCEV_RESETDCPRE = 3;
constexpr int DOCEV_RESETDCPOST = 4;
constexpr int DOCEV_STARTDOCPRE = 5;
constexpr int DOCEV_STARTPAGE = 6;
constexpr int DOCEV_ENDPAGE = 7;
constexpr int DOCEV_ENDDOCPRE = 8;
constexpr int DOCEV_ABORTDOC = 9;
constexpr int DOCEV_DELETEDC = 10;
constexpr int DOCEV_ESCAPE = 11;
constexpr int DOCEV_ENDDOCPOST = 12;
constexpr int DOCEV_STARTDOCPOST = 13;

// Results of the event handlers.
constexpr int DOCEV_OK = 1;
constexpr int DOCEV_NOT_HANDLED = 0;
constexpr int DOCEV_FAIL = -1;

constexpr DWORD DOCEV_NAME_CHARS = 261;  // 260 and a terminator
constexpr DWORD DOCEV_USER_CHARS = 257;
constexpr DWORD DOCEV_MARGIN_BLOCK_BYTES = 10;
constexpr WORD DOCEV_DEFAULT_MARGIN = 46;

// The prepared job headers a context keeps: the block's bytes (GlobalAlloc),
// laid out as common/pesc.h describes, and its size, all of which is sent.
struct PjlHeaderBlock {
  BYTE* bytes;
  DWORD size;
};

// One printer handle's job context, allocated zero-filled. The devmode is
// the job's full settings, a copy of the graphics module's.
struct JobEventContext {
  HANDLE printer;
  HMODULE module;  // this module loaded once more while the context lives
  DWORD documentEventFlag;
  DWORD faxJob;
  DWORD documentStarted;
  DWORD sharedWarningConfirmed;
  alignas(8) BYTE devmode[PESC_SETTINGS_BYTES];
  alignas(8) BYTE printerData[PESC_OPTION_BLOCK_BYTES];
  WCHAR documentName[DOCEV_NAME_CHARS];
  WCHAR userName[DOCEV_USER_CHARS];
  BYTE stampText[PESC_STAMP_BYTES];
  PjlHeaderBlock* headerBlock;
  DWORD faxDataSize;
  BYTE* faxData;
  BYTE escapeState[PESC_ESCAPE_STATE_BYTES];
  JobEventContext* next;
  // The tray block of the job's last page and the paper setting it is for:
  // the form's driver paper and its margins are read once per job and paper.
  DWORD pageBlockKept;
  LONG pagePaper;
  LONG pagePerUser;
  WORD pageBlock[5];
};

inline DriverDevmode* docev_Devmode(JobEventContext* context) {
  return reinterpret_cast<DriverDevmode*>(context->devmode);
}
inline PrinterDataBuffer* docev_PrinterData(JobEventContext* context) {
  return reinterpret_cast<PrinterDataBuffer*>(context->printerData);
}

// ------------------------------------------------------------ settings

// docev_ReadNumber: a number setting of the buffers (printerData may be
// null for settings of the devmode). Returns true with *value.
bool docev_ReadNumber(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, LONG* value);
// docev_WriteNumber: writes value in the setting's own type. Returns true
// when written.
bool docev_WriteNumber(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, LONG value);

// ------------------------------------------------------------ contexts

// docev_InitLock / docev_DeleteLock: the lock of the context list, made at
// module attach and deleted at detach, so it lives as long as any thread
// can reach the list.
void docev_InitLock(void);
void docev_DeleteLock(void);

// docev_CreateContext: a new context for the printer at the head of the
// list, this module loaded once more for it. Null without memory.
JobEventContext* docev_CreateContext(HANDLE printer);
// docev_FindContext: the newest context of the printer, or null.
JobEventContext* docev_FindContext(HANDLE printer);
// docev_DeleteContext: unlinks and frees the newest context of the
// printer. Always 1 (also when there is none).
int docev_DeleteContext(HANDLE printer);
// docev_ClearJobData: frees the header block and the fax data of a context
// and clears their pointers. Always 1 (null: nothing).
int docev_ClearJobData(JobEventContext* context);
// docev_ContextCount: the contexts in the list (tests).
DWORD docev_ContextCount(void);

// ------------------------------------------------------------ devmodes

// docev_PrepareDevmode: the devmode handed out at CREATEDCPRE or
// RESETDCPRE into *out (null: Windows keeps the application's). appDevmode
// may be null. Returns 1, or -1 (nothing handed out).
int docev_PrepareDevmode(HANDLE printer, const DEVMODEW* appDevmode, DEVMODEW** out);
// docev_MergeDevmode: the printer's default devmode and printer data, the
// application's devmode merged into them. merged: 5,456 bytes;
// printerData: 5,312 bytes. Returns 1, or -1.
int docev_MergeDevmode(HANDLE printer, DdmSession* session, const DEVMODEW* appDevmode, DriverDevmode* merged,
                       PrinterDataBuffer* printerData);
// docev_AppendMarginBlock: what is handed out for the merged devmode (see
// docev_PrepareDevmode). Always 1.
int docev_AppendMarginBlock(HANDLE printer, DdmSession* session, DriverDevmode* merged,
                            PrinterDataBuffer* printerData, DEVMODEW** out);
// docev_ApplyMonochromeRequest: an application's monochrome request turns
// the colour mode to gray. Returns 1 (done or nothing to do), 0 when a
// write failed.
int docev_ApplyMonochromeRequest(const DEVMODEW* appDevmode, DriverDevmode* merged, PrinterDataBuffer* printerData);
// docev_GetPaperMargins: the paper's four margins (left, right, top,
// bottom) from the per-user store (perUser), the printer's list or the
// default; preset to 46 each. Returns 0, or -1.
int docev_GetPaperMargins(HANDLE printer, DdmSession* session, WORD paperCode, BOOL perUser, WORD out[4]);

// -------------------------------------------------- settings exchange

// docev_Escape: one private escape on dc. Returns the escape's result; a
// result of 0 or less is a failure.
int docev_Escape(HDC dc, WORD code, DWORD inSize, const void* in, DWORD outSize, void* out);
// docev_SendFlag: an escape whose input is one 4-byte value. Returns true
// when the escape answered above 0.
bool docev_SendFlag(HDC dc, WORD code, DWORD value);

// docev_OnStartDocPre: STARTDOCPRE. docInfo: the input (a pointer to the
// DOCINFOW pointer) or null. Returns 1, or -1.
int docev_OnStartDocPre(HANDLE printer, HDC dc, const void* docInfo, DWORD docInfoSize);
// docev_OnStartPage: STARTPAGE. Returns 1, or -1.
int docev_OnStartPage(HANDLE printer, HDC dc);
// docev_SendJobSettings: the job settings after STARTDOCPOST and at
// RESETDCPOST. Returns 1, or -1.
int docev_SendJobSettings(HANDLE printer, HDC dc);
// docev_BuildJobHeaders: the context's prepared job headers. Returns 1
// (also without a block), or -1 when a header could not be built.
int docev_BuildJobHeaders(HANDLE printer, HDC dc);
// docev_LaunchDuplexAid: starts the manual-duplex guide for the job.
// Returns 1, or -1.
int docev_LaunchDuplexAid(HANDLE printer, HDC dc, DWORD jobId);
// docev_GetUserName: the job's user name into buffer (*length characters
// in, the name's characters out). Returns 1 when the name came from the
// system, 0 otherwise; the buffer always ends with a non-blank name.
int docev_GetUserName(WCHAR* buffer, DWORD* length);

// ------------------------------------------------------------ overlays

// docev_DrawOverlays: the overlays at ENDPAGE (flag 0) or ENDDOCPRE (1).
// Returns 1, or -1.
int docev_DrawOverlays(HDC dc, DWORD endOfDocument);

// What the graphics module says is due at the end of a page, with the
// printable area and the page area in device pixels (left, top, right,
// bottom).
struct OverlayInfo {
  LONG watermarkAddedPage;
  LONG watermarkCurrentPage;
  LONG stamp;
  float printable[4];
  float page[4];
};
// ovl_ReadOverlayInfo: the record of the escape's 44-byte answer.
void ovl_ReadOverlayInfo(const BYTE* bytes, OverlayInfo* info);

struct LayPlacement;
struct LayPoint;
struct LaySize;

// Frame kinds of an overlay text.
constexpr WORD OVL_FRAME_NONE = 0;
constexpr WORD OVL_FRAME_BOX = 1;
constexpr WORD OVL_FRAME_CIRCLE = 2;

// ovl_DrawWatermark: the watermark of the settings, between the watermark
// switches. Returns 1, or -1.
int ovl_DrawWatermark(HDC dc, DriverDevmode* devmode, const OverlayInfo* info);
// ovl_DrawStamp: the stamp lines of the graphics module's stamp block,
// between the stamp switches. Returns 1, or -1.
int ovl_DrawStamp(HDC dc, DriverDevmode* devmode, const OverlayInfo* info);
// ovl_DrawOverlayText: one text with its font (sizes in points), colour and
// frame, at the position code inside the printable area (printableArea) or
// the page area, code 0 as tiles. resolution: dots per inch. Returns 1
// (also when there is nothing to draw), or -1.
int ovl_DrawOverlayText(HDC dc, const OverlayInfo* info, LONG resolution, WORD positionCode, const LOGFONTW* font,
                        const WCHAR* text, COLORREF colour, WORD frameKind, BOOL printableArea);
// The widening of an italic text's measured width per unit of its height
// (the tangent of 15 degrees).
constexpr double OVL_ITALIC_SLANT = 0.2679492;
// ovl_FrameBox: the box that is placed for a text of the size with a frame
// of the kind drawn with a pen of the width, and where the text lies in it
// (centred). None: the text itself. Returns 1, or 0 for another kind.
int ovl_FrameBox(WORD frameKind, const LaySize* text, float penWidth, LaySize* box, LayPoint* textOrigin);
// ovl_GetFrameCorners: the frame of copy tile mapped through the placement,
// inset by half the pen width. Box: the four corners; circle: the bounding
// rectangle as corners[0] (left, top) and corners[1] (right, bottom).
// Returns 1, or 0 for another kind or a tile beyond the grid.
int ovl_GetFrameCorners(const LayPlacement* placement, WORD frameKind, const LayPoint* origin, const LaySize* frame,
                        float penWidth, int tile, POINT corners[4]);
// docev_FillStampStrings: the stamp text block (768 bytes). Returns 1.
int docev_FillStampStrings(BYTE* block, HANDLE printer, HDC dc, DriverDevmode* devmode,
                           PrinterDataBuffer* printerData, const WCHAR* documentName, DdmSession* session);
// docev_CutToAnsiWidth: text cut to at most byteCount bytes of the ANSI
// code page, never inside a character, into out (byteCount + 1 wide
// characters at most). Returns the ANSI length; byte counts above 1,023:
// 0 and no output.
int docev_CutToAnsiWidth(const WCHAR* text, WCHAR* out, DWORD byteCount);

// ------------------------------------------------------------- dialogs

// docev_ShowPrintDialog: the user and account dialog at the start of the
// document, when the account mode's switch asks for it. devmode: the job's
// full settings (5,456 bytes); printerData: the job's printer data, which
// the dialog edits in place. Returns 1, or -1 (cancelled, no memory).
int docev_ShowPrintDialog(HANDLE printer, HDC dc, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                          DdmSession* session, DWORD faxJob);
// docev_WarnSharedPrinter: the shared-printer warning after the start of
// the document. Returns 1 to go on, or -1.
int docev_WarnSharedPrinter(HANDLE printer, HDC dc);
