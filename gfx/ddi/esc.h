// The escape receiver of the graphics module: the driver's private escapes
// from the user-interface module, the application escapes and the blocks
// that they leave in a device context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/pesc.h"
#include "pdev.h"

// ------------------------------------------------------------------ codes

constexpr WORD ESC_QUERYESCSUPPORT = 8;
constexpr WORD ESC_SETCOPYCOUNT = 17;
constexpr WORD ESC_GETTECHNOLOGY = 20;
constexpr WORD PESC_QUERY = 4209;
constexpr WORD PESC_IMAGE_PASSTHROUGH = 4210;
constexpr WORD PESC_SET_MODE = 4211;
constexpr WORD PESC_LAYOUT_CONTROL = 4212;
constexpr WORD PESC_STORE_BUFFER = 4216;
// The private codes 0x5001 to 0x5100 are common/pesc.h's.

// The escape's failure result, and the small negative codes of the
// application escapes as ULONG results.
constexpr ULONG ESC_FAIL = 0xFFFFFFFFu;
constexpr ULONG esc_Code(int value) { return static_cast<ULONG>(value); }

// The job-data lock word of the job settings.
constexpr DWORD ESC_LOCK_BIT = 0x10;
constexpr DWORD ESC_TRANSFER_ENDED_BIT = 0x01;

// Payload sizes.
constexpr ULONG ESC_SET_BLOCK_BYTES = 2112;
constexpr ULONG ESC_DESCRIBE_BYTES = 18;
constexpr ULONG ESC_STORE_LIMIT = 65536;  // n + 4 at most
constexpr ULONG ESC_CHUNK_HEADER_BYTES = 32;
constexpr ULONG ESC_CHUNK_LIMIT = 65280;
constexpr WORD ESC_LAST_SEQUENCE_ID = 0x3FFF;
constexpr DWORD ESC_SRCCOPY = 0x00CC0020u;

// "VTPE" as one number, "V" in the most significant byte.
constexpr DWORD ESC_SIGNATURE = (DWORD{'V'} << 24) | (DWORD{'T'} << 16) | (DWORD{'P'} << 8) | DWORD{'E'};

// -------------------------------------------------------------- stamp texts

// The texts a 0x5007 escape left in a context, each block allocated
// zero-filled on first use: user name (128 bytes), host name (64), document
// name with its u16 (522), a word kept 0, date with its u16 (22), time (12).
// The record and its blocks live on the process heap: a reset moves them
// to the new context.
struct StampTextBlock {
  BYTE* userName;
  BYTE* hostName;
  BYTE* documentName;
  DWORD zero;
  BYTE* date;
  BYTE* time;
};

constexpr DWORD ESC_USER_BLOCK_BYTES = 128;
constexpr DWORD ESC_HOST_BLOCK_BYTES = 64;
constexpr DWORD ESC_DOCUMENT_BLOCK_BYTES = 522;
constexpr DWORD ESC_DATE_BLOCK_BYTES = 22;
constexpr DWORD ESC_TIME_BLOCK_BYTES = 12;

// ------------------------------------------------------- sub-function table

// A row of the application escapes' sub-functions.
struct EscapeSubFunction {
  WORD code;
  WORD escape;
  DWORD minimumVersion;
  DWORD values[3];
};

constexpr DWORD ESC_VERSION_LOW = 0x3000000u;
constexpr DWORD ESC_VERSION_HIGH = 0x3010000u;

// -------------------------------------------------------------- one call

// What one escape call carries; a buffer is present when its pointer is
// set and its size is not 0.
struct EscapeCall {
  PdevContext* context;
  WORD code;
  std::span<const std::byte> in;
  std::span<std::byte> out;
  bool hasIn;
  bool hasOut;
};

// The handlers of the private escapes (esc-private.cpp, esc-stamps.cpp) and
// of the application escapes (esc-app.cpp, esc-passthrough.cpp). Each
// returns the escape's result.
ULONG esc_PrivateEscape(EscapeCall& call);
ULONG esc_OverlayInfo(EscapeCall& call);
ULONG esc_GetStampText(EscapeCall& call);
ULONG esc_SetStampText(EscapeCall& call);
ULONG esc_Query(EscapeCall& call);
ULONG esc_ImagePassThrough(EscapeCall& call);
ULONG esc_SetMode(EscapeCall& call);
ULONG esc_LayoutControl(EscapeCall& call);
ULONG esc_StoreBuffer(EscapeCall& call);

// The QUERYESCSUPPORT answer for a code of the table (0 for the others).
ULONG esc_SupportAnswer(PdevContext* context, WORD code);

// esc_IsLocked: whether the job-data lock is set. 0 without context.
BOOL esc_IsLocked(const PdevContext* context);

// --------------------------------------------------------- kept blocks

// esc_LookupSubFunction: whether a sub-function is offered to applications.
// context, code, row (null: not copied). 0 supported (row copied), -1 not.
int esc_LookupSubFunction(PdevContext* context, WORD code, EscapeSubFunction* row);

// esc_FreeStampTexts: frees the stamp texts of a context. Null: nothing.
void esc_FreeStampTexts(PdevContext* context);

// esc_FreeCallerBlock: frees the caller block of 0x502D/4216 and clears
// its size. Null: nothing.
void esc_FreeCallerBlock(PdevContext* context);

// esc_ReleaseJobBlocks: the escape blocks that end with the job: the stamp
// texts and the caller block. Null: nothing.
void esc_ReleaseJobBlocks(PdevContext* context);

// esc_FreeKeptBlocks: every escape block a context still keeps (stamp
// texts, caller block, extra buffer, job attributes). Null: nothing.
void esc_FreeKeptBlocks(PdevContext* context);

// esc_RestoreInto: puts the overridden values back into the settings.
// settings, state; 0 (also when nothing was overridden), -1 for null.
int esc_RestoreInto(DriverDevmode* settings, EscapeState* state);
