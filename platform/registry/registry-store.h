// Private to platform/registry: the registry's files under the machine root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace regstore {

struct Value {
  std::u16string name;  // as created
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Whether two key or value names are the same name (case-insensitive).
bool SameName(const std::u16string& a, const std::u16string& b);

// The host folder name of a key name (see the layout in registry-store.cpp).
std::string FolderName(const std::u16string& name);

// The host folder of a hive ("HKLM", "HKU") under the current machine root,
// made when missing. Empty when it cannot be made.
std::string HiveFolder(const char* hive);

bool KeyExists(const std::string& folder);

// The values of a key in creation order; a missing or damaged file is an empty key.
std::vector<Value> ReadValues(const std::string& folder);
// The same, shared: the copy this process keeps while the key's file is
// unchanged. *fileSeen (when given): whether the key's values file was there,
// which shows the key's folder is.
std::shared_ptr<const std::vector<Value>> LoadValues(const std::string& folder, bool* fileSeen = nullptr);
// The subkey names of a key in creation order (folders the list lacks come
// last, by folder name).
std::vector<std::u16string> ListSubkeys(const std::string& folder);
// The same, shared: kept while the key's folder is unchanged.
std::shared_ptr<const std::vector<std::u16string>> LoadSubkeys(const std::string& folder);
// The key's last write time as FILETIME ticks.
uint64_t LastWrite(const std::string& folder);

// Serialises writers of every process of the machine (and of this one).
class WriteLock {
 public:
  WriteLock();
  ~WriteLock();
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  int fd_;
};

// Under a WriteLock: replaces the key's values, atomically. ERROR_SUCCESS or ERROR_CANTWRITE.
LONG WriteValues(const std::string& folder, const std::vector<Value>& values);
// Under a WriteLock: the subkey name of parent, created when missing
// (create) and listed. *folder gets its folder, *created whether it is new.
// ERROR_FILE_NOT_FOUND when missing and not create; ERROR_CANTWRITE.
LONG OpenChild(std::string parent, const std::u16string& name, bool create, std::string* folder,
               bool* created);
// Under a WriteLock: removes the key in folder (a child of parent) with its
// values and, when tree, its subkeys. ERROR_ACCESS_DENIED when it has
// subkeys and not tree.
LONG RemoveKey(const std::string& parent, const std::string& folder, bool tree);

}  // namespace regstore
