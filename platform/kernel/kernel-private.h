// Helpers shared by the kernel and file services of the platform (hidden).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel.h"

// UTF-16 <-> UTF-8 for host names and paths. Unpaired surrogates become
// U+FFFD; bad UTF-8 bytes are taken as Latin-1 so no host name is lost.
std::string kern_Utf16ToUtf8(std::u16string_view text);
std::u16string kern_Utf8ToUtf16(std::string_view text);
// One code point (at most U+10FFFF) appended as UTF-8, surrogates included.
void kern_AppendUtf8(std::string* out, uint32_t cp);
// One code point appended as UTF-16 (a pair from U+10000 on).
void kern_AppendUtf16(std::u16string* out, uint32_t cp);
// ANSI text (the machine's ANSI code page; 1252 byte for byte should the
// code-page services refuse) to UTF-16, and back ('?' for what it lacks).
std::u16string kern_AnsiToUtf16(std::string_view text);
std::string kern_Utf16ToAnsi(std::u16string_view text);
// Length of a NUL-ended UTF-16 text (0 for null).
size_t kern_WLen(const WCHAR* text);
// The text of a NUL-ended UTF-16 pointer (empty for null).
std::u16string_view kern_WView(const WCHAR* text);
// ASCII and Latin-1 upper case of one character, as the system folds names.
WCHAR kern_WUpper(WCHAR c);
// Case-insensitive equality of two texts (ASCII and Latin-1 letters).
bool kern_WEqualNoCase(std::u16string_view a, std::u16string_view b);
// Copies text to out with a NUL when it fits (outChars with the NUL); false when not.
bool kern_WCopyOut(std::u16string_view text, WCHAR* out, size_t outChars);

// 100-ns ticks since 1601 <-> Unix seconds and nanoseconds.
constexpr uint64_t kern_kTicksPerSecond = 10000000ull;
constexpr uint64_t kern_kUnixEpochTicks = 116444736000000000ull;
uint64_t kern_FileTimeToTicks(const FILETIME& time);
// kern_FixedTicks: whether GetTickCount stands still, and where (into *ticks).
bool kern_FixedTicks(DWORD* ticks);
FILETIME kern_TicksToFileTime(uint64_t ticks);
// Ticks of a Unix time (seconds, nanoseconds); times before 1601 clamp to 0.
uint64_t kern_UnixToTicks(int64_t seconds, int64_t nanoseconds);
// Unix seconds and nanoseconds of ticks.
void kern_TicksToUnix(uint64_t ticks, int64_t* seconds, int64_t* nanoseconds);

// kern_AppendLogLine: appends line and a line feed to <root>/log/<fileName>
// (the folder made when missing). Lines of concurrent callers never mix.
void kern_AppendLogLine(const char* fileName, std::string_view line);

// Host threads of the platform (thread objects, reapers, receivers). Each
// one is joined once its body has returned: at the next start, by
// kern_JoinThread, and at process exit, so that no thread is still on its
// way out while the process ends (leak checks stop every thread then).
struct KernThread;
// Starts body on a thread of its own; null when no thread can be made.
KernThread* kern_StartThread(void (*body)(void*), void* context);
// Waits until the thread has ended and forgets it; never while holding a
// lock its body takes.
void kern_JoinThread(KernThread* thread);
