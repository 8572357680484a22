// The command line: the argument text, its options and the job record made
// of them, with the job event and the descriptor of the named objects.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "dup.h"
#include "platform/sddl.h"

namespace {

// The guide languages by primary language (ended by a zero row).
struct LanguageRow {
  WORD primary;
  LANGID language;
};
constexpr LanguageRow kLanguages[] = {{0x09, 1033}, {0x11, 1041}, {0, 0}};

constexpr LANGID kDefaultLanguage = 1033;
constexpr DWORD kDefaultTray = 1;
constexpr DWORD kDefaultDuplex = 1;
constexpr std::u16string_view kDefaultPrinter = u"DUMMY";
constexpr std::u16string_view kNameOption = u"/PNAME:";
// What may end a printer name, tried in this order.
constexpr std::u16string_view kNameEnds[] = {u"/ID:", u"/LOCALE:", u"/TRAY:", u"/DUPLEX:"};

bool local_Blank(char16_t c) { return c == u' ' || c == u'\t'; }

char16_t local_Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// A decimal number as the C library reads one: white space, a sign, digits
// up to the first other character; 0 without digits; kept in range.
LONG local_Number(std::u16string_view text) {
  size_t at = 0;
  while (at < text.size() && (local_Blank(text[at]) || text[at] == u'\r' || text[at] == u'\n' ||
                              text[at] == u'\v' || text[at] == u'\f'))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  long long value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    value = value * 10 + (text[at] - u'0');
    if (value > std::numeric_limits<LONG>::max()) value = static_cast<long long>(std::numeric_limits<LONG>::max()) + 1;
  }
  if (negative) value = -value;
  return static_cast<LONG>(std::clamp<long long>(value, std::numeric_limits<LONG>::min(),
                                                 std::numeric_limits<LONG>::max()));
}

// The printer name of "/PNAME:" in the untouched text; empty when missing.
std::u16string local_PrinterName(std::u16string_view text) {
  const size_t found = text.find(kNameOption);
  if (found == std::u16string_view::npos) return {};
  std::u16string_view name = text.substr(found + kNameOption.size());
  // The first option of the list that occurs behind the name ends it, not
  // the nearest one.
  for (std::u16string_view end : kNameEnds) {
    const size_t at = name.find(end);
    if (at == std::u16string_view::npos) continue;
    name = name.substr(0, at);
    // The blank that separates it goes too; any other character is the name's.
    if (!name.empty() && name.back() == u' ') name.remove_suffix(1);
    break;
  }
  return std::u16string(name.substr(0, kDupPrinterNameChars - 1));
}

}  // namespace

bool dup_StartsNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (local_Upper(text[i]) != local_Upper(prefix[i])) return false;
  return true;
}

LANGID dup_LanguageOf(LONG languageId) {
  const WORD primary = static_cast<WORD>(languageId & 0x3FF);
  for (const LanguageRow* row = kLanguages; row->primary != 0; ++row)
    if (row->primary == primary) return row->language;
  return 0;
}

std::u16string dup_ArgumentText(std::u16string_view line) {
  size_t at = 0;
  while (at < line.size() && local_Blank(line[at])) ++at;
  if (at < line.size() && line[at] == u'"') {
    const size_t close = line.find(u'"', at + 1);
    at = close == std::u16string_view::npos ? line.size() : close + 1;
  } else {
    while (at < line.size() && !local_Blank(line[at])) ++at;
  }
  while (at < line.size() && local_Blank(line[at])) ++at;
  return std::u16string(line.substr(at));
}

DupCommandLine dup_ParseCommandLine(std::u16string_view text) {
  DupCommandLine out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t slash = text.find(u'/', at);
    if (slash == std::u16string_view::npos) slash = text.size();
    std::u16string_view piece = text.substr(at, slash - at);
    at = slash + 1;
    while (!piece.empty() && local_Blank(piece.back())) piece.remove_suffix(1);
    if (piece.empty()) continue;
    // A later piece of the same option replaces what an earlier one set.
    if (dup_StartsNoCase(piece, u"ID:")) {
      out.hasId = true;
      out.idText = std::u16string(piece.substr(3));
      out.jobId = local_Number(out.idText);
    } else if (dup_StartsNoCase(piece, u"LOCALE:")) {
      const LANGID language = dup_LanguageOf(local_Number(piece.substr(7)));
      if (language != 0) out.language = language;
    } else if (dup_StartsNoCase(piece, u"TRAY:")) {
      const LONG tray = local_Number(piece.substr(5));
      if (tray == 1 || tray == 4) out.tray = static_cast<DWORD>(tray);
    } else if (dup_StartsNoCase(piece, u"DUPLEX:")) {
      const LONG duplex = local_Number(piece.substr(7));
      if (duplex >= 1 && duplex <= 3) out.duplex = static_cast<DWORD>(duplex);
    }
  }
  out.printer = local_PrinterName(text);
  return out;
}

DupJobNode* dup_JobCreate(const DupCommandLine& line, std::u16string* printer) {
  if (!line.hasId) return nullptr;
  auto* job = new (std::nothrow) DupJobNode{};
  if (!job) return nullptr;
  job->jobId = line.jobId;
  job->language = line.language ? line.language : kDefaultLanguage;
  job->tray = line.tray ? line.tray : kDefaultTray;
  job->duplex = line.duplex ? line.duplex : kDefaultDuplex;
  *printer = line.printer.empty() ? std::u16string(kDefaultPrinter) : line.printer;
  // Any process that knows the job's id may set its event: the descriptor
  // lets every user at it. A name the name space refuses leaves no event.
  const std::u16string name = std::u16string(DUP_JOB_EVENT_PREFIX) + line.idText;
  DupObjectAttributes attributes;
  const bool made = dup_MakeObjectAttributes(&attributes);
  job->jobEvent = CreateEventW(made ? &attributes.attributes : nullptr, TRUE, FALSE, name.c_str());
  if (made) dup_FreeObjectAttributes(&attributes);
  return job;
}

void dup_JobFree(DupJobNode* job) {
  if (!job) return;
  if (job->jobEvent) CloseHandle(job->jobEvent);
  delete job;
}

bool dup_MakeObjectAttributes(DupObjectAttributes* out) {
  *out = DupObjectAttributes{};
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(u"G:WDD:(A;;GA;;;WD)", SDDL_REVISION_1, &out->descriptor,
                                                            nullptr)) {
    return false;
  }
  out->attributes.nLength = sizeof(SECURITY_ATTRIBUTES);
  out->attributes.lpSecurityDescriptor = out->descriptor;
  out->attributes.bInheritHandle = FALSE;
  return true;
}

void dup_FreeObjectAttributes(DupObjectAttributes* attributes) {
  if (attributes->descriptor) LocalFree(attributes->descriptor);
  *attributes = DupObjectAttributes{};
}
