// Reading and writing whole files: a folder or a file that cannot be read is
// named with the reason, and outputs are replaced atomically, so a failed
// run leaves the old outputs (or none) and never half a database.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dddc.h"

bool dddc_ReadFile(const std::string& path, Bytes& out, std::string& why) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    why = errno == ENOENT ? "no such file" : std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    why = "it is a folder";
    return false;
  }
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    why = std::strerror(errno);
    return false;
  }
  out.clear();
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) out.insert(out.end(), buffer, buffer + n);
  const bool ok = !std::ferror(in);
  if (!ok) why = std::strerror(errno);
  std::fclose(in);
  return ok;
}

namespace {

// Writes bytes to a new file beside path; its name, or empty with *why.
std::string local_WriteTemporary(const std::string& path, const Bytes& bytes, std::string& why) {
  const std::string temporary = path + ".dddc-" + std::to_string(getpid()) + ".tmp";
  FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) {
    const int error = errno;
    const size_t slash = path.rfind('/');
    why = error == ENOENT    ? "no such folder"
          : error == ENOTDIR ? (slash == std::string::npos ? path : path.substr(0, slash)) + " is not a folder"
                             : std::strerror(error);
    return {};
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = std::fflush(out) == 0 && ok;
  if (!ok) why = std::strerror(errno);
  if (std::fclose(out) != 0 && ok) {
    why = std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    std::remove(temporary.c_str());
    return {};
  }
  return temporary;
}

}  // namespace

bool dddc_WriteFiles(const std::vector<std::pair<std::string, const Bytes*>>& files, std::string& failed,
                     std::string& why) {
  // Every file is written in full first, then each takes its place.
  std::vector<std::string> temporaries;
  for (const auto& [path, bytes] : files) {
    // A folder in the way would stop a rename half-way through the files.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      for (const std::string& t : temporaries) std::remove(t.c_str());
      failed = path;
      why = "it is a folder";
      return false;
    }
    std::string temporary = local_WriteTemporary(path, *bytes, why);
    if (temporary.empty()) {
      for (const std::string& t : temporaries) std::remove(t.c_str());
      failed = path;
      return false;
    }
    temporaries.push_back(temporary);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::rename(temporaries[i].c_str(), files[i].first.c_str()) != 0) {
      why = std::strerror(errno);
      failed = files[i].first;
      for (size_t k = i; k < temporaries.size(); ++k) std::remove(temporaries[k].c_str());
      return false;
    }
  }
  return true;
}
