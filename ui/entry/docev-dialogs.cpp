// The print-time dialogs of the document events: the questions asked at
// the start of the document and the warning for a shared printer. Neither
// asks anything yet: the job goes on as if each was answered to go on.
#include "docev.h"

// docev_ShowPrintDialog: the questions at the start of the document.
// Returns 1.
int docev_ShowPrintDialog(HANDLE /*printer*/, HDC /*dc*/, JobEventContext* /*context*/) { return DOCEV_OK; }

// docev_WarnSharedPrinter: the warning after the start of the document.
// Sends no escape. Returns 1.
int docev_WarnSharedPrinter(HANDLE /*printer*/, HDC /*dc*/, JobEventContext* /*context*/) { return DOCEV_OK; }
