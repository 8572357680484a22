// Page attributes and the job's opening and closing sequences on the
// writer.
#pragma once

#include "doc.h"

// The page-attribute record of a stored side.
constexpr WORD DOC_PAGE_RECORD_BYTES = 56;

int doc_GetTrayCode(PdevContext* context, SHORT tray, BYTE* code);
int doc_GetPaperCode(PdevContext* context, const PaperBlock* paper, BYTE* code, float size[2]);
int doc_FillBackendPageRecords(const float size[2], PdevContext* context, DWORD colourCode, BYTE trayCode,
                               BYTE paperCode, DWORD colourClass);
int doc_SendPageStart(PdevContext* context, DWORD colourCode, BYTE trayCode, BYTE paperCode, float width,
                      float height);
int doc_SendPageAttributes(PdevContext* context);
int doc_SendInsertAttributes(PdevContext* context, SHORT tray);

// A failed job start or header ends the sequence early; form registration skips the pattern
// resolution, and a resolution of 0 becomes 200.
int doc_SendJobHeader(PdevContext* context, DWORD copy);
// The job end is sent even after a failed trailer, whose result is still returned.
int doc_SendJobTrailer(PdevContext* context);
// When the first feature word is 0x1800 both bits are set, and the full table wins.
int doc_SelectFontAliasTable(PdevContext* context);
int doc_SendOpeningComment(PdevContext* context);
int doc_SendEmptyComment(PdevContext* context);
// Answers other than -1 all become 0.
int doc_WriterHookQuery(PdevContext* context);
int doc_WriterHookNotify(PdevContext* context, DWORD event);
