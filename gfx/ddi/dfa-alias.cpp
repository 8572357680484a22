// The font-alias tables of the document: the 15-group table and the
// 7-group table made of groups 1, 3, 5, 7, 9, 10 and 11 of it.
#include "dfa.h"

namespace {

// Each group is a run of names closed by an empty entry, and one more empty entry follows the last
// group. Groups 1 to 8 pair up: the even ones hold the P faces of the odd ones before them, and
// groups 3, 4, 7 and 8 repeat 1, 2, 5 and 6 with the "@" that Windows puts before vertical-writing
// face names.
constexpr const WCHAR* kFullTable[] = {
    u"VT \u30EA\u30E7\u30FC\u30D3 \u672C\u660E\u671D-L", u"\u5E73\u6210\u660E\u671D", u"\uFF2D\uFF33 \u660E\u671D", u"",
    u"VT \u30EA\u30E7\u30FC\u30D3 P\u672C\u660E\u671D-L", u"\uFF2D\uFF33 \uFF30\u660E\u671D", u"",
    u"@VT \u30EA\u30E7\u30FC\u30D3 \u672C\u660E\u671D-L", u"@\u5E73\u6210\u660E\u671D", u"@\uFF2D\uFF33 \u660E\u671D", u"",
    u"@VT \u30EA\u30E7\u30FC\u30D3 P\u672C\u660E\u671D-L", u"@\uFF2D\uFF33 \uFF30\u660E\u671D", u"",
    u"VT \u30EA\u30E7\u30FC\u30D3 \u30B4\u30B7\u30C3\u30AF-B", u"\u5E73\u6210\u89D2\u30B4\u30B7\u30C3\u30AF", u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"",
    u"VT \u30EA\u30E7\u30FC\u30D3 P\u30B4\u30B7\u30C3\u30AF-B", u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", u"",
    u"@VT \u30EA\u30E7\u30FC\u30D3 \u30B4\u30B7\u30C3\u30AF-B", u"@\u5E73\u6210\u89D2\u30B4\u30B7\u30C3\u30AF", u"@\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"",
    u"@VT \u30EA\u30E7\u30FC\u30D3 P\u30B4\u30B7\u30C3\u30AF-B", u"@\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", u"",
    u"Arial", u"CS Triumvirate", u"Helv", u"Helvetica", u"Swiss", u"",
    u"Courier New", u"CS Courier", u"Courier", u"",
    u"Times New Roman", u"CS Times Roman", u"Tms Rmn", u"Times Roman", u"TimesRoman", u"Times", u"TmsRmn", u"Varitimes", u"Dutch", u"TimesNewRomanPS", u"",
    u"Bookman Old Style", u"ITC Bookman", u"Bookman", u"",
    u"Century", u"Classic", u"",
    u"Century Schoolbook", u"NewCenturySchlbk", u"NewCenturySchoolBook", u"New Century SchoolBook", u"CenturySchoolBook", u"",
    u"Book Antiqua", u"Modern", u"Bookman Antiqua", u"Zapf Calligraphic", u"ZapfCalligraphic", u"Paratino", u"",
    u"",
};

// The names are repeated here, not shared, so a change to one of these groups in kFullTable has to
// be made here too. Left out are the P faces (groups 2, 4, 6, 8) and groups 12 to 15.
constexpr const WCHAR* kShortTable[] = {
    u"VT \u30EA\u30E7\u30FC\u30D3 \u672C\u660E\u671D-L", u"\u5E73\u6210\u660E\u671D", u"\uFF2D\uFF33 \u660E\u671D", u"",
    u"@VT \u30EA\u30E7\u30FC\u30D3 \u672C\u660E\u671D-L", u"@\u5E73\u6210\u660E\u671D", u"@\uFF2D\uFF33 \u660E\u671D", u"",
    u"VT \u30EA\u30E7\u30FC\u30D3 \u30B4\u30B7\u30C3\u30AF-B", u"\u5E73\u6210\u89D2\u30B4\u30B7\u30C3\u30AF", u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"",
    u"@VT \u30EA\u30E7\u30FC\u30D3 \u30B4\u30B7\u30C3\u30AF-B", u"@\u5E73\u6210\u89D2\u30B4\u30B7\u30C3\u30AF", u"@\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", u"",
    u"Arial", u"CS Triumvirate", u"Helv", u"Helvetica", u"Swiss", u"",
    u"Courier New", u"CS Courier", u"Courier", u"",
    u"Times New Roman", u"CS Times Roman", u"Tms Rmn", u"Times Roman", u"TimesRoman", u"Times", u"TmsRmn", u"Varitimes", u"Dutch", u"TimesNewRomanPS", u"",
    u"",
};

// Indexed by table kind, so the order must follow the DFA_TABLE_ values. The counts are written by
// hand and leave out the closing empty entry; adding a group means raising its count.
const FontAliasTable kTables[] = {{kFullTable, 15}, {kShortTable, 7}};
// A copy of the entry, defined after kTables because it is initialised from it.
FontAliasTable g_current = kTables[DFA_TABLE_FULL];

}  // namespace

// dfa_SelectAliasTable: makes table kind (0: 15 groups, 1: 7 groups) current.
// Returns 1, or 0 for any other kind.
int dfa_SelectAliasTable(int kind) {
  // Tested before kind is used as an index: -1 or 2 would read outside the two entries. A refused
  // kind leaves the current table as it was.
  if (kind != DFA_TABLE_FULL && kind != DFA_TABLE_SHORT) return 0;
  g_current = kTables[kind];
  return 1;
}

// dfa_GetAliasTable: the current table (the 15 groups until one is chosen).
FontAliasTable dfa_GetAliasTable(void) { return g_current; }
