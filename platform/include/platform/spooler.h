// The print spooler: printers with their driver, driver data file and port.
// Printers live in files under the machine root, so every process on the
// machine sees the same printers. Printer handles sit in the handle table
// (PLAT_HK_PRINTER).
#pragma once

#include "platform/gdi-types.h"
#include "platform/wintypes.h"

#ifndef ERROR_INVALID_LEVEL
#define ERROR_INVALID_LEVEL 124L
#endif

typedef DWORD ACCESS_MASK;

#define PRINTER_ACCESS_ADMINISTER 0x00000004u
#define PRINTER_ACCESS_USE 0x00000008u
#define PRINTER_ALL_ACCESS 0x000F000Cu

// The environment this spooler answers for.
#define PLAT_SPOOLER_ENVIRONMENT u"Windows x64"

typedef struct _PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  ACCESS_MASK DesiredAccess;
} PRINTER_DEFAULTSW, *PPRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

typedef struct _DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
} DRIVER_INFO_2W, *PDRIVER_INFO_2W, *LPDRIVER_INFO_2W;

// plat_SpoolerAddPrinter: installs (or replaces) a printer on the machine.
// name, driverName: required; port, driverPath, dataFile: may be null ("").
// Returns TRUE, or FALSE with ERROR_INVALID_PARAMETER (null or empty name or
// driver name) or ERROR_WRITE_FAULT (the store cannot be written).
PLATAPI BOOL plat_SpoolerAddPrinter(LPCWSTR name, LPCWSTR driverName, LPCWSTR port, LPCWSTR driverPath,
                                    LPCWSTR dataFile);

// plat_SpoolerDeletePrinter: removes a printer. FALSE with
// ERROR_INVALID_PRINTER_NAME when there is none of that name.
PLATAPI BOOL plat_SpoolerDeletePrinter(LPCWSTR name);

// OpenPrinterW: a handle to an installed printer. defaults may be null.
// FALSE with ERROR_INVALID_PARAMETER for a null out-handle, or
// ERROR_INVALID_PRINTER_NAME for a null or unknown name (*printer null).
PLATAPI BOOL OpenPrinterW(LPWSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults);

// ClosePrinter: closes a printer handle. FALSE with ERROR_INVALID_HANDLE.
PLATAPI BOOL ClosePrinter(HANDLE printer);

// GetPrinterDriverW: driver information of the printer's driver; level 2
// only (DRIVER_INFO_2W followed by its strings in the same buffer).
// environment: null or "Windows x64". *needed receives the size the answer
// takes; a buffer smaller than that fails with ERROR_INSUFFICIENT_BUFFER.
// Other failures: ERROR_INVALID_HANDLE, ERROR_INVALID_LEVEL,
// ERROR_INVALID_ENVIRONMENT, ERROR_INVALID_PARAMETER (null needed),
// ERROR_UNKNOWN_PRINTER_DRIVER (the printer was removed).
PLATAPI BOOL GetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE driverInfo, DWORD bufferSize,
                               LPDWORD needed);
