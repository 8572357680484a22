// Fax jobs: the send list, the per-recipient cover record, the cover page's
// layout tables, its text runs and the byte-coded cover data.
#pragma once

#include "common/fax.h"
#include "doc-sides.h"

// Where the subject and the message lie in the send header.
constexpr DWORD FAX_SUBJECT_OFFSET = 18;
constexpr DWORD FAX_SUBJECT_CHARS = 41;
constexpr DWORD FAX_MESSAGE_OFFSET = 100;
constexpr DWORD FAX_MESSAGE_CHARS = (FAX_HEADER_BYTES - FAX_MESSAGE_OFFSET) / 2;

// The send data of a document, kept in the context's fax state.
struct FaxSendList {
  BYTE* data;  // fax_LoadSendData block
  DWORD size;
  DWORD count;
};

struct FaxCoverRecord {
  FaxDestination destination;
  WCHAR subject[FAX_SUBJECT_CHARS + 1];
  WCHAR message[FAX_MESSAGE_CHARS + 1];
};

struct FaxSenderSnapshot {
  WORD variant;          // 1804: 0 the first layout, else the second
  WCHAR text1805[6];
  WORD oneHeading;       // 379 with two recipients or more, else 0
  WCHAR text1806[29];
  WORD honorific1;       // 1807
  WORD honorific2;       // 1808
  WORD numberPrefix;     // 1809
  WCHAR name[41];        // 1820
  WCHAR company[209];    // 1821
  WCHAR text1822[31];
  WCHAR text1823[31];
};

struct FaxSmallSnapshot {
  WORD value4111;
  WCHAR prefixLine2[7];  // 5141
  WORD value5142;
  WCHAR prefixLine1[7];  // 5143
  WORD value5144;
  WORD value5145;
};

// One row of a layout table; kind 11 ends a table.
struct CoverLayoutRow {
  SHORT kind;
  WORD text;
  SHORT fontKind;
  SHORT rightAligned;
  SHORT baseline;
  WORD size;  // 0.1 point
  SHORT x;    // 0.1 mm
  SHORT y;
  SHORT bytesPerLine;  // 0: no wrapping
  WORD lines;
  SHORT lineStep;
};

constexpr DWORD FAX_MAX_RUNS = 40;
constexpr DWORD FAX_RUN_CHARS = 128;

struct CoverTextRun {
  SHORT x;  // 0.1 mm
  SHORT y;
  SHORT size;  // 0.1 point
  SHORT fontKind;
  WCHAR text[FAX_RUN_CHARS + 1];
};

// The layout tables of a variant (0 or 1): header, recipient, sender,
// subject and message.
const CoverLayoutRow* fax_GetLayoutTable(DWORD table, DWORD variant);

int fax_GetRecipient(PdevContext* context, DWORD index, FaxCoverRecord* out);
int fax_ReadSenderSnapshot(PdevContext* context, FaxSenderSnapshot* out);
int fax_ReadSmallSnapshot(PdevContext* context, FaxSmallSnapshot* out);
int fax_GetA4Paper(PdevContext* context, PaperBlock* paper, BYTE* code, float size[2]);

int fax_BuildCoverRuns(const FaxCoverRecord* record, const FaxSenderSnapshot* sender, const FaxSmallSnapshot* small,
                       CoverTextRun** runs, DWORD* count);
void fax_FreeCoverRuns(CoverTextRun* runs);
int fax_EstimateCoverSize(const CoverTextRun* runs, DWORD count);
int fax_WriteCoverData(PdevContext* context, const FaxCoverRecord* record, const FaxSenderSnapshot* sender,
                       const FaxSmallSnapshot* small, BYTE* buffer, DWORD capacity);
int fax_WriteCoverRuns(PdevContext* context, const CoverTextRun* runs, DWORD count, BYTE* buffer, DWORD capacity);
int fax_SendCoverData(PdevContext* context, const FaxCoverRecord* record);
int fax_SendAttachmentName(PdevContext* context);
int fax_SendAttachmentFile(PdevContext* context);
