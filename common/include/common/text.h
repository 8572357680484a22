// Text and code-page helpers: conversions between UTF-16 and the ANSI code
// page or UTF-8 with size queries, bounded lengths, the encoded form of
// stored secrets, a positional formatter for messages, the logon user's name
// and the default name of a custom paper.
//
// Every conversion is bounded by the out size it is given: a result that does
// not fit is cut at a character boundary and still terminated. Allocated
// results are zero-filled GlobalAlloc blocks; free them with
// cmn_SafeGlobalFree.
#pragma once

#include <cstdarg>

#include "platform/wintypes.h"

constexpr UINT CMN_CP_UTF8 = 65001;

// cmn_GetValidCodePage: 65001 and code pages the system knows stay; 0 or an
// unknown code page gives the ANSI code page.
UINT cmn_GetValidCodePage(UINT codePage);

// cmn_AnsiToWideCount: characters of the zero-terminated multibyte text (a
// double-byte character counts once). With outSize > 0 also converts into out
// (at most outSize - 1 characters, terminated). Returns the count; 0 for null
// text.
int cmn_AnsiToWideCount(UINT codePage, WCHAR* out, const char* text, int outSize);

// cmn_AnsiToWideAlloc: the text as allocated UTF-16 (count + 1 characters)
// and its count in *count (may be null). Null on failure.
WCHAR* cmn_AnsiToWideAlloc(UINT codePage, const char* text, int* count);

// cmn_WideToMultiByteCount: bytes the text needs in the code page (UTF-8
// lengths for 65001). outSize 0: returns bytes + 1 (the size to allocate).
// Negative outSize, or a positive one without out: 0. Otherwise converts
// into out (cut to fit, terminated) and returns bytes + 1. Null text: 0.
int cmn_WideToMultiByteCount(UINT codePage, const WCHAR* text, char* out, int outSize);

// cmn_WideToAnsiAlloc: the text as allocated multibyte text; null on failure.
char* cmn_WideToAnsiAlloc(UINT codePage, const WCHAR* text);

// cmn_WideToUtf8Count: cmn_WideToMultiByteCount with code page 65001.
int cmn_WideToUtf8Count(const WCHAR* text, char* out, int outSize);

// cmn_WideToUtf8Alloc: allocated UTF-8 text; *size (may be null) its bytes
// with the terminator. Null on failure.
char* cmn_WideToUtf8Alloc(const WCHAR* text, int* size);

// cmn_AnsiToUtf8Alloc: ANSI text as allocated UTF-8; *size as above.
char* cmn_AnsiToUtf8Alloc(const char* text, int* size);

// cmn_WideToMultiByteAlloc: allocated multibyte text in *out, *length its
// bytes without the terminator. Returns 1, or 0 with nothing allocated.
BOOL cmn_WideToMultiByteAlloc(const WCHAR* text, char** out, int* length, UINT codePage);

// cmn_MultiByteToWideAlloc: allocated UTF-16 text in *out, *length its
// characters with the terminator. Returns 1, or 0 with nothing allocated.
BOOL cmn_MultiByteToWideAlloc(const char* text, WCHAR** out, int* length, UINT codePage);

// cmn_WideLengthMax / cmn_AnsiLengthMax: characters before the first 0, at
// most maximum; 0 for null text.
int cmn_WideLengthMax(const WCHAR* text, int maximum);
int cmn_AnsiLengthMax(const char* text, int maximum);

// cmn_WideToInt: the leading decimal number of the text (0 for null).
int cmn_WideToInt(const WCHAR* text);

// cmn_SafeGlobalFree: frees a global block; null is ignored.
void cmn_SafeGlobalFree(HGLOBAL block);

// cmn_GetEncodedLength: Base64 size of n bytes with a terminator,
// (n + 2) / 3 * 4 + 1; -10 for a negative n.
int cmn_GetEncodedLength(int n);

// cmn_ScrambleToBase64: scrambles n bytes and writes their Base64 form into
// out (outSize bytes, *outLength characters). Returns 0, the encoder's error
// result, or -10 when no work block can be had.
int cmn_ScrambleToBase64(const BYTE* bytes, int n, char* out, DWORD* outLength, int outSize);

// cmn_Base64ToUnscrambled: decodes n Base64 characters and unscrambles them
// into out (outSize bytes, *outLength bytes). Returns 0, the decoder's error
// result, or -10 when no work block can be had.
int cmn_Base64ToUnscrambled(const char* text, int n, BYTE* out, DWORD* outLength, int outSize);

// cmn_EncodeDecodeString64: mode 1 encodes the text (ANSI, scrambled,
// Base64), any other mode decodes it. Returns 1 with an allocated UTF-16
// result in *out, or 0 on failure or for an empty text (*out null).
BOOL cmn_EncodeDecodeString64(int mode, const WCHAR* text, WCHAR** out);

// cmn_FormatPositional: formats pattern with "%s" "%d" and numbered "%1s".."%9d"
// conversions ("%S"/"%D" consume their argument and print nothing; "%%" a
// percent sign) from args: UTF-16 texts and 32-bit integers. A piece that
// would make the output reach outSize characters is left out. Returns the
// output length; outSize 0 or a null out or pattern writes nothing, 0.
int cmn_FormatPositional(WCHAR* out, int outSize, const WCHAR* pattern, va_list args);

// cmn_FormatPositionalChecked: cmn_FormatPositional; *complete (may be null)
// becomes 1 when every piece went into out, 0 when one was left out.
int cmn_FormatPositionalChecked(WCHAR* out, int outSize, const WCHAR* pattern, va_list args, BOOL* complete);

// cmn_FormatPositionalV: cmn_FormatPositional with the arguments inline.
int cmn_FormatPositionalV(WCHAR* out, int outSize, const WCHAR* pattern, ...);

// cmn_GetLogonUserName: the logon user's name in buffer (*size characters,
// updated as GetUserNameW does). "System" takes the machine's default user
// name instead. Returns the name without its leading blanks, or null with
// "UnknownUser" in the buffer when there is no name.
const WCHAR* cmn_GetLogonUserName(WCHAR* buffer, DWORD* size);

// cmn_ReadDefaultUserName: the Winlogon value "DefaultUserName" (HKLM) into
// buffer of chars characters, terminated. Returns 1, or 0 when it is missing,
// no text or does not fit.
BOOL cmn_ReadDefaultUserName(WCHAR* buffer, DWORD chars);

// Characters cmn_MakeUserPaperName may write, with the terminator.
constexpr int CMN_USER_PAPER_NAME_CHARS = 34;

// cmn_MakeUserPaperName: the default name of custom paper slot 0-19, the base
// text (string 16 of the resource module, else a built-in one) without its
// trailing digits, followed by slot + 1. out holds CMN_USER_PAPER_NAME_CHARS.
// Returns 1, or 0 (out untouched) for a null out or a slot outside 0-19.
BOOL cmn_MakeUserPaperName(int slot, WCHAR* out);
