// Font-alias tables: groups of font names that stand for one another. A
// group ends with an empty entry, the table with a second one.
#pragma once

#include "platform/platform.h"

constexpr int DFA_TABLE_FULL = 0;   // the 15 groups
constexpr int DFA_TABLE_SHORT = 1;  // groups 1, 3, 5, 7, 9, 10 and 11

struct FontAliasTable {
  const WCHAR* const* names;
  DWORD groups;
};

// dfa_SelectAliasTable: makes the table of kind 0 or 1 the current one.
// Returns 1, or 0 for another kind (the current table stays).
int dfa_SelectAliasTable(int kind);
// dfa_GetAliasTable: the current table.
FontAliasTable dfa_GetAliasTable(void);
