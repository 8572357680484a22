// The favourites of one open sheet: the catalog that lives with the sheet's
// state, what the sheet leaves behind of them when it closes, the save
// dialog, the rows of the manage dialog and the export file.
#pragma once

#include "common/lock.h"
#include "sheet.h"

constexpr int FAV_NAME_CHARS = 33;
constexpr int FAV_COMMENT_CHARS = 257;
constexpr int FAV_ENTRY_NAME_CHARS = 36;
// Favourites beyond the presets a user may keep.
constexpr LONG FAV_OWN_EXTRA = 23;
// The settings a favourite's paper margins go by: whether the settings
// use their own margins, whether those are kept per user, the orientation.
constexpr DDMID FAV_OWN_MARGINS_ID = 387;
constexpr DDMID FAV_PER_USER_ID = 463;
constexpr DDMID FAV_ORIENTATION_ID = 7;

// The user's favourites lock of the printer while it lives: the free number
// and the order list are read and written under it, so sheets of other
// processes saving or managing at the same time never take the same number
// or write over each other's order list.
class FavoritesLock {
 public:
  explicit FavoritesLock(HANDLE printer) : lock_(cmn_LockPrinter(printer, CMN_LOCK_FAVORITES, CMN_LOCK_WAIT_MS)) {}
  ~FavoritesLock() { cmn_UnlockPrinter(lock_); }
  FavoritesLock(const FavoritesLock&) = delete;
  FavoritesLock& operator=(const FavoritesLock&) = delete;
  bool held() const { return lock_ != nullptr; }

 private:
  HANDLE lock_;
};

// One favourite of the catalog; its data in the catalog's list.
struct FavoriteEntry {
  WCHAR name[FAV_ENTRY_NAME_CHARS];
  WCHAR* comment;  // GlobalAlloc copy
  LONG flag;       // 0 for a favourite made from a preset
  LONG number;     // n of the favourite's registry key
};

// Favourites one run of the manage dialog may import.
constexpr LONG FAV_MAX_IMPORTS = 100;

struct FavoriteCatalog {
  DriverDevmode* workDevmode;  // only while the manage dialog runs
  KeyedList* entries;          // FavoriteEntry, in the order of the user's index
  WCHAR name[FAV_NAME_CHARS];
  WCHAR comment[FAV_COMMENT_CHARS];
  LONG firstShown;
  LONG modified;
  HWND comboTooltip;
  LONG presetCount;
  LONG maximum;
  LONG ignoreNextSelection;
  LONG cancelled;
  LONG dropped;
  // The favourites the manage dialog imported: stored, listed only by its
  // OK, deleted again by anything else that closes it.
  WORD imported[FAV_MAX_IMPORTS];
  LONG importedCount;
};

// fav_CreateCatalog: an empty catalog attached to the state. Returns 1, or
// 0 without a state or memory.
BOOL fav_CreateCatalog(UiState* state);
// fav_CreateEntry: a new entry with copies of name (cut to 35 characters)
// and comment (null: empty). Null without memory. fav_FreeEntry frees it
// with its comment (nothing for null).
FavoriteEntry* fav_CreateEntry(const WCHAR* name, const WCHAR* comment, LONG flag, LONG number);
void fav_FreeEntry(FavoriteEntry* entry);
// fav_FreeCatalog: frees every entry with its comment, the list and
// the state's catalog (nothing for none), and detaches it.
void fav_FreeCatalog(UiState* state);
// fav_SaveOnClose: what the closing sheet keeps of its settings (devmode,
// save: the sheet's settings were applied), then the catalog is freed.
// Returns 1.
BOOL fav_SaveOnClose(UiState* state, DriverDevmode* devmode, BOOL save);

// ------------------------------------------------------------ save dialog

// The save dialog (template 929, page index 35, a sub-dialog) and the
// descriptor the paper page's save button opens it with.
constexpr DWORD FAV_SAVE_TEMPLATE = 929;
extern const PageDescriptor FavoriteSaveDialog;
INT_PTR CALLBACK fav_SaveDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Its controls: the name combo 1698, the comment edit 1700, OK 1092.
LONG fav_NameComboHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra);
LONG fav_CommentEditHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* record, const void* extra);
LONG fav_SaveOkHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra);

// The limits of names and comments in multibyte bytes.
constexpr LONG FAV_NAME_BYTES = 32;
constexpr LONG FAV_COMMENT_BYTES = 255;
// fav_TextAllowed: 1 when every character of the text passes the classes
// of a name (comment 0) or a comment (1), checked with flags.
BOOL fav_TextAllowed(const WCHAR* text, BOOL comment, WORD flags);

// The warnings, each with caption 265 and the warning icon; each answers
// the box's answer (-1 without its texts).
int fav_WarnTextLength(HWND window, UINT fieldStringId, LONG maximum);
int fav_WarnNameInUse(HWND window, UINT fieldStringId, const WCHAR* name);
int fav_WarnCatalogFull(HWND window, LONG maximum);

// fav_RemoveSameName: the catalog entry named name: -1 for none, 0 for a
// preset (nothing changes), else its favourite number, taken out of
// numbers (maximum WORDs; the later ones move up, a 0 fills the end). The
// entry itself stays in the catalog until the new favourite is stored
// (fav_DropEntry).
LONG fav_RemoveSameName(FavoriteCatalog* catalog, const WCHAR* name, WORD* numbers);
// fav_DropEntry: takes the entry out of the catalog's list and frees it.
// 1, or 0 when the list does not hold it.
BOOL fav_DropEntry(FavoriteCatalog* catalog, const FavoriteEntry* entry);
// fav_AddFavorite: stores the sheet's settings as a new own favourite of
// name and the catalog's comment under the smallest number free in numbers
// (maximum WORDs, ended by the first 0), with its margins, then writes the
// order list with it first and lists it at position 0. Clears the modified
// flag and sets 442 to 0. 1, or 0 with the catalog and the order list
// unchanged when the favourite could not be stored.
BOOL fav_AddFavorite(ControlContext* context, HANDLE printer, FavoriteCatalog* catalog, const WCHAR* name,
                     WORD* numbers);

// ---------------------------------------------- manage dialog's rows

// The list of the manage dialog and the item data of each of its rows.
constexpr LONG FAV_MANAGE_LIST = 1707;
constexpr LONG FAV_MANAGE_NAME = 1705;
constexpr LONG FAV_MANAGE_COMMENT = 1702;
struct FavoriteListEntry {
  DriverDevmode* devmode;  // null: the favourite is read by its number
  WCHAR name[FAV_ENTRY_NAME_CHARS];
  WCHAR* comment;  // GlobalAlloc copy
  LONG flag;
  LONG number;
};

// ------------------------------------------------- export and import

// fav_ExportFile: favourite n as an export file at path: its header, its
// comment, the settings in which it differs from favourite 1 and its paper
// margins. dialog is the manage dialog (name 1705, comment 1702). 1, or 0
// with no file of its own left at path (what was there and could not be
// deleted stays untouched).
BOOL fav_ExportFile(HWND dialog, DdmSession* session, LONG n, const WCHAR* path);
// fav_WarnExportFailed: the warning that the export to path failed
// (string 4721 with the path, caption 265).
void fav_WarnExportFailed(HWND window, const WCHAR* path);
// fav_WriteMultiLine: a text (type 6 only) as its section's Size, String1..N
// and Num. 1, or 0.
BOOL fav_WriteMultiLine(const WCHAR* section, WORD type, const WCHAR* text, const WCHAR* path);
// fav_ReadMultiLine: the section's text, its lines joined by CR LF, in an
// allocated buffer of capacity characters (GlobalFree). Null when Size or
// Num is 0 or bad, or the text would not fit.
WCHAR* fav_ReadMultiLine(const WCHAR* section, const WCHAR* path, DWORD capacity);
// fav_ReadIniNumber: 1 when the key holds a decimal 32-bit number.
BOOL fav_ReadIniNumber(const WCHAR* section, const WCHAR* key, const WCHAR* path, LONG* value);
// fav_ParseMarginPart: the number after the first letter of text, up to
// the next comma. 1 with *value, 0 when missing or not a number.
BOOL fav_ParseMarginPart(const WCHAR* text, WCHAR letter, LONG* value);

// The file read and checked, ready to apply on favourite 1's settings.
struct FavoriteImportSetting {
  DDMID id;
  WORD type;
  DWORD size;
  LONG number;  // other types
  WCHAR* text;  // type 6, GlobalAlloc
};
struct FavoriteImportMargin {
  WORD paper;
  LONG left;
  LONG right;
  LONG top;
  LONG bottom;
};
struct FavoriteImport {
  LONG drvVersion;
  LONG ddmVersion;
  WCHAR name[FAV_NAME_CHARS];
  WCHAR comment[FAV_COMMENT_CHARS];
  FavoriteImportSetting* settings;  // GlobalAlloc
  LONG settingCount;
  FavoriteImportMargin* margins;  // GlobalAlloc
  LONG marginCount;
};
// fav_ReadImport: reads the file at path for a printer of modelName, the
// settings' types and sizes taken from base (favourite 1's settings). The
// settings export never writes are left out. 1, or 0 (out freed) for a
// file of another model, a missing or bad key, an unknown setting, a value
// its setting cannot hold or a bad margin line.
BOOL fav_ReadImport(const WCHAR* path, const WCHAR* modelName, DriverDevmode* base, PrinterDataBuffer* printerData,
                    FavoriteImport* out);
void fav_FreeImport(FavoriteImport* data);
// fav_ImportFile: the file as a new own favourite under the smallest number
// that no row of the manage dialog and no entry of the stored order list
// uses (one with nothing stored first): its settings into devmode
// (favourite 1's with the sheet's device name and the file's values),
// stored with its margins; name (33 characters), comment (257) and number
// out. 1, or 0 with nothing stored under the number.
BOOL fav_ImportFile(HWND dialog, const WCHAR* path, DriverDevmode* devmode, WCHAR* name, WCHAR* comment,
                    LONG* number);
// fav_ImportCallback: the open-file dialog's callback of the import button:
// imports the file (4716 when it fails), offers the check messages (4720)
// and appends the favourite's row, noted among the catalog's imports. 1
// when a row was added; otherwise nothing of the file stays stored.
LONG fav_ImportCallback(ControlContext* context, const WCHAR* path, WORD nameOffset, WORD extensionOffset);
