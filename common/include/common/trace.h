// The switchable trace log. Value "Log" of section "DEFAULT" in prnkit.cfg
// in the module's directory ("0x" and up to 8 hex digits) is a mask: bit 0
// turns lines on, bit 1 adds the "IN <<" / "OUT>>" call lines, bit 31 sends
// lines to the debugger instead of the log file
//   c:\DEBUG_LOG\WIN2000\DDI_PRNUI_TRACE_LOG.txt (user-interface module)
//   c:\DEBUG_LOG\WIN2000\DDI_UM_TRACE_LOG.txt    (graphics module)
// Lines are appended as ANSI text ending in LF. Never trace a decoded secret.
#pragma once

#include "platform/wintypes.h"

// Longest line trc_WriteLine takes (characters, without terminator).
constexpr int TRC_MAX_LINE = 513;

// trc_Init: reads the switch file again (the module directory must be known).
// Always returns 1.
int trc_Init(void);

// trc_IsOn: 1 when logging is on; reads the switch on first use.
int trc_IsOn(void);

// trc_GetMask: the mask read from the switch (0 when off or unreadable).
DWORD trc_GetMask(void);

// trc_Open / trc_Close: keep the log file open across several lines (counted).
void trc_Open(void);
void trc_Close(void);

// trc_WriteLine: writes one line (text + LF). Returns 1 written; 0 when
// logging is off, text is null or longer than TRC_MAX_LINE, or the log file
// cannot be made or is not a plain file (a link is never followed).
int trc_WriteLine(const WCHAR* text);

// trc_Print: formats with wvsprintfW (at most 523 characters) and writes the
// line when logging is on. Returns 1 (also when off), 0 when not written.
int trc_Print(const WCHAR* format, ...);

// trc_In: with call tracing on, the line "IN <<" + name (name at most 508
// characters). Returns 1 written or off, 0 when dropped.
int trc_In(const WCHAR* name);

// trc_Out: with call tracing on, the line "OUT>>" + the formatted text + "\n",
// so that an empty line follows (text at most 508 characters).
// Returns 1 written or off, 0 when dropped.
int trc_Out(const WCHAR* format, ...);

// trc_ResetForTests: closes the log and forgets the switch and the path.
void trc_ResetForTests(void);
