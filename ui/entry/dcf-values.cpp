// The printer's values for the device configuration, from either source:
// the language monitor's "LM_" printer data of a bidirectional USB printer,
// or devconfig's value exports. Both give the same attributes, so the
// readers above never ask where a value came from.
#include <cstring>
#include <span>

#include "../../devconfig/adc_api.h"  // devconfig's interface
#include "common/bytes.h"
#include "common/spl.h"
#include "common/text.h"
#include "dcf.h"

namespace {

// A row's name is an inline array, so a pointer to it stays valid for the whole run and nobody
// frees it. Code -1 is reserved for the end row.
struct MediaName {
  LONG code;
  WCHAR name[50];
};

// Row 0 doubles as the answer for unknown codes and must stay first. A reverse row is 16 above its
// plain row (1 and 17), but adding 16 is no general rule: 9 is pre-punched while 25 is
// stationery(color).
constexpr MediaName kMediaNames[] = {
    {0, u"Anything"},
    {1, u"stationery"},
    {17, u"stationery(reverse)"},
    {8, u"fineQuality"},
    {24, u"fineQuality(reverse)"},
    {6, u"recycled"},
    {22, u"recycled(reverse)"},
    {4, u"heavyWeight"},
    {20, u"heavyWeight(reverse)"},
    {10, u"heavyWeight2"},
    {26, u"heavyWeight2(reverse)"},
    {7, u"coated"},
    {23, u"coated(reverse)"},
    {11, u"coated2"},
    {27, u"coated2(reverse)"},
    {12, u"coated3"},
    {28, u"coated3(reverse)"},
    {2, u"dummy"},
    {3, u"labels"},
    {15, u"envelope"},
    {14, u"postCard"},
    {30, u"postCard(reverse)"},
    {5, u"stationery(letterhead)"},
    {25, u"stationery(color)"},
    {29, u"special"},
    {9, u"pre-punched"},
    {13, u"customPaper1"},
    {18, u"customPaper2"},
    {19, u"customPaper3"},
    {16, u"customPaper4"},
    {21, u"customPaper5"},
    {-1, u""},
};
static_assert(std::size(kMediaNames) == 32 && kMediaNames[31].code == -1, "31 media names and the end row");

// Compared from the first character and case-sensitively, so "VTUSB1" needs its own entry: "USB"
// does not match in the middle of a name.
constexpr const char16_t* kUsbPrefixes[] = {u"USB", u"VTUSB", u"ORIMUSB"};

// "LM_InputTray": a count, then records of eight u32.
constexpr size_t kTrayRecordBytes = 32;
// Each enumerator is the position of a u32 in the record, so the order is the data layout. kUnused
// holds its place: without it kDirection would move from byte 28 to byte 24.
enum TrayField { kTrayNumber, kCapacityClass, kCapacityVariant, kMediaCode, kUnused, kFeedSize, kCrossSize, kDirection };

// The step through unsigned char prevents sign extension where char is signed: byte 0xE9 becomes
// 0x00E9, not 0xFFE9.
std::u16string local_Wide(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return out;
}

// A printer-data value of exactly size bytes.
bool local_ReadExact(HANDLE printer, const std::u16string& name, void* out, DWORD size) {
  DWORD type = 0, needed = 0;
  // This call only asks for the size. Its result is ignored because a null buffer makes it fail
  // even for a value that exists; a missing value leaves needed at 0 and fails the size test.
  GetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), &type, nullptr, 0, &needed);
  if (needed != size) return false;
  // The value can change between the two calls, so the size is tested again after the read.
  return GetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), &type, static_cast<BYTE*>(out), size,
                         &needed) == ERROR_SUCCESS &&
         needed == size;
}

// The language monitor's tray list; empty when it is missing or damaged
// (a count of all ones, or a size other than the count announces).
std::vector<BYTE> local_TrayList(HANDLE printer) {
  std::u16string name = u"LM_InputTray";
  DWORD type = 0, needed = 0;
  GetPrinterDataW(printer, name.data(), &type, nullptr, 0, &needed);
  if (needed < 4) return {};
  std::vector<BYTE> bytes(needed);
  if (GetPrinterDataW(printer, name.data(), &type, bytes.data(), needed, &needed) != ERROR_SUCCESS ||
      needed != bytes.size())
    return {};
  const DWORD count = cmn_LoadLE32(bytes.data());
  // The sum is done in 64 bits because a count of 0x08000000 times 32 would wrap to 0 in 32 bits.
  // Three trays must give exactly 100 bytes. A count of 0 passes with 4 bytes, so "no trays"
  // differs from the empty vector of a failed read.
  if (count == 0xFFFFFFFFu || 4ull + kTrayRecordBytes * static_cast<uint64_t>(count) != bytes.size()) return {};
  return bytes;
}

DWORD local_TrayCount(const std::vector<BYTE>& list) { return list.empty() ? 0 : cmn_LoadLE32(list.data()); }

// The caller must have checked tray against the count. Tray 1 with kMediaCode reads at 4 + 32 + 12
// = byte 48.
DWORD local_TrayField(const std::vector<BYTE>& list, DWORD tray, TrayField field) {
  return cmn_GetLE32(std::span<const BYTE>(list), 4 + static_cast<uint64_t>(tray) * kTrayRecordBytes + field * 4);
}

// Stores a number as the kind asks (a text kind takes none).
bool local_PutNumber(int kind, LONG value, void* out) {
  // The kind decides how many bytes are written, so out must point to a variable of that width. A
  // refused kind leaves it untouched.
  switch (kind) {
    case DCF_KIND_BOOL: *static_cast<WORD*>(out) = static_cast<WORD>(value); return true;
    case DCF_KIND_INT: *static_cast<LONG*>(out) = value; return true;
    case DCF_KIND_UINT: *static_cast<ULONG*>(out) = static_cast<ULONG>(value); return true;
    default: return false;
  }
}

// Uses the same scale as the class test in local_MonitorValue. The large mark matters only for 250
// sheets; 500 is 5 either way.
LONG local_CapacityLevel(LONG sheets, bool large) {
  if (sheets == 250) return large ? 4 : 3;
  if (sheets == 500) return 5;
  return 0;
}

// Three trays give Ex1 only, four give Ex2 only, five give both. Any name other than InTrayEx1 is
// treated as InTrayEx2, so callers test local_IsExtraTray first.
LONG local_ExtraTray(const char* name, LONG count) {
  return strcmp(name, "InTrayEx1") == 0 ? (count == 3 || count == 5) : count > 3;
}

bool local_IsExtraTray(const char* name) { return strcmp(name, "InTrayEx1") == 0 || strcmp(name, "InTrayEx2") == 0; }

// The per-tray integers of the language monitor's list.
constexpr struct {
  const char* name;
  TrayField field;
} kTrayAttributes[] = {
    {"InputTrayIndex", kTrayNumber},
    {"InputTrayMediaDirection", kDirection},
    {"InputTrayMediaDimFeedDirChosen", kFeedSize},
    {"InputTrayMediaDimXFeedDirChosen", kCrossSize},
};

// Derived attributes come first, then plain tray fields, and whatever is left is read as its own
// "LM_" value. The tray list is read afresh on each call that needs it.
bool local_MonitorValue(int kind, HANDLE printer, const char* name, WORD index, void* out) {
  if (strcmp(name, "InputTrayMaxCapacityLevel") == 0 || local_IsExtraTray(name) ||
      strcmp(name, "NumberOfInputTray") == 0 || strcmp(name, "InputTrayMediaType") == 0) {
    const std::vector<BYTE> list = local_TrayList(printer);
    if (list.empty()) return false;
    const DWORD count = local_TrayCount(list);
    if (strcmp(name, "InputTrayMaxCapacityLevel") == 0) {
      for (DWORD i = 0; i < count; ++i) {
        // Here index is matched to the tray's own number, which starts at 1: index 0 finds tray
        // number 1 wherever it stands in the list. The other per-tray attributes use index as the
        // position in the list.
        if (local_TrayField(list, i, kTrayNumber) != static_cast<DWORD>(index) + 1) continue;
        const DWORD klass = local_TrayField(list, i, kCapacityClass);
        const LONG level = klass == 3 ? (local_TrayField(list, i, kCapacityVariant) == 1 ? 4 : 3) : klass == 4 ? 5 : 0;
        return local_PutNumber(kind, level, out);
      }
      // A tray that is not listed is a failure, unlike level 0, which means a listed tray of
      // another class.
      return false;
    }
    if (local_IsExtraTray(name)) return local_PutNumber(kind, local_ExtraTray(name, static_cast<LONG>(count)), out);
    if (strcmp(name, "NumberOfInputTray") == 0)
      return kind == DCF_KIND_INT && local_PutNumber(kind, static_cast<LONG>(count), out);
    if (kind != DCF_KIND_TEXT || index >= count) return false;
    const WCHAR* media = dcf_MediaName(static_cast<LONG>(local_TrayField(list, index, kMediaCode)));
    // Copies up to and including the terminator, at most 50 characters; the rest of the caller's
    // buffer keeps its old content.
    memcpy(out, media, (plat_wcslen(media) + 1) * sizeof(WCHAR));
    return true;
  }
  for (const auto& attribute : kTrayAttributes) {
    if (strcmp(name, attribute.name) != 0) continue;
    const std::vector<BYTE> list = local_TrayList(printer);
    // A missing or damaged list counts 0 trays, so this test refuses every index.
    if (kind != DCF_KIND_INT || index >= local_TrayCount(list)) return false;
    return local_PutNumber(kind, static_cast<LONG>(local_TrayField(list, index, attribute.field)), out);
  }
  const std::u16string valueName = u"LM_" + local_Wide(name);
  switch (kind) {
    case DCF_KIND_BOOL: return local_ReadExact(printer, valueName, out, 2);
    case DCF_KIND_INT:
    case DCF_KIND_UINT: return local_ReadExact(printer, valueName, out, 4);
    case DCF_KIND_TEXT: {
      // Read into a local buffer so that a failure leaves out unchanged. The stored value must
      // fill the whole buffer; a shorter one is refused.
      WCHAR text[DCF_TEXT_CHARS] = {};
      if (!local_ReadExact(printer, valueName, text, sizeof text)) return false;
      text[DCF_TEXT_CHARS - 1] = 0;
      memcpy(out, text, sizeof text);
      return true;
    }
    default: return false;
  }
}

bool local_DeviceText(AdcDevice* device, const char* name, WORD index, WCHAR* out) {
  char text[ADC_STRING_BUFFER + 1] = {};
  if (dcf_CallGetValueString(device, name, index, text) != ADC_SUCCESS) return false;
  text[ADC_STRING_BUFFER] = 0;
  // Length -1 converts the terminator too, and a text that does not fit returns 0 and counts as
  // failure.
  const int chars = MultiByteToWideChar(CP_ACP, 0, text, -1, out, DCF_TEXT_CHARS);
  return chars > 0 && plat_wcslen(out) < DCF_TEXT_CHARS;
}

bool local_DeviceValue(int kind, AdcDevice* device, const char* name, WORD index, void* out) {
  if (strcmp(name, "InputTrayMaxCapacityLevel") == 0) {
    LONG sheets = 0;
    WCHAR model[DCF_TEXT_CHARS] = {};
    if (dcf_CallGetValueInteger(device, "InputTrayMaxCapacityInSheets", index, &sheets) != ADC_SUCCESS ||
        !local_DeviceText(device, "InputTrayModelName", index, model))
      return false;
    // devconfig gives sheets rather than a level, so the size variant is taken from "(L)" in the
    // tray's model name.
    const bool large = std::u16string_view(model).find(u"(L)") != std::u16string_view::npos;
    return local_PutNumber(kind, local_CapacityLevel(sheets, large), out);
  }
  if (local_IsExtraTray(name)) {
    LONG count = 0;
    if (dcf_CallGetValueInteger(device, "NumberOfInputTray", 0, &count) != ADC_SUCCESS) return false;
    return local_PutNumber(kind, local_ExtraTray(name, count), out);
  }
  switch (kind) {
    case DCF_KIND_BOOL: return dcf_CallGetValueBoolean(device, name, index, static_cast<WORD*>(out)) == ADC_SUCCESS;
    case DCF_KIND_INT: return dcf_CallGetValueInteger(device, name, index, static_cast<LONG*>(out)) == ADC_SUCCESS;
    case DCF_KIND_UINT: return dcf_CallGetValueUInteger(device, name, index, static_cast<ULONG*>(out)) == ADC_SUCCESS;
    case DCF_KIND_TEXT: return local_DeviceText(device, name, index, static_cast<WCHAR*>(out));
    default: return false;
  }
}

}  // namespace

// dcf_MediaName: the name devconfig reports for a language-monitor media
// code; "Anything" for a code not in the table.
const WCHAR* dcf_MediaName(LONG code) {
  for (const MediaName& row : kMediaNames) {
    // Stopping before the comparison makes a request for -1 return "Anything" instead of the end
    // row's empty name.
    if (row.code == -1) break;
    if (row.code == code) return row.name;
  }
  return kMediaNames[0].name;
}

// dcf_UsesLanguageMonitor: 1 for a bidirectional printer on a USB port.
BOOL dcf_UsesLanguageMonitor(HANDLE printer) {
  auto* info = static_cast<PRINTER_INFO_2W*>(spl_GetPrinterInfo(printer, 2));
  if (!info) return FALSE;
  bool usb = false;
  if (info->pPortName) {
    // The view points into info, so the prefix test and the attribute test must both finish before
    // info is freed.
    const std::u16string_view port(info->pPortName);
    for (const char16_t* prefix : kUsbPrefixes)
      if (port.starts_with(prefix)) usb = true;
  }
  const bool bidi = (info->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
  cmn_SafeGlobalFree(info);
  return usb && bidi;
}

// dcf_GetDeviceValue: kind 1 (WORD), 4 (LONG), 5 (ULONG) or 6 (256 wide
// characters); printer non-null reads the language monitor's data,
// otherwise devconfig's device. 1 read, 0 not.
BOOL dcf_GetDeviceValue(int kind, const HANDLE* printer, AdcDevice* device, const char* name, WORD index, void* out) {
  if (!name || !out) return FALSE;
  // The pointer itself selects the source. A pointer to a null handle fails and does not fall back
  // to device.
  if (printer) return *printer && local_MonitorValue(kind, *printer, name, index, out);
  return device && local_DeviceValue(kind, device, name, index, out);
}
