// The graphics module's device context and the records it embeds, with the
// operations of the graphics entry points, the device information and the
// paper forms that the other files of the module call.
#pragma once

#include <cstddef>

#include "common/ddd.h"
#include "common/ddm-types.h"
#include "common/session.h"
#include "platform/platform.h"

// ------------------------------------------------------------------ constants

// "QRND", first character in the most significant byte, at both ends.
constexpr DWORD PDEV_TAG = 0x51524E44u;
constexpr DWORD PDEV_SETTINGS_BYTES = 5456;
constexpr DWORD PDEV_DEVMODE_BYTES = 1568;
constexpr DWORD PDEV_PRINTERDATA_BYTES = 5312;

// Entry flags.
constexpr DWORD PDEV_DOC_STARTED = 0x4;
constexpr DWORD PDEV_DOC_FAILED = 0x8;
constexpr DWORD PDEV_PAGE_OPENED = 0x4000;
constexpr DWORD PDEV_PAGE_STARTED = 0x8000;
constexpr DWORD PDEV_RESET_IN_DOC = 0x100000;

// Hooks of the device surface.
constexpr FLONG PDEV_SURFACE_HOOKS = 0x24EB;

// Page flags of the page state.
constexpr DWORD DOC_PAGE_DOC_OPEN = 0x0001;
constexpr DWORD DOC_PAGE_OUTPUT_BEGUN = 0x0002;
constexpr DWORD DOC_PAGE_BODY_BEGUN = 0x0008;
constexpr DWORD DOC_PAGE_RESET = 0x0040;
constexpr DWORD DOC_PAGE_ABORTED = 0x8000;

// Byte offsets of the public devmode fields in the settings.
constexpr size_t DMO_SIZE = 68;
constexpr size_t DMO_DRIVER_EXTRA = 70;
constexpr size_t DMO_FIELDS = 72;
constexpr size_t DMO_ORIENTATION = 76;
constexpr size_t DMO_PAPER_SIZE = 78;
constexpr size_t DMO_PAPER_LENGTH = 80;
constexpr size_t DMO_PAPER_WIDTH = 82;
constexpr size_t DMO_SCALE = 84;
constexpr size_t DMO_COPIES = 86;
constexpr size_t DMO_DEFAULT_SOURCE = 88;
constexpr size_t DMO_PRINT_QUALITY = 90;
constexpr size_t DMO_COLOR = 92;
constexpr size_t DMO_DUPLEX = 94;
constexpr size_t DMO_Y_RESOLUTION = 96;
constexpr size_t DMO_FORM_NAME = 102;
// The 49-byte text field that a reset carries over.
constexpr size_t DMO_CARRIED_TEXT = 693;
constexpr size_t DMO_CARRIED_TEXT_BYTES = 49;

// -------------------------------------------------------------- job records

// Opaque job objects of the output and drawing code.
struct OutputStream;
struct PdlWriterState;
struct ImageQueue;
struct ColourContext;
struct ColourResultCell;
struct WorkFile;
struct RotateBuffer;
struct PjlHeaderBlock;
struct PjlJobInfoRecord;
struct StampTextBlock;

// Colours met on a sheet side (76 bytes, stored as is in work files).
struct PageColorSet {
  DWORD valid;
  WORD count;
  WORD limit;
  DWORD whiteMode;
  DWORD slots[16];
};
static_assert(sizeof(PageColorSet) == 76);

// Document and page flags, counters and the page colour state.
struct PageState {
  DWORD pageFlags;
  DWORD storeFlags;
  DWORD pageColourMode;
  PageColorSet colours;
  WORD sheetCount;
  WORD sideIndex;
  WORD logicalPageCount;
  WORD cellIndex;
  WORD sheetSide;
  WORD firstStoredSide;
  WORD storedSides;
  DWORD watermarkDrawing;
  DWORD jobCommentTime;
  DWORD stampDrawing;
  DWORD pageRotation;
  DWORD noDevicePaper;
  WORD replayColourCode;
  WORD tray;
  DWORD colourClass;
  DWORD overlayUnclipped;
  WORD sideCounter;
  DWORD replayPass;
  DWORD sideDrawn;  // 1 once a drawing call reached the current side
};

// A paper and its printable area, in 0.1 mm (32 bytes, also in work files).
struct PaperBlock {
  SHORT paperCode;
  SHORT width;
  SHORT height;
  SHORT printableWidth;
  SHORT printableHeight;
  SHORT centredLeft;
  SHORT centredTop;
  SHORT zero1;
  SHORT zero2;
  SHORT marginLeft;
  SHORT marginRight;
  SHORT marginTop;
  SHORT marginBottom;
  SHORT pad;
  DWORD flag;
};
static_assert(sizeof(PaperBlock) == 32);

// The job kind, read from the settings at the start of the document.
struct JobSettings {
  DWORD settingsVersion;
  SHORT osMajor;
  SHORT osMinor;
  DWORD colourMode;
  DWORD nearGray;
  DWORD collectPageColours;
  WORD colourLimit;
  DWORD whiteSkip;
  SHORT sidesPerSheet;
  WORD pagesPerSheet;
  DWORD specialOutput;
  DWORD dropBlankPages;
  DWORD poster;
  SHORT posterColumns;
  SHORT posterRows;
  DWORD posterGuides;
  DWORD booklet;
  DWORD bookletBinding;
  DWORD sheetsPerSubBooklet;
  DWORD bookletOrderVariant;
  DWORD separateCover;
  DWORD bookletStapling;
  DWORD watermarkUnclipped;
  DWORD watermarkClipped;
  DWORD watermarkOption;
  DWORD watermarkMode;
  DWORD samePaper;
  DWORD perPagePaper;
  DWORD fontSubstitution;
  LONG graphicsModeA;
  LONG graphicsModeB;
  DWORD formRegistration;
  DWORD formOverlay;
  DWORD bannerMode;
  DWORD insertOptions;
  SHORT insertValues[6];
  DWORD imageRotation;
  SHORT finishingCodes[2];
  DWORD fullPage;
  DWORD escapeMargins;
  SHORT copies;
  DWORD storePages;
  DWORD driverCollation;
  DWORD reversedCollation;
  DWORD duplexStoring;
  DWORD escapeEnabledOption;
  SHORT bannerTray;
  SHORT firstSideTray;
  DWORD bannerPage;
  DWORD documentEvents;
  DWORD monochromeCapable;  // feature bit 18: the job header's attribute form
  DWORD collate;
  DWORD option1320;
  DWORD jobType;
  DWORD option1313Kind;
  DWORD escapeValues[2];
  DWORD backCover;
  DWORD insertSheets;
  SHORT backCoverTray;
  SHORT insertSheetTray;
  SHORT insertSheetPages[20];
  // Kept with the job settings in the context.
  WCHAR documentName[261];
  WCHAR outputName[261];
  DWORD jobDataLock;
  DWORD documentEventValue;
};

// The paper and the page layout of the job, lengths in 0.1 mm.
struct PageSetup {
  PaperBlock formPaper;
  DWORD landscape;
  PaperBlock outputPaper;
  DWORD bindingEdgeKind;
  DWORD duplexKind;
  DWORD gutterSide;
  SHORT gutterFront;
  SHORT gutterBack;
  DWORD zoom;
  WORD zoomPercent;
  DWORD fitToPaper;
  SHORT tray;
  DWORD nupOrder;
  DWORD pagesPerSheet;
  DWORD gridTurned;
  SHORT gridColumns;
  SHORT gridRows;
  DWORD pageLandscape;
  DWORD sheetLandscape;
  WORD resolutionX;
  WORD resolutionY;
  DWORD bookletCoverOption;
  DWORD bookletOption1292;
  DWORD bookletCoverValue;
  DWORD bookletFoldKind;
  SHORT posterColumns;
  SHORT posterRows;
  DWORD pagePosition;
  SHORT escapePaperValues[5];
  DWORD imageShiftKind;
  SHORT imageShiftX;
  SHORT imageShiftY;
};

// Fax options read at the start of a fax document.
struct FaxOptions {
  DWORD coverPageOnly;
  DWORD coverSheet;
  DWORD coverKind;
  WORD recipientCount;
  DWORD replayPerRecipient;
  DWORD option1800;
  PaperBlock coverPaper;  // kept at the start of a job replayed per recipient
  BYTE coverPaperCode;
  float coverPaperSize[2];  // millimetres
};

struct FaxState {
  void* sendList;  // the fax send list of the document
  DWORD faxJob;    // 1 for a fax model
  FaxOptions options;
};

// The application-escape protocol of one context (68 bytes).
struct EscapeState {
  DWORD enabled;
  DWORD settingsVersion;
  DWORD setting4103;
  DWORD colourDevice;
  WORD lastSequenceId;
  WORD currentSequenceId;
  DWORD sequenceTotal;
  DWORD sequenceReceived;
  SHORT pagesPerSheetOverride;
  SHORT orderOverride;
  SHORT override294;
  SHORT override321;
  SHORT override296;
  SHORT duplexOverride;
  WORD colourMode;
  DWORD colourModeActive;
  DWORD overridesApplied;
  WORD saved[5];
  SHORT savedDuplex;
  WORD saved270;
};
static_assert(sizeof(EscapeState) == 68);

// The clip cache of the path code; its layout belongs to that code.
struct ClipPathCache {
  DWORD kind;
  RECTL rect;
  void* path;
  DWORD size;
  DWORD count;
};

// The part of the device-font tables that a reset carries over (24 bytes
// on a 64-bit build: three tables of the font module).
struct DeviceFontCarry {
  void* glyphSets;
  void* widthTables;
  void* kernTables;
};

struct DeviceFontTables {
  void* records;
  DWORD count;
  WCHAR* fontSubList;
  DeviceFontCarry carry;
};

// ------------------------------------------------------------ form geometry

// A paper in units of 1/18432 inch.
struct FormGeometry {
  WCHAR name[32];
  BYTE spare[32];
  LONG imageLeft;
  LONG imageTop;
  LONG imageRight;
  LONG imageBottom;
  LONG paperWidth;
  LONG paperLength;
  DWORD landscape;
  DWORD fromDefaultPaper;
  DddRecord* paper;  // owned; freed with the context
  DWORD reserved;
};

// --------------------------------------------------------------- the context

struct PdevContext {
  DWORD tag;
  alignas(8) BYTE settings[PDEV_SETTINGS_BYTES];
  PrinterDataBuffer* printerData;
  HANDLE heap;
  HANDLE printer;
  DWORD logicalResolution;
  DWORD copies;
  HDEV engineDevice;
  HSURF surface;
  HPALETTE palette;
  DWORD entryFlags;
  FormGeometry logicalForm;
  FormGeometry physicalForm;
  DddFile* mainFile;
  DddFile* linkedFile;
  DeviceFontTables fonts;
  OutputStream* output;
  JobSettings job;
  PageSetup page;
  PageState pageState;
  StampTextBlock* stampTexts;
  FaxState fax;
  DWORD documentEventFlag;
  EscapeState escape;
  PjlJobInfoRecord* jobInfo;
  PdlWriterState* writer;
  ImageQueue* imageQueue;
  ColourContext* colour;
  ColourResultCell* colourResult;
  WorkFile* spillFile;
  DWORD jobId;
  DWORD jobMonitor;
  DWORD imageCounters[2];
  RotateBuffer* rotate;
  PjlHeaderBlock* jobAttributes;
  alignas(8) BYTE savedSettings[PDEV_SETTINGS_BYTES];
  BYTE callerBlock502C[2112];
  DWORD callerBlockSize;
  void* callerBlock;
  void* extraBuffer;
  ClipPathCache clipCache;
  // The settings session of the printer the paper-feed question opened,
  // kept for the pages after it while the printer stays the same.
  DdmSession* feedSession;
  HANDLE feedPrinter;
  HANDLE outputTarget;    // the printer handle the document's output starts on
  DWORD outputNameFlags;  // the output flag word handed to the stream; keeps the tail tag last
  DWORD tailTag;
};
static_assert(offsetof(PdevContext, tailTag) + sizeof(DWORD) == sizeof(PdevContext));

inline DriverDevmode* pdev_Devmode(PdevContext* context) {
  return reinterpret_cast<DriverDevmode*>(context->settings);
}

// Little-endian fields of the settings bytes.
SHORT pdev_GetDmShort(const PdevContext* context, size_t offset);
void pdev_SetDmShort(PdevContext* context, size_t offset, SHORT value);
DWORD pdev_GetDmDword(const PdevContext* context, size_t offset);

// ------------------------------------------------------------- process state

// The driver-data lock and the device-font lock.
CRITICAL_SECTION* gfx_DriverDataLock(void);

// ------------------------------------------------------------ device context

BOOL pdev_IsValid(const PdevContext* context);
// The context whose handle a surface carries (null when none).
PdevContext* pdev_FromSurface(SURFOBJ* surface);

DHPDEV pdev_EnablePdev(DEVMODEW* devmode, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns,
                       ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV device,
                       LPWSTR deviceName, HANDLE printer);
void pdev_CompletePdev(DHPDEV pdev, HDEV device);
BOOL pdev_ResetPdev(DHPDEV oldPdev, DHPDEV newPdev);
void pdev_DisablePdev(DHPDEV pdev);
HSURF pdev_EnableSurface(DHPDEV pdev);
void pdev_DisableSurface(DHPDEV pdev);
BOOL pdev_StartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
BOOL pdev_StartPage(SURFOBJ* surface);
BOOL pdev_SendPage(SURFOBJ* surface);
BOOL pdev_EndDoc(SURFOBJ* surface, FLONG flags);
int pdev_GetJobOwnerName(const DWORD* jobRecord, HANDLE printer, WCHAR* buffer);
void pdev_Free(PdevContext* context);

// -------------------------------------------------------- device information

ULONG len_UnitsToPixels(ULONG length, ULONG resolution);
LONG len_MicronsToUnits(LONG microns);
LONG len_UnitsToMicrons(ULONG length);
WORD pdev_GetOption16(PdevContext* context, DDMID id);
DWORD pdev_GetOption32(PdevContext* context, DDMID id);
ULONG_PTR pdev_GetOptionIfRead(PdevContext* context, DDMID id);
LONG pdev_GetEffective(PdevContext* context, DDMID id);
ULONG pdev_HalftoneSize(ULONG xResolution, ULONG yResolution, BOOL reduce);
const COLORINFO& pdev_ColorInfo(void);
BOOL pdev_FillGdiInfo(PdevContext* context, const BYTE* marginBlock, ULONG size, void* gdiInfo);
BOOL pdev_FillDevInfo(PdevContext* context, ULONG size, void* devInfo);
// The scale of the settings as the computations use it (0 or less: 100).
LONG pdev_EffectiveScale(const PdevContext* context);

// ------------------------------------------------------------ escape state

int esc_InitState(PdevContext* context);

// --------------------------------------------------------------------- forms

constexpr int SPL_GEO_OK = 1;
constexpr int SPL_GEO_NOT_FOUND = 2;
constexpr int SPL_GEO_SPOOLER = 3;
constexpr int SPL_GEO_BAD = 10;

int spl_GetFormGeometry(HANDLE printer, const WCHAR* name, DWORD index, SHORT out[6]);
DWORD spl_FindBuiltinFormByName(HANDLE printer, const WCHAR* name);
int spl_GetFormByIndex(HANDLE printer, DWORD index, BYTE** out);
int spl_GetForm(HANDLE printer, const WCHAR* name, FORM_INFO_1W** out);

int pdev_FindPaperByName(DddFile* main, DddFile* linked, const FormGeometry* form, DddRecord** out);
int pdev_FindPaperByCode(DddFile* main, DddFile* linked, DWORD code, DddRecord** out);
int pdev_FindPaperBySize(DddFile* main, DddFile* linked, LONG width, LONG length, DddRecord** out);
int pdev_FindDefaultPaper(DddFile* main, DddFile* linked, DddRecord** out);
BOOL pdev_IsCustomSizePaper(const DddRecord* record);
BOOL pdev_PaperRangeContains(const DddRecord* record, LONG width, LONG length);
BOOL pdev_PaperSmallerThan(const DddRecord* record, LONG width, LONG length);
BOOL pdev_HasDevicePaperCode(const DddRecord* record);
BOOL pdev_GetPaperMargins(const DddRecord* record, BOOL fullPage, DddSizePair* leftTop, DddSizePair* rightBottom);
BOOL pdev_FillFormFromPaper(DddRecord* record, FormGeometry* form, BOOL fullPage);
BOOL pdev_FillMarginsForSize(FormGeometry* form, SHORT width, SHORT length, const DddRecord* record, BOOL fullPage);
BOOL pdev_FillMarginsAligned(SHORT length, SHORT width, PdevContext* context, FormGeometry* form);
BOOL pdev_FillFromDefaultPaper(FormGeometry* form, PdevContext* context);
BOOL pdev_ResolveForms(PdevContext* context);
BOOL pdev_ResolveLogicalForm(FormGeometry* form, PdevContext* context);
BOOL pdev_ResolvePhysicalForm(PdevContext* context, FormGeometry* logical, FormGeometry* physical);
void pdev_FixFormName(PdevContext* context, FormGeometry* form);
void pdev_TurnForm(PdevContext* context, FormGeometry* form);
void pdev_FreeFormPaper(FormGeometry* form);
