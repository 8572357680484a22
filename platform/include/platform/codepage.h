// Code pages: conversion between the system's byte code pages and UTF-16,
// with the system's rules on counts, short buffers and default characters.
//
// Known code pages: 1252 (Western), 932 (Japanese), 936 (Simplified
// Chinese), 949 (Korean), 950 (Traditional Chinese), 437 (the OEM page of
// 1252) and UTF-8 (65001). CP_ACP and CP_THREAD_ACP name the ANSI code page,
// a machine setting (plat_SetAnsiCodePage, default 1252). CP_OEMCP names the
// OEM code page: 437 while the ANSI code page is 1252, else the ANSI code
// page itself (932, 936, 949, 950 are their own OEM pages).
//
// No best-fit mapping is made: a character the code page lacks becomes the
// default character ("?"). Double-byte pages decode an unknown or broken
// double-byte character to U+30FB (932) or U+003F (the others).
#pragma once

#include "platform/wintypes.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_MACCP 2u
#define CP_THREAD_ACP 3u
#define CP_UTF7 65000u
#define CP_UTF8 65001u

#define MB_PRECOMPOSED 0x00000001u
#define MB_COMPOSITE 0x00000002u
#define MB_USEGLYPHCHARS 0x00000004u
#define MB_ERR_INVALID_CHARS 0x00000008u

#define WC_DISCARDNS 0x00000010u
#define WC_SEPCHARS 0x00000020u
#define WC_DEFAULTCHAR 0x00000040u
#define WC_ERR_INVALID_CHARS 0x00000080u
#define WC_COMPOSITECHECK 0x00000200u
#define WC_NO_BEST_FIT_CHARS 0x00000400u

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2

// CPINFO: the code page's widest character in bytes, its default character
// and its lead-byte ranges (pairs of first and last byte, ended by 0, 0).
typedef struct _cpinfo {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];
} CPINFO, *LPCPINFO;

// MultiByteToWideChar: converts bytes of a code page to UTF-16.
// source/sourceBytes: the bytes (-1: up to and with the NUL); dest/destChars:
// the buffer (destChars 0: size query, dest unused). flags: MB_ERR_INVALID_CHARS
// fails on bytes the page does not define; the others are taken and ignored.
// Returns the characters written (or needed); 0 with ERROR_INSUFFICIENT_BUFFER
// when dest is too short (never written past), ERROR_NO_UNICODE_TRANSLATION
// for invalid bytes under MB_ERR_INVALID_CHARS, ERROR_INVALID_PARAMETER for
// an unknown code page, a null source, sourceBytes 0 or below -1, a negative
// destChars, or a null dest with destChars > 0.
PLATAPI int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest,
                                int destChars);

// WideCharToMultiByte: converts UTF-16 to bytes of a code page.
// source/sourceChars: the text (-1: up to and with the NUL); dest/destBytes:
// the buffer (0: size query). defaultChar: the byte(s) for a character the
// page lacks (null: the page's "?"); *usedDefault (may be null) says whether
// it was used. For CP_UTF8 both must be null (ERROR_INVALID_PARAMETER), a lone
// surrogate becomes U+FFFD, or fails with WC_ERR_INVALID_CHARS
// (ERROR_NO_UNICODE_TRANSLATION). WC_NO_BEST_FIT_CHARS and the composition
// flags are taken and ignored. Returns the bytes written (or needed); 0 with
// ERROR_INSUFFICIENT_BUFFER / ERROR_INVALID_PARAMETER as MultiByteToWideChar.
PLATAPI int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest,
                                int destBytes, LPCSTR defaultChar, LPBOOL usedDefault);

// GetACP / GetOEMCP: the ANSI and the OEM code page numbers.
PLATAPI UINT GetACP(void);
PLATAPI UINT GetOEMCP(void);

// GetCPInfo: fills info for a code page (CP_ACP etc. allowed). FALSE with
// ERROR_INVALID_PARAMETER for an unknown page or a null info.
PLATAPI BOOL GetCPInfo(UINT codePage, LPCPINFO info);

// IsDBCSLeadByte: whether the byte starts a double-byte character in the
// ANSI code page. IsDBCSLeadByteEx: the same in the given code page (FALSE
// with ERROR_INVALID_PARAMETER for an unknown one).
PLATAPI BOOL IsDBCSLeadByte(BYTE byte);
PLATAPI BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte);

// IsValidCodePage: whether the code page is known and can be converted
// (CP_ACP and the other names are not code pages: FALSE).
PLATAPI BOOL IsValidCodePage(UINT codePage);

// CharNextA / CharPrevA: the next / previous character of ANSI text (a
// double-byte character counts as one); CharNextA stays at the NUL,
// CharPrevA never goes before start.
PLATAPI LPSTR CharNextA(LPCSTR current);
PLATAPI LPSTR CharPrevA(LPCSTR start, LPCSTR current);

// plat_WideToUtf8: UTF-16 text to UTF-8 for the host (a lone surrogate
// becomes U+FFFD). in/inLen: the text (inLen < 0: up to its NUL, which is not
// counted); out/outSize: the buffer (null or 0: size query). out is always
// terminated when outSize > 0. Returns the bytes without the NUL, or -1 when
// out is too small (out then holds the empty text).
PLATAPI int plat_WideToUtf8(const WCHAR* in, int inLen, char* out, int outSize);

// plat_Utf8ToWide: UTF-8 from the host to UTF-16 (an invalid sequence
// becomes U+FFFD), with the rules of plat_WideToUtf8 counted in WCHARs.
PLATAPI int plat_Utf8ToWide(const char* in, int inLen, WCHAR* out, int outSize);
