// The document flow, the job settings, the back-end session and the work
// files, as the device context calls them.
#pragma once

#include "../ddi/pdev.h"

int doc_StartDocument(PdevContext* context, HANDLE target);
int doc_OpenJob(PdevContext* context, const WCHAR* documentName, const WCHAR* outputName);
int doc_SetJobId(PdevContext* context, DWORD jobId);
int doc_IsPageOpen(PdevContext* context);
int doc_SendPage(PdevContext* context);
int doc_EndDocument(PdevContext* context);
// Test use only: makes doc_EndDocument fail.
void doc_FailEndDocumentForTests(bool fail);
int doc_CloseJob(PdevContext* context);
int doc_MarkReset(PdevContext* newContext, PdevContext* oldContext);
void doc_CopyJobOptions(DriverDevmode* newDevmode, DriverDevmode* oldDevmode);

DWORD doc_GetSettingsVersion(PdevContext* context, DriverDevmode* devmode, PrinterDataBuffer* printerData);
DWORD doc_GetEscapeSettingsVersion(DWORD version, DriverDevmode* devmode, PrinterDataBuffer* printerData);

int hbif_StartSession(PdevContext* context);
int hbif_EndSession(OutputStream* stream);

int wkf_SetRegistryRoot(const WCHAR* root);
