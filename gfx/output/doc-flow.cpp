// The document flow: the document and page steps that the device context
// calls. The job objects are not made yet; the steps keep the page flags
// and succeed.
#include <cstring>

#include "doc.h"

// doc_StartDocument: opens the document state of a context.
// context, target (the printer handle). Returns 0, -1 without a context.
int doc_StartDocument(PdevContext* context, HANDLE /*target*/) {
  if (!context) return -1;
  memset(&context->job, 0, sizeof context->job);
  memset(&context->page, 0, sizeof context->page);
  memset(&context->pageState, 0, sizeof context->pageState);
  return 0;
}

// doc_OpenJob: opens the job; the document name is kept (260 characters).
// context, documentName and outputName (null: empty). Returns 0 / -1.
int doc_OpenJob(PdevContext* context, const WCHAR* documentName, const WCHAR* outputName) {
  if (!context || (context->pageState.pageFlags & DOC_PAGE_ABORTED)) return -1;
  context->pageState.pageFlags = DOC_PAGE_DOC_OPEN;
  context->pageState.storeFlags = 0;
  context->pageState.replayPass = 0;
  auto copy = [](WCHAR* to, const WCHAR* from) {
    size_t n = 0;
    for (; from && n < 260 && from[n]; ++n) to[n] = from[n];
    to[n] = 0;
  };
  copy(context->job.documentName, documentName);
  copy(context->job.outputName, outputName);
  return 0;
}

// doc_SetJobId: stores {job id, 0} in the job record. Returns 0; a null
// context gives 0x3000000.
int doc_SetJobId(PdevContext* context, DWORD jobId) {
  if (!context) return 0x3000000;
  context->jobId = jobId;
  context->jobMonitor = 0;
  return 0;
}

// doc_IsPageOpen: 1 when the document is open and its output has begun.
int doc_IsPageOpen(PdevContext* context) {
  if (!context) return 0;
  DWORD both = DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN;
  return (context->pageState.pageFlags & both) == both ? 1 : 0;
}

// doc_SendPage: ends the page. Returns 0 / -1 (no context).
int doc_SendPage(PdevContext* context) { return context ? 0 : -1; }

namespace {

// Set only by tests, to see a failed end of document.
bool local_failEndDocument = false;

}  // namespace

// doc_FailEndDocumentForTests: makes doc_EndDocument fail (TEST USE ONLY;
// the document flow that replaces these steps drops it).
void doc_FailEndDocumentForTests(bool fail) { local_failEndDocument = fail; }

// doc_EndDocument: ends the document. Returns 0 / -1 (no context).
int doc_EndDocument(PdevContext* context) { return context && !local_failEndDocument ? 0 : -1; }

// doc_CloseJob: clears the job's flags and releases its objects. Returns 0.
int doc_CloseJob(PdevContext* context) {
  if (!context) return 0;
  context->pageState.pageFlags = 0;
  context->pageState.storeFlags = 0;
  context->pageState.replayPass = 0;
  context->output = nullptr;
  return 0;
}

// doc_MarkReset: marks a context made by a reset inside a document.
// Returns 0, -1 when either job is aborted or the new page body has begun.
int doc_MarkReset(PdevContext* newContext, PdevContext* oldContext) {
  if (!newContext || !oldContext) return -1;
  if ((oldContext->pageState.pageFlags & DOC_PAGE_ABORTED) || (newContext->pageState.pageFlags & DOC_PAGE_ABORTED) ||
      (newContext->pageState.pageFlags & DOC_PAGE_BODY_BEGUN)) {
    return -1;
  }
  newContext->pageState.pageFlags |= DOC_PAGE_RESET;
  return 0;
}
