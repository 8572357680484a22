// What the spooler hands a printer driver's configuration module besides
// its sheets: the records and codes of the printer events, the driver
// upgrade, the print query, the colour-profile query and the devmode
// conversion.
#pragma once

#include <cstddef>

#include "platform/gdi-types.h"
#include "platform/wintypes.h"

// Events of DrvPrinterEvent.
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7
#define PRINTER_EVENT_CONFIGURATION_CHANGE 8

// Query modes and profile flags of DrvQueryColorProfile.
#define QCP_DEVICEPROFILE 0
#define QCP_SOURCEPROFILE 1
#define QCP_PROFILEMEMORY 1
#define QCP_PROFILEDISK 2

// Modes of DrvConvertDevMode.
#define CDM_CONVERT 1
#define CDM_CONVERT351 2
#define CDM_DRIVER_DEFAULT 4

// What DrvUpgradePrinter is handed at level 1.
typedef struct _DRIVER_UPGRADE_INFO_1 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
} DRIVER_UPGRADE_INFO_1, *PDRIVER_UPGRADE_INFO_1;

static_assert(sizeof(void*) != 8 || sizeof(DRIVER_UPGRADE_INFO_1) == 16);

// What DevQueryPrintEx is handed: the job's devmode and a buffer of
// cchErrorStr characters for the reason a job cannot print; the driver
// writes the characters the whole reason needs (with its NUL) to cchNeeded.
typedef struct _DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  LPWSTR pszErrorStr;
  DWORD cchErrorStr;
  DWORD cchNeeded;
} DEVQUERYPRINT_INFO, *PDEVQUERYPRINT_INFO;

static_assert(sizeof(void*) != 8 || sizeof(DEVQUERYPRINT_INFO) == 40);
static_assert(sizeof(void*) != 8 || offsetof(DEVQUERYPRINT_INFO, pszErrorStr) == 24);
static_assert(sizeof(void*) != 8 || offsetof(DEVQUERYPRINT_INFO, cchNeeded) == 36);

// The configuration module's entry points of these calls, for hosts that
// bind them by name.
typedef BOOL (*PFN_DrvQueryColorProfile)(HANDLE printer, DEVMODEW* devmode, ULONG queryMode, void* profile,
                                         ULONG* size, ULONG* flags);
typedef BOOL (*PFN_DrvConvertDevMode)(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode);
typedef BOOL (*PFN_DrvPrinterEvent)(LPWSTR printerName, int event, DWORD flags, LPARAM lParam);
typedef BOOL (*PFN_DrvUpgradePrinter)(DWORD level, LPBYTE info);
typedef BOOL (*PFN_DevQueryPrintEx)(PDEVQUERYPRINT_INFO info);
