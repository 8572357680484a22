// What a test or the print host reads back after a sheet: controls, the
// frames' and the library's logs, settings of devmodes through the field
// map, the printer's data, the user's registry, the job side-data file,
// and pictures of the pages.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "fieldmap/fieldmap.h"
#include "pngw.h"
#include "sht-private.h"

namespace {

// The length of the devmode alone, and the least a caller's devmode must have before its fields
// are read.
constexpr size_t kDevmodeBytes = DMA_DEVMODE_BYTES;
// The length of devmode and settings block together, not of the block alone. A buffer shorter than
// this counts as having no settings block.
constexpr size_t kSettingsBytes = DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES;
constexpr WORD kIdSideDataFile = 374;

// The field map, loaded once by name for the process.
PFN_dma_GetValue local_GetValue() {
  // The static's initializer runs once, so a failed load is remembered too: every later call then
  // returns null and local_Read gives unread values.
  static PFN_dma_GetValue get = [] {
    HMODULE module = LoadLibraryW(sizeof(void*) == 8 ? u"fieldmap64.dll" : u"fieldmap32.dll");
    return module != nullptr
               ? reinterpret_cast<PFN_dma_GetValue>(reinterpret_cast<void*>(GetProcAddress(module, "dma_GetValue")))
               : nullptr;
  }();
  return get;
}

// A copy of a devmode long enough for every field the field map reads
// behind it (the settings block is zero when the devmode has none).
std::vector<BYTE> local_Padded(const std::vector<BYTE>& devmode) {
  std::vector<BYTE> padded(devmode);
  // Only ever grows the copy. A devmode that is already long enough keeps its bytes, including
  // those past the settings block.
  if (padded.size() < kSettingsBytes) padded.resize(kSettingsBytes, 0);
  return padded;
}

// Reads one field by its id. The value stays unread when the field map is absent, refuses the id,
// or places the field in an area the devmode does not have. realSize is the devmode's length
// before padding, because the padded copy alone cannot tell a real settings block from added
// zeros.
ShtValue local_Read(std::vector<BYTE>* padded, WORD ddmid, size_t realSize) {
  ShtValue value;
  PFN_dma_GetValue get = local_GetValue();
  if (get == nullptr) return value;
  WORD type = 0, area = 0;
  DWORD size = 0;
  uint64_t raw[2] = {0, 0};
  if (get(ddmid, padded->data(), nullptr, &type, &size, raw, &area) != DMA_RC_OK) return value;
  // A field of the settings block counts only when the devmode has that block.
  if (area == 1 && realSize < kSettingsBytes) return value;
  if (area > 1) return value;
  value.read = true;
  value.type = type;
  // For these two types raw[0] is not the value but the offset of its bytes, counted from the
  // start of the field's own area. Area 1 starts behind the devmode, so an offset of 10 there
  // means byte kDevmodeBytes + 10 of the buffer.
  if (type == 6 || type == 9) {
    const size_t offset = static_cast<size_t>(raw[0]) + (area == 1 ? kDevmodeBytes : 0);
    // The offset comes from the field map, so it is checked against the buffer before any byte is
    // read. A range that runs over the end makes the value unread instead of cutting it short.
    if (offset + size > padded->size()) {
      value.read = false;
      return value;
    }
    const BYTE* at = padded->data() + offset;
    // Puts UTF-16 units together from little-endian byte pairs, so the data need not be aligned.
    // The condition i + 1 < size leaves out an odd last byte.
    for (size_t i = 0; i + 1 < size; i += 2) {
      const char16_t c = static_cast<char16_t>(at[i] | (at[i + 1] << 8));
      // Type 6 ends at its first zero. Type 9 keeps its zeros, since sht_ValueText finds the face
      // name by its position in the whole block.
      if (type == 6 && c == 0) break;
      value.text.push_back(c);
    }
    return value;
  }
  // The field's size decides how much of raw[0] counts, and its type whether the sign is kept: two
  // bytes FFFF read as -1 for type 2 and as 65535 for another type.
  switch (size) {
    case 1: value.number = static_cast<BYTE>(raw[0]); break;
    case 2: value.number = type == 2 ? static_cast<int16_t>(raw[0]) : static_cast<uint16_t>(raw[0]); break;
    default: value.number = (type == 4 || type == 10) ? static_cast<int32_t>(raw[0]) : static_cast<uint32_t>(raw[0]);
  }
  return value;
}

std::string local_Hex(const BYTE* data, size_t size) {
  std::string out;
  // Two hex digits and the terminator snprintf writes.
  char digits[3];
  for (size_t i = 0; i < size; ++i) {
    snprintf(digits, sizeof digits, "%02x", data[i]);
    out += digits;
  }
  return out;
}

// Adds one line for each value of the key, "path\name type bytes hex", then goes into the subkeys
// depth first. The caller keeps ownership of key; the subkeys opened here are closed here.
void local_WalkUser(HKEY key, const std::u16string& path, std::vector<std::string>* lines) {
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD nameChars = 256, type = 0, bytes = 0;
    // The first call passes no data buffer and only learns the size in bytes. The second call
    // below fetches the data.
    LSTATUS rc = RegEnumValueW(key, i, name, &nameChars, nullptr, &type, nullptr, &bytes);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) break;
    std::vector<BYTE> data(bytes, 0);
    // The count goes in as the buffer's capacity and comes back as the name's length, so it must
    // be set again, or a short name from the first call would leave too little room for the
    // second.
    nameChars = 256;
    if (RegEnumValueW(key, i, name, &nameChars, nullptr, &type, data.data(), &bytes) != ERROR_SUCCESS) continue;
    lines->push_back(sht_Narrow(path) + "\\" + sht_Narrow(name) + " " + std::to_string(type) + " " +
                     std::to_string(bytes) + " " + local_Hex(data.data(), bytes));
  }
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD nameChars = 256;
    if (RegEnumKeyExW(key, i, name, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    // A subkey that cannot be opened is left out with all below it, and the walk goes on with the
    // next one.
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    // At the root the path is empty and no separator is put in front, so lines begin
    // "Software\..." and not "\Software\...".
    local_WalkUser(sub, path.empty() ? std::u16string(name) : path + u"\\" + name, lines);
    RegCloseKey(sub);
  }
}

// A page title as part of a file name.
std::string local_FileName(const std::u16string& title) {
  std::string out;
  for (char c : sht_Narrow(title)) {
    // The ampersand marks a title's access key and is not part of the text shown: "&Paper/Quality"
    // becomes "Paper_Quality".
    if (c == '&') continue;
    out.push_back(std::strchr("/\\:*?\"<>| ", c) != nullptr ? '_' : c);
  }
  return out;
}

}  // namespace

// One line of state for a test to compare, such as: Button text="OK" enabled visible. Check,
// selection and position are added only when they say something, so plain controls keep short
// lines.
std::string sht_ControlText(HWND control) {
  PlatControlState state{};
  if (!plat_ReadControl(control, &state)) return "(no control)";
  std::string line = sht_Narrow(state.className) + " text=\"" + sht_Narrow(state.text) + "\"";
  line += state.enabled ? " enabled" : " disabled";
  line += state.visible ? " visible" : " hidden";
  if (state.check != 0) line += " check=" + std::to_string(state.check);
  // A list without a selection still shows its count, with selection=-1. Only a count of 0
  // together with a negative selection leaves this part out.
  if (state.count != 0 || state.selection >= 0) {
    line += " selection=" + std::to_string(state.selection) + " count=" + std::to_string(state.count);
  }
  // A nonzero range is enough to print the position, so a trackbar or scroll bar standing at 0
  // still shows position=0.
  if (state.rangeMin != 0 || state.rangeMax != 0 || state.position != 0) line += " position=" + std::to_string(state.position);
  return line;
}

// Codes without a name here are printed as signed numbers, because the PSN codes are negative
// values held in a UINT: -213 would otherwise read 4294967083.
std::string sht_CodeName(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "SETACTIVE";
    case PSN_KILLACTIVE: return "KILLACTIVE";
    case PSN_APPLY: return "APPLY";
    case PSN_RESET: return "RESET";
    case PSN_HELP: return "HELP";
    case PSN_WIZBACK: return "WIZBACK";
    case PSN_WIZNEXT: return "WIZNEXT";
    case PSN_WIZFINISH: return "WIZFINISH";
    case PSN_QUERYCANCEL: return "QUERYCANCEL";
    default: return std::to_string(static_cast<int>(code));
  }
}

std::vector<std::string> sht_FrameLog() {
  std::vector<std::string> lines;
  for (DWORD i = 0; i < plat_PropSheetLogCount(); ++i) {
    PlatSheetLogEntry entry{};
    plat_PropSheetLogGet(i, &entry);
    std::string line = std::to_string(entry.page) + " ";
    // A page's creation is logged as a window message and not as a notification, so it has no code
    // or answer to print.
    if (entry.message == WM_INITDIALOG) {
      line += "INIT";
    } else {
      line += sht_CodeName(entry.code) + " " + std::to_string(entry.lParam) + " " + std::to_string(entry.answer);
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> sht_LibraryLog() {
  std::vector<std::string> lines;
  FILE* file = fopen((std::string(plat_GetMachineRoot()) + "/log/compstui.log").c_str(), "rb");
  // No log file gives an empty list, the same as an empty log.
  if (file == nullptr) return lines;
  char buffer[1024];
  while (fgets(buffer, sizeof buffer, file) != nullptr) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  fclose(file);
  return lines;
}

// An unread value for a devmode that is too short. The original size goes along with the padded
// copy so that settings made of padding are not reported as real.
ShtValue sht_DevmodeValue(const std::vector<BYTE>& devmode, WORD ddmid) {
  if (devmode.size() < kDevmodeBytes) return ShtValue{};
  std::vector<BYTE> padded = local_Padded(devmode);
  return local_Read(&padded, ddmid, devmode.size());
}

std::string sht_ValueText(const ShtValue& value) {
  if (!value.read) return "(unread)";
  if (value.type == 6) return "\"" + sht_Narrow(value.text) + "\"";
  if (value.type == 9) {
    // The face name sits behind the font's 28 bytes of numbers.
    const std::u16string face = value.text.size() > 14 ? value.text.substr(14, 32) : std::u16string();
    return "(font \"" + sht_Narrow(face.c_str()) + "\")";
  }
  return std::to_string(value.number);
}

// Tries every id, since the field map is asked for one field at a time and gives no list here.
// Without the field map or with a short devmode the result is empty, which looks the same as
// "nothing changed".
std::vector<WORD> sht_ChangedIds(const std::vector<BYTE>& before, const std::vector<BYTE>& after) {
  std::vector<WORD> changed;
  if (before.size() < kDevmodeBytes || after.size() < kDevmodeBytes || local_GetValue() == nullptr) return changed;
  std::vector<BYTE> a = local_Padded(before), b = local_Padded(after);
  // The shorter length applies to both sides, so fields of the settings block are compared only
  // when both devmodes have one. Otherwise a block present on one side would show up as a change
  // in all its fields.
  const size_t size = std::min(before.size(), after.size());
  // The counter is wider than WORD on purpose: a WORD would wrap from 0xFFFF to 0 and the loop
  // would never end.
  for (DWORD id = 1; id <= 0xFFFF; ++id) {
    const ShtValue x = local_Read(&a, static_cast<WORD>(id), size);
    const ShtValue y = local_Read(&b, static_cast<WORD>(id), size);
    if (!x.read && !y.read) continue;
    // A field readable on one side only counts as changed, whatever its value.
    if (x.read != y.read || x.number != y.number || x.text != y.text) changed.push_back(static_cast<WORD>(id));
  }
  return changed;
}

std::vector<std::string> sht_PrinterData(const std::u16string& printer) {
  std::vector<std::string> lines;
  // Asked without a buffer, the call gives the size needed; 0 means there is nothing to list.
  const DWORD size = plat_SpoolerDumpPrinterData(printer.c_str(), nullptr, 0);
  if (size == 0) return lines;
  std::string text(size, '\0');
  plat_SpoolerDumpPrinterData(printer.c_str(), text.data(), size);
  // Cuts the text at its first zero, so that the unused end of the buffer does not become part of
  // the last line.
  text.resize(strlen(text.c_str()));
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> sht_UserValues() {
  std::vector<std::string> lines;
  local_WalkUser(HKEY_CURRENT_USER, u"", &lines);
  return lines;
}

// The devmode names the file in one of its fields. An unread or empty name and a file that cannot
// be opened all give an empty result, so the caller cannot tell them from an empty file.
std::vector<BYTE> sht_SideDataFile(const std::vector<BYTE>& devmode) {
  const ShtValue name = sht_DevmodeValue(devmode, kIdSideDataFile);
  if (!name.read || name.text.empty()) return {};
  HANDLE file = CreateFileW(name.text.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::vector<BYTE> bytes;
  BYTE buffer[4096];
  DWORD got = 0;
  // A side-data file is small; a bound keeps a wrong name from reading a big file whole.
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0 && bytes.size() < (16u << 20))
    bytes.insert(bytes.end(), buffer, buffer + got);
  CloseHandle(file);
  return bytes;
}

std::vector<std::string> sht_WriteDialogPicture(HWND dialog, DWORD templateId, const std::string& dir,
                                                std::string* why) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The window is painted before the picture is taken, so the picture shows the state the steps
  // have just left.
  plat_PaintTree(dialog);
  WCHAR caption[256] = {};
  GetWindowTextW(dialog, caption, 256);
  const std::string path = dir + "/" + std::to_string(templateId) + "-" + local_FileName(caption) + ".png";
  std::string failed;
  if (!pngw_WriteWindow(dialog, path, &failed)) {
    *why = path + ": " + failed;
    return {};
  }
  return {path};
}

// Writes a picture for each page it can show and returns the paths written. A page that fails is
// skipped and the rest still follow, so why can be set while files are returned; it holds the last
// failure only.
std::vector<std::string> sht_WritePictures(HWND frame, const std::string& dir, std::string* why) {
  std::vector<std::string> files;
  const int count = plat_PropSheetPageCount(frame);
  // Remembered so that the sheet can be turned back to this page at the end.
  const int start = plat_PropSheetCurrentPage(frame);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A wizard's pages act when they become current (a search, say), and
  // share one title: they are shown for their pictures without turning to
  // them, and named by their index too.
  const bool wizard = GetDlgItem(frame, PSH_TABCONTROL_ID) == nullptr;
  WCHAR caption[256] = {};
  GetWindowTextW(frame, caption, 256);
  for (int page = 0; page < count; ++page) {
    if (wizard) {
      if (!plat_PropSheetShowPage(frame, page)) {
        *why = "page " + std::to_string(page) + " could not be made";
        continue;
      }
    } else {
      SendMessageW(frame, PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
      plat_Pump();
      // A page may refuse to lose the focus, which leaves the old page in place. Without this
      // check the old page's picture would be saved under the new page's name.
      if (plat_PropSheetCurrentPage(frame) != page) {
        *why = "page " + std::to_string(page) + " would not become current";
        continue;
      }
    }
    plat_PaintTree(frame);
    WCHAR title[128];
    plat_PropSheetPageTitle(frame, page, title, 128);
    const std::string path = dir + "/" + (wizard ? std::to_string(page) + "-" : std::string()) +
                             std::to_string(plat_PropSheetPageTemplate(frame, page)) + "-" + local_FileName(title) +
                             ".png";
    std::string failed;
    if (pngw_WriteWindow(frame, path, &failed)) {
      files.push_back(path);
    } else {
      *why = path + ": " + failed;
    }
  }
  if (wizard) {
    // A page made for its picture may have retitled the frame.
    plat_PropSheetShowPage(frame, -1);
    SetWindowTextW(frame, caption);
  } else if (start >= 0) {
    // Turning back sends the pages their usual notifications again, so a picture step adds entries
    // to the frame's log.
    SendMessageW(frame, PSM_SETCURSEL, static_cast<WPARAM>(start), 0);
    plat_Pump();
  }
  return files;
}
