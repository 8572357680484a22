// The document flow, the job settings, the back-end session and the work
// files, as the device context calls them.
#pragma once

#include "pdev.h"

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

// ------------------------------------------------ job settings and page set-up

// Feature words of the model (two 32-bit words of the settings database).
int doc_ReadJobSettings(JobSettings* job, DWORD version, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                        const DWORD features[2]);
int doc_SetupJobPage(PdevContext* context, DriverDevmode* devmode, PrinterDataBuffer* printerData);
int doc_ReadFormPaper(PdevContext* context, DriverDevmode* devmode, PaperBlock* paper, DWORD* landscape,
                      DWORD* noDeviceCode);
int doc_ReadOutputPaper(PdevContext* context, DriverDevmode* devmode, PaperBlock* paper);
int doc_SelectTray(PdevContext* context, DriverDevmode* devmode, SHORT* tray);
// The layout half of the page set-up (binding edge kind to image shift);
// printerData may be null.
int doc_ReadLayout(PageSetup* page, JobSettings* job, DriverDevmode* devmode, PrinterDataBuffer* printerData = nullptr);
int doc_IsVersionAtLeast(PdevContext* context, DWORD version);
int doc_TestFeature(PdevContext* context, DWORD selector, DWORD* flag);
// A length of the form geometry (1/18432 inch) in 0.1 mm, rounded.
LONG doc_FormToPaperUnits(DWORD value);
// 1 when the tray and the job's media may be printed on both sides, else 0.
int doc_CanDuplexFrom(PdevContext* context, const PaperBlock* paper, SHORT tray);
// 1 turned, 0 not turned, -1 when the printer's session cannot be opened.
int doc_GetFeedTurned(PdevContext* context);
// The settings session of the context's printer, opened at its first use
// in the job and kept by the context until it is freed (or its printer
// changes): what the job reads from the printer's database it reads once,
// not once a page or once a record. Null when it cannot be opened; never
// closed by the caller.
DdmSession* doc_PrinterSession(PdevContext* context);
// The record of a value under a key (an option leads on to the record it
// refers to); null when not found.
DddRecord* doc_LookupKeyRecord(DddFile* main, DddFile* linked, DDMID key, LONG value);
// 0 to 3: the feed code of a paper in a tray; 0 when not found.
int doc_LookupTrayPaperCode(SHORT tray, DdmSession* session, SHORT paperCode);

// Record accessors of the graphics module: 0 found, 1 not available.
int ddd_GetTrayDeviceCode(const DddRecord* record, WORD* code);
int ddd_GetTrayDuplexByte(const DddRecord* record, BYTE* value);
WORD ddd_GetDevicePaperCode(const DddRecord* record);
int ddd_GetPaperSizeRange(const DddRecord* record, BYTE* kind, DddSizePair* maximum, DddSizePair* minimum);
DWORD ddd_GetFontDataSize(const DddRecord* record);

// The application's layout overrides written into the settings before a
// page set-up; 0 or -1.
int esc_ApplyOverrides(DriverDevmode* settings, EscapeState* state);

// A setting as the job settings read it: the effective value for the
// settings that the current choices can make inapplicable, else the value
// as stored (signed by its type; 0 when it cannot be read).
LONG_PTR doc_ReadOption(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id);
