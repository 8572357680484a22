// Device capabilities: the driver's answers to the printing system's DC_*
// queries (papers, resolutions, extents, copies, duplex ...), from the
// settings database, the devmode and the printer data, through one table of
// handlers. The exported entry point opens the session, builds the devmode
// and printer data and hands the code here.
#pragma once

#include "common/ddm-types.h"
#include "platform/spooler.h"

struct DdmSession;

// The capability codes (DC_*) are the spooler's.

// Availability flags the entry point sets.
constexpr DWORD DC_HAVE_SESSION = 1;
constexpr DWORD DC_HAVE_DEVMODE = 2;
constexpr DWORD DC_HAVE_PRINTERDATA = 4;

// The answer of an unsupported or failed query.
constexpr LONG DC_FAILED = -1;

// Characters of a paper name slot and of a bin name slot.
constexpr int DC_PAPER_NAME_CHARS = 64;
constexpr int DC_BIN_NAME_CHARS = 24;

// Resource string of a custom paper's name: user name, width and length (mm).
constexpr UINT DC_STR_CUSTOM_PAPER = 5174;

// A handler: (printer, code, output or null, availability flags, devmode,
// printer data, session) -> the answer, -1 for unsupported or failed.
using DcHandler = LONG (*)(HANDLE printer, WORD code, void* output, DWORD flags, DriverDevmode* devmode,
                           PrinterDataBuffer* printerData, DdmSession* session);

struct DcHandlerRow {
  WORD code;
  DcHandler handler;  // null ends the table
};

// The rows in their stored order, then the end row.
extern const DcHandlerRow DcHandlerTable[];

// dc_Dispatch: the answer of the handler whose code equals code as a 16-bit
// value. output: the caller's buffer or null (a size query). Returns the
// handler's answer, -1 when no row has the code.
LONG dc_Dispatch(HANDLE printer, DWORD code, void* output, DWORD flags, DriverDevmode* devmode,
                 PrinterDataBuffer* printerData, DdmSession* session);

// The list handlers (also reached through the table).
// dc_PaperList: DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES over the options of
// the paper-size setting; without output the option count.
LONG dc_PaperList(HANDLE printer, WORD code, void* output, DWORD flags, DriverDevmode* devmode,
                  PrinterDataBuffer* printerData, DdmSession* session);
// dc_Extent: DC_MINEXTENT / DC_MAXEXTENT, (length << 16) | width.
LONG dc_Extent(HANDLE printer, WORD code, void* output, DWORD flags, DriverDevmode* devmode,
               PrinterDataBuffer* printerData, DdmSession* session);
// dc_Resolutions: DC_ENUMRESOLUTIONS, {x, y} pairs of the print-quality options.
LONG dc_Resolutions(HANDLE printer, WORD code, void* output, DWORD flags, DriverDevmode* devmode,
                    PrinterDataBuffer* printerData, DdmSession* session);
// dc_MediaReady: DC_MEDIAREADY, the paper-size option texts.
LONG dc_MediaReady(HANDLE printer, WORD code, void* output, DWORD flags, DriverDevmode* devmode,
                   PrinterDataBuffer* printerData, DdmSession* session);
