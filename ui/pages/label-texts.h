// The texts of control labels: a setting's or a resource's name with its
// access key marked, an optional extra text, the access-key text where the
// key does not occur in the name, and a suffix.
#pragma once

#include "common/ddm-types.h"
#include "platform/platform.h"

// Characters of a label destination, the terminator included.
constexpr int UI_LABEL_CHARS = 256;
// Characters of an access-key, suffix or marker text with its terminator.
constexpr int UI_LABEL_PART_CHARS = 16;
// The access-key marker: the first character of this string.
constexpr UINT UI_STR_ACCESS_MARKER = 5188;

// ui_ComposeLabelText: into destination (UI_LABEL_CHARS, cut there) the
// source with its access key marked (ui_InsertMnemonic), then extra (may be
// null), the access-key text when no mark went in, and the suffix text.
// Text ids of -3 mean none; a missing string counts as empty. Returns 1, 0
// for a null module or destination.
BOOL ui_ComposeLabelText(HMODULE resources, WCHAR* destination, const WCHAR* source, LONG accessKeyId, LONG suffixId,
                         const WCHAR* extra);
// ui_InsertMnemonic: destination (UI_LABEL_CHARS) := source with "&" before
// the first character that equals the access key in either case; the key
// follows the first marker character in accessKey. Returns 1 when a mark
// went in, 0 when the source was copied (nothing written when destination,
// source or accessKey is null).
BOOL ui_InsertMnemonic(WCHAR* destination, const WCHAR* source, const WCHAR* accessKey, const WCHAR* marker);
// ui_GetItemLabelText: ui_ComposeLabelText with the name of the DDMID's
// driver-data item. 0 without a UiState of page, a resource module or the
// item.
BOOL ui_GetItemLabelText(HWND page, WCHAR* destination, DDMID id, LONG accessKeyId, LONG suffixId,
                         const WCHAR* extra);
