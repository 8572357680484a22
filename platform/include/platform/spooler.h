// The print spooler: printers with their driver, driver data file and port.
// Printers live in files under the machine root, so every process on the
// machine sees the same printers. Printer handles sit in the handle table
// (PLAT_HK_PRINTER).
//
// Printer data, forms and jobs live there too. A change of a printer, its
// data, a form or a job record replaces its file atomically, so another
// process sees it at once and never half of it; a job's bytes are appended
// to its file as they are written.
#pragma once

#include "platform/gdi-types.h"
#include "platform/kernel.h"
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

typedef struct _PRINTER_DEFAULTSA {
  LPSTR pDatatype;
  LPDEVMODEA pDevMode;
  ACCESS_MASK DesiredAccess;
} PRINTER_DEFAULTSA, *PPRINTER_DEFAULTSA, *LPPRINTER_DEFAULTSA;

// Level 3 adds the help file, the dependent files (a list of NUL-terminated
// strings ended by an empty one), the language monitor and the data type.
typedef struct _DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;  // a list of texts ended by an empty one
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
} DRIVER_INFO_3W, *PDRIVER_INFO_3W, *LPDRIVER_INFO_3W;

typedef struct _DRIVER_INFO_3A {
  DWORD cVersion;
  LPSTR pName;
  LPSTR pEnvironment;
  LPSTR pDriverPath;
  LPSTR pDataFile;
  LPSTR pConfigFile;
  LPSTR pHelpFile;
  LPSTR pDependentFiles;
  LPSTR pMonitorName;
  LPSTR pDefaultDataType;
} DRIVER_INFO_3A, *PDRIVER_INFO_3A, *LPDRIVER_INFO_3A;

static_assert(sizeof(void*) != 8 || sizeof(DRIVER_INFO_3W) == 80);

// The folder of the installed drivers' files (GetPrinterDriverDirectory).
#define PLAT_SPOOLER_DRIVER_FOLDER u"c:\\drv"
// The driver version and environment of a printer that names none.
#define PLAT_SPOOLER_DEFAULT_DRIVER_VERSION 3u

// plat_SpoolerAddPrinter: installs (or replaces) a printer on the machine.
// name, driverName: required; port, driverPath, dataFile: may be null ("").
// Returns TRUE, or FALSE with ERROR_INVALID_PARAMETER (null or empty name or
// driver name) or ERROR_WRITE_FAULT (the store cannot be written).
PLATAPI BOOL plat_SpoolerAddPrinter(LPCWSTR name, LPCWSTR driverName, LPCWSTR port, LPCWSTR driverPath,
                                    LPCWSTR dataFile);

// plat_SpoolerSetConfigFile: sets the configuration module that a printer's
// driver information names (null or "": the driver module, the default).
// FALSE with ERROR_INVALID_PRINTER_NAME (no such printer) or ERROR_WRITE_FAULT.
PLATAPI BOOL plat_SpoolerSetConfigFile(LPCWSTR name, LPCWSTR configFile);

// plat_SpoolerSetDriverInfo: sets what the printer's driver information
// tells besides its files: the driver version (cVersion, default 3), the
// environment (null or "": "Windows x64") and the dependent files (a list
// of NUL-terminated strings ended by an empty one; null: none).
// FALSE with ERROR_INVALID_PRINTER_NAME (no such printer) or ERROR_WRITE_FAULT.
PLATAPI BOOL plat_SpoolerSetDriverInfo(LPCWSTR name, DWORD version, LPCWSTR environment, LPCWSTR dependentFiles);

// plat_SpoolerSetHelpFile: the help file that level 3 of the driver
// information names (null or "": none). Errors as plat_SpoolerSetDriverInfo.
PLATAPI BOOL plat_SpoolerSetHelpFile(LPCWSTR name, LPCWSTR helpFile);

// plat_SpoolerDeletePrinter: removes a printer. FALSE with
// ERROR_INVALID_PRINTER_NAME when there is none of that name.
PLATAPI BOOL plat_SpoolerDeletePrinter(LPCWSTR name);

// OpenPrinterW: a handle to an installed printer. defaults may be null.
// FALSE with ERROR_INVALID_PARAMETER for a null out-handle, or
// ERROR_INVALID_PRINTER_NAME for a null or unknown name (*printer null).
PLATAPI BOOL OpenPrinterW(LPWSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults);

// ClosePrinter: closes a printer handle. FALSE with ERROR_INVALID_HANDLE.
PLATAPI BOOL ClosePrinter(HANDLE printer);

// OpenPrinterA: OpenPrinterW with an ANSI name; of the defaults only the
// access counts.
PLATAPI BOOL OpenPrinterA(LPSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSA defaults);

// GetPrinterDriverW: driver information of the printer's driver, level 2
// (DRIVER_INFO_2W) or 3 (DRIVER_INFO_3W), followed by its strings in the
// same buffer. environment: null or "Windows x64". *needed receives the size the answer
// takes; a buffer smaller than that fails with ERROR_INSUFFICIENT_BUFFER.
// Other failures: ERROR_INVALID_HANDLE, ERROR_INVALID_LEVEL,
// ERROR_INVALID_ENVIRONMENT, ERROR_INVALID_PARAMETER (null needed),
// ERROR_UNKNOWN_PRINTER_DRIVER (the printer was removed).
PLATAPI BOOL GetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE driverInfo, DWORD bufferSize,
                               LPDWORD needed);
// GetPrinterDriverA: level 3 with the strings in the ANSI code page; the
// rules and errors of GetPrinterDriverW.
PLATAPI BOOL GetPrinterDriverA(HANDLE printer, LPSTR environment, DWORD level, LPBYTE driverInfo, DWORD bufferSize,
                               LPDWORD needed);

// GetPrinterDriverDirectoryA: level 1, the folder of the drivers' files
// (PLAT_SPOOLER_DRIVER_FOLDER) for this machine (server null) and
// environment (null or "Windows x64"). *needed: the bytes with the NUL; a
// smaller buffer fails with ERROR_INSUFFICIENT_BUFFER. ERROR_INVALID_LEVEL,
// ERROR_INVALID_ENVIRONMENT, ERROR_INVALID_NAME (a server), ERROR_INVALID_PARAMETER.
PLATAPI BOOL GetPrinterDriverDirectoryA(LPSTR server, LPSTR environment, DWORD level, LPBYTE directory,
                                        DWORD bufferSize, LPDWORD needed);

// ---------------------------------------------------------------- printers

#ifndef ERROR_SPL_NO_STARTDOC
#define ERROR_SPL_NO_STARTDOC 3003L
#endif

#define PRINTER_ATTRIBUTE_QUEUED 0x00000001u
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002u
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004u
#define PRINTER_ATTRIBUTE_SHARED 0x00000008u
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010u
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020u
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040u
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000u

#define PRINTER_ENUM_ICON8 0x00040000u

struct _SECURITY_DESCRIPTOR;

typedef struct _PRINTER_INFO_1W {
  DWORD Flags;
  LPWSTR pDescription;
  LPWSTR pName;
  LPWSTR pComment;
} PRINTER_INFO_1W, *PPRINTER_INFO_1W, *LPPRINTER_INFO_1W;

typedef struct _PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  struct _SECURITY_DESCRIPTOR* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2W, *PPRINTER_INFO_2W, *LPPRINTER_INFO_2W;

typedef struct _PRINTER_INFO_5W {
  LPWSTR pPrinterName;
  LPWSTR pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
} PRINTER_INFO_5W, *PPRINTER_INFO_5W, *LPPRINTER_INFO_5W;

typedef struct _PRINTER_INFO_2A {
  LPSTR pServerName;
  LPSTR pPrinterName;
  LPSTR pShareName;
  LPSTR pPortName;
  LPSTR pDriverName;
  LPSTR pComment;
  LPSTR pLocation;
  LPDEVMODEA pDevMode;
  LPSTR pSepFile;
  LPSTR pPrintProcessor;
  LPSTR pDatatype;
  LPSTR pParameters;
  struct _SECURITY_DESCRIPTOR* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2A, *PPRINTER_INFO_2A, *LPPRINTER_INFO_2A;

// Levels 8 and 9: the global default devmode and the current user's.
typedef struct _PRINTER_INFO_8W {
  LPDEVMODEW pDevMode;
} PRINTER_INFO_8W, *PPRINTER_INFO_8W, *LPPRINTER_INFO_8W;
typedef struct _PRINTER_INFO_9W {
  LPDEVMODEW pDevMode;
} PRINTER_INFO_9W, *PPRINTER_INFO_9W, *LPPRINTER_INFO_9W;

static_assert(sizeof(void*) != 8 || sizeof(PRINTER_INFO_2W) == 136);
static_assert(sizeof(void*) != 8 || offsetof(PRINTER_INFO_2W, Attributes) == 104);

// GetPrinterW: printer information, level 1 (PRINTER_INFO_1W), 2
// (PRINTER_INFO_2W, with the current user's devmode when one was set, else
// the global default devmode), 4 (PRINTER_INFO_4W: the printer's current
// name and attributes), 5 (PRINTER_INFO_5W: name, port, attributes and the
// two timeouts 15000 / 45000), 8 (the global default devmode) or 9 (the
// current user's; a null pDevMode when none was set), the record first and its
// strings and devmode packed behind it in the same buffer. *needed receives
// the size the answer takes; a smaller buffer fails with
// ERROR_INSUFFICIENT_BUFFER. Other failures: ERROR_INVALID_HANDLE,
// ERROR_INVALID_LEVEL, ERROR_INVALID_PARAMETER (null needed),
// ERROR_INVALID_PRINTER_NAME (the printer was removed).
PLATAPI BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD bufferSize, LPDWORD needed);

// SetPrinterW: level 2 changes the attributes and, when pDevMode is set, the
// global default devmode (dmSize + dmDriverExtra bytes), and a pPrinterName
// other than the printer's renames it (its data and queue go with it; a name
// in use by another printer fails with ERROR_PRINTER_ALREADY_EXISTS, an empty
// one with ERROR_INVALID_PRINTER_NAME); level 8 sets the global default
// devmode, level 9 the current user's (null: the user's is removed). command
// must be 0. Levels 2 and 8 need
// PRINTER_ACCESS_ADMINISTER (else ERROR_ACCESS_DENIED); ERROR_INVALID_LEVEL,
// ERROR_INVALID_PARAMETER (null info, bad devmode sizes, a command),
// ERROR_INVALID_HANDLE, ERROR_WRITE_FAULT.
PLATAPI BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command);

// GetPrinterA / SetPrinterA: level 2 with ANSI strings and an ANSI devmode
// (the wide devmode converted field by field: names through the ANSI code
// page, dmSize 64 bytes less, the private part kept). The rules and errors
// of the wide forms.
PLATAPI BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD bufferSize, LPDWORD needed);
PLATAPI BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD command);

// ------------------------------------------------------------ printer data
// Values of a printer, typed like registry values, names compared without
// regard to case, enumerated in the order they were first written. The
// functions answer the error code itself (ERROR_SUCCESS on success).

// SetPrinterDataW: creates or replaces a value (any type; data may be null
// only with size 0). ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER (null or
// empty name, null data with a size), ERROR_ACCESS_DENIED (the printer
// refuses data writes), ERROR_WRITE_FAULT.
PLATAPI DWORD SetPrinterDataW(HANDLE printer, LPWSTR valueName, DWORD type, LPBYTE data, DWORD size);

// GetPrinterDataW: a value's type and bytes. *needed (required) receives its
// size; a smaller buffer answers ERROR_MORE_DATA and copies nothing. A
// missing value answers ERROR_FILE_NOT_FOUND; type may be null.
PLATAPI DWORD GetPrinterDataW(HANDLE printer, LPWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                              LPDWORD needed);

// GetPrinterDataA / SetPrinterDataA: the same with an ANSI value name and
// text values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) in the ANSI code page.
PLATAPI DWORD SetPrinterDataA(HANDLE printer, LPSTR valueName, DWORD type, LPBYTE data, DWORD size);
PLATAPI DWORD GetPrinterDataA(HANDLE printer, LPSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                              LPDWORD needed);

// DeletePrinterDataW: removes a value; ERROR_FILE_NOT_FOUND when missing,
// ERROR_ACCESS_DENIED when the printer refuses data writes.
PLATAPI DWORD DeletePrinterDataW(HANDLE printer, LPWSTR valueName);

// SetPrinterDataExW / GetPrinterDataExW: the same under a key of the
// printer's data. keyName must not be null or empty (ERROR_INVALID_PARAMETER);
// "PrinterDriverData" (any case) is the key of the calls above. Values of
// other keys are kept with the printer's data but are not enumerated by
// EnumPrinterDataW.
PLATAPI DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, DWORD type, LPBYTE data,
                                DWORD size);
PLATAPI DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, LPDWORD type, LPBYTE data,
                                DWORD size, LPDWORD needed);

// EnumPrinterDataW: value number index (0-based). nameBytes is the name
// buffer's size in bytes. *nameNeeded (bytes, with NUL) and *dataNeeded
// receive what this value takes; either buffer too small answers
// ERROR_MORE_DATA. Past the last value: ERROR_NO_MORE_ITEMS.
PLATAPI DWORD EnumPrinterDataW(HANDLE printer, DWORD index, LPWSTR valueName, DWORD nameBytes,
                               LPDWORD nameNeeded, LPDWORD type, LPBYTE data, DWORD dataBytes,
                               LPDWORD dataNeeded);

// -------------------------------------------- the driver's configuration

// DocumentPropertiesW / DeviceCapabilitiesW load the printer's
// configuration module (the pConfigFile of its driver information) by file
// name for the call and ask it. fMode bits of DocumentPropertiesW:
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_OUT_DEFAULT DM_UPDATE
#define DM_OUT_BUFFER DM_COPY
#define DM_IN_PROMPT DM_PROMPT
#define DM_IN_BUFFER DM_MODIFY
#define DM_USER_DEFAULT 0x40
// The driver's own modes: the advanced sheet, and a sheet that only shows.
#define DM_ADVANCED 0x10
#define DM_NOPERMISSION 0x20

// What DrvDocumentPropertySheets is handed without a sheet (cbSize 48).
typedef struct _DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;
  DWORD fMode;
} DOCUMENTPROPERTYHEADER, *PDOCUMENTPROPERTYHEADER;

static_assert(sizeof(void*) != 8 || sizeof(DOCUMENTPROPERTYHEADER) == 48);

// What DrvDevicePropertySheets is handed (cbSize 24).
typedef struct _DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;  // DPS_NOPERMISSION: the user may not change the printer's data
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
} DEVICEPROPERTYHEADER, *PDEVICEPROPERTYHEADER;

#define DPS_NOPERMISSION 0x0001

static_assert(sizeof(void*) != 8 || sizeof(DEVICEPROPERTYHEADER) == 24);

// The configuration module's entry points that these calls bind. The
// sheet callbacks take a PROPSHEETUI_INFO (compstui.h) or null.
typedef LONG (*PFN_DrvDocumentPropertySheets)(void* propSheetInfo, LPARAM lParam);
typedef LONG (*PFN_DrvDevicePropertySheets)(void* propSheetInfo, LPARAM lParam);
typedef LONG (*PFN_DrvDocumentProperties)(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW output,
                                          PDEVMODEW input, DWORD mode);
typedef LONG (*PFN_DrvAdvancedDocumentProperties)(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW output,
                                                  PDEVMODEW input);
typedef BOOL (*PFN_PrinterProperties)(HWND window, HANDLE printer);
typedef DWORD (*PFN_DrvDeviceCapabilities)(HANDLE printer, LPWSTR deviceName, WORD capability, void* output,
                                           PDEVMODEW devmode);

// DocumentPropertiesW: the printer (the handle, or opened by name when it
// is null) is asked through DrvDocumentPropertySheets with a header {48,
// printer, name (deviceName, else the printer's), in, out, cbOut = the
// size a first call with fMode 0 reported (0 when fMode is 0), fMode
// unchanged}. Without DM_IN_PROMPT: DrvDocumentPropertySheets (null,
// header), whose result is the answer (fMode 0: the devmode's size). With
// DM_IN_PROMPT: the sheet, CommonPropertySheetUIW of "compstui.dll" (window
// its owner, DrvDocumentPropertySheets the callback, the header its
// lParam), answering IDOK when the result it writes is above 0, IDCANCEL
// for 0 and -1 when the sheet could not be shown. A missing module or
// export (the configuration module's, compstui.dll's): -1 with
// ERROR_INVALID_FUNCTION; an unknown printer: -1 with
// ERROR_INVALID_PRINTER_NAME. The modules stay loaded only for the call.
PLATAPI LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW devmodeOutput,
                                 PDEVMODEW devmodeInput, DWORD mode);

// AdvancedDocumentPropertiesW: DrvAdvancedDocumentProperties with the same
// arguments; its answer. Errors as DocumentPropertiesW (-1).
PLATAPI LONG AdvancedDocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, PDEVMODEW devmodeOutput,
                                         PDEVMODEW devmodeInput);

// PrinterPropertiesW: the module's PrinterProperties (window, printer); its
// answer. FALSE with ERROR_INVALID_FUNCTION for a missing module or export,
// ERROR_INVALID_HANDLE for a handle that is no printer.
PLATAPI BOOL PrinterPropertiesW(HWND window, HANDLE printer);

// DocumentPropertiesA: the same with an ANSI name (passed whole) and ANSI
// devmodes, converted field by field; fMode 0 answers the ANSI size.
PLATAPI LONG DocumentPropertiesA(HWND window, HANDLE printer, LPSTR deviceName, PDEVMODEA devmodeOutput,
                                 PDEVMODEA devmodeInput, DWORD mode);

// The capability codes.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_COLLATE 22
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32
#define DC_PERSONALITY 25
#define DC_NUP 33
#define DC_MEDIATYPENAMES 34
#define DC_MEDIATYPES 35

// DeviceCapabilitiesW: DrvDeviceCapabilities (printer opened by name,
// device name, capability, output, devmode); its answer, 0xFFFFFFFF being
// -1. A missing module or export: -1 with ERROR_INVALID_FUNCTION; an
// unknown printer: -1 with ERROR_INVALID_PRINTER_NAME.
PLATAPI int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output,
                                const DEVMODEW* devmode);
// DeviceCapabilitiesA: the same in ANSI; lists of names (DC_BINNAMES 24,
// DC_FILEDEPENDENCIES, DC_PAPERNAMES, DC_MEDIAREADY, DC_MEDIATYPENAMES 64,
// DC_PERSONALITY 32 characters an entry) come as entries of that many bytes.
PLATAPI int DeviceCapabilitiesA(LPCSTR device, LPCSTR port, WORD capability, LPSTR output,
                                const DEVMODEA* devmode);

// ------------------------------------------------------------------- forms

#define FORM_USER 0x00000000u
#define FORM_BUILTIN 0x00000001u
#define FORM_PRINTER 0x00000002u

// The built-in forms are numbered 1..PLAT_SPL_BUILTIN_FORMS, form n being
// paper code n.
#define PLAT_SPL_BUILTIN_FORMS 118u

// The form's size and imageable area, laid out as SIZEL and RECTL (kept as
// own types so this header does not need the graphics engine's).
typedef struct _PLAT_FORM_SIZE {
  LONG cx;
  LONG cy;
} PLAT_FORM_SIZE;
typedef struct _PLAT_FORM_RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} PLAT_FORM_RECT;

typedef struct _FORM_INFO_1W {
  DWORD Flags;
  LPWSTR pName;
  PLAT_FORM_SIZE Size;           // in micrometres
  PLAT_FORM_RECT ImageableArea;  // in micrometres
} FORM_INFO_1W, *PFORM_INFO_1W, *LPFORM_INFO_1W;

static_assert(sizeof(void*) != 8 || sizeof(FORM_INFO_1W) == 40);

// EnumFormsW: every form, level 1 only: the built-in forms in paper-code
// order, then the user forms in the order they were added; the records
// first, their names behind them. *needed receives the size, *returned the
// count (0 on failure); a smaller buffer fails with ERROR_INSUFFICIENT_BUFFER.
// ERROR_INVALID_HANDLE, ERROR_INVALID_LEVEL, ERROR_INVALID_PARAMETER.
PLATAPI BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE forms, DWORD bufferSize, LPDWORD needed,
                        LPDWORD returned);

// GetFormW: one form by name (case-insensitive), level 1; sizing as
// EnumFormsW. ERROR_INVALID_FORM_NAME for an unknown name.
PLATAPI BOOL GetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE form, DWORD bufferSize,
                      LPDWORD needed);

// AddFormW: adds a user form (level 1; the Flags are ignored). The name must
// be 1..63 characters (ERROR_INVALID_FORM_NAME), the size positive and the
// imageable area inside it (ERROR_INVALID_FORM_SIZE); a name in use fails
// with ERROR_FILE_EXISTS.
PLATAPI BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE form);

// DeleteFormW: removes a user form. ERROR_INVALID_PARAMETER for a built-in
// form, ERROR_INVALID_FORM_NAME for an unknown name.
PLATAPI BOOL DeleteFormW(HANDLE printer, LPWSTR formName);

// SetFormW: replaces a user form's size and imageable area (level 1; the
// Flags and the name inside the record are ignored). The handle needs
// PRINTER_ACCESS_ADMINISTER (ERROR_ACCESS_DENIED); ERROR_INVALID_FORM_NAME
// for an unknown name, ERROR_INVALID_PARAMETER for a built-in form,
// ERROR_INVALID_FORM_SIZE as AddFormW. Every call with a live handle is
// recorded (plat_SpoolerGetFormSets).
PLATAPI BOOL SetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE form);

// One SetFormW call as it was recorded.
typedef struct _PLAT_SPL_FORMSET {
  WCHAR name[64];  // the name asked for, cut to 63 characters
  DWORD level;
  PLAT_FORM_SIZE size;
  PLAT_FORM_RECT area;
  BOOL result;
  DWORD error;  // the last error when result is FALSE, else 0
} PLAT_SPL_FORMSET;

// plat_SpoolerGetFormSets: this process's SetFormW calls since the last
// machine reset or plat_SpoolerClearFormSets, in call order. Copies at most
// capacity records into out (may be null) and answers how many there are.
PLATAPI DWORD plat_SpoolerGetFormSets(PLAT_SPL_FORMSET* out, DWORD capacity);
PLATAPI void plat_SpoolerClearFormSets(void);

// -------------------------------------------------------------------- jobs

typedef struct _DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
} DOC_INFO_1W, *PDOC_INFO_1W, *LPDOC_INFO_1W;

// StartDocPrinterW: starts a job on the handle (level 1) and answers its id
// (ids count from 1 on each machine), or 0: ERROR_INVALID_HANDLE,
// ERROR_INVALID_LEVEL, ERROR_INVALID_PARAMETER (null info),
// ERROR_INVALID_PRINTER_STATE (a document is already open), ERROR_WRITE_FAULT.
PLATAPI DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo);
// StartPagePrinter / EndPagePrinter: page marks of the open job; FALSE with
// ERROR_SPL_NO_STARTDOC when the handle has no job.
PLATAPI BOOL StartPagePrinter(HANDLE printer);
PLATAPI BOOL EndPagePrinter(HANDLE printer);
// WritePrinter: appends bytes to the job's file. *written (required)
// receives the count. ERROR_SPL_NO_STARTDOC, ERROR_INVALID_PARAMETER,
// ERROR_WRITE_FAULT.
PLATAPI BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written);
// EndDocPrinter: completes the job (its bytes stay in the job file).
PLATAPI BOOL EndDocPrinter(HANDLE printer);
// AbortPrinter: cancels the open job and removes its bytes.
PLATAPI BOOL AbortPrinter(HANDLE printer);

// --------------------------------------------------------- document events

// Document event codes and results.
#define DOCUMENTEVENT_CREATEDCPRE 1
#define DOCUMENTEVENT_CREATEDCPOST 2
#define DOCUMENTEVENT_RESETDCPRE 3
#define DOCUMENTEVENT_RESETDCPOST 4
#define DOCUMENTEVENT_STARTDOC 5
#define DOCUMENTEVENT_STARTDOCPRE 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7
#define DOCUMENTEVENT_ENDDOC 8
#define DOCUMENTEVENT_ENDDOCPRE 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13
#define DOCUMENTEVENT_QUERYFILTER 14
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

// DocumentEvent: one document event of a printer handle, handed to the
// DrvDocumentEvent of the printer's configuration module (the driver module
// when none is set), which is loaded by file name for the call. Returns the
// handler's result; 0 when the module has no handler; -1 for an invalid
// handle (ERROR_INVALID_HANDLE) or a module that does not load.
PLATAPI int DocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out);

// ------------------------------------------------------- set-up and tests

// Access settings of a printer.
#define PLAT_SPL_DENY_FULL_ACCESS 0x1u  // OpenPrinterW with administer rights fails
#define PLAT_SPL_DENY_DATA_WRITE 0x2u   // SetPrinterDataW / DeletePrinterDataW fail

// plat_SpoolerSetPrinterAccess: sets a printer's PLAT_SPL_DENY_* bits.
// FALSE with ERROR_INVALID_PRINTER_NAME for an unknown printer.
PLATAPI BOOL plat_SpoolerSetPrinterAccess(LPCWSTR name, DWORD denyFlags);

#define PLAT_SPL_FAIL_WRITE 1u  // SetPrinterDataW calls
#define PLAT_SPL_FAIL_READ 2u   // GetPrinterDataW calls
#define PLAT_SPL_FAIL_DELETE 3u // DeletePrinterDataW calls

// plat_SpoolerFailPrinterData: the n-th call of the kind from now on (1: the
// next one) of this process fails with ERROR_WRITE_FAULT (ERROR_READ_FAULT
// for reads) and changes nothing; n 0 disarms. Machine resets disarm all.
PLATAPI void plat_SpoolerFailPrinterData(DWORD kind, DWORD n);

// plat_SpoolerDumpPrinterData: a printer's data as text, one value a line
// in the order the values were first written: name (a value of another key
// than the driver's as "key\name"), type name, byte size and lowercase hex,
// each separated by one blank ("PrinterDataSize REG_DWORD 4 d0140000"). Writes at
// most size bytes with a NUL into out (may be null) and answers the bytes
// the whole text takes with its NUL; 0 for an unknown printer or null name.
PLATAPI DWORD plat_SpoolerDumpPrinterData(LPCWSTR name, char* out, DWORD size);

// plat_SpoolerGetJobFile: host path (UTF-8) of the file holding a job's
// bytes; record: of the job's record instead (lines "key=value": id,
// document, user, printer, datatype, state (printing, done, printed or
// aborted), pages, bytes, printerSerial (the printer's identity), paused (0
// or 1), submitted (UTC, 100-ns ticks since 1601)). FALSE when jobId is
// 0 or size too small (ERROR_INSUFFICIENT_BUFFER); the job need not exist.
PLATAPI BOOL plat_SpoolerGetJobFile(DWORD jobId, BOOL record, char* out, DWORD size);

// plat_SpoolerGetLastJobId: the id of the machine's most recent job, 0 when none.
PLATAPI DWORD plat_SpoolerGetLastJobId(void);

// ---------------------------------------- job call failures and write records

// The spooler calls a test can make fail (plat_SpoolerFailCall).
#define PLAT_SPL_CALL_OPEN 1u       // OpenPrinterW
#define PLAT_SPL_CALL_STARTDOC 2u   // StartDocPrinterW
#define PLAT_SPL_CALL_STARTPAGE 3u  // StartPagePrinter
#define PLAT_SPL_CALL_WRITE 4u      // WritePrinter
#define PLAT_SPL_CALL_ENDPAGE 5u    // EndPagePrinter
#define PLAT_SPL_CALL_ENDDOC 6u     // EndDocPrinter
#define PLAT_SPL_CALL_CLOSE 7u      // ClosePrinter
#define PLAT_SPL_CALL_ADDFORM 8u    // AddFormW
// As n: every call of the kind from now on, until disarmed.
#define PLAT_SPL_EVERY_CALL 0xFFFFFFFFu

// plat_SpoolerFailCall: the n-th call of the kind from now on (1: the next
// one; PLAT_SPL_EVERY_CALL: each) of this process fails with error (0:
// ERROR_WRITE_FAULT); n 0 disarms. Only calls with valid arguments count.
// Opening, adding a form, starting a document or a page and writing change nothing when
// they fail (no handle, no job, no page mark, no bytes); ending a page, a
// document or closing still does its work and then answers FALSE, so no
// job or handle is left behind. Machine resets disarm all.
PLATAPI void plat_SpoolerFailCall(DWORD call, DWORD n, DWORD error);

// plat_SpoolerFreeDriverModules: frees the printers' user-interface modules
// the spooler keeps loaded between calls (a machine reset does too); a module
// a call still runs in goes when that call ends.
PLATAPI void plat_SpoolerFreeDriverModules(void);

// plat_SpoolerShortWrite: the n-th WritePrinter call from now on (as above)
// appends only its first `bytes` bytes (when it has more) and answers TRUE
// with that count in *written. n 0 disarms.
PLATAPI void plat_SpoolerShortWrite(DWORD n, DWORD bytes);

// One WritePrinter call on a handle with an open job, as it was recorded.
typedef struct _PLAT_SPL_WRITE {
  DWORD jobId;
  DWORD requested;  // the size the caller gave
  DWORD written;    // what *written received
  BOOL result;
} PLAT_SPL_WRITE;

// plat_SpoolerGetJobWrites: the WritePrinter calls that reached an open job,
// in call order, machine-wide: of one job, or of every job for jobId 0.
// Copies at most capacity records into out (may be null) and answers how
// many there are. Calls on a handle without a job are not recorded.
PLATAPI DWORD plat_SpoolerGetJobWrites(DWORD jobId, PLAT_SPL_WRITE* out, DWORD capacity);

// plat_SpoolerGetJobBytes: the bytes a job received so far. Copies at most
// size bytes into out (may be null) and answers the job's whole byte count;
// 0 for a job without bytes or an unknown one.
PLATAPI DWORD plat_SpoolerGetJobBytes(DWORD jobId, BYTE* out, DWORD size);

// ------------------------------------ the queue, ports and change notices
// A job stays in its printer's queue from StartDocPrinterW until it is
// deleted (SetJobW with JOB_CONTROL_DELETE); an aborted job leaves at once.
// A printer keeps one identity for its life, so a handle stays valid when
// the printer is renamed (SetPrinterW level 2 with a new pPrinterName).

#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800u

#ifndef ERROR_PRINTER_ALREADY_EXISTS
#define ERROR_PRINTER_ALREADY_EXISTS 1802L
#endif

typedef struct _PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;  // null: this machine
  DWORD Attributes;
} PRINTER_INFO_4W, *PPRINTER_INFO_4W, *LPPRINTER_INFO_4W;

// Job states.
#define JOB_STATUS_PAUSED 0x00000001u
#define JOB_STATUS_ERROR 0x00000002u
#define JOB_STATUS_DELETING 0x00000004u
#define JOB_STATUS_SPOOLING 0x00000008u
#define JOB_STATUS_PRINTING 0x00000010u
#define JOB_STATUS_OFFLINE 0x00000020u
#define JOB_STATUS_PAPEROUT 0x00000040u
#define JOB_STATUS_PRINTED 0x00000080u
#define JOB_STATUS_DELETED 0x00000100u

#define JOB_CONTROL_PAUSE 1u
#define JOB_CONTROL_RESUME 2u
#define JOB_CONTROL_CANCEL 3u
#define JOB_CONTROL_RESTART 4u
#define JOB_CONTROL_DELETE 5u

typedef struct _JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;  // null: the state is in Status
  DWORD Status;
  DWORD Priority;
  DWORD Position;  // 1 for the first job of the queue
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;  // UTC
} JOB_INFO_1W, *PJOB_INFO_1W, *LPJOB_INFO_1W;

static_assert(sizeof(void*) != 8 || sizeof(JOB_INFO_1W) == 96);
static_assert(sizeof(void*) != 4 || sizeof(JOB_INFO_1W) == 64);

// EnumJobsW: level 1: the jobs firstJob (0-based queue position) to
// firstJob + count - 1 of the printer's queue, in queue order (the order
// they were started): the records, then their strings. Status is
// JOB_STATUS_SPOOLING while the document is open, JOB_STATUS_PRINTED once
// marked so, else 0 (waiting). *needed receives the size, *returned the
// count (0 on failure); a smaller buffer fails with ERROR_INSUFFICIENT_BUFFER.
// Other failures: ERROR_INVALID_HANDLE, ERROR_INVALID_LEVEL,
// ERROR_INVALID_PARAMETER (null needed or returned).
PLATAPI BOOL EnumJobsW(HANDLE printer, DWORD firstJob, DWORD count, DWORD level, LPBYTE jobs, DWORD bufferSize,
                       LPDWORD needed, LPDWORD returned);

// SetJobW: level 0 commands on a job of the printer: JOB_CONTROL_DELETE and
// JOB_CONTROL_CANCEL remove it (its bytes and record), PAUSE and RESUME set
// and clear JOB_STATUS_PAUSED, RESTART is taken and changes nothing. FALSE
// with ERROR_INVALID_HANDLE, ERROR_INVALID_LEVEL (a level other than 0),
// ERROR_INVALID_PARAMETER (no such job on this printer, another command).
PLATAPI BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE job, DWORD command);

// plat_SpoolerSetJobPrinted: marks a job printed (JOB_STATUS_PRINTED), as a
// printer that has finished it; the job stays in the queue. FALSE with
// ERROR_INVALID_PARAMETER for an unknown job.
PLATAPI BOOL plat_SpoolerSetJobPrinted(DWORD jobId);

#define PORT_TYPE_WRITE 0x0001u
#define PORT_TYPE_READ 0x0002u
#define PORT_TYPE_REDIRECTED 0x0004u
#define PORT_TYPE_NET_ATTACHED 0x0008u

typedef struct _PORT_INFO_1W {
  LPWSTR pName;
} PORT_INFO_1W, *PPORT_INFO_1W, *LPPORT_INFO_1W;

typedef struct _PORT_INFO_2W {
  LPWSTR pPortName;
  LPWSTR pMonitorName;
  LPWSTR pDescription;
  DWORD fPortType;
  DWORD Reserved;
} PORT_INFO_2W, *PPORT_INFO_2W, *LPPORT_INFO_2W;

// plat_SpoolerAddPort: registers (or replaces) a port with the monitor that
// serves it ("TCPMON.DLL", "usbmon.dll", ...) and its description (may be
// null). FALSE with ERROR_INVALID_PARAMETER (null or empty name or monitor)
// or ERROR_WRITE_FAULT.
PLATAPI BOOL plat_SpoolerAddPort(LPCWSTR name, LPCWSTR monitor, LPCWSTR description);

// EnumPortsW: the ports of this machine (server null or ""), level 1 or 2,
// in the order they were registered; the records, then their strings.
// Sizing as EnumJobsW. ERROR_INVALID_NAME for another server,
// ERROR_INVALID_LEVEL, ERROR_INVALID_PARAMETER.
PLATAPI BOOL EnumPortsW(LPWSTR server, DWORD level, LPBYTE ports, DWORD bufferSize, LPDWORD needed,
                        LPDWORD returned);

// Changes a notification can wait for.
#define PRINTER_CHANGE_ADD_PRINTER 0x00000001u
#define PRINTER_CHANGE_SET_PRINTER 0x00000002u
#define PRINTER_CHANGE_DELETE_PRINTER 0x00000004u
#define PRINTER_CHANGE_FAILED_CONNECTION_PRINTER 0x00000008u
#define PRINTER_CHANGE_PRINTER 0x000000FFu
#define PRINTER_CHANGE_ADD_JOB 0x00000100u
#define PRINTER_CHANGE_SET_JOB 0x00000200u
#define PRINTER_CHANGE_DELETE_JOB 0x00000400u
#define PRINTER_CHANGE_WRITE_JOB 0x00000800u
#define PRINTER_CHANGE_JOB 0x0000FF00u
#define PRINTER_CHANGE_ALL 0x7777FFFFu

// FindFirstPrinterChangeNotification: a waitable handle (WaitFor*Objects)
// for changes in filter of the printer, made by any process: signalled
// from the first such change until FindNextPrinterChangeNotification reads
// them. Which calls change what: StartDocPrinterW ADD_JOB; EndDocPrinter,
// plat_SpoolerSetJobPrinted and SetJobW pause/resume SET_JOB; SetJobW
// delete and AbortPrinter DELETE_JOB; SetPrinterW SET_PRINTER;
// plat_SpoolerDeletePrinter DELETE_PRINTER. options and notifyOptions are
// not used. INVALID_HANDLE_VALUE with ERROR_INVALID_HANDLE (not a printer
// handle, or the printer is gone) or ERROR_INVALID_PARAMETER (no filter).
PLATAPI HANDLE FindFirstPrinterChangeNotification(HANDLE printer, DWORD filter, DWORD options,
                                                  LPVOID notifyOptions);
// FindNextPrinterChangeNotification: *change (may be null) receives the OR
// of the filter's changes since the last read (or the notification's start)
// and the handle is reset. It fails (ERROR_INVALID_HANDLE) once the printer
// no longer goes by the name the notification was made under (it was
// renamed or deleted); notifyOptions and notifyInfo are not used (*notifyInfo
// is set to null).
PLATAPI BOOL FindNextPrinterChangeNotification(HANDLE change, LPDWORD changeWord, LPVOID notifyOptions,
                                               LPVOID* notifyInfo);
// FindClosePrinterChangeNotification: closes the handle; FALSE with
// ERROR_INVALID_HANDLE for another handle.
PLATAPI BOOL FindClosePrinterChangeNotification(HANDLE change);
