// Property sheets: pages made from dialog templates, the sheet frame that
// holds them behind tabs (or, as a wizard, one after another), and the
// modal run of a sheet.
//
// A page handle (HPROPSHEETPAGE) is a handle of the handle table
// (PLAT_HK_PROPPAGE) holding a copy of the caller's page record; the page's
// window is made when the page is first shown. The frame is one "#32770"
// dialog with the extended style WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// it holds a tab control (PSH_TABCONTROL_ID), one tab per page, the pages
// as child dialogs of the frame, and the buttons OK, Cancel, Apply
// (PSH_APPLY_ID) and Help (IDHELP), or in a wizard Back, Next, Finish,
// Cancel and Help.
//
// Notifications go to the page windows as WM_NOTIFY with a PSHNOTIFY; a
// page's answer is what the dialog manager's result rule gives
// (DWLP_MSGRESULT when its dialog procedure answered non-zero):
//   - a change of page: PSN_KILLACTIVE to the current page (non-zero keeps
//     it), then the target is made when it has no window yet, then
//     PSN_SETACTIVE to it (0 accepts; -1 refuses and the frame goes back to
//     the page it left, sending it PSN_SETACTIVE; a page's template id
//     shows that page instead);
//   - OK: PSN_KILLACTIVE to the current page, then PSN_APPLY (lParam TRUE)
//     to every page that has a window, in page order. PSNRET_INVALID makes
//     that page current and stops, PSNRET_INVALID_NOCHANGEPAGE stops; all 0
//     close the sheet;
//   - Apply: the same with lParam FALSE, then PSN_SETACTIVE to the current
//     page again (so a page rebuilds what its apply released), and Apply is
//     disabled;
//   - Cancel, Esc and the close box: PSN_QUERYCANCEL to the current page
//     (non-zero stays), then PSN_RESET to every page that has a window;
//   - Help: PSN_HELP to the current page.
// A page whose PSPCB_CREATE answers 0, or whose template is missing, gets
// no window: its tab stays, it shows an empty page and gets no
// notifications.
//
// Wizards (PSH_WIZARD): no tabs. PSM_SETWIZBUTTONS sets which of Back, Next
// and Finish are enabled (Finish takes Next's place while PSWIZB_FINISH is
// set, unless PSH_WIZARDHASFINISH shows both). Next sends PSN_WIZNEXT and
// Back PSN_WIZBACK to the current page: 0 moves to the neighbour in page
// order, -1 stays, a template id goes to that page; the move sends
// PSN_KILLACTIVE to the page left (non-zero stays) and PSN_SETACTIVE to the
// page arrived at: 0 accepts, -1 skips it in the direction of travel, a
// template id goes to that page. Finish sends PSN_WIZFINISH: non-zero
// stays, 0 ends the sheet with 1. A wizard starts with Back and Next
// enabled.
//
// The frame logs every notification it sends and every page it makes
// (plat_PropSheetLog*), for tests.
#pragma once

#include "platform/user-dialogs.h"

struct _PSP;
typedef struct _PSP* HPROPSHEETPAGE;

struct _PROPSHEETPAGEW;
typedef UINT(CALLBACK* LPFNPSPCALLBACKW)(HWND window, UINT message, struct _PROPSHEETPAGEW* page);
typedef int(CALLBACK* PFNPROPSHEETCALLBACK)(HWND window, UINT message, LPARAM lParam);

// The page record. Its versions end after lParam-and-callback (1), the
// header texts (2), the activation context (3) and the header bitmap (4);
// dwSize names the version.
typedef struct _PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;      // an integer id of hInstance
    LPCDLGTEMPLATEW pResource;  // PSP_DLGINDIRECT: the template's bytes
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;  // PSP_USETITLE: a string or a string id of hInstance
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
  LPCWSTR pszHeaderTitle;
  LPCWSTR pszHeaderSubTitle;
  HANDLE hActCtx;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
} PROPSHEETPAGEW, *LPPROPSHEETPAGEW;
typedef const PROPSHEETPAGEW* LPCPROPSHEETPAGEW;

#define PROPSHEETPAGEW_V1_SIZE ((DWORD)offsetof(PROPSHEETPAGEW, pszHeaderTitle))
#define PROPSHEETPAGEW_V2_SIZE ((DWORD)offsetof(PROPSHEETPAGEW, hActCtx))
#define PROPSHEETPAGEW_V3_SIZE ((DWORD)offsetof(PROPSHEETPAGEW, hbmHeader))
#define PROPSHEETPAGEW_V4_SIZE ((DWORD)sizeof(PROPSHEETPAGEW))

static_assert(sizeof(void*) != 8 || PROPSHEETPAGEW_V1_SIZE == 72);
static_assert(sizeof(void*) != 8 || PROPSHEETPAGEW_V2_SIZE == 88);
static_assert(sizeof(void*) != 8 || PROPSHEETPAGEW_V3_SIZE == 96);
static_assert(sizeof(void*) != 8 || PROPSHEETPAGEW_V4_SIZE == 104);
static_assert(sizeof(void*) != 8 || offsetof(PROPSHEETPAGEW, lParam) == 48);

// Page flags.
#define PSP_DEFAULT 0x00000000u
#define PSP_DLGINDIRECT 0x00000001u
#define PSP_USEHICON 0x00000002u
#define PSP_USEICONID 0x00000004u
#define PSP_USETITLE 0x00000008u
#define PSP_RTLREADING 0x00000010u
#define PSP_HASHELP 0x00000020u
#define PSP_USEREFPARENT 0x00000040u
#define PSP_USECALLBACK 0x00000080u
#define PSP_PREMATURE 0x00000400u
#define PSP_HIDEHEADER 0x00000800u
#define PSP_USEHEADERTITLE 0x00001000u
#define PSP_USEHEADERSUBTITLE 0x00002000u
#define PSP_USEFUSIONCONTEXT 0x00004000u

// Messages of the page callback.
#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

// The sheet's header record (the second version: the watermark, its
// palette and the header bitmap behind the callback).
typedef struct _PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;  // the owner
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;  // PSH_USEICONID: an icon id of hInstance
  };
  LPCWSTR pszCaption;  // a string or a string id of hInstance
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEW ppsp;   // PSH_PROPSHEETPAGE: nPages records, each dwSize long
    HPROPSHEETPAGE* phpage;   // else nPages handles
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  union {
    HBITMAP hbmWatermark;
    LPCWSTR pszbmWatermark;
  };
  HPALETTE hplWatermark;
  union {
    HBITMAP hbmHeader;
    LPCWSTR pszbmHeader;
  };
} PROPSHEETHEADERW, *LPPROPSHEETHEADERW;
typedef const PROPSHEETHEADERW* LPCPROPSHEETHEADERW;

#define PROPSHEETHEADERW_V1_SIZE ((DWORD)offsetof(PROPSHEETHEADERW, hbmWatermark))
#define PROPSHEETHEADERW_V2_SIZE ((DWORD)sizeof(PROPSHEETHEADERW))

static_assert(sizeof(void*) != 8 || PROPSHEETHEADERW_V1_SIZE == 72);
static_assert(sizeof(void*) != 8 || PROPSHEETHEADERW_V2_SIZE == 96);
static_assert(sizeof(void*) != 8 || offsetof(PROPSHEETHEADERW, nPages) == 40);

// Sheet flags.
#define PSH_DEFAULT 0x00000000u
#define PSH_PROPTITLE 0x00000001u  // the caption gets " Properties" behind it
#define PSH_USEHICON 0x00000002u
#define PSH_USEICONID 0x00000004u
#define PSH_PROPSHEETPAGE 0x00000008u
#define PSH_WIZARDHASFINISH 0x00000010u
#define PSH_WIZARD 0x00000020u
#define PSH_USEPSTARTPAGE 0x00000040u
#define PSH_NOAPPLYNOW 0x00000080u
#define PSH_USECALLBACK 0x00000100u
#define PSH_HASHELP 0x00000200u
#define PSH_MODELESS 0x00000400u
#define PSH_RTLREADING 0x00000800u
#define PSH_WIZARDCONTEXTHELP 0x00001000u
#define PSH_NOCONTEXTHELP 0x02000000u

// Messages of the sheet callback.
#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2

// Notifications, sent to pages.
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

typedef struct _PSHNOTIFY {
  NMHDR hdr;  // hwndFrom: the frame; idFrom 0
  LPARAM lParam;  // PSN_APPLY: TRUE for OK, FALSE for Apply
} PSHNOTIFY, *LPPSHNOTIFY;

static_assert(sizeof(void*) != 8 || sizeof(PSHNOTIFY) == 32);

// Answers to PSN_APPLY.
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

// Messages to the frame.
#define PSM_SETCURSEL (WM_USER + 101)    // wParam the page index, lParam a page handle (wins when given)
#define PSM_CHANGED (WM_USER + 104)      // wParam the page window: Apply is enabled
#define PSM_UNCHANGED (WM_USER + 109)    // wParam the page window: Apply is disabled when no page is changed
#define PSM_SETWIZBUTTONS (WM_USER + 112)  // lParam PSWIZB_* bits
#define PSM_PRESSBUTTON (WM_USER + 113)  // wParam PSBTN_*: the button is pressed (posted)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_SETTITLEW (WM_USER + 120)    // wParam PSH_PROPTITLE or 0, lParam a string or string id

static_assert(PSM_SETWIZBUTTONS == 1136);

#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

// Control ids of the frame.
#ifndef IDHELP
#define IDHELP 9
#endif
#define PSH_TABCONTROL_ID 0x3020
#define PSH_APPLY_ID 0x3021
#define PSH_BACK_ID 0x3023
#define PSH_NEXT_ID 0x3024
#define PSH_FINISH_ID 0x3025

// CreatePropertySheetPageW: a page handle holding a copy of page (dwSize
// bytes: PROPSHEETPAGEW_V1_SIZE to _V4_SIZE, the sizes of the four
// versions). With PSP_USECALLBACK the callback gets PSPCB_ADDREF now, with
// PSP_USEREFPARENT *pcRefParent is counted up. Null with
// ERROR_INVALID_PARAMETER for a null record or another size.
PLATAPI HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);

// DestroyPropertySheetPage: the page's window (if any) is destroyed, the
// callback gets PSPCB_RELEASE, *pcRefParent is counted down, the handle
// goes. FALSE with ERROR_INVALID_HANDLE for anything else.
PLATAPI BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);

// PropertySheetW: runs the sheet modally (keys through IsDialogMessageW;
// under a test script a modal of kind PLAT_MODAL_PROPSHEET with the
// frame's caption). hwndParent is the owner, disabled while the sheet
// runs. The pages are nPages records (PSH_PROPSHEETPAGE; each record's
// dwSize steps to the next) or handles; the sheet destroys every page
// handle it was given when it ends, also when it fails. The start page is
// nStartPage (made first); when it cannot be made, the next page that can
// is current. Returns 1 after OK or Finish, 0 after Cancel, -1 when the
// header is wrong (ERROR_INVALID_PARAMETER: null, a size other than the two
// versions', a record of another size, no pages, PSH_MODELESS) or no page
// could be made.
PLATAPI INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);

// ---------------------------------------------------------------------------
// The frame's log, for tests: every notification the frames of the
// process sent and every page they made, in order.

typedef struct PlatSheetLogEntry {
  HWND frame;
  int page;         // the page index in the sheet
  UINT message;     // WM_INITDIALOG (a page made) or WM_NOTIFY
  UINT code;        // the PSN_* code (0 for WM_INITDIALOG)
  LPARAM lParam;    // PSHNOTIFY.lParam (WM_INITDIALOG: the frame's copy of the record)
  LRESULT answer;   // the page's answer (WM_INITDIALOG: 0)
} PlatSheetLogEntry;

// plat_PropSheetLogCount / plat_PropSheetLogGet: the entries since the
// last clear. FALSE for an index out of range or a null entry.
PLATAPI DWORD plat_PropSheetLogCount(void);
PLATAPI BOOL plat_PropSheetLogGet(DWORD index, PlatSheetLogEntry* entry);
// plat_PropSheetLogClear: forgets the entries (plat_ResetMachineFacts does too).
PLATAPI void plat_PropSheetLogClear(void);

// plat_PropSheetPageCount: pages of a frame (0 for another window);
// plat_PropSheetPageWindow: page index's window (null when it has none);
// plat_PropSheetPageTemplate: its template id (0 for a template by bytes);
// plat_PropSheetPageTitle: its tab text (cut to chars; its length).
// plat_PropSheetCurrentPage: the current page's index (-1 for another window).
PLATAPI int plat_PropSheetPageCount(HWND frame);
PLATAPI HWND plat_PropSheetPageWindow(HWND frame, int page);
PLATAPI DWORD plat_PropSheetPageTemplate(HWND frame, int page);
PLATAPI DWORD plat_PropSheetPageTitle(HWND frame, int page, WCHAR* text, DWORD chars);
PLATAPI int plat_PropSheetCurrentPage(HWND frame);
// plat_PropSheetShowPage: page's window shown alone in the page area, for
// a picture, made first when it has none (it gets its WM_INITDIALOG and no
// notification); the current page stays current. -1 shows the current
// page again. FALSE for another window, a page out of range or one that
// cannot be made.
PLATAPI BOOL plat_PropSheetShowPage(HWND frame, int page);
