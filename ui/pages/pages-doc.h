// The job-kind, paper-source, colour and details pages of the document
// sheet: their page procedures' parameters, own handlers and the tables
// they run on.
#pragma once

#include <string>

#include "ctl-types.h"

// ------------------------------------------------------ job-kind dialogs

extern const PageProcedureParams JobKindProcedure22;
extern const PageProcedureParams JobKindProcedure42;
extern const PageProcedureParams JobKindProcedure43;
extern const PageProcedureParams JobKindProcedure44;

// The edit parameters the handlers choose at run time, by field and
// condition, in the order the handlers try them.
enum : WORD {
  JK_WHEN_FEATURE = 1,    // the field's feature set, or no UiState
  JK_WHEN_OTHER = 2,      // otherwise
  JK_WHEN_KIND3 = 3,      // job kind 3
  JK_WHEN_FEATURE_ONLY = 4,
  JK_WHEN_OTHER_OR_NONE = 5,
};

struct JobKindEditRow {
  LONG controlId;
  WORD condition;
  DDMID id;
  EditParams params;
};

extern const JobKindEditRow JobKindEditTable[9];

LONG jk_UserText(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra);
LONG jk_ChosenEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra);
LONG jk_SecondCode(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra);
LONG jk_BoxNumber(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                  const void* extra);
LONG jk_TimeEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra);
LONG jk_TimeSpin(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                 const void* extra);

// -------------------------------------------------------- paper source

extern const PageProcedureParams SourceProcedure2;
extern const PageProcedureParams SourceProcedure10;
extern const PageProcedureParams SourceProcedure40;
extern const PageProcedureParams SourceProcedure41;
// The pages the sub-entry list names that no control opens.
extern const PageProcedureParams SourceProcedure20;
extern const PageProcedureParams SourceProcedure21;
extern const PageProcedureParams SourceProcedure37;
extern const PageProcedureParams SourceProcedure48;
extern const PageProcedureParams SourceProcedure38;
// The sub-dialogs the page's buttons open: pages 10, 40 and 41.
extern const PageDescriptor SourceDialogs[3];

LONG ps_SourceCombo(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra);
LONG ps_SourceOfferButton(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra);

// --------------------------------------------------------------- colour

extern const PageProcedureParams ColourProcedure3;
extern const PageProcedureParams ColourProcedure11;
extern const PageProcedureParams ColourProcedure26;
extern const PageProcedureParams ColourProcedure27;
// The colour sub-sheet's three pages as its buttons open it.
extern const PageEntry* const ColourSheetEntries[3];

// One row of colour samples: its level DDMID per channel set (the value
// of 391), the shift of its seven bits, its cells in order and its colour
// per channel set.
struct ColourSampleRow {
  DDMID ids[4];
  LONG shift;
  LONG cells[7];
  COLORREF colours[4];
};
extern const ColourSampleRow ColourSampleTable[3];
// The file dialogs of the profile buttons 1000 and 1001.
extern const FileDialogRecord ProfileFileDialogs[2];

LONG cl_ModeSettingList(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra);
LONG cl_ModeFileName(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* record, const void* extra);
LONG cl_ResolutionNote(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra);
LONG cl_RestoreDefaults(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra);
LONG cl_ColourChannel(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra);
LONG cl_ChannelLevel(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* record, const void* extra);
// cl_DrawColourSamples: the samples of the page into dc (the sample
// control's client rectangle). 0, -1 on a failed read.
LONG cl_DrawColourSamples(ControlContext* context, HWND page, HWND samples, HDC dc, const RECT& client);
LONG cl_ColourSamples(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra);
LONG cl_CheckFirstProfile(ControlContext* context, const WCHAR* path, WORD nameOffset, WORD extensionOffset);
LONG cl_CheckSecondProfile(ControlContext* context, const WCHAR* path, WORD nameOffset, WORD extensionOffset);
LONG cl_FirstProfile(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* record, const void* extra);
LONG cl_SecondProfile(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra);
LONG cl_ProfileStatic(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra);
LONG cl_ProfileRestore(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                       const ControlRecord* record, const void* extra);
INT_PTR cl_InitSubSheetPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                            PageMessageInfo* info);

// -------------------------------------------------- details and version

constexpr LONG UI_DETAIL_SETTINGS = 32;
extern const DWORD DetailSettingIds[UI_DETAIL_SETTINGS];
extern const PageProcedureParams DetailsProcedure13;
extern const PageProcedureParams DetailsProcedure4;
extern const PageProcedureParams DetailsProcedure8;
INT_PTR CALLBACK dt_DetailsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK dt_VersionDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LONG dt_SettingsList(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                     const void* extra);
LONG dt_RowEditor(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                  const void* extra);
LONG dt_NumberEdit(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra);
LONG dt_InputCheck(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                   const void* extra);
LONG dt_RestoreDefaults(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra);
LONG dt_VersionNote(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRecord* record,
                    const void* extra);
INT_PTR dt_InitInputDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                           PageMessageInfo* info);
// dt_BuildVersionText: the version dialog's text for the session's
// database. 1 with *out.
BOOL dt_BuildVersionText(HWND dialog, DdmSession* session, std::u16string* out);
INT_PTR dt_PaintVersion(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                        PageMessageInfo* info);
INT_PTR dt_DestroyVersion(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG pageIndex,
                          PageMessageInfo* info);
