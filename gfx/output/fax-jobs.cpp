// Fax jobs: the fax options, the send list, the cover page of a recipient
// with its attachment, and which attachment files may be deleted.
#include <cstring>
#include <string>
#include <vector>

#include "common/convert.h"
#include "common/devmode.h"
#include "common/session.h"
#include "common/units.h"
#include "doc-pages.h"
#include "fax.h"
#include "ost.h"

namespace {

constexpr DWORD kPageCover = 0x0004;
constexpr DWORD kAttachmentPiece = 512;
constexpr DWORD kAttachmentBuffer = 16384;

DriverDevmode* local_Devmode(PdevContext* context) { return pdev_Devmode(context); }

LONG_PTR local_Value(PdevContext* context, DDMID id) {
  return dm_GetEffectiveValue(local_Devmode(context), context->printerData, id);
}

// A number setting; one that cannot be read counts as 0.
WORD local_Word(PdevContext* context, DDMID id) {
  const LONG_PTR v = local_Value(context, id);
  return v == -1 ? 0 : static_cast<WORD>(v);
}

// A text setting into a field of chars characters with its terminator.
void local_Text(PdevContext* context, DDMID id, WCHAR* out, size_t chars) {
  out[0] = 0;
  LONG_PTR v = local_Value(context, id);
  if (v == 0 || v == -1) return;
  const auto* text = reinterpret_cast<const WCHAR*>(v);
  size_t n = 0;
  while (n + 1 < chars && text[n]) {
    out[n] = text[n];
    ++n;
  }
  out[n] = 0;
}

template <size_t N>
void local_Text(PdevContext* context, DDMID id, WCHAR (&out)[N]) {
  local_Text(context, id, out, N);
}

// A wide text of the send header at offset, chars characters at most.
void local_HeaderText(const BYTE* data, DWORD size, DWORD offset, DWORD chars, WCHAR* out) {
  DWORD n = 0;
  for (; n < chars && offset + 2 * n + 1 < size; ++n) {
    WCHAR c = static_cast<WCHAR>(data[offset + 2 * n] | data[offset + 2 * n + 1] << 8);
    if (!c) break;
    out[n] = c;
  }
  out[n] = 0;
}

bool local_Equal(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c == u'/' ? u'\\' : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

bool local_InTempList(const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, fax_GetTempFileKey(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool found = false;
  for (DWORD index = 0; !found; ++index) {
    WCHAR name[64] = {};
    DWORD nameChars = 64;
    BYTE data[FAX_TEMPFILE_VALUE_BYTES] = {};
    DWORD dataSize = sizeof data;
    DWORD type = 0;
    if (RegEnumValueW(key, index, name, &nameChars, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    if (type != REG_BINARY || dataSize != FAX_TEMPFILE_VALUE_BYTES) continue;
    std::u16string listed;
    for (DWORD i = 0; i + 1 < 520; i += 2) {
      WCHAR c = static_cast<WCHAR>(data[i] | data[i + 1] << 8);
      if (!c) break;
      listed.push_back(c);
    }
    found = !listed.empty() && local_Equal(listed, path);
  }
  RegCloseKey(key);
  return found;
}

int local_SendJobData(PdevContext* context, const void* data, DWORD length) {
  return ost_WriteJobData(context, length, data) < 0 ? -1 : 0;
}

}  // namespace

// fax_ReadOptions: the fax options of the job from the settings (effective
// values). 0, or -1 for a null context.
int fax_ReadOptions(PdevContext* context) {
  if (!context) return -1;
  FaxOptions& o = context->fax.options;
  o.coverPageOnly = local_Word(context, 381) == 1 ? 1 : 0;
  o.coverSheet = local_Word(context, 376) == 1 ? 1 : 0;
  o.coverKind = o.coverSheet ? (local_Word(context, 377) != 0 ? 2 : 1) : 0;
  o.recipientCount = local_Word(context, 380);
  o.replayPerRecipient =
      local_Word(context, 379) == 0 && o.recipientCount >= 2 && o.coverSheet && !o.coverPageOnly ? 1 : 0;
  o.option1800 = local_Word(context, 1800) == 1 ? 1 : 0;
  return 0;
}

// fax_FreeSendList: frees the job's send list (none: nothing). 0, or -1
// for a null context.
int fax_FreeSendList(PdevContext* context) {
  if (!context) return -1;
  auto* list = static_cast<FaxSendList*>(context->fax.sendList);
  context->fax.sendList = nullptr;
  if (list) {
    if (list->data) fax_FreeBuffer(list->data);
    GlobalFree(list);
  }
  return 0;
}

// fax_LoadSendList: the send list from escape data (size 0: the printer's
// stored send list). 0, or -1 when nothing could be loaded.
int fax_LoadSendList(PdevContext* context, const BYTE* data, DWORD size) {
  if (!context) return -1;
  fax_FreeSendList(context);
  DWORD count = 0;
  DWORD loaded = 0;
  BYTE* block = fax_LoadSendData(context->printer, size, size ? data : nullptr, &count, &loaded);
  if (!block) return -1;
  auto* list = static_cast<FaxSendList*>(GlobalAlloc(GPTR, sizeof(FaxSendList)));
  if (!list) {
    fax_FreeBuffer(block);
    return -1;
  }
  list->data = block;
  list->size = loaded;
  list->count = count;
  context->fax.sendList = list;
  return 0;
}

// fax_GetRecipient: the cover record of recipient index from the send
// list; without a send list an empty record without a fax number. 0, or -1
// for an index past the list.
int fax_GetRecipient(PdevContext* context, DWORD index, FaxCoverRecord* out) {
  if (!context || !out) return -1;
  std::memset(out, 0, sizeof *out);
  const auto* list = static_cast<const FaxSendList*>(context->fax.sendList);
  if (!list) {
    out->destination.addressKind = 1;
    return 0;
  }
  if (index >= list->count || !fax_GetDestination(list->data, list->size, index, &out->destination)) return -1;
  local_HeaderText(list->data, list->size, FAX_SUBJECT_OFFSET, FAX_SUBJECT_CHARS, out->subject);
  local_HeaderText(list->data, list->size, FAX_MESSAGE_OFFSET, FAX_MESSAGE_CHARS, out->message);
  return 0;
}

// fax_ReadSenderSnapshot: the sender's settings of a cover page. 0, -1.
int fax_ReadSenderSnapshot(PdevContext* context, FaxSenderSnapshot* out) {
  if (!context || !out) return -1;
  std::memset(out, 0, sizeof *out);
  out->variant = local_Word(context, 1804);
  local_Text(context, 1805, out->text1805);
  out->oneHeading = context->fax.options.recipientCount >= 2 ? local_Word(context, 379) : 0;
  local_Text(context, 1806, out->text1806);
  out->honorific1 = local_Word(context, 1807);
  out->honorific2 = local_Word(context, 1808);
  out->numberPrefix = local_Word(context, 1809);
  local_Text(context, 1820, out->name);
  local_Text(context, 1821, out->company);
  local_Text(context, 1822, out->text1822);
  local_Text(context, 1823, out->text1823);
  return 0;
}

// fax_ReadSmallSnapshot: the line prefixes and their settings. 0, -1.
int fax_ReadSmallSnapshot(PdevContext* context, FaxSmallSnapshot* out) {
  if (!context || !out) return -1;
  std::memset(out, 0, sizeof *out);
  out->value4111 = local_Word(context, 4111);
  local_Text(context, 5141, out->prefixLine2);
  out->value5142 = local_Word(context, 5142);
  local_Text(context, 5143, out->prefixLine1);
  out->value5144 = local_Word(context, 5144);
  out->value5145 = local_Word(context, 5145);
  return 0;
}

// fax_GetA4Paper: the paper block of the database's paper 9 with its device
// code and size in millimetres (code, size may be null). 0, or -1.
int fax_GetA4Paper(PdevContext* context, PaperBlock* paper, BYTE* code, float size[2]) {
  if (!context || !paper) return -1;
  DddRecord* record = nullptr;
  if (ddd_GetRecordByKey(DDD_PARSE_FULL, context->mainFile, context->linkedFile, 10, 9, 0, &record) != DDD_OK ||
      !record)
    return -1;
  DddSizePair full{}, image{}, first{}, second{};
  bool ok = ddd_GetPaperSizeField(record, &full) == DDD_OK && ddd_GetPaperImageSizeField(record, &image) == DDD_OK &&
            ddd_GetPaperMarginFields(record, &first, &second) == DDD_OK;
  const WORD device = ddd_GetDevicePaperCode(record);
  ddd_FreeRecord(&record, 10);
  if (!ok) return -1;
  *paper = PaperBlock{};
  paper->paperCode = 9;
  paper->width = static_cast<SHORT>(full.first);
  paper->height = static_cast<SHORT>(full.second);
  paper->printableWidth = static_cast<SHORT>(image.first);
  paper->printableHeight = static_cast<SHORT>(image.second);
  paper->centredLeft = static_cast<SHORT>((paper->width - paper->printableWidth + 1) / 2);
  paper->centredTop = static_cast<SHORT>((paper->height - paper->printableHeight + 1) / 2);
  paper->marginLeft = static_cast<SHORT>(first.first);
  paper->marginBottom = static_cast<SHORT>(first.second);
  paper->marginRight = static_cast<SHORT>(second.first);
  paper->marginTop = static_cast<SHORT>(second.second);
  paper->flag = 1;
  if (code) *code = static_cast<BYTE>(device);
  if (size) {
    size[0] = static_cast<float>(paper->width) * 0.1f;
    size[1] = static_cast<float>(paper->height) * 0.1f;
  }
  return 0;
}

// fax_ReadCoverPaper: keeps the output paper, its device code and size for
// the cover pages of a job replayed per recipient. 0, or -1.
int fax_ReadCoverPaper(PdevContext* context) {
  if (!context) return -1;
  FaxOptions& o = context->fax.options;
  o.coverPaper = context->page.outputPaper;
  return doc_GetPaperCode(context, &o.coverPaper, &o.coverPaperCode, o.coverPaperSize);
}

// fax_SendCoverData: the cover data of a recipient sent as job data. 0, or
// -1 (nothing to size, a failed write or send).
int fax_SendCoverData(PdevContext* context, const FaxCoverRecord* record) {
  if (!context || !record) return -1;
  FaxSenderSnapshot sender{};
  FaxSmallSnapshot small{};
  if (fax_ReadSenderSnapshot(context, &sender) != 0 || fax_ReadSmallSnapshot(context, &small) != 0) return -1;
  CoverTextRun* runs = nullptr;
  DWORD count = 0;
  if (!fax_BuildCoverRuns(record, &sender, &small, &runs, &count)) return -1;
  const int estimate = fax_EstimateCoverSize(runs, count);
  fax_FreeCoverRuns(runs);
  if (estimate <= 0) return -1;
  std::vector<BYTE> buffer(static_cast<size_t>(estimate));
  const int written = fax_WriteCoverData(context, record, &sender, &small, buffer.data(), static_cast<DWORD>(estimate));
  if (written < 0) return -1;
  // The estimate only sizes the buffer: what goes out is what was written.
  return local_SendJobData(context, buffer.data(), static_cast<DWORD>(written));
}

// fax_SendAttachmentName: the "Eg" record with the attachment's name
// (setting 1830); nothing without a name. 0, or -1.
int fax_SendAttachmentName(PdevContext* context) {
  if (!context) return -1;
  WCHAR name[261] = {};
  local_Text(context, 1830, name);
  if (!name[0]) return 0;
  int length = 0;
  char* ansi = fax_ToAnsi(name, &length);
  if (!ansi) return -1;
  std::vector<BYTE> out;
  out.reserve(static_cast<size_t>(length) + 29);
  out.push_back('E');
  out.push_back('g');
  out.push_back(static_cast<BYTE>(length >> 8));
  out.push_back(static_cast<BYTE>(length));
  out.insert(out.end(), ansi, ansi + length);
  fax_FreeBuffer(ansi);
  for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {
    DWORD bits = 0;
    std::memcpy(&bits, &v, 4);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<BYTE>(bits >> shift));
  }
  out.push_back(0);
  return local_SendJobData(context, out.data(), static_cast<DWORD>(out.size()));
}

// fax_SendAttachmentFile: the bytes of the driver directory's file named by
// the first text of table 28, sent as job data in buffers of 16 KB. 0, or
// -1 (the file cannot be opened, a send failed).
int fax_SendAttachmentFile(PdevContext* context) {
  if (!context) return -1;
  WCHAR* directory = dm_GetDriverDirectory(context->printer);
  WCHAR* name = nullptr;
  std::u16string path;
  if (directory && ddd_ReadTableString(context->mainFile, 28, 0, &name) == DDD_OK && name && name[0]) {
    path = directory;
    path += name;
  }
  if (name) ddd_FreeMemory(name);
  if (directory) GlobalFree(directory);
  if (path.empty()) return -1;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  // A device would be read for ever: only a regular file is an attachment.
  if (!cmn_IsPlainFile(file)) {
    CloseHandle(file);
    return -1;
  }
  std::vector<BYTE> buffer(kAttachmentBuffer);
  int result = 0;
  DWORD filled = 0;
  for (;;) {
    DWORD want = kAttachmentBuffer - filled < kAttachmentPiece ? kAttachmentBuffer - filled : kAttachmentPiece;
    DWORD got = 0;
    if (!ReadFile(file, buffer.data() + filled, want, &got, nullptr) || got == 0) break;
    filled += got;
    if (filled == kAttachmentBuffer) {
      // After a failed send the file is still read through, not sent.
      if (result == 0) result = local_SendJobData(context, buffer.data(), filled);
      filled = 0;
    }
  }
  if (filled && result == 0) result = local_SendJobData(context, buffer.data(), filled);
  CloseHandle(file);
  return result;
}

// fax_SendCoverPage: the cover page of recipient: page start, attachment,
// cover data, show and end page. 0, or -1 (the job is then aborted).
int fax_SendCoverPage(PdevContext* context, DWORD recipient) {
  if (!context) return -1;
  const PageSetup saved = context->page;
  PageSetup a4 = saved;
  PaperBlock a4Paper{};
  BYTE a4Code = 0;
  float a4Size[2] = {};
  int result = fax_GetA4Paper(context, &a4Paper, &a4Code, a4Size);
  a4.outputPaper = a4Paper;
  a4.formPaper = a4Paper;
  FaxCoverRecord* record = static_cast<FaxCoverRecord*>(GlobalAlloc(GPTR, sizeof(FaxCoverRecord)));
  if (!record) result = -1;
  const FaxOptions& o = context->fax.options;
  DWORD& flags = context->pageState.pageFlags;
  bool pageStarted = false;
  if (result == 0) result = fax_GetRecipient(context, recipient, record);
  if (result == 0) {
    flags |= kPageCover;
    BYTE code = 0;
    float size[2] = {};
    if (o.coverPageOnly || o.coverKind == 2) {
      code = a4Code;
      size[0] = a4Size[0];
      size[1] = a4Size[1];
    } else if (o.replayPerRecipient) {
      code = o.coverPaperCode;
      size[0] = o.coverPaperSize[0];
      size[1] = o.coverPaperSize[1];
    } else {
      PaperBlock output{};
      result |= doc_ReadOutputPaper(context, pdev_Devmode(context), &output);
      if (result == 0) result |= doc_GetPaperCode(context, &output, &code, size);
    }
    if (result == 0) result |= doc_SendPageStart(context, 1, 0, code, size[0], size[1]);
    if (result == 0) {
      pageStarted = true;
      result |= doc_ApplyGraphicsMode(context);
      flags |= DOC_PAGE_BODY_BEGUN;
      result |= doc_WriterHookNotify(context, 1);
    }
  }
  if (pageStarted) {
    if (result == 0 && o.coverKind == 2) result |= fax_SendAttachmentName(context);
    context->page = a4;
    if (result == 0) result |= doc_SetSideTransform(context);
    if (result == 0 && o.coverKind == 1) result |= fax_SendAttachmentFile(context);
    context->page.resolutionX = saved.resolutionX;
    context->page.resolutionY = saved.resolutionY;
    if (result == 0) result |= doc_SetSideTransform(context);
    if (result == 0) result |= fax_SendCoverData(context, record);
    if (result == 0) {
      result |= doc_WriterHookNotify(context, 3);
      flags &= ~(DOC_PAGE_BODY_BEGUN | DOC_PAGE_RESET);
      result |= doc_ShowPage(context);
      result |= doc_EndPage(context);
      result |= doc_WriterHookNotify(context, 2);
    }
  }
  flags &= ~kPageCover;
  context->page = saved;
  if (record) GlobalFree(record);
  if (result != 0) {
    doc_AbortJob(context);
    return -1;
  }
  return 0;
}

// fax_IsDeletableAttachment: whether path names a regular file that the
// user's fax temp-file list holds or that lies directly in the temporary
// folder. FALSE for null, empty or relative-climbing paths.
BOOL fax_IsDeletableAttachment(const WCHAR* path) {
  if (!path || !path[0]) return FALSE;
  const std::u16string full(path);
  for (const char16_t* climb : {u"\\..", u"/.."})
    if (full.find(climb) != std::u16string::npos) return FALSE;
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
  if (local_InTempList(full)) return TRUE;
  WCHAR temp[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return FALSE;
  const size_t slash = full.find_last_of(u"\\/");
  if (slash == std::u16string::npos) return FALSE;
  std::u16string folder = full.substr(0, slash + 1);
  std::u16string tempFolder(temp, n);
  if (tempFolder.back() != u'\\' && tempFolder.back() != u'/') tempFolder.push_back(u'\\');
  return local_Equal(folder, tempFolder) ? TRUE : FALSE;
}
