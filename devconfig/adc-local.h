// What devconfig's files share: the module state and its private heap, the
// device object, the bindings of devquery and of the port library, the
// resources by language, the common dialog procedure and the progress
// objects with their workers.
#pragma once

#include <cstddef>
#include <new>

#include "adc_api.h"
#include "dvq_api.h"
#include "platform/platform.h"

// ---------------------------------------------------------------- module

// The module's own state, set at attach.
struct AdcModule {
  HMODULE self;
  char path[MAX_PATH + 1];       // full path, at most 260 characters
  char directory[MAX_PATH + 1];  // the path up to and with its last '\'
  HANDLE heap;                   // every devconfig object comes from it
};
extern AdcModule g_adcModule;

// adc_Alloc / adc_Free: zero-filled blocks of the private heap.
void* adc_Alloc(size_t bytes);
void adc_Free(void* block);
// adc_New: a record of the private heap, constructed; null when it has no room.
template <typename T>
T* adc_New() {
  void* block = adc_Alloc(sizeof(T));
  return block ? new (block) T{} : nullptr;
}

// adc_CopyText: text (null: empty) into out of outBytes, cut to
// outBytes - 1 bytes.
void adc_CopyText(char* out, size_t outBytes, const char* text);
// adc_LibraryPath: the path of a library named name: name itself when its
// second character is ':', else the module's directory and name; empty
// when that exceeds 258 characters (the library then never loads).
void adc_LibraryPath(const char* name, char out[MAX_PATH]);
// adc_DefaultCommunity: [SNMP] DefaultCommunity of devconfig.ini beside the
// library ("public" when it is not set), at most 32 characters.
void adc_DefaultCommunity(char out[33]);

// ---------------------------------------------------------------- bindings

// The devquery entry points, bound by name on first call.
enum DvqEntry {
  DVQ_E_INIT,
  DVQ_E_UNINIT,
  DVQ_E_COMMANDSTRING,
  DVQ_E_FINDDEVICESNMP,
  DVQ_E_FINDADDFILTER,
  DVQ_E_FINDCLEARFILTER,
  DVQ_E_GETDEVICENEXT,
  DVQ_E_INITDEVICE,
  DVQ_E_ISSUPPORTEDOID,
  DVQ_E_REFRESHOPTIONS,
  DVQ_E_GETBOOLEAN,
  DVQ_E_GETINTEGER,
  DVQ_E_GETUINTEGER,
  DVQ_E_GETSTRING,
  DVQ_E_TRANSPORTAVAILABLE,
  DVQ_E_GETNUMBEROFINPUTTRAYINFO,
  DVQ_E_GETINPUTTRAYINFO,
  DVQ_E_COUNT
};

struct DvqBinding {
  char path[MAX_PATH];
  HMODULE module;
  PVOID volatile slots[DVQ_E_COUNT];  // read and written atomically
  // The last result is kept per thread under this binding's serial, so a
  // worker that outlives its dialog never changes what the caller maps.
  LONG serial;
  CRITICAL_SECTION loadLock;
};

void DvqBinding_Init(DvqBinding* binding, const char* name);
// DvqBinding_Load: loads devquery when it is not loaded; whether it is.
bool DvqBinding_Load(DvqBinding* binding);
void DvqBinding_Release(DvqBinding* binding);
// The last result an int-answering call recorded on this thread (0 at first).
int DvqBinding_LastResult(const DvqBinding* binding);

int DvqBinding_Init(DvqBinding* b, DVQHandle** handle);
void DvqBinding_UnInit(DvqBinding* b, DVQHandle* handle);
int DvqBinding_CommandString(DvqBinding* b, DVQHandle* handle, const char* command, const char* value);
int DvqBinding_FindDeviceSNMP(DvqBinding* b, DVQHandle* handle, const char* address, DWORD protocol, DWORD timeout,
                              DWORD retries, int* count);
int DvqBinding_FindAddFilter(DvqBinding* b, DVQHandle* handle, const char* filter);
void DvqBinding_FindClearFilter(DvqBinding* b, DVQHandle* handle);
SHORT DvqBinding_GetDeviceNext(DvqBinding* b, DVQHandle* handle, char* address, char* model, BYTE* flag,
                               char* sysObjectId);
int DvqBinding_InitDevice(DvqBinding* b, DVQHandle* handle, const char* address, DWORD protocol, DWORD timeout,
                          DWORD retries);
SHORT DvqBinding_IsSupportedOID(DvqBinding* b, DVQHandle* handle, const char* oid);
int DvqBinding_RefreshOptions(DvqBinding* b, DVQHandle* handle);
int DvqBinding_GetBoolean(DvqBinding* b, DVQHandle* handle, const char* key, WORD index, WORD* value);
int DvqBinding_GetInteger(DvqBinding* b, DVQHandle* handle, const char* key, WORD index, LONG* value);
int DvqBinding_GetUInteger(DvqBinding* b, DVQHandle* handle, const char* key, WORD index, ULONG* value);
int DvqBinding_GetString(DvqBinding* b, DVQHandle* handle, const char* key, WORD index, char* value);
SHORT DvqBinding_TransportAvailable(DvqBinding* b, DWORD transport);
int DvqBinding_GetNumberOfInputTrayInfo(DvqBinding* b, DVQHandle* handle, int* count);
int DvqBinding_GetInputTrayInfo(DvqBinding* b, DVQHandle* handle, int index, void* record);

// The port library's address buffer.
#define ADC_PORT_ADDRESS_BYTES 48

typedef int (*ADCPORTCALL)(const char* port, char* address);
typedef void (*ADCPORTWAIT)(void);

struct PortBinding {
  char path[MAX_PATH];
  HMODULE module;
  ADCPORTCALL getAddress;    // "GetAddressFromPort"
  ADCPORTCALL getIpAddress;  // "GetIPAddressFromPort"
  ADCPORTWAIT wait;          // "WaitForRunningThreads", found at release
};

// PortBinding_Create: counts one more user of the process-wide section and
// loads the library at once (a failure is tried again at the next call).
void PortBinding_Create(PortBinding* binding, const char* name);
// The address kind behind the port (1 IP, 2 IPX, 3, 4; 0 none) and the
// address in 48 bytes.
int PortBinding_GetAddress(PortBinding* binding, const char* port, char* address);
int PortBinding_GetIpAddress(PortBinding* binding, const char* port, char* address);
void PortBinding_Release(PortBinding* binding);

// ---------------------------------------------------------------- resources

struct AdcResourceSet {
  HMODULE module;
  LANGID language;
};

#define ADC_LANG_HEBREW 1037
// The flags that make a box right-to-left in language 1037.
UINT AdcResourceSet_RtlFlags(const AdcResourceSet* set);
// The resource (type, id): the exact language, its primary language, then
// the lookup without a language; null when none has it.
HRSRC AdcResourceSet_Find(const AdcResourceSet* set, LPCWSTR type, WORD id);
// A modal dialog of template id, run by the common dialog procedure with
// dialog as its object; the value of EndDialog, -1 when it cannot be shown.
struct AdcDialog;
INT_PTR AdcResourceSet_ShowDialog(const AdcResourceSet* set, WORD id, HWND owner, AdcDialog* dialog);
// A copy of template id in the private heap (adc_Free); null when none.
void* AdcResourceSet_CopyTemplate(const AdcResourceSet* set, WORD id);
// String id as UTF-16 (at most 511 characters) or in the ANSI code page,
// into buffer of size units; the length, 0 (empty text) when missing.
int AdcResourceSet_LoadStringW(const AdcResourceSet* set, UINT id, WCHAR* buffer, int size);
int AdcResourceSet_LoadStringA(const AdcResourceSet* set, UINT id, char* buffer, int size);
int AdcResourceSet_MessageBox(const AdcResourceSet* set, HWND owner, UINT textId, UINT captionId, UINT flags);
int AdcResourceSet_Warning(const AdcResourceSet* set, HWND owner, UINT textId, UINT flags);
int AdcResourceSet_FormattedWarning(const AdcResourceSet* set, HWND owner, UINT textId, const char* argument);

// Texts of the string table.
enum : UINT {
  ADC_IDS_WARNING = 4001,
  ADC_IDS_ERROR = 4002,
  ADC_IDS_INTERNAL = 4003,
  ADC_IDS_NO_MEMORY = 4004,
  ADC_IDS_NO_NETWORK = 4005,
  ADC_IDS_NO_IP = 4006,
  ADC_IDS_LIST_FAILED = 4101,
  ADC_IDS_ADDRESS_FAILED = 4102,
  ADC_IDS_NOT_FOUND = 4103,
  ADC_IDS_BAD_ADDRESS = 4104,
  ADC_IDS_NO_SELECTION = 4105,
  ADC_IDS_BAD_COMMUNITY = 4106,
};

// Dialog templates.
enum : WORD {
  ADC_IDD_METHOD = 3002,
  ADC_IDD_FOUND = 3003,
  ADC_IDD_ADDRESS = 3004,
  ADC_IDD_DETAILS = 3101,
  ADC_IDD_SEARCHING = 3102,
  ADC_IDD_RETRIEVING = 3103,
  ADC_IDI_WIZARD = 2001,
};

// ---------------------------------------------------------------- dialogs

// The handlers of a dialog object, called by the common dialog procedure.
// hook sees every message first: a non-zero answer ends the handling (its
// *result is the procedure's answer).
struct AdcDialogHandlers {
  BOOL (*hook)(AdcDialog* dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);
  INT_PTR (*init)(AdcDialog* dialog);
  INT_PTR (*command)(AdcDialog* dialog, int id, int code);
  INT_PTR (*notify)(AdcDialog* dialog, NMHDR* header);
  void (*destroy)(AdcDialog* dialog);
};

struct AdcDialog {
  const AdcDialogHandlers* handlers;
  HWND window;  // while the dialog exists
};

// adc_DialogProc: the procedure of every devconfig dialog and page; the
// dialog object comes in WM_INITDIALOG's lParam and lives in DWLP_USER.
INT_PTR CALLBACK adc_DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------- device

struct AdcProgress;

struct AdcDevice {
  AdcResourceSet resources;
  PortBinding port;
  DvqBinding dvq;
  AdcProgress* lingering;
  LONG lingeringCount;
  DVQHandle* selected;  // under lock
  AdcResult lastResult;
  WORD mode;
  char ewsTryAddress[32];
  char portName[256];
  char modelName[256];
  char deviceOid[256];
  int protocol;             // under lock
  char networkAddress[32];  // under lock
  DWORD uiTimeout;
  DWORD findTimeout;
  DWORD findRetries;
  DWORD retrieveTimeout;
  DWORD retrieveRetries;
  char callerCommunity[33];
  BOOL communityGiven;
  char communityInUse[33];
  // The search details of the wizard's first page.
  int searchProtocol;
  char broadcastAddress[32];
  BOOL broadcastSpecified;
  // Guards the selection; a retrieve stores its printer only while its
  // generation is the device's latest.
  CRITICAL_SECTION lock;
  LONG generation;
};

// AdcDevice_Create: a device object with its defaults and bindings; null
// without memory.
AdcDevice* AdcDevice_Create(const char* portLibrary, const char* devquery);
// AdcDevice_Destroy: lingering progress objects (waiting for their
// workers), the selected handle, devquery, the port library, the object.
void AdcDevice_Destroy(AdcDevice* device);
AdcResult AdcDevice_SetAttribute(AdcDevice* device, const char* name, const void* value);
// AdcDevice_MapResult: a devquery result as an AdcResult.
AdcResult AdcDevice_MapResult(int result);
// AdcDevice_Error: error box textId (caption 4002) with flags; sets the
// last result by the text (4003 → 1, 4004 → 6, 4005/4006 → 5) and answers it.
AdcResult AdcDevice_Error(AdcDevice* device, HWND owner, UINT textId, UINT flags);

// Selection.
AdcResult AdcDevice_Select(AdcDevice* device, HWND parent, const char* portName, const char* modelName,
                           const char* deviceOid);
AdcResult AdcDevice_SelectByPort(AdcDevice* device, HWND parent);
AdcResult AdcDevice_SelectByIpPort(AdcDevice* device, HWND parent);
// AdcDevice_RunRetrieve: a retrieve under its progress dialog; true when
// the printer was selected. messageId: the failure message (-1 none).
bool AdcDevice_RunRetrieve(AdcDevice* device, HWND parent, const char* address, int protocol, int messageId);
// AdcDevice_RunSearch: a search into the list box under its progress
// dialog; true when it found printers.
bool AdcDevice_RunSearch(AdcDevice* device, HWND parent, const char* address, int protocol, HWND list);
// AdcDevice_LockSelected: takes the device lock and answers the selected
// handle (null when none); AdcDevice_Unlock gives the lock back.
DVQHandle* AdcDevice_LockSelected(AdcDevice* device);
void AdcDevice_Unlock(AdcDevice* device);

// ---------------------------------------------------------------- wizard

// The search wizard with the parent as owner: the property sheet's answer
// (1 finished with a printer selected, 0 cancelled); -1 when it cannot be
// shown (the last result then says why).
INT_PTR AdcWizard_Run(AdcDevice* device, HWND parent);

// The address edits and the community edit of the wizard's pages. Each
// keeps the last text it accepted and puts it back over a wrong one.
struct AdcIpv4Edit {
  HWND window;  // the dialog holding the four edits
  int firstId;  // the four ids follow each other
  char saved[4][4];
};
struct AdcIpxEdit {
  HWND window;
  int firstId;  // network, then node
  char saved[2][32];
};
struct AdcCommunityEdit {
  HWND window;
  int id;
  char saved[33];
};

// Setup: number-only edits of 3 characters, enabled and empty; an address
// of three dots fills each edit whose part is a number 0-255.
void AdcIpv4Edit_Setup(AdcIpv4Edit* edit, HWND window, int firstId, const char* address);
// EN_UPDATE of control id: true when the edit is one of these.
bool AdcIpv4Edit_Update(AdcIpv4Edit* edit, int id);
// The dotted address, when all four edits hold a number.
bool AdcIpv4Edit_Read(const AdcIpv4Edit* edit, char* address, size_t bytes);
void AdcIpv4Edit_Enable(const AdcIpv4Edit* edit, bool enable);

// Setup: upper-case edits of 8 and 12 characters, enabled and empty.
void AdcIpxEdit_Setup(AdcIpxEdit* edit, HWND window, int firstId);
bool AdcIpxEdit_Update(AdcIpxEdit* edit, int id);
// "network:node", when the network has 8 and the node 12 characters.
bool AdcIpxEdit_Read(const AdcIpxEdit* edit, char* address, size_t bytes);
void AdcIpxEdit_Enable(const AdcIpxEdit* edit, bool enable);

// Setup: 32 characters under the "*" mask, text the saved text.
void AdcCommunityEdit_Setup(AdcCommunityEdit* edit, HWND window, int id, const char* text);
bool AdcCommunityEdit_Update(AdcCommunityEdit* edit, int id);
// The community typed, when every byte is one an SNMP community may hold
// in the ANSI code page; otherwise the saved text (and its mask) is back.
bool AdcCommunityEdit_Read(AdcCommunityEdit* edit, char community[33]);

#define ADC_WIZARD_MAX_PAGES 100

enum AdcPagePosition : int { ADC_PAGE_FIRST = 0, ADC_PAGE_MIDDLE = 1, ADC_PAGE_LAST = 2 };

struct AdcWizard;
struct AdcPageKind;

// One page of the wizard: its template (copied in the caller's language),
// its place among the pages and its moves, its bold title, the state of
// the edits it holds.
struct AdcWizardPage {
  AdcDialog dialog;  // first: the dialog procedure's object
  WORD templateId;
  AdcResourceSet resources;
  AdcWizard* wizard;
  PROPSHEETPAGEW record;  // its template is this page's copy
  int position;
  WORD previousId;
  WORD nextId;
  WORD titleId;
  int titlePoints;
  HWND window;
  const AdcPageKind* kind;
  HFONT titleFont;  // lives as long as the page
  int protocol;     // of the address page
  AdcCommunityEdit community;
  AdcIpv4Edit ipv4;
  AdcIpxEdit ipx;
};

struct AdcWizard {
  PROPSHEETHEADERW header;
  AdcDevice* device;
  bool ipAvailable;
  bool ipxAvailable;
  int count;
  AdcWizardPage* pages[ADC_WIZARD_MAX_PAGES];
  HPROPSHEETPAGE handles[ADC_WIZARD_MAX_PAGES];
};

// What a page does beyond the moves every page shares. activate answers
// PSN_SETACTIVE (0 or the template of the page to show instead); next
// and finish answer whether the wizard may go on.
struct AdcPageKind {
  WORD templateId;
  int position;
  WORD previousId;
  WORD nextId;
  void (*init)(AdcWizardPage* page);
  INT_PTR (*command)(AdcWizardPage* page, int id, int code);
  LRESULT (*activate)(AdcWizardPage* page);
  bool (*next)(AdcWizardPage* page);
  bool (*finish)(AdcWizardPage* page);
};

// The pages in the order they are built: method, found printers, address.
extern const AdcPageKind kAdcPageKinds[3];

// The page of template id among the wizard's pages (null: none), and the
// answer that makes the sheet go there (-1 stays).
AdcWizardPage* AdcWizard_FindPage(const AdcWizard* wizard, WORD templateId);
LRESULT AdcWizard_GoTo(const AdcWizard* wizard, WORD templateId);

// ---------------------------------------------------------------- progress

// Worker results (the progress dialog adds -2 cancelled and -3 time-out).
enum : int {
  ADC_WORK_DONE = 0,
  ADC_WORK_FAILED = -1,
  ADC_WORK_CANCELLED = -2,
  ADC_WORK_TIMEOUT = -3,
  ADC_WORK_NONE_FOUND = -5,
  ADC_WORK_NOT_OPENED = -6,
};

#define ADC_WM_WORKDONE (WM_USER + 1)

struct AdcProgress {
  AdcDialog dialog;  // first: the dialog procedure's object
  WORD dialogId;
  AdcResourceSet resources;
  AdcDevice* device;
  AdcProgress* next;
  CRITICAL_SECTION lock;
  HANDLE thread;
  DWORD threadId;
  BOOL cancel;          // under lock
  BOOL workDone;        // under lock: the worker has its result
  HWND window;          // under lock: the dialog while it exists
  int messageId;
  char address[ADC_PORT_ADDRESS_BYTES];
  int protocol;
  HWND list;  // a search's list box
  // Copies of the device's inputs taken at creation, so a worker that
  // outlives its dialog reads nothing the caller's thread may change.
  WORD mode;
  char deviceOid[256];
  char modelName[256];
  BOOL communityGiven;
  char community[33];
  DWORD uiTimeout;
  DWORD findTimeout;
  DWORD findRetries;
  DWORD retrieveTimeout;
  DWORD retrieveRetries;
  LONG generation;
  DWORD uiThread;
  BOOL timerStarted;
};

// AdcProgress_Create: a progress of dialog 3102 (search) or 3103 (retrieve);
// null without memory.
AdcProgress* AdcProgress_Create(AdcDevice* device, WORD dialogId, const char* address, int protocol);
// AdcProgress_Run: shows the dialog, reports its result, keeps the object
// lingering while its worker runs (else destroys it); true for result 0.
bool AdcProgress_Run(AdcProgress* progress, HWND owner, int messageId);
// AdcProgress_Destroy: the next objects of the chain first, then this one
// after its worker has ended.
void AdcProgress_Destroy(AdcProgress* progress);
// AdcProgress_Cancelled: the cancel flag, read under the lock.
bool AdcProgress_Cancelled(AdcProgress* progress);
// AdcDevice_ReportResult: the message box and last result of a progress result.
void AdcDevice_ReportResult(AdcDevice* device, HWND owner, int messageId, int result);

// The workers, run on the progress's thread.
int AdcDevice_Retrieve(AdcProgress* progress);
int AdcDevice_Search(AdcProgress* progress);
bool AdcDevice_ProbeHostName(AdcProgress* progress, const char* address, int protocol, char host[256]);
