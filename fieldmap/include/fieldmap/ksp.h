// Protected text: the scrambler and the Base64 coder of the stored password
// form (scrambled bytes written in Base64). Every module that writes or reads
// such text compiles ksp.cpp with the same DRV_KSPKEY_BYTES, so they share the
// one key. The scrambling keeps casual readers out; it is no encryption.
//
// All three return 0 on success, -1 for a null pointer, -2 for a length or
// capacity of 0 or less, -3 when the output capacity is too small.
#pragma once

#include "platform/wintypes.h"

// KSPEncrypt: XORs length bytes with the repeating 4-byte key; applying it
// twice restores the input. *outLength = bytes written (also on -3).
INT KSPEncrypt(const void* input, INT length, void* output, DWORD* outLength, INT capacity);

// KSPBinToB64: standard Base64 with '=' padding; needs a capacity of at least
// 4 * ceil(length / 3) + 1, writes no NUL. *outLength = characters written.
INT KSPBinToB64(const void* input, INT length, CHAR* output, DWORD* outLength, INT capacity);

// KSPB64ToBin: decodes Base64 text of length bytes (white space skipped,
// unknown characters decode as 255); needs a capacity of at least
// 3 * ceil(length / 4). *outLength = bytes produced.
INT KSPB64ToBin(const CHAR* input, INT length, void* output, DWORD* outLength, INT capacity);
