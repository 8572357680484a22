// Option lists that the item ops give (operations 4 and 8). Until the option
// lists carry their own, no item gives a list through its ops.
#include "common/items.h"

// opt_ItemListCallback: list shape (4) or option text and value (8).
// Returns 0: no list from the ops.
BOOL opt_ItemListCallback(DdmSession*, WORD, DDMID, void*) { return FALSE; }
