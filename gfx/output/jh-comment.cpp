// The job comment: a time stamp, the document and port names, the time the
// job took and a caller's text, between double quotes, handed to the
// writer's comment operation in pieces of at most 255 bytes.
#include <cstdio>
#include <string>

#include "common/spl.h"
#include "common/text.h"
#include "jh.h"
#include "pws.h"

namespace {

// The text in ANSI, cut to the name limit.
std::string local_Ansi(const WCHAR* text) {
  if (!text) return {};
  char ansi[JH_NAME_BYTES] = {};
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, JH_NAME_BYTES, nullptr, nullptr);
  if (n <= 0) {
    // A name longer than the limit is cut, not dropped.
    std::u16string cut(text);
    while (!cut.empty() && n <= 0) {
      cut.pop_back();
      n = WideCharToMultiByte(CP_ACP, 0, cut.c_str(), -1, ansi, JH_NAME_BYTES, nullptr, nullptr);
    }
  }
  ansi[JH_NAME_BYTES - 1] = 0;
  return ansi;
}

std::string local_PortName(HANDLE printer) {
  auto* info = static_cast<PRINTER_INFO_5W*>(spl_GetPrinterInfo(printer, 5));
  if (!info) return {};
  std::string port = local_Ansi(info->pPortName);
  GlobalFree(reinterpret_cast<HGLOBAL>(info));
  return port;
}

}  // namespace

// jh_SendJobComment: the job comment by the mode bits (1: remember the
// start tick, 2: the time since then, 4: time stamp and names). Returns
// the OR of the writer's answers, 0 for a null text, -1 without writer.
int jh_SendJobComment(PdevContext* context, const WCHAR* text, DWORD mode) {
  if (!context || !context->writer) return -1;
  if (mode & 1) context->pageState.jobCommentTime = GetTickCount();
  if (!text) return 0;
  std::string stamp, names, elapsed;
  if (mode & 4) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "[%04d,%02d/%02d,%02d:%02d:%02d]", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    stamp = buffer;
    names = "[" + local_Ansi(context->job.documentName) + "][" + local_PortName(context->printer) + "]";
  }
  if (mode & 2) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "[%ldms]",
                  static_cast<long>(GetTickCount() - context->pageState.jobCommentTime));
    elapsed = buffer;
  }
  std::string comment = "\"" + stamp + names + elapsed + local_Ansi(text) + "\"";
  int result = 0;
  for (size_t at = 0; at < comment.size(); at += JH_COMMENT_PIECE) {
    size_t n = comment.size() - at < JH_COMMENT_PIECE ? comment.size() - at : JH_COMMENT_PIECE;
    result |= pws_SendComment(context->writer, static_cast<DWORD>(n), reinterpret_cast<const BYTE*>(comment.data() + at));
  }
  return result;
}

// jh_SendEmptyCommentIfAny: the comment with the time stamp and names and
// an empty text. Returns the comment's result, -1 without context.
int jh_SendEmptyCommentIfAny(PdevContext* context) {
  if (!context) return -1;
  return jh_SendJobComment(context, u"", 4);
}
