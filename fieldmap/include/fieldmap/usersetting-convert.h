// Older per-user settings records brought up to version 3. The field map and
// the common library compile the same source (fieldmap/usersetting-convert.cpp),
// so both read a stored record the one way. Nothing here is exported.
#pragma once

#include "fieldmap/fieldmap.h"
#include "platform/wintypes.h"

// UserSettingRecordBytes: bytes a record of the given version occupies.
// version: the record's first word. 980, 556 or 484; 0 for any other version.
DWORD UserSettingRecordBytes(WORD version);

// VersionUpCurrentUserSettingInfo: brings a stored record of version 1, 2 or
// 3 into newRecord (980 bytes, normally zero-filled by the caller): version 3
// copies 980 bytes, version 2 its 556 (with its version word), version 1
// moves its six items to their version-3 places and leaves the rest as is.
// stored: storedBytes bytes (bytes beyond the version's size are ignored).
// 1, or 0 (newRecord untouched) for null pointers, another version, or a
// stored record shorter than its version's size.
BOOL VersionUpCurrentUserSettingInfo(const void* stored, DWORD storedBytes, void* newRecord);
