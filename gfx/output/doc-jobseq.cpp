// The job's fixed sequences on the writer: job start, header, pattern
// resolution and comment at the opening; trailer and job end at the close;
// the font-alias table of the document and the writer hooks.
#include "common/ddd.h"
#include "dfa.h"
#include "doc-pages.h"
#include "jh.h"
#include "pji.h"
#include "pws.h"

namespace {

LONG local_Option(PdevContext* context, DDMID id) {
  return static_cast<LONG>(doc_ReadOption(pdev_Devmode(context), context->printerData, id));
}

constexpr WORD kDefaultPatternResolution = 200;

}  // namespace

// doc_SendJobHeader: job start, the job header of destination copy, the
// pattern resolution and the empty job comment. The OR of the last three
// steps; -1 when the job start fails, the header's failure as it is.
int doc_SendJobHeader(PdevContext* context, DWORD copy) {
  if (!context || !context->writer) return -1;
  const WORD option1316 = local_Option(context, 1316) != 0 ? 2 : 0;
  if (pws_StartJob(context->writer, 2, 1, 0, option1316, 0) != 0) return -1;
  int header = jh_WriteJobHeaderOrTrailer(context, TRUE, copy);
  if (header != 0) return header;
  int result = 0;
  // The form's and the overlay's names go to a pass-through sink that
  // writes nothing here.
  if (!context->job.formRegistration) {
    LONG resolution = local_Option(context, 386) == 1 ? static_cast<SHORT>(local_Option(context, 14))
                                                       : local_Option(context, 348);
    if (resolution == 0) resolution = kDefaultPatternResolution;
    result |= pws_SetPatternResolution(context->writer, 1, static_cast<SHORT>(resolution));
  }
  result |= doc_SendEmptyComment(context);
  return result;
}

// doc_SendJobTrailer: the job information, the job trailer and the job
// end. -1 when the end command failed, else the trailer's result.
int doc_SendJobTrailer(PdevContext* context) {
  if (!context || !context->writer) return -1;
  if (!context->jobInfo) pji_CreateJobInfo(context);
  pji_FillFromJobSettings(context);
  int trailer = jh_WriteJobHeaderOrTrailer(context, FALSE, 0);
  if (pws_EndJob(context->writer) != 0) return -1;
  return trailer;
}

// doc_SelectFontAliasTable: the 15-group table with feature bit 11, the
// 7-group table with bit 12 alone, else the 15 groups. 0, -1 without context.
int doc_SelectFontAliasTable(PdevContext* context) {
  if (!context) return -1;
  DWORD words[2] = {};
  cmn_GetFeatureBits(context->mainFile, words);
  int kind = DFA_TABLE_FULL;
  if (!(words[0] & 0x800) && (words[0] & 0x1000)) kind = DFA_TABLE_SHORT;
  dfa_SelectAliasTable(kind);
  return 0;
}

// doc_SendOpeningComment: remembers the job's start time (no text sent).
// 0, or -1 without writer.
int doc_SendOpeningComment(PdevContext* context) { return jh_SendJobComment(context, nullptr, 1); }

// doc_SendEmptyComment: the job comment with the time stamp, the names and
// no text. The writer's answer, -1 without writer.
int doc_SendEmptyComment(PdevContext* context) { return jh_SendJobComment(context, u"", 4); }

// doc_WriterHookQuery: the writer's hook query. 0, or -1 when it answers -1.
int doc_WriterHookQuery(PdevContext* context) {
  if (!context || !context->writer) return -1;
  return pws_HookQuery(context->writer, 0, nullptr) == -1 ? -1 : 0;
}

// doc_WriterHookNotify: tells the writer's hook about event. 0, or -1 when
// it answers -1.
int doc_WriterHookNotify(PdevContext* context, DWORD event) {
  if (!context || !context->writer) return -1;
  return pws_HookNotify(context->writer, event, nullptr) == -1 ? -1 : 0;
}
