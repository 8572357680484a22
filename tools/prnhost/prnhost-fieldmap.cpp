// The print host's field-map demo: the field map of an installed machine
// root, loaded by file name from its driver folder as the system loads it,
// writes settings of every area and type into a zeroed devmode and
// printer-data buffer and reads each back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fieldmap/fieldmap.h"
#include "hst.h"
#include "prnhost.h"

namespace {

// Runs a table of sample settings through a driver library's two entry points, one round trip per
// row. The machine root has to be opened first, because the library is loaded by a path on that
// machine's c: drive. Each row is written with setValue and looked up again with getValue, which
// reports the type, size and area to print. Both buffers live across the whole loop, so later rows
// write beside what earlier ones left. A non-zero return from either call counts as a failure and
// the loop goes on.
struct DemoSetting {
  WORD ddmid;
  WORD type;
  LONG number;        // for the fixed-size types
  const char* text;   // for type 6 (ASCII here)
  const char* label;
};

// One or more settings of each area and storage type.
constexpr DemoSetting kDemo[] = {
    {0x0008, 2, 9, nullptr, "dmPaperSize (devmode, SHORT)"},
    {0x000C, 2, 3, nullptr, "dmCopies (devmode, SHORT)"},
    {0x0013, 6, 0, "A4", "dmFormName (devmode, text)"},
    {0x0006, 5, 0x00010003, nullptr, "dmFields (devmode, DWORD)"},
    {0x0101, 3, 0x0203, nullptr, "private word 0x0101 (devmode, WORD)"},
    {0x0103, 6, 0, "Sample Colour Printer", "private text 0x0103 (devmode, text)"},
    {0x0501, 1, 1, nullptr, "devmode bit flag 0x0501"},
    {0x0701, 3, 42, nullptr, "0x0701 (settings block, WORD)"},
    {0x0703, 6, 0, "Quarterly report", "0x0703 (settings block, text)"},
    {0x1001, 1, 1, nullptr, "printer-data option bit 0x1001"},
    {0x1430, 1, 0x00A5005A, nullptr, "0x1430 (printer data, whole flag word)"},
};

const char* local_AreaName(WORD area) {
  switch (area) {
    case 0: return "devmode";
    case 1: return "settings block";
    case 2: return "printer data";
    default: return "?";
  }
}

// Widens byte by byte, which is right for ASCII only. The cast through unsigned char keeps a byte
// above 0x7F from being sign-extended.
std::u16string local_Widen(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

// Stops at the first zero or after limit units, so text without a terminator is not overrun; units
// from 0x80 up become '?'.
std::string local_Narrow(const WCHAR* text, size_t limit) {
  std::string out;
  for (size_t i = 0; i < limit && text[i]; ++i) out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
  return out;
}

}  // namespace

int prn_FieldMapDemo(const std::string& root) {
  // 2 means the root could not be used; 1 is kept for a library or setting that failed.
  if (!prn_OpenRoot(root)) return 2;
  std::printf("machine root: %s\n", root.c_str());

  HMODULE fieldmap = LoadLibraryW((std::u16string(kPrnDriverFolder) + DRV_FIELDMAP_FILE).c_str());
  if (!fieldmap) {
    std::fprintf(stderr, "prnhost: c:\\drv\\%s does not load: %s\n", local_Narrow(DRV_FIELDMAP_FILE, 64).c_str(),
                 hst_LoadError(GetLastError()).c_str());
    return 1;
  }
  auto getValue = fieldmap_ProcAs<PFN_dma_GetValue>(GetProcAddress(fieldmap, "dma_GetValue"));
  auto setValue = fieldmap_ProcAs<PFN_dma_SetValue>(GetProcAddress(fieldmap, "dma_SetValue"));
  if (!getValue || !setValue) {
    std::fprintf(stderr, "prnhost: the field map lacks dma_GetValue/dma_SetValue\n");
    FreeLibrary(fieldmap);
    return 1;
  }
  std::printf("loaded c:\\drv\\%s by name\n", local_Narrow(DRV_FIELDMAP_FILE, 64).c_str());

  // DriverDevmode with the settings block behind it, and the printer data.
  std::vector<BYTE> devmode(DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES, 0);
  std::vector<BYTE> printerData(DMA_PRINTERDATA_BYTES, 0);

  int failures = 0;
  for (const DemoSetting& s : kDemo) {
    WORD rc;
    std::u16string text;
    if (s.type == 6) {
      text = local_Widen(s.text);
      const WCHAR* pointer = text.c_str();
      // Type 6 hands over the address of a pointer to the text, and the byte size includes the
      // terminator: "A4" gives (2 + 1) * 2 = 6.
      rc = setValue(s.ddmid, devmode.data(), printerData.data(), 6,
                    static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)), &pointer);
    } else if (s.type == 2 || s.type == 3) {
      WORD word = static_cast<WORD>(s.number);
      rc = setValue(s.ddmid, devmode.data(), printerData.data(), s.type, 2, &word);
    } else {
      // Types 1 and 5 pass four bytes, even for a one-bit flag.
      DWORD dword = static_cast<DWORD>(s.number);
      rc = setValue(s.ddmid, devmode.data(), printerData.data(), s.type, 4, &dword);
    }
    if (rc != 0) {
      std::printf("  %-44s set failed: %u\n", s.label, rc);
      ++failures;
      continue;
    }
    WORD type = 0, area = 0;
    DWORD size = 0;
    uint64_t value = 0;
    rc = getValue(s.ddmid, devmode.data(), printerData.data(), &type, &size, &value, &area);
    if (rc != 0) {
      std::printf("  %-44s get failed: %u\n", s.label, rc);
      ++failures;
      continue;
    }
    if (type == 6) {
      uintptr_t offset = 0;
      // For text, value carries a byte offset into its area, not a pointer.
      std::memcpy(&offset, &value, sizeof offset);
      // The settings block has no buffer of its own: area 1 starts DMA_DEVMODE_BYTES into the
      // devmode vector.
      const BYTE* base = area == 2 ? printerData.data() : devmode.data() + (area == 1 ? DMA_DEVMODE_BYTES : 0);
      WCHAR stored[300] = {};
      // Copies at most 598 of the 600 bytes, so the last unit stays zero and ends the string.
      std::memcpy(stored, base + offset, std::min<size_t>(size, sizeof stored - sizeof(WCHAR)));
      std::printf("  0x%04X %-44s %-14s offset %4zu  \"%s\"\n", s.ddmid, s.label, local_AreaName(area),
                  static_cast<size_t>(offset), local_Narrow(stored, 299).c_str());
    } else {
      DWORD number = 0;
      std::memcpy(&number, &value, sizeof number);
      std::printf("  0x%04X %-44s %-14s type %u  value 0x%08X\n", s.ddmid, s.label, local_AreaName(area), type,
                  number);
    }
  }
  // Unloading waits until after the loop, since both function pointers lead into the library.
  FreeLibrary(fieldmap);
  std::printf("%s\n", failures ? "field map demo: FAILED" : "field map demo: every setting read back");
  return failures ? 1 : 0;
}
