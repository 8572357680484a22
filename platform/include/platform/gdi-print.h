// Printer device contexts: the printer kind of the device-context record.
// CreateDCW on a printer name opens the printer, loads its graphics module
// (the driver file) and its configuration module by file name, and drives
// them as the system does around an application's print job: every step
// is announced to the configuration module's DrvDocumentEvent through the
// spooler's DocumentEvent, then carried out by the graphics module's entry
// points. Calls made while a document event of the same context runs go to
// the graphics module only.
//
// Each event and escape is logged to <root>/log/docevents.log, one line
// each: "event <code> <name> in=<bytes> out=<bytes> -> <result>" and
// "escape 0x<code> in=<bytes> out=<bytes> -> <result>".
//
// Drawing calls on a printer context answer FALSE.
#pragma once

#include "platform/gdi-engine.h"
#include "platform/gdi-types.h"
#include "platform/wintypes.h"

#define SP_ERROR (-1)

// The input of DOCUMENTEVENT_CREATEDCPRE.
typedef struct _DOCEVENT_CREATEDCPRE {
  LPCWSTR pszDriver;
  LPCWSTR pszDevice;
  DEVMODEW* pdm;
  BOOL bIC;
} DOCEVENT_CREATEDCPRE, *PDOCEVENT_CREATEDCPRE;

// The input of DOCUMENTEVENT_ESCAPE.
typedef struct _DOCEVENT_ESCAPE {
  int iEscape;
  int cjInput;
  PVOID pvInData;
} DOCEVENT_ESCAPE, *PDOCEVENT_ESCAPE;

typedef struct _DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
} DOCINFOW, *LPDOCINFOW;

static_assert(sizeof(void*) != 8 || sizeof(DOCEVENT_CREATEDCPRE) == 32);
static_assert(sizeof(void*) != 8 || sizeof(DOCEVENT_ESCAPE) == 16);
static_assert(sizeof(void*) != 8 || sizeof(DOCINFOW) == 40);

// CreateDCW (gdi-dc.h) with a printer: driver null or the driver's name,
// device the printer's name, output null, devmode the application's (may be
// null). CREATEDCPRE (-1 fails the call), the graphics module's device
// context and surface for the devmode the configuration module handed out
// (else the given one), then CREATEDCPOST. Null when the printer does not
// open (ERROR_INVALID_PRINTER_NAME), a module does not load
// (ERROR_MOD_NOT_FOUND) or the context cannot be made
// (ERROR_INVALID_PARAMETER; a context whose enabling failed hears
// CREATEDCPOST and DELETEDC, so nothing is left).
//
// DeleteDC (gdi-dc.h) with a printer context: an open document is
// abandoned, DELETEDC, the surface, the device context and the printer
// handle are given back, and the modules with the last context.

// StartDocW: STARTDOCPRE (-1: SP_ERROR, no spooler job), a spooler job
// {name, lpszOutput, "RAW"}, DrvStartDoc, STARTDOCPOST with the job id (-1:
// the document is aborted, SP_ERROR). Returns the job id, or SP_ERROR.
PLATAPI int StartDocW(HDC dc, const DOCINFOW* docInfo);
// StartPage: STARTPAGE, DrvStartPage. EndPage: ENDPAGE (-1: 0 without
// DrvSendPage), DrvSendPage. Return 1, or 0 (also without a document).
PLATAPI int StartPage(HDC dc);
PLATAPI int EndPage(HDC dc);
// EndDoc: ENDDOCPRE, DrvEndDoc(0), EndDocPrinter, ENDDOCPOST; a failed
// ENDDOCPRE fails the call, but the document still ends. Returns 1 or
// SP_ERROR.
PLATAPI int EndDoc(HDC dc);
// AbortDoc: ABORTDOC, DrvEndDoc(ED_ABORTDOC), AbortPrinter. Returns 1, or
// SP_ERROR without a document.
PLATAPI int AbortDoc(HDC dc);
// ResetDCW: RESETDCPRE, a new device context for the devmode handed out
// (else the given one), DrvResetPDEV(old, new), the old surface and device
// context disabled, the new surface (with an open document DrvStartDoc on
// it, with the document's name and job), RESETDCPOST. Returns dc, or null.
PLATAPI HDC ResetDCW(HDC dc, const DEVMODEW* devmode);
// ExtEscape: DrvEscape on the context's surface; 0xFFFFFFFF becomes -1. An
// application's own escape (not sent from inside a document event) is
// first announced with DOCUMENTEVENT_ESCAPE (-1 from it: -1). 0 for a
// context of another kind or negative sizes.
PLATAPI int ExtEscape(HDC dc, int code, int inSize, LPCSTR in, int outSize, LPSTR out);

// What a printer context holds, for hosts and tests.
typedef struct PlatPrinterDcInfo {
  HANDLE printer;   // the printer handle every event of the context carries
  HDEV device;
  DHPDEV pdev;      // the graphics module's device context
  HSURF surface;
  SURFOBJ* target;  // the locked surface the entry points are called on
  DWORD jobId;      // the open document's job, 0 when none
  GDIINFO gdiInfo;  // what DrvEnablePDEV answered last
} PlatPrinterDcInfo;

// plat_GdiPrinterDcInfo: fills info for a printer context. FALSE for any
// other handle or a null info.
PLATAPI BOOL plat_GdiPrinterDcInfo(HDC dc, PlatPrinterDcInfo* info);
