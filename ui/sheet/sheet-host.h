// The property-sheet host the engine talks to: page records, the
// notifications of the sheet frame and the common property-sheet library's
// result call.
#pragma once

#include "platform/platform.h"

#include "platform/compstui.h"
#include "platform/propsheet.h"

// The page records the sheets are built from: the third version, 96 bytes.
constexpr DWORD UI_PROPSHEETPAGE_SIZE = PROPSHEETPAGEW_V3_SIZE;
static_assert(sizeof(void*) != 8 || UI_PROPSHEETPAGE_SIZE == 96);
