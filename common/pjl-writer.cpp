// The job header writer: the string writers in the output encoding, the
// header's size bound and the header build itself.
#include <cstring>
#include <string>

#include "common/fax.h"
#include "common/pjl.h"
#include "common/session.h"
#include "common/units.h"
#include "platform/platform.h"

namespace {

int g_encoding = PJL_ENCODING_UNSET;

constexpr char16_t kLineEnd[] = u"\n";
constexpr char16_t kJobMode[] = u"@PJL JOB MODE=";
constexpr char16_t kCodeSet[] = u"@PJL SET STRINGCODESET=";
constexpr char16_t kComment[] = u"@PJL COMMENT ";
constexpr char kSide2[] = "@PJL SET KLOSIDE2START=";
constexpr char16_t kJobAttr[] = u"@PJL SET JOBATTR=";

// Bytes of the comment-line part of the bound and of its fixed text; the
// document name gets what is left.
constexpr DWORD kCommentBudget = 3 * 13 + 5 + 5 + 6 + 663;
constexpr DWORD kCommentFixed = 76;
constexpr DWORD kDocumentNameBytes = kCommentBudget - kCommentFixed;
static_assert(kDocumentNameBytes == 642);

int local_Encoding() {
  if (g_encoding == PJL_ENCODING_UNSET) g_encoding = PJL_ENCODING_ANSI;
  return g_encoding;
}

std::string local_ToUtf8(const WCHAR* text) {
  std::string out;
  if (!text) return out;
  int n = plat_WideToUtf8(text, -1, nullptr, 0);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n) + 1);
  n = plat_WideToUtf8(text, -1, out.data(), n + 1);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// The encoded bytes of a text in the output encoding.
std::string local_Encode(const WCHAR* text) {
  return local_Encoding() == PJL_ENCODING_UTF8 ? local_ToUtf8(text) : pjl_ToAnsi(text);
}

// Appends encoded bytes and, when room is left, a terminator that is not
// counted (the next write overwrites it).
int local_AppendText(PjlBuffer* out, const std::string& bytes) {
  int n = pjl_Append(out, bytes.data(), static_cast<DWORD>(bytes.size()));
  if (n < 0) return n;
  if (out->used < out->capacity) out->data[out->used] = 0;
  return n;
}

bool local_IsBlankOnly(const std::string& ansi) {
  for (size_t i = 0; i < ansi.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(ansi[i]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') continue;
    if (c == 0x81 && i + 1 < ansi.size() && static_cast<unsigned char>(ansi[i + 1]) == 0x40 && IsDBCSLeadByte(c)) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

// The comment's name check: single-byte characters 0x20-0x7E and
// 0xA1-0xDF, any double-byte character, not empty, not blanks only.
bool local_IsAcceptableName(const WCHAR* name) {
  if (!name || !name[0]) return false;
  std::string ansi = pjl_ToAnsi(name);
  if (ansi.empty()) return false;
  for (size_t i = 0; i < ansi.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(ansi[i]);
    if (IsDBCSLeadByte(c) && i + 1 < ansi.size()) {
      ++i;
      continue;
    }
    if (!((c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF))) return false;
  }
  return !local_IsBlankOnly(ansi);
}

// The document name cut at a whole character to the budget of its line.
std::u16string local_CutName(const WCHAR* name) {
  std::u16string out;
  DWORD bytes = 0;
  for (const WCHAR* p = name; *p;) {
    size_t units = (p[0] >= 0xD800 && p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ? 2 : 1;
    std::u16string one(p, units);
    DWORD n = static_cast<DWORD>(local_Encode(reinterpret_cast<const WCHAR*>(one.c_str())).size());
    if (bytes + n > kDocumentNameBytes) break;
    bytes += n;
    out += one;
    p += units;
  }
  return out;
}

int local_EndLine(PjlBuffer* out) {
  WCHAR end[4] = {};
  int n = pjl_WriteLineEnd(end);
  if (n < 0) return n;
  return pjl_WriteString(end, out);
}

// Adds a writer's result to a running count; false ends the build.
bool local_Add(int n, int* total, int* failure) {
  if (n < 0) {
    *failure = n;
    return false;
  }
  *total += n;
  return true;
}

int local_WriteComments(PjlJobContext* context, PjlBuffer* out) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  WCHAR text[64];
  int total = 0;
  int failure = 0;
  plat_snwprintf(text, 64, u"DATE=%02d/%02d/%04d", now.wMonth, now.wDay, now.wYear);
  if (!local_Add(pjl_WriteKeyValue(kComment, text, out), &total, &failure) ||
      !local_Add(local_EndLine(out), &total, &failure))
    return failure;
  GetLocalTime(&now);
  plat_snwprintf(text, 64, u"TIME=%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
  if (!local_Add(pjl_WriteKeyValue(kComment, text, out), &total, &failure) ||
      !local_Add(local_EndLine(out), &total, &failure))
    return failure;
  if (local_IsAcceptableName(context->documentName)) {
    std::u16string name = u"DNAME=" + local_CutName(context->documentName);
    if (!local_Add(pjl_WriteKeyValue(kComment, name.c_str(), out), &total, &failure) ||
        !local_Add(local_EndLine(out), &total, &failure))
      return failure;
  }
  return total;
}

// The second-side marker; a marker that yields nothing is left out (its
// bytes undone), one that passes the capacity fails the header (-310) as
// every other write does: a header never goes out without its marker.
int local_WriteSide2(PjlJobContext* context, PjlBuffer* out) {
  if (pjl_GetNumber(context, 16) == 1) return 0;
  char line[64];
  wsprintfA(line, "%s%5d", kSide2, static_cast<int>(context->side2Start));
  DWORD start = out->used;
  int n = pjl_WriteAnsiString(line, out);
  int e = n > 0 ? local_EndLine(out) : 0;
  if (n < 0 || e < 0) {
    out->used = start;
    return n < 0 ? n : e;
  }
  if (n == 0 || e == 0) {
    out->used = start;
    return 0;
  }
  context->side2Offset = start;
  return n + e;
}

int local_WriteBooklet(PjlJobContext* context, DWORD features, PjlBuffer* out) {
  if (pjl_GetNumber(context, 321) != 2 || !(features & PJL_FEATURE_BOOKLET) || pjl_GetNumber(context, 446) != 1 ||
      pjl_GetNumber(context, 1328) != 1)
    return 0;
  bool attribute = (features & PJL_FEATURE_ATTRIBUTE) != 0;
  WCHAR text[96];
  if (context->bookletTotal != 0) {
    if (attribute)
      plat_snwprintf(text, 96, u"%s\"@BKTP=%d\"", kJobAttr,
                     static_cast<int>(context->bookletTotal));
    else
      plat_snwprintf(text, 96, u"@BKTP=%d", static_cast<int>(context->bookletTotal));
  } else {
    int blanks = attribute ? 38 : 20;
    for (int i = 0; i < blanks; ++i) text[i] = u' ';
    text[blanks] = 0;
  }
  DWORD start = out->used;
  int n = pjl_WriteString(text, out);
  if (n < 0) return n;
  context->bookletOffset = context->bookletTotal == 0 ? start : 0;
  int e = local_EndLine(out);
  if (e < 0) return e;
  return n + e;
}

// The three groups of the placeholder record.
int local_WritePlaceholder(DddFile* main, PjlJobContext* context, DWORD features, PjlOwnerBinding* owner,
                           PjlBuffer* out) {
  int total = 0;
  int failure = 0;
  if (!local_Add(local_WriteBooklet(context, features, out), &total, &failure)) return failure;
  if (context->ownerLines) {
    WCHAR end[4] = {};
    pjl_WriteLineEnd(end);
    if (!local_Add(pjl_WriteOwnerLines(owner, context, features, out, end), &total, &failure)) return failure;
  }
  if (ddm_GetTable23Kind(main) == 2) {
    if (!local_Add(fax_WriteHeaderLines(context, features, out), &total, &failure)) return failure;
  }
  return total;
}

// Step 5: the job-mode record and the code-set line.
int local_WriteJobMode(DddFile* main, DddFile* linked, PjlJobContext* context, PjlKeyState* state, DWORD features,
                       PjlOwnerBinding* owner, PjlBuffer* out) {
  int total = 0;
  int failure = 0;
  bool found = false;
  for (DWORD index = 1; !found; ++index) {
    DddRecord* record = nullptr;
    int s = ddd_GetNthRecord(DDD_PARSE_FULL, main, linked, 15, index, &record);
    if (s == DDD_ERR_NOT_FOUND) break;
    if (s != DDD_OK || !record) return PJL_ERR_RECORD;
    const auto* pjl = static_cast<const DddPjlRecord*>(record);
    int result = 0;
    if (pjl->text.present && pjl->text.text == kJobMode && !pjl_IsRepeatedKey(pjl, context, state, features)) {
      int c = pjl_EvalConditions(pjl, context, state, features);
      if (c < 0) {
        result = c;
      } else if (c > 0) {
        found = true;
        int n = pjl_WriteRecord(main, linked, pjl, context, owner, out);
        if (n < 0) result = n;
        else {
          total += n;
          int e = local_EndLine(out);
          if (e < 0) result = e;
          else total += e;
        }
      }
    }
    ddd_FreeRecord(&record, -1);
    if (result < 0) return result;
  }
  if (!found) return PJL_ERR_PAPER;
  if (!local_Add(pjl_WriteKeyValue(kCodeSet, u"UTF8", out), &total, &failure) ||
      !local_Add(local_EndLine(out), &total, &failure))
    return failure;
  return total;
}

// Step 8: every command record whose key and conditions let it through.
int local_WriteRecords(DddFile* main, DddFile* linked, PjlJobContext* context, PjlKeyState* state, DWORD features,
                       PjlOwnerBinding* owner, PjlBuffer* out) {
  int total = 0;
  for (DWORD index = 1;; ++index) {
    DddRecord* record = nullptr;
    int s = ddd_GetNthRecord(DDD_PARSE_FULL, main, linked, 15, index, &record);
    if (s == DDD_ERR_NOT_FOUND) break;
    if (s != DDD_OK || !record) return PJL_ERR_RECORD;
    const auto* pjl = static_cast<const DddPjlRecord*>(record);
    int result = 0;
    bool written = false;
    if (!pjl_IsRepeatedKey(pjl, context, state, features)) {
      int c = pjl_EvalConditions(pjl, context, state, features);
      if (c < 0) {
        result = c;
      } else if (c > 0) {
        int n;
        if (pjl->text.present && !pjl->text.text.empty() && pjl->text.text[0] == u'%')
          n = local_WritePlaceholder(main, context, features, owner, out);
        else {
          n = pjl_WriteRecord(main, linked, pjl, context, owner, out);
          if (n > 0) {
            int e = local_EndLine(out);
            n = e < 0 ? e : n + e;
          }
        }
        if (n < 0) result = n;
        else {
          total += n;
          written = n > 0;
        }
      }
    }
    if (ddd_FreeRecord(&record, -1) != 0 && written && result == 0) result = PJL_ERR_RECORD;
    if (result < 0) return result;
  }
  return total;
}

bool local_WantsUtf8(DddFile* main) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return false;
  if (info.dwPlatformId == 1 && info.dwMajorVersion == 4 && info.dwMinorVersion == 0) return false;
  return cmn_HasFeature(main, CMN_FEATURE_BIT(47)) != 0;
}

}  // namespace

// pjl_GetOutputEncoding: the process-wide output encoding.
// Returns PJL_ENCODING_UNSET before the first write or build.
int pjl_GetOutputEncoding(void) { return g_encoding; }

// pjl_SetOutputEncoding: sets the output encoding.
// encoding: a PJL_ENCODING_* value; anything else is ignored.
void pjl_SetOutputEncoding(int encoding) {
  if (encoding >= PJL_ENCODING_UNSET && encoding <= PJL_ENCODING_UTF8) g_encoding = encoding;
}

// pjl_ToAnsi: UTF-16 text in the ANSI code page.
// text: null gives the empty text.
std::string pjl_ToAnsi(const WCHAR* text) {
  std::string out;
  if (!text || !text[0]) return out;
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return out;
  out.resize(static_cast<size_t>(n));
  n = WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return out;
}

// pjl_AnsiToWide: ANSI text as UTF-16.
// text: null gives the empty text.
std::u16string pjl_AnsiToWide(const char* text) {
  std::u16string out;
  if (!text || !text[0]) return out;
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 1) return out;
  out.resize(static_cast<size_t>(n));
  n = MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<WCHAR*>(out.data()), n);
  out.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return out;
}

// pjl_Append: appends n bytes to out when all of them fit.
// Returns n, or -310 without a buffer or when they pass the capacity.
int pjl_Append(PjlBuffer* out, const void* bytes, DWORD n) {
  if (!out || !out->data || out->used > out->capacity) return PJL_ERR_BUFFER;
  if (n > out->capacity - out->used) return PJL_ERR_BUFFER;
  if (n) memcpy(out->data + out->used, bytes, n);
  out->used += n;
  return static_cast<int>(n);
}

// pjl_GetFeatures: the feature word (table 26) of the main file.
// main: null or closed gives 0.
DWORD pjl_GetFeatures(DddFile* main) {
  if (!main || !main->open) return 0;
  return ddd_GetTableValue(main, 26, 4, 0);
}

// pjl_WriteString: text in the output encoding.
// text null writes nothing (0); out null or full: -310.
int pjl_WriteString(const WCHAR* text, PjlBuffer* out) {
  if (!out || !out->data) return PJL_ERR_BUFFER;
  return local_AppendText(out, local_Encode(text));
}

// pjl_WriteAnsiString: ANSI text, as UTF-8 in UTF-8 mode.
// text null writes nothing (0); out null or full: -310.
int pjl_WriteAnsiString(const char* text, PjlBuffer* out) {
  if (!out || !out->data) return PJL_ERR_BUFFER;
  if (!text) return 0;
  if (local_Encoding() == PJL_ENCODING_UTF8) {
    std::u16string wide = pjl_AnsiToWide(text);
    return local_AppendText(out, local_ToUtf8(wide.c_str()));
  }
  return local_AppendText(out, std::string(text));
}

// pjl_WriteKeyValue: key, then value.
// Returns the bytes of both, or the first negative result.
int pjl_WriteKeyValue(const WCHAR* key, const WCHAR* value, PjlBuffer* out) {
  int a = pjl_WriteString(key, out);
  if (a < 0) return a;
  int b = pjl_WriteString(value, out);
  if (b < 0) return b;
  return a + b;
}

// pjl_WriteUel: the universal exit.
// Returns 9, or -310 without room.
int pjl_WriteUel(PjlBuffer* out) {
  if (!out || !out->data) return PJL_ERR_BUFFER;
  local_Encoding();
  static constexpr char kUel[] = "\x1b%-12345X";
  int n = pjl_Append(out, kUel, 9);
  if (n < 0) return n;
  if (out->used < out->capacity) out->data[out->used] = 0;
  return n;
}

// pjl_WriteLineEnd: the wide line end into out (two characters).
// Returns 1, or -310 without a buffer.
int pjl_WriteLineEnd(WCHAR* out) {
  if (!out) return PJL_ERR_BUFFER;
  out[0] = kLineEnd[0];
  out[1] = 0;
  return 1;
}

// pjl_WriteLine: text and the line end.
// Returns the bytes of both, or a negative code.
int pjl_WriteLine(const WCHAR* text, PjlBuffer* out) {
  int n = pjl_WriteString(text, out);
  if (n < 0) return n;
  int e = local_EndLine(out);
  return e < 0 ? e : n + e;
}

// pjl_GetHeaderSize: the header's upper bound in bytes.
// main: the open main file (null: -140). Returns the bound or -140.
int pjl_GetHeaderSize(DddFile* main, DddFile* linked) {
  (void)linked;
  if (!main || !main->open) return PJL_ERR_TABLE;
  LONG b = static_cast<LONG>(ddd_GetTableValue(main, 2, 4, 0));
  if (b <= 0) return PJL_ERR_TABLE;
  DWORD features = pjl_GetFeatures(main);
  bool a = (features & PJL_FEATURE_ATTRIBUTE) != 0;
  int64_t total = b;
  total += 1 + 8;
  if (a) total += 20;
  total += (features & PJL_FEATURE_BOOKLET) ? (a ? 125 : 107) : 84;
  if (features & PJL_FEATURE_NUP) total += a ? 37 : 18;
  if (features & PJL_FEATURE_HOST_ADDRESS) total += a ? 47 : 28;
  if (features & PJL_FEATURE_HOST_NAME) total += a ? 66 : 47;
  total += a ? 66 : 47;
  if (ddm_GetTable23Kind(main) == 2) {
    DWORD t24 = ddd_GetTableValue(main, 24, 2, 0);
    DWORD t25 = ddd_GetTableValue(main, 25, 2, 0);
    if (t24 == 0 || t25 == 0) return PJL_ERR_TABLE;
    total += static_cast<int64_t>(t24) * t25 + (a ? 40 : 21);
  }
  total += 178;
  total += kCommentBudget;
  if (total > 0x7FFFFFFF) return PJL_ERR_TABLE;
  return static_cast<int>(total);
}

// pjl_BuildJobHeader: the job header into out.
// capacity: bytes of out. Returns the bytes written or a negative code.
int pjl_BuildJobHeader(DddFile* main, DddFile* linked, PjlJobContext* context, BYTE* out, DWORD capacity) {
  if (!context || !out) return PJL_ERR_BUFFER;
  if (!main || !main->open) return PJL_ERR_RECORD;
  context->bookletOffset = 0;
  context->side2Offset = 0;
  PjlBuffer buffer{out, capacity, 0};
  DWORD features = pjl_GetFeatures(main);
  // Each build decides its own encoding; the last one stays for the patches.
  g_encoding = local_WantsUtf8(main) ? PJL_ENCODING_UTF8 : PJL_ENCODING_ANSI;

  PjlKeyState state{};
  if (pjl_GetNumber(context, 336) == 1) state.mode |= 1;
  PjlOwnerBinding owner{};
  owner.main = main;

  int result = pjl_WriteUel(&buffer);
  if (result >= 0 && g_encoding == PJL_ENCODING_UTF8) {
    int n = local_WriteJobMode(main, linked, context, &state, features, &owner, &buffer);
    if (n < 0) result = n;
  }
  if (result >= 0) {
    int n = local_WriteComments(context, &buffer);
    if (n < 0) result = n;
  }
  if (result >= 0) {
    int n = local_WriteSide2(context, &buffer);
    if (n < 0) result = n;
  }
  if (result >= 0) {
    int n = local_WriteRecords(main, linked, context, &state, features, &owner, &buffer);
    if (n < 0) result = n;
  }
  pjl_OwnerRelease(&owner);
  if (result < 0) {
    context->bookletOffset = 0;
    context->side2Offset = 0;
    return result;
  }
  return static_cast<int>(buffer.used);
}
