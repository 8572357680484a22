// The common property-sheet library "compstui.dll": the records of its
// callback protocol and the one entry point it exports, which callers bind
// by name (the library is loaded by file name, never linked).
//
//   LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI callback,
//                               LPARAM lParam, LPDWORD result)
//
// 1. The top callback gets its PROPSHEETUI_INFO {hComPropSheet,
//    pfnComPropSheet, lParamInit = lParam, Result 0} with reason INIT. An
//    answer <= 0 ends the call with -1: no DESTROY is sent, *result is left
//    untouched and every page handle the library accepted so far is
//    destroyed (a handle whose CPSFUNC_ADD_HPROPSHEETPAGE failed stays the
//    caller's to destroy).
// 2. The top callback gets GET_INFO_HEADER with a PROPSHEETUI_INFO_HEADER
//    (as its lParam). The sheet's caption is pTitle, with " Properties"
//    appended for PSUIHDRF_PROPTITLE; a null pTitle counts as an empty
//    title (the header carries no printer to name). PSUIHDRF_NOAPPLYNOW
//    removes Apply. The icon is IconID of hInst; the owner is always the
//    call's owner.
// 3. pfnComPropSheet (hComPropSheet, function, lParam1, lParam2), see
//    CPSFUNC_* below; any other function answers 0.
// 4. The sheet runs (PropertySheetW) with every page in the order added.
//    After it closes every callback gets DESTROY, children first.
// 5. The top callback's Result is written through result (when not null).
//    The answer is CPSUI_OK (1) after OK, CPSUI_CANCEL (2) after Cancel,
//    -1 when no page was added or the sheet could not be shown.
//
// The stand-in logs every call and callback answer in order to
// <root>/log/compstui.log; <root>/log/compstui.ctl, read at each call, may
// make the n-th CPSFUNC_ADD_HPROPSHEETPAGE of the call answer 0 (a line
// "ADD_HPROPSHEETPAGE <n> 0").
#pragma once

#include "platform/propsheet.h"
#include "platform/spooler.h"

// Reasons of the callback.
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3

// The library's answers, and the results a sheet reports.
#define CPSUI_OK 1
#define CPSUI_CANCEL 2

typedef LONG_PTR(CALLBACK* PFNCOMPROPSHEET)(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);

typedef struct _PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;  // PROPSHEETUI_REASON_*
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
} PROPSHEETUI_INFO, *PPROPSHEETUI_INFO;

static_assert(sizeof(void*) != 8 || sizeof(PROPSHEETUI_INFO) == 48);

typedef LONG(CALLBACK* PFNPROPSHEETUI)(PPROPSHEETUI_INFO info, LPARAM lParam);

#define PSUIHDRF_OBSOLETE 0x0001
#define PSUIHDRF_NOAPPLYNOW 0x0002
#define PSUIHDRF_PROPTITLE 0x0004
#define PSUIHDRF_USEHICON 0x0008
#define PSUIHDRF_DEFTITLE 0x0010
#define PSUIHDRF_EXACT_PTITLE 0x0020

typedef struct _PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;  // PSUIHDRF_*
  LPWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  union {
    HICON hIcon;  // PSUIHDRF_USEHICON
    ULONG_PTR IconID;
  };
} PROPSHEETUI_INFO_HEADER, *PPROPSHEETUI_INFO_HEADER;

static_assert(sizeof(void*) != 8 || sizeof(PROPSHEETUI_INFO_HEADER) == 40);

typedef struct _SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;  // the page handle the result is for
  LRESULT Result;
} SETRESULT_INFO, *PSETRESULT_INFO;

static_assert(sizeof(void*) != 8 || sizeof(SETRESULT_INFO) == 24);

// Functions of pfnComPropSheet.
// CPSFUNC_ADD_HPROPSHEETPAGE: lParam1 a page handle; answers a non-zero
// handle of the page (the page handle itself), 0 when it is refused.
#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1
#define CPSFUNC_ADD_PCOMPROPSHEETUIW 3
// CPSFUNC_ADD_PFNPROPSHEETUIW: lParam1 a child callback (PFNPROPSHEETUI),
// lParam2 its lParamInit. The child gets a PROPSHEETUI_INFO of its own and
// INIT at once, and adds its pages to the same sheet. Answers the child's
// hComPropSheet, 0 when its INIT answered <= 0 (its pages are destroyed).
#define CPSFUNC_ADD_PFNPROPSHEETUIW 5
#define CPSFUNC_DELETE_HCOMPROPSHEET 6
#define CPSFUNC_SET_HSTARTPAGE 7
#define CPSFUNC_GET_PAGECOUNT 8
// CPSFUNC_SET_RESULT: lParam1 a page handle, lParam2 the result. The
// callback that added that page gets SET_RESULT with a SETRESULT_INFO
// {hSetResult = the page handle, Result} at once: the delivery is
// synchronous, inside the caller (a page's PSN_APPLY), before the call
// returns. Answers 1, 0 for a page no callback added.
#define CPSFUNC_SET_RESULT 9

typedef LONG (*PFN_CommonPropertySheetUIW)(HWND owner, PFNPROPSHEETUI callback, LPARAM lParam, LPDWORD result);
