// The list capabilities: papers (numbers, sizes, names), their extents, the
// resolutions and the ready media, each built in a temporary list from the
// options of one setting.
#include <cstring>
#include <vector>

#include "common/ddd.h"
#include "common/devcaps.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/opt.h"
#include "common/session.h"
#include "common/spl.h"
#include "common/units.h"
#include "common/values.h"
#include "platform/platform.h"

namespace {

constexpr DDMID kIdPaperSize = 8;
constexpr DDMID kIdPrintQuality = 14;

struct PaperEntry {
  WORD number;
  WCHAR name[DC_PAPER_NAME_CHARS];
  LONG width;
  LONG length;
};

bool local_Has(DWORD flags, DWORD need) { return (flags & need) == need; }

// The option count of a setting, or -1 when its item cannot be read.
LONG local_OptionCount(DdmSession* session, DDMID id) {
  WORD count = 0;
  DddRecord* item = nullptr;
  SHORT status = 0;
  if (!ddm_GetItemInfo(session, id, nullptr, &count, nullptr, &item, &status)) return DC_FAILED;
  ddm_FreeItem(&item);
  return count;
}

// Copies text into a slot of chars characters, always terminated.
void local_CopyName(WCHAR* slot, size_t chars, const WCHAR* text) {
  size_t n = 0;
  for (; text && text[n] && n + 1 < chars; ++n) slot[n] = text[n];
  slot[n] = 0;
}

// The spooler's forms; an empty list when they cannot be enumerated.
struct FormList {
  FORM_INFO_1W* forms = nullptr;
  DWORD count = 0;
  explicit FormList(HANDLE printer) {
    DWORD needed = 0;
    if (spl_EnumForms(printer, &forms, &needed, &count) != SPL_FORM_OK) {
      forms = nullptr;
      count = 0;
    }
  }
  ~FormList() {
    if (forms) GlobalFree(forms);
  }
  FormList(const FormList&) = delete;
  FormList& operator=(const FormList&) = delete;
  // The 1-based position of the form of this name, 0 when none.
  DWORD find(const WCHAR* name) const {
    if (!name) return 0;
    for (DWORD i = 0; i < count; ++i) {
      if (forms[i].pName && plat_wcscmp(forms[i].pName, name) == 0) return i + 1;
    }
    return 0;
  }
  bool builtin(DWORD n) const { return n >= 1 && n <= count && (forms[n - 1].Flags & FORM_BUILTIN); }
};

// Reads a text setting of the buffers.
bool local_ReadText(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, const WCHAR** out) {
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8] = {};
  if (fmap_GetValue(id, devmode, printerData, &type, &size, value) != 0 || type != CMN_TYPE_WSTR) return false;
  const WCHAR* text = nullptr;
  memcpy(&text, value, sizeof text);
  *out = text;
  return text != nullptr;
}

// One paper of the list from option n of the paper-size setting.
bool local_ReadPaper(DdmSession* session, DWORD n, const FormList& forms, HMODULE resources,
                     DriverDevmode* devmode, PrinterDataBuffer* printerData, PaperEntry* out) {
  DddRecord* option = nullptr;
  if (ddd_GetOptionRecord(DDD_PARSE_SHORT, &session->main, &session->linked, kIdPaperSize, n, &option) != DDD_OK)
    return false;
  DddRecord* paper = nullptr;
  int type = 0;
  int s = ddd_GetSubRecord(DDD_PARSE_SHORT, &session->main, &session->linked, option, &paper, &type);
  bool ok = s == DDD_OK && paper && paper->type == 10 && (option->type == 13 || option->type == 14);
  if (ok) {
    const DddPaperRecord* p = static_cast<const DddPaperRecord*>(paper);
    const WCHAR* paperText = p->text.get();
    WORD code = p->key;
    if (cmn_IsCustomPaperCode(code)) {
      WORD slot = cmn_CustomPaperToIndex(code);
      const WCHAR* userName = nullptr;
      ok = local_ReadText(static_cast<DDMID>(CMN_ID_CUSTOM_NAME + slot), devmode, printerData, &userName);
      if (ok) {
        DWORD form = forms.find(paperText);
        out->number = static_cast<WORD>(form);
        // A custom paper that names no form keeps its database size.
        out->width = form ? forms.forms[form - 1].Size.cx / 100 : p->size.first;
        out->length = form ? forms.forms[form - 1].Size.cy / 100 : p->size.second;
        WCHAR format[256];
        if (LoadStringW(resources, DC_STR_CUSTOM_PAPER, format, 256) > 0) {
          WCHAR width[16], length[16];
          plat_snwprintf(width, 16, u"%d", static_cast<int>(out->width / 10));
          plat_snwprintf(length, 16, u"%d", static_cast<int>(out->length / 10));
          const WCHAR* args[] = {userName, width, length};
          opt_FillFormat(out->name, DC_PAPER_NAME_CHARS, format, args, 3);
        } else {
          local_CopyName(out->name, DC_PAPER_NAME_CHARS, userName);
        }
      }
    } else {
      out->width = p->size.first;
      out->length = p->size.second;
      local_CopyName(out->name, DC_PAPER_NAME_CHARS, static_cast<const DddOptionRecord*>(option)->text.get());
      if (forms.builtin(code)) out->number = code;
      else out->number = static_cast<WORD>(forms.find(paperText));
    }
  }
  ddd_FreeRecord(&paper, -1);
  ddd_FreeRecord(&option, -1);
  return ok;
}

// The whole paper list; false on any failure.
bool local_BuildPapers(HANDLE printer, DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                       LONG count, std::vector<PaperEntry>* out) {
  FormList forms(printer);
  HMODULE resources = cmn_GetResourceModule();
  if (!resources) return false;
  out->assign(static_cast<size_t>(count), PaperEntry{});
  for (LONG n = 1; n <= count; ++n) {
    if (!local_ReadPaper(session, static_cast<DWORD>(n), forms, resources, devmode, printerData,
                         &(*out)[static_cast<size_t>(n - 1)]))
      return false;
  }
  return true;
}

bool local_PaperFlags(DWORD flags, DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  return local_Has(flags, DC_HAVE_SESSION | DC_HAVE_DEVMODE | DC_HAVE_PRINTERDATA) && session && devmode &&
         printerData;
}

}  // namespace

// dc_PaperList: paper numbers, sizes or names of the paper-size options.
// Returns the count (also without output), -1 without flags 1, 2, 4 or on failure.
LONG dc_PaperList(HANDLE printer, WORD code, void* output, DWORD flags, DriverDevmode* devmode,
                  PrinterDataBuffer* printerData, DdmSession* session) {
  if (!local_PaperFlags(flags, session, devmode, printerData)) return DC_FAILED;
  LONG count = local_OptionCount(session, kIdPaperSize);
  if (count < 0 || !output) return count;
  std::vector<PaperEntry> papers;
  if (!local_BuildPapers(printer, session, devmode, printerData, count, &papers)) return DC_FAILED;
  BYTE* out = static_cast<BYTE*>(output);
  for (size_t i = 0; i < papers.size(); ++i) {
    const PaperEntry& p = papers[i];
    if (code == DC_PAPERS) {
      memcpy(out + i * 2, &p.number, 2);
    } else if (code == DC_PAPERSIZE) {
      LONG pair[2] = {p.width, p.length};
      memcpy(out + i * 8, pair, 8);
    } else if (code == DC_PAPERNAMES) {
      memcpy(out + i * DC_PAPER_NAME_CHARS * sizeof(WCHAR), p.name, sizeof p.name);
    } else {
      return DC_FAILED;
    }
  }
  return count;
}

// dc_Extent: the smallest or largest width and length over the papers.
// Returns (length << 16) | width, -1 without flags 1, 2, 4, papers or on failure.
LONG dc_Extent(HANDLE printer, WORD code, void* output, DWORD flags, DriverDevmode* devmode,
               PrinterDataBuffer* printerData, DdmSession* session) {
  (void)output;
  if (!local_PaperFlags(flags, session, devmode, printerData)) return DC_FAILED;
  LONG count = local_OptionCount(session, kIdPaperSize);
  if (count <= 0) return DC_FAILED;
  std::vector<PaperEntry> papers;
  if (!local_BuildPapers(printer, session, devmode, printerData, count, &papers) || papers.empty()) return DC_FAILED;
  LONG width = papers[0].width, length = papers[0].length;
  for (const PaperEntry& p : papers) {
    if (code == DC_MINEXTENT) {
      width = p.width < width ? p.width : width;
      length = p.length < length ? p.length : length;
    } else {
      width = p.width > width ? p.width : width;
      length = p.length > length ? p.length : length;
    }
  }
  DWORD answer = (static_cast<DWORD>(length & 0xFFFF) << 16) | static_cast<DWORD>(width & 0xFFFF);
  return static_cast<LONG>(answer);
}

// dc_Resolutions: {x, y} of each print-quality option into output.
// Returns the count (also without output), -1 without flag 1 or on failure.
LONG dc_Resolutions(HANDLE printer, WORD code, void* output, DWORD flags, DriverDevmode* devmode,
                    PrinterDataBuffer* printerData, DdmSession* session) {
  (void)printer, (void)code, (void)devmode, (void)printerData;
  if (!local_Has(flags, DC_HAVE_SESSION) || !session) return DC_FAILED;
  LONG count = local_OptionCount(session, kIdPrintQuality);
  if (count < 0 || !output) return count;
  std::vector<LONG> pairs(static_cast<size_t>(count) * 2, 0);
  for (LONG n = 1; n <= count; ++n) {
    DddRecord* option = nullptr;
    if (ddd_GetOptionRecord(DDD_PARSE_SHORT, &session->main, &session->linked, kIdPrintQuality,
                            static_cast<DWORD>(n), &option) != DDD_OK)
      return DC_FAILED;
    DWORD value = 0;
    bool ok = option->type == 13 || option->type == 14;
    if (ok) {
      const DddValue& v = static_cast<const DddOptionRecord*>(option)->value;
      size_t bytes = v.count && v.data ? static_cast<size_t>(v.size) * v.count : 0;
      memcpy(&value, v.data, bytes < 4 ? bytes : 4);
    }
    ddd_FreeRecord(&option, -1);
    if (!ok) return DC_FAILED;
    pairs[static_cast<size_t>(n - 1) * 2] = static_cast<LONG>(value & 0xFFFF);
    pairs[static_cast<size_t>(n - 1) * 2 + 1] = static_cast<LONG>(value >> 16);
  }
  if (!pairs.empty()) memcpy(output, pairs.data(), pairs.size() * sizeof(LONG));
  return count;
}

// dc_MediaReady: the texts of the paper-size options in 64-character slots.
// Returns the count (also without output), -1 without flag 1 or on failure.
LONG dc_MediaReady(HANDLE printer, WORD code, void* output, DWORD flags, DriverDevmode* devmode,
                   PrinterDataBuffer* printerData, DdmSession* session) {
  (void)printer, (void)code, (void)devmode, (void)printerData;
  if (!local_Has(flags, DC_HAVE_SESSION) || !session) return DC_FAILED;
  LONG count = local_OptionCount(session, kIdPaperSize);
  if (count < 0 || !output) return count;
  std::vector<WCHAR> names(static_cast<size_t>(count) * DC_PAPER_NAME_CHARS, 0);
  for (LONG n = 1; n <= count; ++n) {
    DddRecord* option = nullptr;
    if (ddd_GetOptionRecord(DDD_PARSE_SHORT, &session->main, &session->linked, kIdPaperSize,
                            static_cast<DWORD>(n), &option) != DDD_OK)
      return DC_FAILED;
    const WCHAR* text = nullptr;
    bool ok = ddd_GetRecordText(option, &text) == DDD_OK;
    if (ok) local_CopyName(&names[static_cast<size_t>(n - 1) * DC_PAPER_NAME_CHARS], DC_PAPER_NAME_CHARS, text);
    ddd_FreeRecord(&option, -1);
    if (!ok) return DC_FAILED;
  }
  if (!names.empty()) memcpy(output, names.data(), names.size() * sizeof(WCHAR));
  return count;
}
