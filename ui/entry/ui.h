// The user-interface module's operations outside the document events: the
// entry points that answer without a sheet, the spooler forms of the
// model's papers, the upgrade of a printer's stored settings, the error
// texts of the print query and the private settings with the job's fax
// data as the sheets keep them.
#pragma once

#include <array>
#include <cstdarg>

#include "platform/compstui.h"
#include "platform/platform.h"

struct DdmSession;
struct DriverDevmode;
struct PrinterDataBuffer;
struct SheetSession;

// Longest resource string "%!" of ui_FormatErrorText inserts.
constexpr int UI_ERROR_STRING_CHARS = 256;

// The print query's reason for a devmode that does not pass.
constexpr const WCHAR* UI_TEXT_INVALID_DEVMODE = u"Invalid DEVMODE structure.";

// A printer handle opened for the life of a scope; closed on leaving it.
struct UiPrinter {
  HANDLE handle = nullptr;
  UiPrinter() = default;
  UiPrinter(const UiPrinter&) = delete;
  UiPrinter& operator=(const UiPrinter&) = delete;
  ~UiPrinter() {
    if (handle) ClosePrinter(handle);
  }
  // open: the printer of that name with access (0: the default access).
  // Returns true with handle set.
  bool open(const WCHAR* name, ACCESS_MASK access);
};

// A settings session closed on leaving the scope.
struct UiSession {
  DdmSession* session = nullptr;
  UiSession() = default;
  explicit UiSession(DdmSession* s) : session(s) {}
  UiSession(const UiSession&) = delete;
  UiSession& operator=(const UiSession&) = delete;
  ~UiSession();
};

// The full devmode and printer-data buffer of the printer's settings,
// freed on leaving the scope. ok: both buffers were allocated.
struct UiSettings {
  DriverDevmode* devmode = nullptr;
  PrinterDataBuffer* printerData = nullptr;
  UiSettings();
  UiSettings(const UiSettings&) = delete;
  UiSettings& operator=(const UiSettings&) = delete;
  ~UiSettings();
  bool ok() const { return devmode && printerData; }
};

// ui_BuildPrinterSettings: the printer's default devmode converted to this
// driver (1,568 bytes of settings.devmode) and its printer data. Returns 1
// when both were built, 0 otherwise (null arguments too).
int ui_BuildPrinterSettings(HANDLE printer, DdmSession* session, UiSettings* settings);

// ui_RegisterForms: a user form in the spooler for every paper of the
// model that the spooler has neither as a form of that name nor built in:
// the paper's name (a custom-size paper: its slot's default name) with its
// size and imageable area in micrometres (custom-size papers 210 x 297 mm).
// Returns 1, or 0 when a form could not be added (the others still are)
// or for null arguments.
int ui_RegisterForms(HANDLE printer, DdmSession* session);

// The spooler's forms read once for a pass over the model's papers or
// slots, instead of asking the spooler again for each. ui_ReadFormList
// leaves the list empty when the spooler gives none; ui_FreeFormList frees
// it; ui_FindListedForm: the first form of the name as the spooler matches
// names (without regard to case), or null.
struct UiFormList {
  FORM_INFO_1W* forms = nullptr;
  DWORD count = 0;
};
void ui_ReadFormList(HANDLE printer, UiFormList* list);
void ui_FreeFormList(UiFormList* list);
const FORM_INFO_1W* ui_FindListedForm(const UiFormList* list, const WCHAR* name);

// upg_UpgradePrinterData: brings the printer's stored settings into the
// current layout. full: the printer data and the private settings blob
// are read and written back, then the font-substitution table is made when
// missing; otherwise only the table. Returns 1, or 0 when full and the
// printer data or the blob could not be written (or null arguments).
int upg_UpgradePrinterData(HANDLE printer, DdmSession* session, BOOL full);

// ui_FormatErrorText: format expanded into buffer (size characters, at most
// size - 1 written and terminated; null or 0: nothing written), with the
// characters the whole text needs, terminator included, in *needed (may be
// null). "%!" inserts resource string id (UINT argument) of resources (at
// most 256 characters), "%s" a wide text (null: one blank), "%c" one
// character (int argument), "%X" "%x" "%u" "%d" a 32-bit number; "%" before
// any other character gives that character. Returns the characters written
// without the terminator.
int ui_FormatErrorText(HMODULE resources, WCHAR* buffer, DWORD size, DWORD* needed, const WCHAR* format, ...);
int ui_FormatErrorTextV(HMODULE resources, WCHAR* buffer, DWORD size, DWORD* needed, const WCHAR* format,
                        va_list args);

// fax_LoadSendList: the private settings of a sheet from the side-data file
// (path) or the store of storeType: the NonDevBlock into the settings block
// behind the first 1,568 bytes of devmode (5,456 bytes), and the job's fax
// section as the sheet's extra data (*extraData a GlobalAlloc block, null
// and *extraSize 0 without one). A fax section above 65,535 bytes cannot be
// kept and fails the load. Returns 1, or 0 with the extra data null.
int fax_LoadSendList(HANDLE printer, DdmSession* session, const WCHAR* path, int storeType, DriverDevmode* devmode,
                     WORD* extraSize, BYTE** extraData);

// fax_SaveSendList: saves the settings block of devmode with the extra data
// (none for a size of 0) to the side-data file (path) or the store of
// storeType. Returns 1, or 0.
int fax_SaveSendList(HANDLE printer, DdmSession* session, const WCHAR* path, int storeType,
                     const DriverDevmode* devmode, WORD extraSize, const BYTE* extraData);

// ------------------------------------------------------- document settings

// Answers of the sheet entry points besides 1.
constexpr LONG UI_SHEET_FAILED = -1;
// The kinds of sheet of ui_PropSheetHandler are the page lists' kinds,
// UI_SHEET_KIND_DEVICE and UI_SHEET_KIND_DOCUMENT.

// ui_MergeDocumentNoUi: the document settings without a sheet. header:
// fMode 0 or no pdmOut asks only the size; with DM_UPDATE or DM_COPY the
// printer's defaults with pdmIn merged (unless DM_USER_DEFAULT, or pdmIn
// has no valid dmSize), on Windows 8 and later with pdmIn's dmColor when
// its dmFields says so, go to pdmOut: 220 bytes (dmDriverExtra 0) for a
// valid public-only pdmIn, else 1,568. cbOut becomes 1568. Returns 1568
// for a size query, 1, or -1 when the settings could not be built or
// merged (null header too).
LONG ui_MergeDocumentNoUi(DOCUMENTPROPERTYHEADER* header);

// ui_CopyDmColor: dmColor of source into target when source's dmFields has
// DM_COLOR. Returns 1 (also when not asked), 0 on a failed read or write.
BOOL ui_CopyDmColor(const DriverDevmode* source, DriverDevmode* target, PrinterDataBuffer* printerData);

// ui_DocumentProperties: the header of the five values and mode; with
// DM_PROMPT the document sheet (its result, or -1 when it could not be
// shown), else ui_MergeDocumentNoUi's answer.
LONG ui_DocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                           DWORD mode);

// ui_CallCommonPropertySheet: CommonPropertySheetUIW of "compstui.dll",
// loaded for the call, with the four arguments. Returns its answer, -1
// when the library or the entry point is missing.
LONG ui_CallCommonPropertySheet(HWND owner, PFNPROPSHEETUI callback, LPARAM lParam, DWORD* result);

// ui_PropSheetHandler: the callback of the sheets, by the reason of info;
// header is the DOCUMENTPROPERTYHEADER or DEVICEPROPERTYHEADER of the
// sheet kind. INIT makes the SheetSession (info's UserData) with its pages
// added to the sheet and its settings checked (1; -1 with nothing left
// when any step fails); GET_INFO_HEADER fills the header (lParam) with the
// module's title flags, the printer's name, the resource module and its
// icon (1); DESTROY frees the sheet (1); SET_RESULT answers 0 (the entry
// point stores the result); other reasons -1.
LONG ui_PropSheetHandler(LONG kind, PROPSHEETUI_INFO* info, LPARAM lParam, const void* header);

// ui_CreateSession: the state of a sheet of printer over the settings of
// ui_LoadSheetSettings (in may be null): a UiState with the printer, its
// name and port, the text naming the user's key and an empty favourites
// catalog, in a SheetSession without an owner yet. Null with nothing left
// on any failure.
SheetSession* ui_CreateSession(HANDLE printer, const DEVMODEW* in);
// ui_DestroySession: frees the session with its UiState and all the state
// holds (the driver data, the texts, the page handles' array, the check
// messages, the page table, the pictures, the tips, the page titles, the
// favourites). Nothing for null.
void ui_DestroySession(SheetSession* session);
// ui_PageCallback: every page of the sheets may be made. Returns 1.
UINT CALLBACK ui_PageCallback(HWND window, UINT message, PROPSHEETPAGEW* page);

DRV_EXPORT LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
DRV_EXPORT LONG WINAPI DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);

// ------------------------------------------------ the settings of a sheet

// What a sheet opens on; every pointer is the record's own.
struct UiSheetSettings {
  DriverDevmode* devmode;          // 5,456 bytes
  PrinterDataBuffer* printerData;  // 5,312 bytes
  WORD extraSize;                  // the fax section of the private settings
  BYTE* extraData;                 // (GlobalAlloc), null without one
  WCHAR* printerName;              // of the printer's information
  WCHAR* driverString30;           // names the user's key of the printer
  BOOL jobMonitorSwitch;           // the default of setting 8201
};

// ui_LoadSheetSettings: the settings of the printer's sheet: its default
// devmode converted to this driver and its printer data (failing only when
// neither can be had), in (may be null) merged when its dmSize is known
// (a devmode that does not validate is ignored, one that does not merge
// fails), the model's papers registered as forms, the user paper slots'
// sizes from the spooler's forms (else 2100 x 2970), the private settings
// from the side-data file DDMID 374 names, else (374 cleared) from the
// store DDMID 439 names, else the defaults; unless 439 is 1 the user record
// kept in the printer's data over the printer data. Returns 1, or 0 with
// *out empty (ui_FreeSheetSettings frees a loaded one).
int ui_LoadSheetSettings(HANDLE printer, const DEVMODEW* in, UiSheetSettings* out);
void ui_FreeSheetSettings(UiSheetSettings* settings);

// ------------------------------------------------- a document sheet's result

// Characters of the side-data path the devmode holds (DDMID 374), without
// its terminator.
constexpr DWORD UI_SIDE_DATA_PATH_CHARS = 128;

// What a document sheet closed with OK hands to its storage.
struct UiDocumentResult {
  HWND owner;                     // the sheet's owner: its host decides the stores
  HANDLE printer;                 // the sheet's printer handle
  const WCHAR* printerName;       // as the sheet shows it
  SHORT sheetMode;                // 17 or 33
  DdmSession* session;
  DriverDevmode* devmode;         // 5,456 bytes: DDMIDs 374 and 439 are written
  PrinterDataBuffer* printerData; // 5,312 bytes
  WORD extraSize;                 // the sheet's extra data (the fax section)
  const BYTE* extraData;
};

// ui_CleanupTempFiles: fax_CleanupTempFiles at a sheet's open, skipped
// while the list's keys, the folders of its files and the files' ages are as
// this process's last walk left them (a walk would remove nothing).
void ui_CleanupTempFiles(void);

// ui_GetSideDataPath: the side-data path DDMID 374 of devmode names into
// path (UI_SIDE_DATA_PATH_CHARS + 1 characters). Returns 1, or 0 with path
// empty when there is none, it cannot be read or it is too long.
BOOL ui_GetSideDataPath(DriverDevmode* devmode, PrinterDataBuffer* printerData, WCHAR* path);

// ui_MakeSideDataPath: a new empty "VTF*.tmp" file in the first folder of
// the temporary, Windows, system and current folders whose name fits in
// 128 characters, else "c:\vtfdp.tmp" (created when missing); its name into
// path (chars characters). Returns 1, or 0 for a null or short buffer.
BOOL ui_MakeSideDataPath(WCHAR* path, DWORD chars);

// ui_StoreDocumentResult: the sheet's devmode to pdmOut (1,568 bytes), then
// by the host class of the owner: an application gets a side-data file
// (the one DDMID 374 names, or a new one, listed for clean-up) and the
// user's document record; the Printing Preferences window the user's key
// of the printer and the user's document record; another shell window the
// printer's data (opened with full access) for both. DDMID 439 says
// whether the user's stores were used; pdmOut is written again with both.
// Returns 1, or -1 (null arguments, no printer information, the printer
// cannot be opened, the private settings cannot be saved).
LONG ui_StoreDocumentResult(const UiDocumentResult* result, DEVMODEW* pdmOut);

// --------------------------------------------------------- device settings

// ui_PublishDsCapabilities: the directory service's values under key
// "DsDriver" (REG_BINARY, one byte each): "printDuplexSupported" from the
// duplex unit option (0x1007), "printStaplingSupported" 1 when a stapling
// unit (0x1005 or 0x1014) is installed and the finisher (0x140E) is 1.
// Returns 1 when both were written, 0 otherwise (null arguments too).
BOOL ui_PublishDsCapabilities(HANDLE printer, PrinterDataBuffer* printerData);

// ui_SaveDeviceSettings: the device sheet's printer data (5,312 bytes) as
// the printer's, on the printer opened again with full access (else on
// printer): the printer part of the user's record, "SPLUserModePrinterDriver"
// and, with permission, the chunked "PrinterData", then the directory
// service's values; all left alone when the stored data has a newer layout
// word (8203). Without the printer's information only the directory
// service's values are written. Returns 1, or 0 for null arguments.
int ui_SaveDeviceSettings(HANDLE printer, DdmSession* session, PrinterDataBuffer* printerData, BOOL permission);

// ------------------------------------------------------------ host classes

// Classes of the window that hosts a sheet.
constexpr SHORT UI_HOST_SHELL = 0;         // another shell window: the printer's defaults
constexpr SHORT UI_HOST_APPLICATION = 1;   // an application, or no window
constexpr SHORT UI_HOST_OWN_TITLE = 2;     // the title holds resource string 751
constexpr SHORT UI_HOST_KNOWN_TITLE = 3;   // the title holds one of PrintingPreferencesTitles
constexpr SHORT UI_HOST_SYSTEM_TITLE = 4;  // the title of the system's own preferences window

constexpr size_t UI_PREFERENCES_TITLES = 30;

// The system's Printing Preferences titles, in their order.
extern const std::array<const WCHAR*, UI_PREFERENCES_TITLES> PrintingPreferencesTitles;

// ui_IsPrintingPreferencesHost: the class of the window hosting a sheet of
// the printer in sheetMode (17, 18 or 33): from XP on only modes with bit
// 0x10 can be the preferences, before XP only windows of the shell module;
// then the title of the highest window below the top-level one decides.
// Null window: 1.
SHORT ui_IsPrintingPreferencesHost(HWND window, const WCHAR* printerName, SHORT sheetMode);

// ui_TitleContains: whether pattern (not empty) occurs in title; when the
// printer's name holds it too, it must occur a second time after the first.
BOOL ui_TitleContains(const WCHAR* title, const WCHAR* pattern, const WCHAR* printerName);

// ui_LoadPrintUiTitle: string 15380 of the system's "printui.dll" (its
// language resource under c:\windows\MUI\Fallback\<lang>\ when the user's
// MultiUILanguageID names a language, else the system folder's) into
// buffer (length characters). Returns 1, or 0 when it cannot be loaded.
int ui_LoadPrintUiTitle(WCHAR* buffer, int length);
