// The resource compiler's pieces: source reader, BMP files, dump.
#pragma once

#include "../../platform/resources/rsb-format.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A compile error: "file:line: text" is printed and the tool exits with 1.
struct RcError {
  std::string where;  // "file:line" or "file"
  std::string text;
};

// ---- BMP files ----------------------------------------------------------

// A packed DIB taken out of a BMP file: info header, colours, bits.
struct RcDib {
  std::vector<std::byte> bytes;
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // as in the file; negative for top-down rows
  uint16_t bitCount = 0;
  uint32_t colourCount = 0;  // entries of 4 bytes after the header
  uint32_t bitsOffset = 0;   // of the bits within bytes
  uint32_t bitsSize = 0;
};

// rc_ReadBmp: the DIB of a BMP file's bytes; false with *why for a file that
// is no BMP or has another depth than 1, 4, 8 or 24 bits per pixel.
bool rc_ReadBmp(const std::vector<std::byte>& file, RcDib* out, std::string* why);

// rc_DibInfo: the layout of a DIB (bitmap payload); heightDivisor 2 for an
// icon, whose header height counts the mask too. false when damaged.
bool rc_DibInfo(std::span<const std::byte> dib, int heightDivisor, RcDib* out, std::string* why);

// rc_MakeIcon: the icon payload from a colour DIB and a 1-bit mask DIB of
// the same size.
bool rc_MakeIcon(const RcDib& colour, const RcDib& mask, std::vector<std::byte>* out, std::string* why);

// rc_BmpFile: a BMP file holding dib (header, colours, bits).
std::vector<std::byte> rc_BmpFile(std::span<const std::byte> dib, uint32_t headerSize, uint32_t colourCount);

// rc_MaskBmpFile: a 1-bit BMP file of width x height holding the given rows.
std::vector<std::byte> rc_MaskBmpFile(int32_t width, int32_t height, std::span<const std::byte> rows);

uint32_t rc_Stride(int32_t width, uint16_t bitCount);

// ---- files and text -----------------------------------------------------

bool rc_ReadFile(const std::filesystem::path& path, std::vector<std::byte>* out);
// rc_ReadFault: why path cannot be read (missing, a folder, or the system's
// reason), for the message.
std::string rc_ReadFault(const std::filesystem::path& path);
// rc_WriteFile: writes the whole file beside path, then renames it into
// place, so a failed write leaves the old file (or none).
bool rc_WriteFile(const std::filesystem::path& path, const std::vector<std::byte>& bytes);
bool rc_WriteText(const std::filesystem::path& path, const std::string& text);
// rc_WriteFault: why a write of path just failed (a folder, no such folder,
// or the system's reason), for the message.
std::string rc_WriteFault(const std::filesystem::path& path);

// rc_Quote: text as a source string literal with the compiler's escapes.
std::string rc_Quote(const std::u16string& text);

// ---- compile and dump ---------------------------------------------------

// rc_CompileFile: every item of a source file and the files it includes;
// depends receives every file read, version the container version the
// source asks for.
bool rc_CompileFile(const std::filesystem::path& source, std::vector<RsbItem>* items,
                    std::vector<std::filesystem::path>* depends, uint16_t* version, RcError* error);

// rc_Dump: the source form of a container; files of bitmaps, icons and data
// are written beside sourcePath and named after it.
bool rc_Dump(const std::vector<std::byte>& container, const std::filesystem::path& sourcePath, std::string* source,
             RcError* error);
