// Fax jobs: the fax options, the send list and the cover page. Fax jobs
// are not printed yet: the steps that would send fax data answer -1 and
// the attachment is never deleted.
#include "doc-sides.h"

// fax_ReadOptions: the fax options of the job. 0.
int fax_ReadOptions(PdevContext* context) { return context ? 0 : -1; }

// fax_FreeSendList: frees the job's send list. 0.
int fax_FreeSendList(PdevContext* context) {
  if (!context) return -1;
  context->fax.sendList = nullptr;
  return 0;
}

// fax_LoadSendList: the send list from escape data or printer data. -1.
int fax_LoadSendList(PdevContext* /*context*/, const BYTE* /*data*/, DWORD /*size*/) { return -1; }

// fax_ReadCoverPaper: the cover page's paper. -1.
int fax_ReadCoverPaper(PdevContext* /*context*/) { return -1; }

// fax_SendCoverPage: the cover page of a recipient. -1.
int fax_SendCoverPage(PdevContext* /*context*/, DWORD /*recipient*/) { return -1; }

// fax_IsDeletableAttachment: no attachment is deleted yet. FALSE.
BOOL fax_IsDeletableAttachment(const WCHAR* /*path*/) { return FALSE; }
