// Shared by the DMA_* files: DMAID conversion and ANSI text helpers.
#pragma once

#include "fm-internal.h"

// local-to-library: DMAID -> DDMID, 0 when the DMAID converts to nothing.
WORD dma_ConvertFuncID(WORD dmaid);

// Capacity in ANSI characters of a password DMAID; 0 for any other DMAID.
DWORD dma_PasswordCapacity(WORD dmaid);

// Wide text (at most maxChars, up to its NUL; bytes need not be aligned) to
// ANSI in the system code page, into out of outBytes bytes: always
// terminated, never a double-byte character split. Returns bytes before the NUL.
size_t dma_WideToAnsi(const BYTE* wideBytes, size_t maxChars, CHAR* out, size_t outBytes);

// ANSI text of at most inBytes bytes (up to its NUL) to wide text in out of
// outChars characters: always terminated (cut when longer). Returns the
// characters before the NUL.
size_t dma_AnsiToWide(const CHAR* text, size_t inBytes, WCHAR* out, size_t outChars);
