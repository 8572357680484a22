// Paper codes of the custom-size slots, feature-bit tests, the defaults that
// follow the user's country, unit conversions, the external setting numbers,
// a file's age and the gray form of RGB pixels.
#pragma once

#include "common/ddm-types.h"

// Custom-size paper slots 0-19: codes 262-266 and 287-301; settings of slot s
// are width 5889 + s, length 5909 + s, name 5929 + s.
constexpr int CMN_CUSTOM_PAPER_SLOTS = 20;
constexpr DDMID CMN_ID_CUSTOM_WIDTH = 5889;
constexpr DDMID CMN_ID_CUSTOM_LENGTH = 5909;
constexpr DDMID CMN_ID_CUSTOM_NAME = 5929;

// cmn_IsCustomPaperCode: 1 for the paper codes of the custom slots, else 0.
BOOL cmn_IsCustomPaperCode(WORD code);

// cmn_CustomPaperToIndex: the slot of a custom paper code; 0xFFFF otherwise.
WORD cmn_CustomPaperToIndex(WORD code);

// cmn_IndexToCustomPaper: the paper code of slot 0-19; -1 otherwise.
int cmn_IndexToCustomPaper(int slot);

// ddm_IsCustomPaperId: 1 for a slot's width or length setting (5889-5928);
// 0 for everything else, the slot names included.
BOOL ddm_IsCustomPaperId(DDMID id);

// A feature selector: a mask on word 0, or CMN_FEATURE_BIT(n) for bit n of
// the two words (0-31 word 0, 32-63 word 1).
constexpr DWORD CMN_FEATURE_BIT_BASE = 0xFFFF0000u;
constexpr DWORD CMN_FEATURE_BIT(DWORD n) { return CMN_FEATURE_BIT_BASE + n; }

// cmn_TestFeatureBit: 1 when the selected bit (or any bit of the mask) is set
// in words[0..1]; 0 otherwise, for null words and for bits of 64 and above.
BOOL cmn_TestFeatureBit(const DWORD* words, DWORD selector);

// cmn_GetMeasureDefault: the measurement default, 1 (inch) or 2 (metric).
// Not asked: 2. Asked: 1 for countries 1, 2, 50-59 and 500-599, else 2
// (also when the locale cannot be read). Computed once per process.
int cmn_GetMeasureDefault(BOOL asked);

// cmn_SetMeasureDefault: sets the cached measurement answer to 1 or 2 (other
// values are ignored); the graphics module takes it from an escape.
void cmn_SetMeasureDefault(int value);

// cmn_GetCountryDefault1 / cmn_GetCountryDefault2: the first or second
// default of the user's country; 0 for a country the table lacks, 254 when
// the locale cannot be read. Computed once per process.
int cmn_GetCountryDefault1(void);
int cmn_GetCountryDefault2(void);

// cmn_ResetLocaleDefaults: forgets the cached locale answers (tests only).
void cmn_ResetLocaleDefaults(void);
// cmn_GetLocaleStamp: what the locale answers above depend on, without
// computing them: the three cached answers (or their "not yet" marks) and,
// while one is not yet computed, the user's country. Equal stamps give
// equal answers.
void cmn_GetLocaleStamp(int stamp[4]);

// cmn_TenthMmToHundredthInch / cmn_HundredthInchToTenthMm: rounded unit
// conversions that keep the sign (2100 -> 827, 850 -> 2159).
LONG cmn_TenthMmToHundredthInch(LONG x);
LONG cmn_HundredthInchToTenthMm(LONG x);

// cmn_SplitHundreds: whole = n / 100, fraction = n % 100 (or (n % 100) / 10
// with one decimal). Null outputs are skipped.
void cmn_SplitHundreds(BOOL oneDecimal, LONG n, LONG* whole, LONG* fraction);

// cmn_IsGreaterOrEqual: unsigned a >= b.
BOOL cmn_IsGreaterOrEqual(DWORD a, DWORD b);

// Selector under which the identity list is searched first.
constexpr DWORD CMN_EXTID_SELECTOR_IDENTITY = 0x5002;

// cmn_ExternalIdToDdmId: the setting id of an external id; with selector
// 0x5002 the identity list is searched first. Returns 1 with *id set, else 0.
BOOL cmn_ExternalIdToDdmId(WORD externalId, DDMID* id, DWORD selector);

// cmn_DdmIdToExternalId: the first external id that names the setting.
// Returns 1 with *externalId set, else 0.
BOOL cmn_DdmIdToExternalId(DDMID id, WORD* externalId);

// cmn_IsPlainFile: 1 when an open handle is on a regular file: not a
// folder, a FIFO, a socket or a device, whatever name led to it. The
// readers of data files take nothing else (0 for a bad handle).
BOOL cmn_IsPlainFile(HANDLE file);

// cmn_IsFileOlderThan: 1 when the file exists and was last written at least
// seconds before the present system time (and before it); else 0.
BOOL cmn_IsFileOlderThan(const WCHAR* path, DWORD seconds);

// What a file looked like: whether it exists, its size and its write and
// creation times. A stamp is settled when the file had not been written
// for CMN_STAMP_SETTLE_SECONDS when it was taken: a later write then gives
// another write time even on a file system whose clock is coarse, so that
// the same stamp later means the same bytes.
constexpr DWORD CMN_STAMP_SETTLE_SECONDS = 2;
struct CmnFileStamp {
  BOOL exists;
  ULONGLONG size;
  ULONGLONG written;  // FILETIME ticks
  ULONGLONG created;
  BOOL settled;
};
// cmn_GetFileStamp: the stamp of path (a missing file gives exists 0).
// Returns 1, or 0 for a null path or stamp.
BOOL cmn_GetFileStamp(const WCHAR* path, CmnFileStamp* stamp);
// cmn_SameFileStamp: 1 when both stamps say the same of the file.
BOOL cmn_SameFileStamp(const CmnFileStamp& a, const CmnFileStamp& b);

// pix_RgbToGray: width x rows three-byte pixels to one gray byte each (the
// common value when all three are equal). Null buffers write nothing.
void pix_RgbToGray(const BYTE* pixels, BYTE* out, DWORD width, DWORD rows);
