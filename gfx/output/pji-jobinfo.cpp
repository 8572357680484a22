// The job-information record of the attribute-form trailer and the
// "@PJL COMMENT VTJOBINFO " lines made from it.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/units.h"
#include "pji.h"
#include "pws.h"

namespace {

constexpr std::string_view kLinePrefix = "@PJL COMMENT VTJOBINFO ";
constexpr const char* kPdlKinds[] = {"UNKNOWN", "MOLTIX", "POSTSCRIPT", "PCLXL", "RSTL"};
constexpr const char* kJobTypes[] = {"PRINT", "RELAYFAX", "INTERNETFAX", "FORMREGISTRATION"};
constexpr const char* kStoredJobTypes[] = {"IMMEDIATE", "SECURITY", "PROOF", "DELAY", "QUICKCOPY", "PERSONALBOX"};
constexpr const char* kDuplexTypes[] = {"SIMPLEX", "DUPLEX", "TUMBLE"};
constexpr const char* kBookletTypes[] = {"NOBOOKLET", "NONEDIVIDE", "AUTODIVIDE", "MANUALDIVIDE"};
constexpr const char* kPageOrders[] = {"1TON", "NTO1"};
constexpr const char* kSlipSheets[] = {"NOSLIPSHEET", "EMPTY", "COPY"};
constexpr const char* kTonerSave[] = {"OFF", "ON"};
constexpr const char* kPageModes[] = {"UNKNOWN", "COLOR", "MONOCHROME", "EMPTY"};

template <size_t N>
const char* local_Text(const char* const (&table)[N], DWORD index) {
  return index < N ? table[index] : nullptr;
}

std::string local_Format(const char* format, long value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "NAME=%s" of a table value; empty for an index outside the table.
std::string local_Named(const char* name, const char* text) {
  return text ? std::string(name) + "=" + text : std::string();
}

PjiPageItem* local_Item(PjiPageList& list, DWORD index) {
  return &list.blocks[index / PJI_ITEMS_PER_BLOCK][index % PJI_ITEMS_PER_BLOCK];
}

// Room for one more item: each block grows by 10 items up to 64,000 bytes,
// then the next block starts.
bool local_Grow(PjiPageList& list) {
  HANDLE heap = GetProcessHeap();
  if (list.count < list.room) return true;
  DWORD block = list.count / PJI_ITEMS_PER_BLOCK;
  if (block >= PJI_MAX_BLOCKS) return false;
  DWORD inBlock = list.count - block * PJI_ITEMS_PER_BLOCK;
  DWORD grown = inBlock + (list.room == 0 ? PJI_FIRST_ROOM : PJI_GROWTH);
  if (grown > PJI_ITEMS_PER_BLOCK) grown = PJI_ITEMS_PER_BLOCK;
  SIZE_T bytes = static_cast<SIZE_T>(grown) * PJI_ITEM_BYTES;
  void* memory = list.blocks[block] ? HeapReAlloc(heap, HEAP_ZERO_MEMORY, list.blocks[block], bytes)
                                    : HeapAlloc(heap, HEAP_ZERO_MEMORY, bytes);
  if (!memory) return false;
  list.blocks[block] = static_cast<PjiPageItem*>(memory);
  list.room = block * PJI_ITEMS_PER_BLOCK + grown;
  return true;
}

// The body of a line position (item: the current page item for 22).
std::string local_Body(const PjlJobInfoRecord& r, DWORD position, const PjiPageItem* item, DWORD* warnings) {
  switch (position) {
    case 1:
      return "VERSION=1.0.0";
    case 2:
      return "BEGIN";
    case 3: {
      const char* kind = local_Text(kPdlKinds, r.pdlKind);
      return kind ? std::string("PDLTYPE=PDL[") + kind + "]:VERSION[" + r.pdlVersion + "]" : std::string();
    }
    case 4:
      return local_Named("JOBTYPE", local_Text(kJobTypes, r.jobType));
    case 5:
      return local_Named("STOREDJOBTYPE", local_Text(kStoredJobTypes, r.storedJobType));
    case 6:
      return r.jobCopies > 0 ? local_Format("JOBCOPIES=%ld", r.jobCopies) : std::string();
    case 7:
      return r.pageCopies > 0 ? local_Format("PAGECOPIES=%ld", r.pageCopies) : std::string();
    case 8:
      return local_Named("DUPLEXTYPE", local_Text(kDuplexTypes, r.duplexType));
    case 9:
      return r.nup >= 1 ? local_Format("NUP=%ld", r.nup) : std::string();
    case 10:
      return r.poster >= 1 ? local_Format("POSTER=%ld", r.poster) : std::string();
    case 11: {
      const char* type = local_Text(kBookletTypes, r.bookletType);
      if (!type) return {};
      std::string body = std::string("BOOKLETTYPE=TYPE[") + type + "]";
      if (r.bookletType == 2 || r.bookletType == 3) {
        if (r.bookletThreshold <= 0) return {};
        body += local_Format(":THRESHOLD[%ld]", r.bookletThreshold);
      }
      return body;
    }
    case 13:
      return local_Named("PAGEORDER", local_Text(kPageOrders, r.pageOrder));
    case 17:
      return local_Named("SLIPSHEET", local_Text(kSlipSheets, r.slipSheet));
    case 18:
      return local_Named("TONERSAVE", local_Text(kTonerSave, r.tonerSave));
    case 19:
      return local_Format("PHYSICALPAGES=%lu", static_cast<long>(r.physicalPages));
    case 20:
      return local_Format("LOGICALPAGES=%lu", static_cast<long>(r.logicalPages));
    case 21:
      return "PAGEINFOBEGIN";
    case 22: {
      if (!item) return {};
      std::string parts;
      auto add = [&parts](const std::string& part) {
        if (!parts.empty()) parts += ":";
        parts += part;
      };
      if (item->size[0]) add(std::string("SIZE[") + item->size + "]");
      else *warnings |= PJI_WARN_MISSING;
      const char* mode = local_Text(kPageModes, item->mode);
      add(std::string("MODE[") + (mode ? mode : "") + "]");
      if (item->mode == PJI_MODE_COLOR) add(local_Format("COLORS[%ld]", static_cast<long>(item->colourCount)));
      add(local_Format("INTRAY[%lu]", static_cast<long>(item->inputTray)));
      return "PAGEINFO=" + parts;
    }
    case 23:
      return "PAGEINFOEND";
    case 24:
      return "END";
    default:
      return {};
  }
}

// First call of a pass: the required-line check and the page counts.
void local_StartPass(PjlJobInfoRecord& r) {
  static constexpr DWORD kPrintRequired[] = {3, 4, 6, 7, 22};
  static constexpr DWORD kOtherRequired[] = {3, 4, 22};
  r.itemCount = r.pages.count;
  r.physicalPages = 0;
  bool sizes = r.itemCount > 0;
  for (DWORD i = 0; i < r.itemCount; ++i) {
    const PjiPageItem* item = local_Item(r.pages, i);
    if (item->mode != PJI_MODE_EMPTY) ++r.physicalPages;
    if (!item->size[0]) sizes = false;
  }
  if (r.itemCount > 0) r.present[19] = r.present[21] = r.present[22] = r.present[23] = 1;
  auto check = [&r](DWORD position) { return position == 22 ? r.itemCount > 0 : r.present[position] != 0; };
  bool missing = !sizes;
  if (r.jobType == 0) {
    for (DWORD p : kPrintRequired) missing = missing || !check(p);
  } else {
    for (DWORD p : kOtherRequired) missing = missing || !check(p);
  }
  if (missing) r.warnings |= PJI_WARN_MISSING;
  r.nextPosition = 1;
  r.currentItem = 1;
}

}  // namespace

// pji_CreateJobInfo: the context's job-information record (reused when
// there is one), with the LF line terminator. The record lives on the
// process heap: it moves to the new context of a reset. Returns 0, or -1.
int pji_CreateJobInfo(PdevContext* context) {
  if (!context) return -1;
  if (!context->jobInfo) {
    auto* record =
        static_cast<PjlJobInfoRecord*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(PjlJobInfoRecord)));
    if (!record) return -1;
    record->present[1] = record->present[2] = record->present[24] = 1;
    context->jobInfo = record;
  }
  context->jobInfo->terminator[0] = '\n';
  context->jobInfo->terminator[1] = 0;
  context->jobInfo->terminatorLength = 1;
  return 0;
}

// pji_FreeJobInfo: frees the record, its page list and its blank sides.
// A context without one: nothing.
void pji_FreeJobInfo(PdevContext* context) {
  if (!context || !context->jobInfo) return;
  for (PjiPageItem* block : context->jobInfo->pages.blocks)
    if (block) HeapFree(GetProcessHeap(), 0, block);
  if (context->jobInfo->blankSides) HeapFree(GetProcessHeap(), 0, context->jobInfo->blankSides);
  HeapFree(GetProcessHeap(), 0, context->jobInfo);
  context->jobInfo = nullptr;
}

// pji_FillFromJobSettings: the job-level values from the job settings.
// Needs the record (nothing without it).
void pji_FillFromJobSettings(PdevContext* context) {
  if (!context || !context->jobInfo) return;
  PjlJobInfoRecord& r = *context->jobInfo;
  const JobSettings& job = context->job;
  const PageSetup& page = context->page;
  r.pdlKind = 4;
  // The version the writer state took at the job's opening (setting 8205
  // as read, not clamped); the setting itself without a writer.
  DWORD version = context->writer ? context->writer->settingsVersion
                                  : static_cast<DWORD>(pdev_GetEffective(context, 8205));
  std::snprintf(r.pdlVersion, sizeof r.pdlVersion, "%d.%d.%d", static_cast<int>((version >> 16) & 0xFF),
                static_cast<int>((version >> 8) & 0xFF), static_cast<int>(version & 0xFF));
  bool fax = context->fax.sendList != nullptr && !context->fax.options.coverPageOnly;
  r.jobType = job.formRegistration ? 3 : fax ? 1 : 0;
  if (fax && context->fax.options.option1800) r.storedJobType = 3;
  else r.storedJobType = job.jobType == 1 ? 1 : job.jobType == 2 ? 2 : job.jobType == 3 ? 5 : 0;
  if (job.driverCollation) {
    r.jobCopies = r.pageCopies = 1;
  } else if (job.collate || job.jobType == 2) {
    r.jobCopies = job.copies;
    r.pageCopies = 1;
  } else {
    r.jobCopies = 1;
    r.pageCopies = job.copies;
  }
  r.duplexType = job.booklet || page.duplexKind == 1 ? 2 : page.duplexKind == 2 ? 1 : 0;
  r.nup = static_cast<LONG>(page.pagesPerSheet);
  r.poster = job.poster ? job.posterColumns * job.posterRows : 1;
  if (!job.booklet) {
    r.bookletType = 0;
    r.bookletThreshold = 1;
  } else if (job.bookletBinding == 0) {
    r.bookletType = 1;
    r.bookletThreshold = 1;
  } else {
    r.bookletType = job.bookletBinding == 1 ? 2 : 3;
    r.bookletThreshold = static_cast<LONG>(job.sheetsPerSubBooklet);
  }
  r.pageOrder = job.reversedCollation ? 1 : 0;
  r.slipSheet = job.option1313Kind;
  r.tonerSave = job.option1320 ? 1 : 0;
  r.logicalPages = context->pageState.logicalPageCount;
  for (DWORD position : {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 17, 18, 20}) r.present[position] = 1;
}

// pji_InputTrayCode: the lines' code of a tray number (32768 for others).
// tray: the side's tray number.
DWORD pji_InputTrayCode(DWORD tray) {
  switch (tray) {
    case 7: return 0;
    case 1: case 272: return 1;
    case 3: case 271: return 2;
    case 2: case 261: return 3;
    case 257: case 262: return 4;
    case 4: case 260: return 5;
    case 265: return 201;
    case 266: return 202;
    case 267: return 203;
    default: return 32768;
  }
}

// pji_AddPageInfo: appends the item of the page that starts or ends now
// (emptySide: an inserted side that carries nothing). Returns 0, or -1.
int pji_AddPageInfo(PdevContext* context, BOOL emptySide) {
  if (!context || !context->jobInfo) return -1;
  PjlJobInfoRecord& r = *context->jobInfo;
  // A form registration keeps the item of its first page only.
  if (context->job.formRegistration && r.pages.count > 0) return 0;
  if (!local_Grow(r.pages)) return -1;
  PjiPageItem* item = local_Item(r.pages, r.pages.count);
  std::memset(item, 0, sizeof *item);
  const PaperBlock& paper = context->page.outputPaper;
  const int width = static_cast<WORD>(paper.width);
  const int height = static_cast<WORD>(paper.height);
  const int a = width < height ? width : height;
  const int b = width < height ? height : width;
  char size[40] = {};
  std::snprintf(size, sizeof size, "%s%d.%dX%d.%d", cmn_IsCustomPaperCode(static_cast<WORD>(paper.paperCode)) ? "*" : "",
                a / 10, a % 10, b / 10, b % 10);
  std::memcpy(item->size, size, sizeof item->size - 1);
  const DWORD colourMode = context->job.colourMode;
  if (emptySide) {
    item->mode = PJI_MODE_EMPTY;
  } else if (colourMode == 2) {
    item->mode = PJI_MODE_COLOR;
  } else if (colourMode == 1) {
    item->mode = PJI_MODE_MONOCHROME;
  } else if (colourMode != 0) {
    item->mode = PJI_MODE_UNKNOWN;
  } else {
    DWORD found = context->pageState.pageColourMode;
    item->mode = found == 2 || found == 3 ? PJI_MODE_COLOR : PJI_MODE_MONOCHROME;
  }
  if (item->mode == PJI_MODE_COLOR && context->job.collectPageColours) {
    const PageColorSet& set = context->pageState.colours;
    item->colourCount = set.count <= 16 ? set.count : 0;
  }
  item->inputTray = pji_InputTrayCode(static_cast<WORD>(context->pageState.tray));
  ++r.pages.count;
  r.pages.current = r.pages.count;
  return 0;
}

// pji_BeginSide: notes where the items of the side being set up begin.
// A context without a record: nothing.
void pji_BeginSide(PdevContext* context) {
  if (context && context->jobInfo) context->jobInfo->sideFirstItem = context->jobInfo->pages.count;
}

// pji_EndSide: at the end of a side: a side that drew nothing makes the
// items it started EMPTY and is remembered for its replays. context (no
// record: 0), side number, drew. Returns 0, or -1 when the side cannot be
// remembered (its later replays keep their mode).
int pji_EndSide(PdevContext* context, WORD side, BOOL drew) {
  if (!context || !context->jobInfo) return 0;
  PjlJobInfoRecord& r = *context->jobInfo;
  const DWORD at = side / 8u;
  const BYTE bit = static_cast<BYTE>(1u << (side % 8u));
  if (drew) {
    if (at < r.blankSideBytes) r.blankSides[at] = static_cast<BYTE>(r.blankSides[at] & ~bit);
    return 0;
  }
  pji_MarkEmpty(context, r.sideFirstItem);
  if (at >= r.blankSideBytes) {
    // Room for every side number up to this one, in steps of 64 sides.
    const DWORD bytes = (at / 8u + 1u) * 8u;
    HANDLE heap = GetProcessHeap();
    void* grown = r.blankSides ? HeapReAlloc(heap, HEAP_ZERO_MEMORY, r.blankSides, bytes)
                               : HeapAlloc(heap, HEAP_ZERO_MEMORY, bytes);
    if (!grown) return -1;
    r.blankSides = static_cast<BYTE*>(grown);
    r.blankSideBytes = bytes;
  }
  r.blankSides[at] = static_cast<BYTE>(r.blankSides[at] | bit);
  return 0;
}

// pji_IsBlankSide: whether a side ended without drawing. FALSE without a record.
BOOL pji_IsBlankSide(const PdevContext* context, WORD side) {
  if (!context || !context->jobInfo) return FALSE;
  const PjlJobInfoRecord& r = *context->jobInfo;
  const DWORD at = side / 8u;
  return at < r.blankSideBytes && (r.blankSides[at] & (1u << (side % 8u))) ? TRUE : FALSE;
}

// pji_ItemCount: the page items so far. 0 without a record.
DWORD pji_ItemCount(const PdevContext* context) {
  return context && context->jobInfo ? context->jobInfo->pages.count : 0;
}

// pji_MarkEmpty: the items from firstItem (0-based) to the last become EMPTY.
// A context without a record: nothing.
void pji_MarkEmpty(PdevContext* context, DWORD firstItem) {
  if (!context || !context->jobInfo) return;
  PjiPageList& list = context->jobInfo->pages;
  for (DWORD i = firstItem; i < list.count; ++i) {
    PjiPageItem* item = local_Item(list, i);
    item->mode = PJI_MODE_EMPTY;
    item->colourCount = 0;
  }
}

// pji_WriteLines: the next lines of the pass that fit size bytes; *more is
// 1 when lines remain. Returns the bytes written (0 without record).
DWORD pji_WriteLines(PdevContext* context, char* buffer, DWORD size, DWORD* more, DWORD* warnings) {
  if (more) *more = 0;
  if (!context || !context->jobInfo || !buffer) return 0;
  PjlJobInfoRecord& r = *context->jobInfo;
  if (r.nextPosition == 0) local_StartPass(r);
  DWORD written = 0;
  const std::string_view terminator(r.terminator, r.terminatorLength);
  while (r.nextPosition <= PJI_POSITIONS) {
    DWORD position = r.nextPosition;
    bool repeat = position == 22 && r.currentItem <= r.itemCount;
    if (r.present[position] && (position != 22 || repeat)) {
      const PjiPageItem* item = position == 22 ? local_Item(r.pages, r.currentItem - 1) : nullptr;
      std::string line = std::string(kLinePrefix) + local_Body(r, position, item, &r.warnings);
      line += terminator;
      if (line.size() > size - written) {
        if (more) *more = 1;
        if (warnings) *warnings = r.warnings;
        return written;
      }
      std::memcpy(buffer + written, line.data(), line.size());
      written += static_cast<DWORD>(line.size());
      if (position == 22 && ++r.currentItem <= r.itemCount) continue;
    }
    ++r.nextPosition;
  }
  if (warnings) *warnings = r.warnings;
  r.nextPosition = 0;
  r.currentItem = 1;
  return written;
}

// pji_GetChunkSize: the buffer size the trailer assembly writes lines into.
// No arguments; 513.
DWORD pji_GetChunkSize(void) { return PJI_CHUNK_BYTES; }
