// Sheet sides of the document flow, the page replay they hand stored sides
// to, and the fax steps of a fax job.
#pragma once

#include "doc.h"

// How an output ends.
constexpr DWORD DOC_OUTPUT_COMPLETED = 0;
constexpr DWORD DOC_OUTPUT_FAILED = 1;

// ----------------------------------------------------------- sheet sides

int doc_SetupSheetSide(PdevContext* context);
int doc_StartPageBody(PdevContext* context);
int doc_EndLogicalPage(PdevContext* context);
int doc_EndSheetSide(PdevContext* context);
int doc_FinishSheet(PdevContext* context, BOOL forced);
int doc_NeedsBlankBack(PdevContext* context, int kind);
int doc_InsertSheet(PdevContext* context, SHORT tray);
int doc_InsertBlankBack(PdevContext* context);
int doc_RereadGeometry(PdevContext* context);
int doc_CheckSideChange(PdevContext* context, BOOL* changed);
int doc_ShowPage(PdevContext* context);
int doc_EndPage(PdevContext* context);
int doc_SetPageTransform(PdevContext* context, const float matrix[6]);
int doc_SetSideTransform(PdevContext* context);
int doc_ApplyGraphicsMode(PdevContext* context);

// ------------------------------------------------------------ document

int doc_InitEscapeState(PdevContext* context);
int doc_HasWriterState(PdevContext* context);
int doc_ResetWriter(PdevContext* context, BOOL forced);
int doc_StartJobOutput(PdevContext* context);
int doc_BeginPageBody(PdevContext* context);
int doc_OpenPageBody(PdevContext* context);
int doc_EnsurePageBody(PdevContext* context);
int doc_AbortJob(PdevContext* context);
int doc_ReleaseJobObjects(PdevContext* context);
int doc_SetOverlayDrawing(PdevContext* context, DWORD watermark, DWORD stamp);
int doc_IsUnclippedOverlay(PdevContext* context);
DWORD doc_GetWatermarkMode(PdevContext* context);
int doc_SetPageColourMode(PdevContext* context, DWORD mode);
int doc_CopyMatrix(const float* matrix, float* out);
int doc_FaxEscape(PdevContext* context, DWORD size, const BYTE* data);

// ------------------------------------------------------ page replay

int doc_ReplayCopies(PdevContext* context);
int doc_ReplayBooklet(PdevContext* context);
int doc_ReplayFormRegistration(PdevContext* context);
int doc_ReplayFaxRecipients(PdevContext* context);
int doc_ReplaySingleSide(PdevContext* context);
int doc_CompletePendingSide(PdevContext* context);
int doc_EndBookletSide(PdevContext* context);
int doc_EndPosterSide(PdevContext* context);

// ------------------------------------------------------------- fax jobs

int fax_ReadOptions(PdevContext* context);
int fax_FreeSendList(PdevContext* context);
int fax_LoadSendList(PdevContext* context, const BYTE* data, DWORD size);
int fax_ReadCoverPaper(PdevContext* context);
int fax_SendCoverPage(PdevContext* context, DWORD recipient);
// Whether the fax attachment at path may be deleted: a regular file in the
// user's fax temp-file list or directly in the temporary-files folder.
BOOL fax_IsDeletableAttachment(const WCHAR* path);

// ---------------------------------------------------- other job objects

int esc_RestoreSettings(PdevContext* context);
