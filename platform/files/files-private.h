// What the file services' own files share (hidden).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "../kernel/kernel-private.h"
#include "platform/files.h"

// The absolute system form ("c:\a\b", root "c:\") of a path: separators
// unified, "." and ".." resolved, relative paths joined to the current
// directory. False with *error set for an empty or UNC path.
bool files_FullPath(std::u16string_view path, std::u16string* full, DWORD* error);

// The host path of a system path, matching existing components
// case-insensitively. False with *error for a path that cannot be mapped.
bool files_ToHost(std::u16string_view path, std::string* host, DWORD* error);
// The same, with the status of the host path (not followed) when the path
// was found as spelled: *seen true and *info filled, so the caller needs no
// second look at it.
bool files_ToHostSeen(std::u16string_view path, std::string* host, DWORD* error, struct statx* info, bool* seen);

// The same for a NUL-ended path (null: ERROR_PATH_NOT_FOUND).
bool files_ToHost(const WCHAR* path, std::string* host, DWORD* error);

// The host folder of a fixed system folder, made when missing.
std::string files_EnsureFolder(std::u16string_view systemFolder);

// The error code of an errno value from a path operation.
DWORD files_ErrnoToError(int err);

// The last error for a missing path: ERROR_PATH_NOT_FOUND when its folder
// is missing too, else ERROR_FILE_NOT_FOUND.
DWORD files_MissingError(const std::string& host);

// Whether name (a last path component) holds characters the system refuses in names.
bool files_HasBadNameChars(std::u16string_view name);

// Attributes (FILE_ATTRIBUTE_*) of a host file from its stat record.
// The FILE_TYPE_* of what a stat describes.
DWORD files_TypeOf(const struct stat& info);
DWORD files_Attributes(const std::string& host, const struct stat& info, bool isLink);
// Stores the attributes of a host file; false when it cannot.
bool files_SetAttributes(const std::string& host, DWORD attributes);

FILETIME files_StatTime(const struct timespec& time);

// Sharing between the handles open in this process. Access bits are
// reduced to read, write and delete.
constexpr DWORD files_kRead = 1, files_kWrite = 2, files_kDelete = 4;
// Whether a new open with access and share fits every open handle of the file.
bool files_ShareAllows(dev_t device, ino_t inode, DWORD access, DWORD share);

// Case-insensitive match of a name against a pattern with '*' and '?'.
bool files_WildMatch(std::u16string_view pattern, std::u16string_view name);

// The host descriptor and reduced access bits of an open file handle;
// -1 with ERROR_INVALID_HANDLE for anything else.
int files_HandleFd(HANDLE file, DWORD* access);

// Creation, last access and last write times of a host file (by descriptor
// when fd >= 0, else by path, not following a final link when noFollow).
bool files_Times(int fd, const std::string& host, bool noFollow, FILETIME* creation, FILETIME* access,
                 FILETIME* write);

// Whether the folder getter of a PLAT_FOLDER_* bit is made to fail (last error set when it is).
bool files_FolderGetterFails(DWORD bit);

// Whether the opens of other processes on a host file allow an open with
// this access and sharing (a file that cannot be looked at counts as allowed).
bool files_OtherProcessesAllow(const std::string& host, DWORD access, DWORD share);
