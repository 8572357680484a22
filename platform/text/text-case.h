// Private to platform/text: the simple case mappings every text helper uses.
#pragma once

#include "platform/wintypes.h"

namespace textcase {

// Upper case of ch (itself when it has none).
WCHAR Upper(WCHAR ch);
// Lower case of ch (itself when it has none).
WCHAR Lower(WCHAR ch);
// The key case-insensitive comparisons order by: the lower case of the
// upper case, so that both sigmas and both cases of a letter meet.
inline WCHAR Fold(WCHAR ch) { return Lower(Upper(ch)); }

}  // namespace textcase
