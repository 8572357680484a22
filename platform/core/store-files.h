// Private to the platform: the files of the machine's stores (registry,
// spooler), written whole and replaced at once, and read only when they are
// regular files.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace storefile {

// Replaces the file at path with bytes: a new file "<path>.tmp.<pid>.<n>"
// is written and flushed, renamed over the old one and the folder flushed,
// so after a crash or a power cut the name holds the old or the new bytes
// whole. Stale temporary files of writers that no longer run are removed
// from the folder first. False when a step fails (the old file stays).
bool WriteReplacing(const std::string& path, std::span<const std::byte> bytes);

// Reads the regular file at path whole, at most limit bytes (a longer file
// reads as missing). Never waits: a FIFO, socket or device reads as missing.
bool ReadRegular(const std::string& path, std::vector<std::byte>* bytes, size_t limit);

// The name "<prefix>.<pid>.<n>" of this process's next scratch file or
// folder beside a store file (prefix "values.dat.tmp", "deleted").
std::string ScratchName(const std::string& prefix);

// Removes from folder the scratch files "<name>.tmp.<pid>.<n>" and the
// scratch folders "deleted.<pid>.<n>" whose process no longer exists.
void SweepStale(const std::string& folder);

}  // namespace storefile
