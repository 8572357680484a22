// Resources by number: strings, bitmaps, icons, dialog templates and data.
//
// A module's resources come from one resource container (.rsb, our own
// format): a data module loaded by LoadLibraryExW is the container itself;
// a shared library carries its own container, linked in as an image made by
// `rescomp --embed` and exported under DRV_RESOURCE_IMAGE_SYMBOL.
//
// Resource types map to the container's kinds:
//   RT_STRING  (6)  kind 1  one string per id (UTF-16LE, no terminator);
//                           FindResourceW(RT_STRING) names a block (id / 16 + 1)
//                           of 16 strings, each a u16 count and its units,
//                           built from the strings and kept with the module
//   RT_BITMAP  (2)  kind 2  a DIB (BITMAPINFOHEADER, colours, bits)
//   RT_ICON    (3)  kind 3  a DIB with the AND mask behind the colour bits,
//                           header height doubled
//   RT_DIALOG  (5)  kind 4  our dialog template (user-dialogs.h)
//   RT_RCDATA (10)  kind 5  raw bytes
// Names are numbers (MAKEINTRESOURCEW(id) or the text "#id").
//
// Languages: a container of version 2 holds each resource in one or more
// languages (0 neutral). FindResourceExW with a language takes exactly that
// language; FindResourceW, FindResourceExW with language 0, LoadStringW and
// the dialog calls use the lookup without a language: the user's interface
// language (GetUserDefaultUILanguage), its primary language with the
// neutral sub-language, language 0, 1033, then the lowest language present.
#pragma once

#include "platform/wintypes.h"

#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)

#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

// The image a shared library links to carry its own resources.
typedef struct DrvResourceImage {
  const unsigned char* data;  // a resource container
  size_t size;                // its length in bytes
} DrvResourceImage;

#define DRV_RESOURCE_IMAGE_SYMBOL "drv_resource_image"

// LoadStringW: copies string id of module into buffer.
// module: null for the program. Copies at most cch-1 characters and a NUL and
// returns the count copied; cch 0 stores a read-only pointer to the string
// (not terminated) in buffer and returns its length. A missing id or module
// answers 0 (buffer[0] = 0 when there is room).
PLATAPI int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int cch);

// LoadStringA: LoadStringW into ASCII (other characters become '?').
// Same arguments and results; cch 0 answers 0.
PLATAPI int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int cch);

// FindResourceW: finds resource name of type in module (null: the program).
// Returns its handle for LoadResource/SizeofResource, or null with
// ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND,
// ERROR_RESOURCE_DATA_NOT_FOUND (module has none) or ERROR_INVALID_HANDLE.
PLATAPI HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);

// FindResourceExW: FindResourceW with the arguments in this order and a
// language (0: the lookup without a language). Same results.
PLATAPI HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);

// LoadResource: the data handle of a found resource.
// Returns it (LockResource gives the bytes), or null with ERROR_INVALID_HANDLE.
PLATAPI HGLOBAL LoadResource(HMODULE module, HRSRC resource);

// LockResource: the first byte of a loaded resource; null for null.
// data: from LoadResource. The bytes stay valid while the module is loaded.
PLATAPI LPVOID LockResource(HGLOBAL data);

// SizeofResource: the length of a found resource in bytes.
// Returns it, or 0 with ERROR_INVALID_HANDLE for a foreign handle.
PLATAPI DWORD SizeofResource(HMODULE module, HRSRC resource);

// FreeResource: resources live as long as their module.
// data: ignored. Returns FALSE, as the real system does.
PLATAPI BOOL FreeResource(HGLOBAL data);
