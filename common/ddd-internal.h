// Private to the settings-database reader: what its own files share
// (bound-checked reads at a file's position, directory lookups and the
// record allocation by type). Other modules use common/ddd.h.
#pragma once

#include "common/ddd.h"

// Reads at file->pos; each fails (false) without moving when the bytes are
// not all inside the image.
bool ddd_ReadU8(DddFile* file, BYTE* out);
bool ddd_ReadU16(DddFile* file, WORD* out);
bool ddd_ReadU32(DddFile* file, DWORD* out);
bool ddd_Skip(DddFile* file, DWORD n);
// Bytes from the position to the end of the image.
DWORD ddd_Left(const DddFile* file);

// The directory entry of a type in dirFile's directory, by 1-based index
// (byKey false) or by key. Status 0 with the entry's file byte, key and body
// offset; 2 not found; 1 damaged.
int ddd_FindEntry(DddFile* dirFile, int type, bool byKey, DWORD index, WORD key, BYTE* fileByte, WORD* foundKey,
                  DWORD* offset);
// Parses the body that an entry names: fileByte 2 in main, 1 in linked.
int ddd_ParseEntry(int mode, DddFile* main, DddFile* linked, BYTE fileByte, DWORD offset, int type,
                   DddRecord** out);
// The main file of any file (itself for a main file).
DddFile* ddd_MainOf(DddFile* file);
// A zero-filled GlobalAlloc block.
void* ddd_Alloc(size_t bytes);
