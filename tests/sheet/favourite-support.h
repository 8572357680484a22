// Shared steps of the favourites tests: the user's order list read back,
// an answer for the next modal of the script, and the texts of the message
// boxes shown.
#pragma once

#include <string>
#include <vector>

#include "sheet-fixture.h"

// The order list of the printer's favourites (maximum WORDs) up to its
// first 0; empty when it cannot be read.
std::vector<WORD> favTest_Index(HANDLE printer, DdmSession* session, LONG maximum);
// A step of the running script: the next modal of the kind answered (a
// file dialog with text as its file name).
void favTest_Answer(DWORD kind, INT_PTR value, const char16_t* text = nullptr);
// The texts of the message boxes recorded so far.
std::vector<std::u16string> favTest_Boxes();
