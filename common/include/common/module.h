// Module paths and the resource module. Each driver module records at
// initialisation its own handle, path and directory, and the path of the
// resource module texbank.rsb (string 32767 of the module's own strings, in
// the module's directory). The resource module is loaded on first use and
// freed at the module's last release.
#pragma once

#include "platform/wintypes.h"

// String numbers of every driver module's own string table.
constexpr UINT CMN_STR_FIELDMAP_FILE = 32766;
constexpr UINT CMN_STR_RESOURCE_FILE = 32767;

// Loader flags for the resource module: references not resolved, altered
// search path.
constexpr DWORD CMN_RESOURCE_LOAD_FLAGS = 9;

// cmn_GetResourceModule: the resource module's handle, loaded on the first
// call after mod_InitPaths; null when it is missing (a later call tries again)
// or before initialisation.
HMODULE cmn_GetResourceModule(void);

// mod_InitPaths: records the module's handle, path, directory and the
// resource-module path on the first initialisation (fallbackPath, may be
// null, is used when the module's own file name is not available or the
// directory was already known); every call raises the module count.
void mod_InitPaths(HMODULE module, const WCHAR* fallbackPath);

// mod_GetInstance: the handle recorded by mod_InitPaths (null before).
HMODULE mod_GetInstance(void);

// mod_GetDirectory: copies the module directory (ending in "\") into buffer.
// byteSize below 520 returns 0; otherwise at most byteSize / 2 - 1
// characters, always terminated, and 1.
BOOL mod_GetDirectory(WCHAR* buffer, DWORD byteSize);

// mod_GetModulePath: the recorded module path ("" before initialisation).
const WCHAR* mod_GetModulePath(void);

// mod_GetResourceModulePath: the recorded resource-module path, or null
// while none is known.
const WCHAR* mod_GetResourceModulePath(void);

// mod_FreeResModule: the module's release. At the last reference forgets the
// module handle and frees the resource module; lowers a non-zero count.
void mod_FreeResModule(void);

// mod_Shutdown: releases every reference at once (unload path).
void mod_Shutdown(void);

// mod_ResetForTests: forgets everything mod_InitPaths recorded, without
// freeing (call mod_Shutdown first).
void mod_ResetForTests(void);
