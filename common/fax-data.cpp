// Fax send data: loading, the header and destination fields, the sender
// line settings, the attribute line of one destination and the fax lines
// of the job header.
#include <cstring>
#include <span>
#include <string>

#include "common/convert.h"
#include "common/fax.h"
#include "common/fmap.h"
#include "common/pjl.h"
#include "common/spl.h"
#include "common/text.h"
#include "platform/platform.h"

namespace {

constexpr char16_t kSizeName[] = u"FaxSendListSize";
constexpr char16_t kStem[] = u"FaxSendList";

bool local_U16(std::span<const BYTE> bytes, size_t at, WORD* out) {
  if (at + 2 > bytes.size()) return false;
  *out = static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8));
  return true;
}

// A wide text field of fieldBytes bytes, cut at its first NUL and always
// terminated in out (outChars characters).
bool local_Text(std::span<const BYTE> bytes, size_t at, size_t fieldBytes, WCHAR* out, size_t outChars) {
  if (at + fieldBytes > bytes.size() || outChars == 0) return false;
  size_t n = 0;
  for (; n < fieldBytes / 2 && n + 1 < outChars; ++n) {
    WCHAR c = static_cast<WCHAR>(bytes[at + 2 * n] | (bytes[at + 2 * n + 1] << 8));
    if (!c) break;
    out[n] = c;
  }
  out[n] = 0;
  return true;
}

std::u16string local_Encoded(const WCHAR* text) {
  WCHAR* encoded = nullptr;
  std::u16string out;
  if (cmn_EncodeDecodeString64(1, text, &encoded) && encoded) out = encoded;
  cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(encoded));
  return out;
}

// The number list with each 1- or 2-digit number widened to four digits.
bool local_WidenList(const WCHAR* list, std::u16string* out) {
  out->clear();
  std::u16string all(list);
  size_t start = 0;
  while (start <= all.size()) {
    size_t comma = all.find(u',', start);
    std::u16string field = all.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start);
    if (field.size() < 1 || field.size() > 2) return false;
    for (char16_t c : field)
      if (c < u'0' || c > u'9') return false;
    *out += std::u16string(4 - field.size(), u'0') + field;
    if (comma == std::u16string::npos) break;
    start = comma + 1;
  }
  return out->size() < 81;
}

BYTE* local_Copy(const BYTE* data, DWORD size) {
  auto* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, size));
  if (copy) memcpy(copy, data, size);
  return copy;
}

}  // namespace

// fax_ReadSendList: the printer's chunked send list.
// Returns 1 with an allocated *out and *size, or 0.
BOOL fax_ReadSendList(HANDLE printer, BYTE** out, DWORD* size) {
  if (!out || !size) return FALSE;
  *out = nullptr;
  *size = 0;
  void* holder = nullptr;
  DWORD n = 0;
  if (!spl_GetChunkedDataNamed(printer, &n, kSizeName, kStem, &holder, FALSE) || !holder) return FALSE;
  *out = static_cast<BYTE*>(holder);
  *size = n;
  return TRUE;
}

// fax_WriteSendList: stores the send list as chunks.
// Returns 1, or 0 (null data, too many chunks, a spooler failure).
BOOL fax_WriteSendList(HANDLE printer, const BYTE* data, DWORD size) {
  if (!data || !size) return FALSE;
  return spl_SetChunkedDataNamed(printer, data, size, kSizeName, kStem);
}

// fax_LoadSendData: the job's send data, given or from printer data.
// Returns an allocated copy (fax_FreeBuffer) or null (wrong tag, short).
BYTE* fax_LoadSendData(HANDLE printer, DWORD size, const BYTE* given, DWORD* count, DWORD* outSize) {
  if (count) *count = 0;
  if (outSize) *outSize = 0;
  BYTE* data = nullptr;
  DWORD n = 0;
  if (given && size) {
    data = local_Copy(given, size);
    n = size;
  } else if (!fax_ReadSendList(printer, &data, &n)) {
    return nullptr;
  }
  if (!data) return nullptr;
  FaxSendHeader header;
  if (!fax_GetHeader(data, n, &header) || std::u16string(header.tag) != FAX_TAG ||
      FAX_HEADER_BYTES + static_cast<uint64_t>(header.count) * FAX_DESTINATION_BYTES > n) {
    cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(data));
    return nullptr;
  }
  if (count) *count = header.count;
  if (outSize) *outSize = n;
  return data;
}

// fax_GetHeader: the header of the send data.
// Returns 1, or 0 for null or short data.
BOOL fax_GetHeader(const BYTE* data, DWORD size, FaxSendHeader* out) {
  if (!data || !out || size < FAX_HEADER_BYTES) return FALSE;
  std::span<const BYTE> bytes(data, size);
  memset(out, 0, sizeof *out);
  local_Text(bytes, 0, 16, out->tag, 8);
  local_U16(bytes, FAX_COUNT_OFFSET, &out->count);
  memcpy(out->raw, data, FAX_HEADER_BYTES);
  return TRUE;
}

// fax_GetDestination: destination i of the send data.
// Returns 1, or 0 when i is not below the count or the data is short.
BOOL fax_GetDestination(const BYTE* data, DWORD size, DWORD i, FaxDestination* out) {
  FaxSendHeader header;
  if (!out || !fax_GetHeader(data, size, &header) || i >= header.count) return FALSE;
  uint64_t at = FAX_HEADER_BYTES + static_cast<uint64_t>(i) * FAX_DESTINATION_BYTES;
  if (at + FAX_DESTINATION_BYTES > size) return FALSE;
  std::span<const BYTE> d(data + at, FAX_DESTINATION_BYTES);
  memset(out, 0, sizeof *out);
  return local_U16(d, 0, &out->addressKind) && local_Text(d, 2, 258, out->number, 130) &&
         local_U16(d, 260, &out->lineKind) && local_Text(d, 262, 124, out->name, 63) &&
         local_Text(d, 386, 124, out->company, 63) &&
         local_U16(d, 510, &out->option) && local_U16(d, 512, &out->extensionKind) &&
         local_U16(d, 514, &out->value1) && local_Text(d, 516, 18, out->text1, 10) &&
         local_U16(d, 534, &out->value2) && local_U16(d, 536, &out->flag2) &&
         local_Text(d, 538, 120, out->numberList, 61) && local_Text(d, 658, 42, out->text3, 22) &&
         local_Text(d, 700, 42, out->text4, 22);
}

// fax_FreeBuffer: frees a block of this module.
// Always 1 (null is ignored).
BOOL fax_FreeBuffer(void* block) {
  cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(block));
  return TRUE;
}

// fax_ToAnsi: the text in the ANSI code page, allocated.
// Null for null text or no memory.
char* fax_ToAnsi(const WCHAR* text, int* length) {
  if (length) *length = 0;
  if (!text) return nullptr;
  std::string ansi = pjl_ToAnsi(text);
  char* out = static_cast<char*>(GlobalAlloc(GPTR, ansi.size() + 1));
  if (!out) return nullptr;
  memcpy(out, ansi.data(), ansi.size());
  if (length) *length = static_cast<int>(ansi.size());
  return out;
}

// fax_ToWide: ANSI text as UTF-16, allocated.
// Null for null text or no memory.
WCHAR* fax_ToWide(const char* text, int* length) {
  if (length) *length = 0;
  if (!text) return nullptr;
  std::u16string wide = pjl_AnsiToWide(text);
  auto* out = static_cast<WCHAR*>(GlobalAlloc(GPTR, (wide.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
  if (length) *length = static_cast<int>(wide.size());
  return out;
}

// fax_ReadSenderSettings: the sender prefix and flag of a line kind.
// Unreadable settings leave an empty prefix and flag 0.
void fax_ReadSenderSettings(DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD lineKind,
                            FaxSenderSettings* out) {
  if (!out) return;
  memset(out, 0, sizeof *out);
  PjlJobContext context{};
  context.devmode = devmode;
  context.printerData = printerData;
  DDMID prefix = 0, flag = 5145;
  if (lineKind == 2) {
    prefix = 5141;
    flag = 5142;
  } else if (lineKind == 1) {
    prefix = 5143;
    flag = 5144;
  }
  if (prefix) pjl_GetTextSetting(&context, prefix, out->prefix, 64);
  out->flag = pjl_GetNumber(&context, flag) != 0;
}

// fax_BuildAttributeLine: the attribute line of one destination.
// Returns 1 with the line, or 0 (*length -1 bad destination, 0 no room).
BOOL fax_BuildAttributeLine(int form, const FaxDestination* destination, const FaxSenderSettings* sender,
                            DWORD capacity, BOOL attributeForm, char* out, int* length) {
  if (length) *length = -1;
  if (!destination || !length) return FALSE;
  const FaxDestination& d = *destination;
  std::u16string head;
  if (d.addressKind == 1) {
    head = u"'" + std::u16string(d.number) + u"'";
  } else {
    if (sender) head = sender->prefix;
    head += d.number;
  }
  std::u16string plain = head;   // for the length limits
  std::u16string text = head;
  WCHAR number[16];
  if (d.extensionKind == 2) {
    std::u16string list;
    if (!local_WidenList(d.numberList, &list)) return FALSE;
    plat_snwprintf(number, 16, u"%04d", static_cast<int>(d.value2));
    std::u16string part = u"{1" + std::u16string(number) + (d.flag2 == 1 ? u"1" : u"0") + list + u"}";
    plain += part;
    text += part;
  } else if (d.extensionKind == 1) {
    plat_snwprintf(number, 16, u"%04d", static_cast<int>(d.value1));
    std::u16string t1 = d.text1;
    std::u16string sent = form == FAX_FORM_2 && !t1.empty() ? local_Encoded(d.text1) : t1;
    plain += u"{4" + std::u16string(number) + t1 + u"}";
    text += u"{4" + std::u16string(number) + sent + u"}";
  }
  std::u16string part = sender && sender->flag ? u"{21}" : u"{20}";
  plain += part;
  text += part;
  const char16_t* option = nullptr;
  switch (d.option) {
    case 0: option = u"{30}"; break;
    case 1: option = u"{32}"; break;
    case 2: option = u"{34}"; break;
    default: return FALSE;
  }
  plain += option;
  text += option;
  if (plain.size() > 128) return FALSE;
  std::u16string tail, tailPlain;
  if (d.text3[0]) {
    tail += u"{5" + std::u16string(d.text3) + u"}";
    tailPlain += u"{5" + std::u16string(d.text3) + u"}";
  }
  if (d.text4[0]) {
    std::u16string t4 = d.text4;
    tail += u"{6" + (form == FAX_FORM_2 ? local_Encoded(d.text4) : t4) + u"}";
    tailPlain += u"{6" + t4 + u"}";
  }
  if (tailPlain.size() >= 47) return FALSE;
  if (!out) {
    *length = static_cast<int>(plain.size());
    return TRUE;
  }
  std::u16string line;
  if (attributeForm) line += u"@PJL SET JOBATTR=\"";
  line += form == FAX_FORM_2 ? u"@FAEN=" : u"@FANU=";
  line += text + tail;
  if (attributeForm) line += u"\"";
  line += u"\r\n";
  std::string ansi = pjl_ToAnsi(line.c_str());
  uint64_t need = ansi.size() + (attributeForm ? 19 : 0);
  if (need > capacity || ansi.size() + 1 > FAX_LINE_MAX) {
    *length = 0;
    return FALSE;
  }
  memcpy(out, ansi.c_str(), ansi.size() + 1);
  *length = static_cast<int>(ansi.size());
  return TRUE;
}

// fax_WriteHeaderLines: one attribute line per destination of the range.
// Returns bytes, 0 for no lines, -610 for a bad range or destination.
int fax_WriteHeaderLines(PjlJobContext* context, DWORD features, PjlBuffer* out) {
  if (!context || !context->fax) return 0;
  const PjlFaxRange& range = *context->fax;
  LONG_PTR count = dm_GetEffectiveValue(context->devmode, context->printerData, 380);
  if (count < 0 || range.first > range.last || range.last >= count) return PJL_ERR_PAPER;
  FaxSendHeader header;
  if (!fax_GetHeader(range.sendData, range.sendSize, &header) || header.count != count) return 0;
  int form = (features & PJL_FEATURE_FAX_FORM2) ? FAX_FORM_2 : FAX_FORM_1;
  BOOL attribute = (features & PJL_FEATURE_ATTRIBUTE) != 0;
  int total = 0;
  for (DWORD i = range.first; i <= range.last; ++i) {
    FaxDestination d;
    if (!fax_GetDestination(range.sendData, range.sendSize, i, &d)) return PJL_ERR_PAPER;
    FaxSenderSettings sender;
    fax_ReadSenderSettings(context->devmode, context->printerData, d.lineKind, &sender);
    char line[FAX_LINE_MAX];
    int length = 0;
    if (!fax_BuildAttributeLine(form, &d, &sender, 512, attribute, line, &length)) return PJL_ERR_PAPER;
    int n = pjl_WriteAnsiString(line, out);
    if (n < 0) return n;
    total += n;
  }
  return total;
}
