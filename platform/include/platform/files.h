// File services: the machine root's drives and folders, files with sharing
// modes between open handles, folders, search, temporary files, the
// environment, read-only mappings and INI profiles.
//
// Paths are the system's: "c:\DEBUG_LOG\WIN2000" (backslashes or slashes)
// lives at <root>/c/DEBUG_LOG/WIN2000; each existing component matches
// case-insensitively, new components keep their case. Drive z: is the whole
// host file system ("z:\work\x.dll" is /work/x.dll). Relative paths resolve
// against the current directory, which starts as "c:\".
#pragma once

#include "platform/kernel.h"
#include "platform/wintypes.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define DELETE 0x00010000u
#define READ_CONTROL 0x00020000u
#define FILE_READ_DATA 0x0001u
#define FILE_WRITE_DATA 0x0002u
#define FILE_APPEND_DATA 0x0004u
#define FILE_READ_EA 0x0008u
#define FILE_WRITE_EA 0x0010u
#define FILE_EXECUTE 0x0020u
#define FILE_READ_ATTRIBUTES 0x0080u
#define FILE_WRITE_ATTRIBUTES 0x0100u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800u
#define FILE_ATTRIBUTE_OFFLINE 0x00001000u
#define FILE_ATTRIBUTE_NOT_CONTENT_INDEXED 0x00002000u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u
#define FILE_FLAG_POSIX_SEMANTICS 0x01000000u
#define FILE_FLAG_OPEN_REPARSE_POINT 0x00200000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_COPY_ALLOWED 0x00000002u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u

#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_BAD_NETPATH
#define ERROR_BAD_NETPATH 53L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif
#ifndef ERROR_FILE_INVALID
#define ERROR_FILE_INVALID 1006L
#endif
#ifndef ERROR_MAPPED_ALIGNMENT
#define ERROR_MAPPED_ALIGNMENT 1132L
#endif
#ifndef ERROR_INVALID_ADDRESS
#define ERROR_INVALID_ADDRESS 487L
#endif
#ifndef ERROR_CANT_ACCESS_FILE
#define ERROR_CANT_ACCESS_FILE 1920L
#endif
#ifndef ERROR_CANT_RESOLVE_FILENAME
#define ERROR_CANT_RESOLVE_FILENAME 1921L
#endif

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  union {
    struct {
      DWORD Offset;
      DWORD OffsetHigh;
    };
    PVOID Pointer;
  };
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

typedef struct _BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;

// ---------------------------------------------------------------------------
// Paths of the machine root.

// plat_ToHostPath: the host path (UTF-8) of a system path, matching existing
// components case-insensitively. FALSE with ERROR_PATH_NOT_FOUND for an
// empty or null path, ERROR_BAD_NETPATH for a UNC path,
// ERROR_INSUFFICIENT_BUFFER when out is too small (out null or size 0 too).
PLATAPI BOOL plat_ToHostPath(const WCHAR* path, char* out, DWORD outSize);

// plat_FromHostPath: the system path ("c:\..." under the root, "z:\..."
// elsewhere) of an absolute host path (UTF-8). FALSE with
// ERROR_INVALID_PARAMETER for a relative or null path,
// ERROR_INSUFFICIENT_BUFFER when out (outChars characters) is too small.
PLATAPI BOOL plat_FromHostPath(const char* hostPath, WCHAR* out, DWORD outChars);

// ---------------------------------------------------------------------------
// Files.

// CreateFileW: opens or creates a file. Sharing is enforced between the
// handles open on a file in this process and in the other processes of the
// machine (advisory locks that end with the handle or the process):
// ERROR_SHARING_VIOLATION, before anything is truncated. DeleteFileW
// honours the other processes' sharing too.
// Last error after success: ERROR_ALREADY_EXISTS when CREATE_ALWAYS or
// OPEN_ALWAYS found the file, else 0. Failures: ERROR_FILE_EXISTS
// (CREATE_NEW), ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED
// (read-only file for writing, a folder), ERROR_INVALID_PARAMETER (bad
// disposition, TRUNCATE_EXISTING without write access). With
// FILE_FLAG_OPEN_REPARSE_POINT a symbolic link at the path is never
// followed: the open fails with ERROR_CANT_ACCESS_FILE.
// Returns the handle or INVALID_HANDLE_VALUE.
PLATAPI HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);
// CreateFileA: CreateFileW of the path widened (ASCII/Latin-1).
PLATAPI HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);

// ReadFile: reads up to toRead bytes at the file pointer (or at the
// overlapped offset); *read = bytes read, 0 at end of file (still TRUE).
// FALSE with ERROR_INVALID_HANDLE or ERROR_ACCESS_DENIED (no read access).
PLATAPI BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
// WriteFile: writes toWrite bytes at the file pointer (or overlapped offset).
PLATAPI BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
// SetFilePointer: moves the file pointer; the new low 32 bits (high part
// to *distanceHigh), or INVALID_SET_FILE_POINTER with ERROR_NEGATIVE_SEEK.
PLATAPI DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
// SetFilePointerEx: the same with a 64-bit distance; the new position to *newPointer.
PLATAPI BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPointer, DWORD method);
// SetEndOfFile: the file ends at the file pointer.
PLATAPI BOOL SetEndOfFile(HANDLE file);
// GetFileSize: the low 32 bits of the size (high to *sizeHigh), INVALID_FILE_SIZE on a bad handle.
PLATAPI DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
// GetFileSizeEx: the 64-bit size; FALSE with ERROR_INVALID_HANDLE.
PLATAPI BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
// GetFileType: what a file handle was opened on: FILE_TYPE_DISK (a file or
// folder), FILE_TYPE_PIPE (a FIFO or socket), FILE_TYPE_CHAR (a device);
// FILE_TYPE_UNKNOWN with ERROR_INVALID_HANDLE for another handle.
PLATAPI DWORD GetFileType(HANDLE file);
// FlushFileBuffers: writes the file through; ERROR_ACCESS_DENIED without write access.
PLATAPI BOOL FlushFileBuffers(HANDLE file);
// GetFileTime / SetFileTime: creation, last access and last write times (null: skipped).
PLATAPI BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
PLATAPI BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
// GetFileInformationByHandle: attributes (FILE_ATTRIBUTE_DEVICE as
// GetFileAttributesW), times, size, links and file index.
PLATAPI BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info);

// DeleteFileW: removes a file. ERROR_SHARING_VIOLATION while a handle is open
// on it without FILE_SHARE_DELETE; ERROR_ACCESS_DENIED for a folder or a
// read-only file; ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND.
PLATAPI BOOL DeleteFileW(LPCWSTR path);
// DeleteFileA: DeleteFileW of the path widened.
PLATAPI BOOL DeleteFileA(LPCSTR path);
// MoveFileExW: renames a file or folder (MOVEFILE_REPLACE_EXISTING replaces
// a file; else ERROR_ALREADY_EXISTS). ERROR_SHARING_VIOLATION while open
// without FILE_SHARE_DELETE.
PLATAPI BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
// MoveFileW: MoveFileExW with MOVEFILE_COPY_ALLOWED.
PLATAPI BOOL MoveFileW(LPCWSTR existing, LPCWSTR target);
// CopyFileW: copies a file (failIfExists: ERROR_FILE_EXISTS when the target exists).
PLATAPI BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists);
// CreateDirectoryW: one new folder; ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND.
PLATAPI BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
// CreateDirectoryA: CreateDirectoryW of the path widened.
PLATAPI BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
// RemoveDirectoryW: removes an empty folder; ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file.
PLATAPI BOOL RemoveDirectoryW(LPCWSTR path);
// GetFileAttributesW: FILE_ATTRIBUTE_* of a file or folder (FILE_ATTRIBUTE_DEVICE
// for a FIFO, socket or device under the name); INVALID_FILE_ATTRIBUTES
// with ERROR_FILE_NOT_FOUND (or ERROR_PATH_NOT_FOUND when a folder on the way is missing).
PLATAPI DWORD GetFileAttributesW(LPCWSTR path);
// GetFileAttributesA: GetFileAttributesW of the path widened.
PLATAPI DWORD GetFileAttributesA(LPCSTR path);
// GetFileAttributesExW: attributes, times and size (GetFileExInfoStandard only);
// FALSE with GetFileAttributesW's errors or ERROR_INVALID_PARAMETER.
PLATAPI BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info);
// SetFileAttributesW: READONLY, HIDDEN, SYSTEM, ARCHIVE, TEMPORARY, NORMAL (alone: none).
PLATAPI BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);

// FindFirstFileW: the first entry matching the pattern's last component
// ("*" and "?" wildcards, case-insensitive; "." and ".." are listed for "*").
// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (no match) or ERROR_PATH_NOT_FOUND.
PLATAPI HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
// FindNextFileW: the next match; FALSE with ERROR_NO_MORE_FILES at the end.
PLATAPI BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
// FindClose: ends a search; FALSE with ERROR_INVALID_HANDLE for another handle.
PLATAPI BOOL FindClose(HANDLE find);

// Folder getters. Each returns the length without NUL when it fits, else
// the size needed with the NUL (buffer untouched); 0 on failure.
// GetTempPathW: "c:\temp\" (made when missing), or TMP/TEMP of the environment.
PLATAPI DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// GetSystemDirectoryW / GetWindowsDirectoryW: "c:\windows\system32", "c:\windows" (made when missing).
PLATAPI UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
PLATAPI UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
// GetCurrentDirectoryW: the current directory (getter convention above).
PLATAPI DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
// SetCurrentDirectoryW: ERROR_FILE_NOT_FOUND / ERROR_DIRECTORY for a missing folder or a file.
PLATAPI BOOL SetCurrentDirectoryW(LPCWSTR path);
// GetFullPathNameW: the absolute form of a path ("." and ".." resolved);
// *filePart (when given) points at its last component.
PLATAPI DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart);
// GetTempFileNameW: folder\<prefix up to 3 chars><hex unique>.tmp; with
// unique 0 picks a free number and creates the empty file. Returns the
// number used, 0 with the error (ERROR_DIRECTORY for a missing folder).
PLATAPI UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
// GetTempPathA / GetTempFileNameA: the wide functions with ANSI texts.
PLATAPI DWORD GetTempPathA(DWORD size, LPSTR buffer);
PLATAPI UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR tempFileName);

// OpenFile: the old open-by-name call, as far as the driver uses it:
// OF_EXIST tests that a file exists (opens and closes it), OF_READ /
// OF_WRITE / OF_READWRITE open, OF_CREATE creates, OF_DELETE deletes.
// Returns a file handle as an HFILE (0 or 1 for OF_EXIST / OF_DELETE), or
// HFILE_ERROR with the error in info->nErrCode and the last error.
typedef int HFILE;
#define HFILE_ERROR ((HFILE)-1)
#define OFS_MAXPATHNAME 128
#define OF_READ 0x00000000u
#define OF_WRITE 0x00000001u
#define OF_READWRITE 0x00000002u
#define OF_SHARE_COMPAT 0x00000000u
#define OF_SHARE_EXCLUSIVE 0x00000010u
#define OF_SHARE_DENY_WRITE 0x00000020u
#define OF_SHARE_DENY_READ 0x00000030u
#define OF_SHARE_DENY_NONE 0x00000040u
#define OF_DELETE 0x00000200u
#define OF_CREATE 0x00001000u
#define OF_EXIST 0x00004000u
typedef struct _OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *LPOFSTRUCT, *POFSTRUCT;
PLATAPI HFILE OpenFile(LPCSTR fileName, LPOFSTRUCT info, UINT style);

// plat_FailFolderGetters: makes the folder getters answer 0 with
// ERROR_PATH_NOT_FOUND, one bit each: PLAT_FOLDER_TEMP (GetTempPathW),
// PLAT_FOLDER_WINDOWS, PLAT_FOLDER_SYSTEM, PLAT_FOLDER_CURRENT
// (GetCurrentDirectoryW). 0 (and plat_ResetMachineFacts) ends it.
#define PLAT_FOLDER_TEMP 0x1u
#define PLAT_FOLDER_WINDOWS 0x2u
#define PLAT_FOLDER_SYSTEM 0x4u
#define PLAT_FOLDER_CURRENT 0x8u
PLATAPI void plat_FailFolderGetters(DWORD mask);

// GetShortPathNameW / GetLongPathNameW: the same path (no short names here).
PLATAPI DWORD GetShortPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size);
PLATAPI DWORD GetLongPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size);

// The process environment, kept by the platform. TEMP/TMP, SystemRoot,
// windir, SystemDrive, USERNAME, COMPUTERNAME and USERPROFILE start from
// the machine root and its facts; names match case-insensitively.
// GetEnvironmentVariableW: the value's length without NUL, or the size
// needed with NUL; 0 with ERROR_ENVVAR_NOT_FOUND.
PLATAPI DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// SetEnvironmentVariableW: sets a value (null: removes it).
PLATAPI BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
// ExpandEnvironmentStringsW: replaces %NAME% by its value (unknown names
// stay). Returns the characters needed with the NUL; dst holds the result
// only when that fits in size.
PLATAPI DWORD ExpandEnvironmentStringsW(LPCWSTR src, LPWSTR dst, DWORD size);

// Read-only file mappings.
// CreateFileMappingW: a mapping of an open file (PAGE_READONLY only; size 0: the whole file).
// Null with ERROR_INVALID_PARAMETER (other protections, a size past the end),
// ERROR_FILE_INVALID (an empty file) or ERROR_INVALID_HANDLE.
PLATAPI HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD sizeHigh,
                                  DWORD sizeLow, LPCWSTR name);
// MapViewOfFile: the mapped bytes (FILE_MAP_READ; bytes 0: to the end; the
// offset a multiple of 65536, else ERROR_MAPPED_ALIGNMENT). Null on failure.
PLATAPI LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
// UnmapViewOfFile: releases a view; FALSE with ERROR_INVALID_ADDRESS for another address.
PLATAPI BOOL UnmapViewOfFile(LPCVOID address);

// ---------------------------------------------------------------------------
// INI profiles. A bare file name lives in the Windows folder. Files are
// read as UTF-16LE (with BOM) or ANSI; new files are written ANSI.

// GetPrivateProfileStringW: the value of key in section (quotes around it
// stripped), else the default (trailing blanks trimmed; null: ""). A null
// key lists the section's key names, a null section the section names,
// each NUL-ended, with a final NUL. Returns characters copied without the
// last NUL: size-1 for a truncated value, size-2 for a truncated list.
PLATAPI DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                       DWORD size, LPCWSTR fileName);
// GetPrivateProfileIntW: the value read as a decimal (or 0x hex) number, else the default.
PLATAPI UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
// GetPrivateProfileSectionNamesW: the section names, each NUL-ended, final NUL; size-2 when truncated.
PLATAPI DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName);
// GetPrivateProfileSectionW: the section's "key=value" lines, each NUL-ended, final NUL; size-2 when truncated.
PLATAPI DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
// WritePrivateProfileStringW: sets key=value (section made when missing); a
// null value deletes the key, a null key the section. FALSE with the error.
PLATAPI BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);

// The ANSI profile functions: the wide ones with texts in the ANSI code page
// (the returned counts are the ANSI text's bytes).
PLATAPI DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                                       LPCSTR fileName);
PLATAPI UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
PLATAPI BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
