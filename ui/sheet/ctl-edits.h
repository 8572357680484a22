// Edit fields and their up-down controls: typed numbers and texts read,
// checked and stored in the sheet's unit.
#pragma once

#include "ctl-types.h"

// ui_ParseFixedDecimal: a number text with at most one point into a value
// with the given decimals (12.5 with one decimal: 125). More fraction
// digits than decimals refuse the text unless EDIT_CUT_DECIMALS cuts them;
// EDIT_ROUND_HALF rounds the first decimal to 0 or 5. 1 with *value.
BOOL ui_ParseFixedDecimal(const char* text, LONG* value, WORD decimals, WORD flags);
