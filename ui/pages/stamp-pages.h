// The stamp pages: the stamp page (page 17) with its list of stamps, the
// add and edit dialog over it (pages 18 and 19) and the stamp print-options
// dialog (page 25). The job's stamp is a group of settings; the user's
// stamps live in the per-user stamp store, kept in step with the settings.
#pragma once

#include "common/stp.h"
#include "ctl-types.h"

// The stamp settings.
constexpr DDMID STPG_ID_NAME = 297;
constexpr DDMID STPG_ID_CHOICE = 298;
constexpr DDMID STPG_ID_TEXT = 299;
constexpr DDMID STPG_ID_COLOUR_CHOICE = 300;
constexpr DDMID STPG_ID_COLOUR = 301;
constexpr DDMID STPG_ID_FRAME = 302;
constexpr DDMID STPG_ID_POSITION = 303;
constexpr DDMID STPG_ID_FONT = 304;
constexpr DDMID STPG_ID_FACE = 305;
constexpr DDMID STPG_ID_OPTIONS_FACE = 358;
constexpr DDMID STPG_ID_LIGHT = 1287;
constexpr DDMID STPG_ID_REPEAT = 1288;
constexpr DDMID STPG_ID_CUSTOM_COLOUR = 1855;

constexpr LONG STPG_PAGE_INDEX = 17;
constexpr LONG STPG_ADD_INDEX = 18;
constexpr LONG STPG_EDIT_INDEX = 19;
constexpr LONG STO_PAGE_INDEX = 25;

// Modes of stpg_LoadStamp.
constexpr LONG STPG_LOAD_CLEAR = 0;
constexpr LONG STPG_LOAD_USER = 1;
constexpr LONG STPG_LOAD_BUILTIN = 2;

// The number of DDMIDs stpg_RefreshAll appends.
constexpr LONG STPG_REFRESH_COUNT = 26;
extern const WORD StampRefreshIds[STPG_REFRESH_COUNT];

// stpg_LoadStamp: a stamp copied into the stamp settings of devmode and
// printerData. Mode 0 the default stamp with empty name and text; 1 the
// user stamp of the name; 2 the built-in stamp of the name, the default
// stamp for none (an empty name is none). window gives the printer (its
// UiState). 0 done, -3 when the store gives no stamp, -1 when a setting
// cannot be written (or for another mode).
LONG stpg_LoadStamp(const WCHAR* name, HWND window, LONG mode, DdmSession* session, DriverDevmode* devmode,
                    PrinterDataBuffer* printerData);
// stpg_StampFromSettings: the record filled from the stamp settings (the
// rest of it zero). 1, 0 when a setting cannot be read.
BOOL stpg_StampFromSettings(HWND window, DdmSession* session, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                            StampRecord* record);
// stpg_RefreshAll: every stamp DDMID appended to the context's refresh
// list. 1, 0 without memory.
BOOL stpg_RefreshAll(ControlContext* context);
// stpg_ReconcileStamp: the page's stamp settings against the store (added
// to it, cleared, stored over or reloaded as the person answers). 1 nothing
// to do or done; 0 without a UiState or driver data, when the store
// refuses a write, a message cannot be shown or a setting cannot be
// written.
LONG stpg_ReconcileStamp(HWND page);
// stpg_RebuildList: the stamp choice of page 17 built afresh; when that
// worked the outcome 1 with 297 and 298 to refresh. 1 rebuilt.
BOOL stpg_RebuildList(HWND window, ControlContext* context, const ControlRecord* record);

// The page procedure of page 17.
INT_PTR CALLBACK stpg_PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The dialogs the stamp page opens.
extern const PageDescriptor StampAddDialog;
extern const PageDescriptor StampEditDialog;
extern const PageDescriptor StampOptionsDialog;

// ------------------------------------------------- add and edit dialog

LONG stpd_DialogHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra);
LONG stpd_TextHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra);
LONG stpd_FaceHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                      const ControlRecord* record, const void* extra);
LONG stpd_ColourChoiceHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRecord* record, const void* extra);
LONG stpd_ColourButtonHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRecord* record, const void* extra);
LONG stpd_PositionHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra);
LONG stpd_DefaultsHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra);
LONG stpd_OkHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                    const ControlRecord* record, const void* extra);

// ------------------------------------------------------ print options

INT_PTR CALLBACK sto_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// sto_IsLocked: 1 locked, 0 not locked, -1 no answer.
LONG sto_IsLocked(const ControlContext* context);
// sto_ApplyLock: the window shown disabled when the options are locked.
void sto_ApplyLock(const ControlContext* context, HWND window);
void sto_CheckFontFace(ControlContext* context);
LONG sto_FillStampList(ControlContext* context, const ControlRecord* record, const struct ListControlParams* params,
                       LONG kind);
LONG sto_PageHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                     const ControlRecord* record, const void* extra);
LONG sto_StampListHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                          const ControlRecord* record, const void* extra);
LONG sto_StampCheckHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRecord* record, const void* extra);
LONG sto_SlotOptionHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                           const ControlRecord* record, const void* extra);
LONG sto_LockedFieldHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                            const ControlRecord* record, const void* extra);
LONG sto_FontFaceHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlRecord* record, const void* extra);
LONG sto_RestoreHandler(ControlContext* context, UINT message, WPARAM wParam, LPARAM lParam,
                        const ControlRecord* record, const void* extra);
