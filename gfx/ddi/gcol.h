// Colour detection (the gray tests, the image scans, the page colour set,
// the job's detection result cell) and the colour pipeline's context.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "common/clr.h"
#include "icc.h"
#include "pdev.h"

// Detection results.
constexpr int GCOL_COLOUR = 1;
constexpr int GCOL_GRAY = 2;
constexpr int GCOL_NEAR_GRAY = 3;
constexpr int GCOL_NOT_TESTED = 4;

// Scan tests.
constexpr int GCOL_TEST_EXACT = 1;
constexpr int GCOL_TEST_NEAR = 2;

// Pixel formats of the detection.
constexpr DWORD GCOL_FORMAT_RGB = 4;
constexpr DWORD GCOL_FORMAT_INDEXED = 11;

// Near-gray tolerance by quarter of the brightness scale.
constexpr std::array<int, 4> GrayToleranceTable = {5, 5, 5, 2};

// The last detection result of the job.
struct ColourResultCell {
  DWORD result;
};

// Page colour set limits and layout.
constexpr WORD PCS_MAX_LIMIT = 15;
constexpr size_t PCS_SLOTS = 16;
constexpr size_t PCS_BYTES = 76;
constexpr DWORD PCS_WHITE = 0xFFFFFF;

int gcol_IsEqualGray(BYTE a, BYTE b, BYTE c);
int gcol_IsNearGray(BYTE b0, BYTE b1, BYTE b2);
int gcol_ScanRgb(const BYTE* pixels, DWORD width, DWORD height, int test);
int gcol_ScanIndexed(const BYTE* pixels, DWORD width, DWORD height, const BYTE* palette, DWORD paletteCount,
                     DWORD bits, int test);
int gcol_DetectColour(ColourResultCell* cell, PageColorSet* set, PdevContext* context, const BYTE* pixels,
                      DWORD width, DWORD height, const BYTE* palette, DWORD paletteCount, DWORD format,
                      DWORD bits);
// One colour of three bytes (blue, green, red) through the detection of the context's page.
int gcol_DetectPixel(PdevContext* context, const BYTE* pixel);
int gcol_CreateResultCell(ColourResultCell** out);
int gcol_FreeResultCell(ColourResultCell** cell);

int pcs_Init(PageColorSet* set, DWORD valid, WORD limit, DWORD whiteMode);
void pcs_Invalidate(PageColorSet* set);
int pcs_AddColor(PageColorSet* set, DWORD colour);
int pcs_ScanBitmap(PageColorSet* set, const BYTE* pixels, DWORD width, DWORD height, DWORD bits, BOOL rgbPalette,
                   const BYTE* palette, DWORD paletteCount);
int pcs_Merge(PageColorSet* target, const PageColorSet* source);
int pcs_GetPageModeCode(const PageColorSet* set, DWORD colourMode, DWORD* code);
// The set's 76 little-endian bytes, as work files hold them.
int pcs_ToBytes(const PageColorSet* set, std::span<std::byte> out);
int pcs_FromBytes(std::span<const std::byte> bytes, PageColorSet* set);

// Page and job state the detection and the colour pipeline ask about.
int doc_IsPageColourSettled(PdevContext* context);
int doc_UseExactGrayTest(PdevContext* context);
int doc_MarkPageColour(PdevContext* context);
int doc_IsWatermarkDrawing(PdevContext* context);

// ------------------------------------------------------- colour pipeline

struct ImageQueue;
struct QceContext;  // colorbridge's context, opaque here

// Option flags of a colour context.
constexpr WORD GCOL_OPT_TEXT_MATRIX = 0x001;
constexpr WORD GCOL_OPT_TEXT_GRAY = 0x002;
constexpr WORD GCOL_OPT_GRAPHICS_MATRIX = 0x004;
constexpr WORD GCOL_OPT_GRAPHICS_GRAY = 0x008;
constexpr WORD GCOL_OPT_IMAGE_MATRIX = 0x010;
constexpr WORD GCOL_OPT_COMMON_MATRIX = 0x020;
constexpr WORD GCOL_OPT_COMMON_GRAY = 0x040;
constexpr WORD GCOL_OPT_TABLE = 0x080;
constexpr WORD GCOL_OPT_ICC1 = 0x100;
constexpr WORD GCOL_OPT_ICC2 = 0x200;
constexpr WORD GCOL_OPT_ENHANCE = 0x400;

// Steps of the step words.
constexpr WORD GCOL_STEP_GRAY = 0x01;
constexpr WORD GCOL_STEP_MATRIX = 0x02;
constexpr WORD GCOL_STEP_GRAY_ADJUST = 0x04;
constexpr WORD GCOL_STEP_TABLE = 0x08;
constexpr WORD GCOL_STEP_ICC = 0x10;
constexpr WORD GCOL_STEP_BLACK_OR_INVERT = 0x20;
// In the image word: images are being deferred.
constexpr WORD GCOL_IMAGE_DEFERRING = 0x100;

// Band test results.
constexpr int GCOL_BAND_NEW_PICTURE = 6;
constexpr int GCOL_BAND_CONTINUES = 7;
constexpr int GCOL_BAND_NOT_TRUE_COLOUR = 8;

// Results of the enhancement run.
constexpr int GCOL_ENHANCE_NO_MEMORY = -2;
constexpr int GCOL_ENHANCE_FAILED = -6;

// The seven colorbridge exports the pipeline binds.
typedef QceContext* (*GCOL_QCE_LOAD)(const WCHAR* libraryPath);
typedef SHORT (*GCOL_QCE_FREE)(QceContext* context);
typedef SHORT (*GCOL_QCE_BEGIN)(QceContext* context, WORD mode);
typedef SHORT (*GCOL_QCE_PARAM)(QceContext* context, const BYTE* pixels, WORD width, WORD height);
typedef SHORT (*GCOL_QCE_END)(QceContext* context);
typedef SHORT (*GCOL_QCE_DELETE)(QceContext* context);
typedef SHORT (*GCOL_QCE_CONVERT)(QceContext* context, const BYTE* source, BYTE* target, WORD width, WORD height);

struct ColourBridgeBinding {
  HMODULE module;
  GCOL_QCE_LOAD load;
  GCOL_QCE_FREE release;
  GCOL_QCE_BEGIN begin;
  GCOL_QCE_PARAM param;
  GCOL_QCE_END end;
  GCOL_QCE_DELETE remove;
  GCOL_QCE_CONVERT convert;
};

// One job's colour pipeline.
struct ColourContext {
  WORD options;
  WORD textSteps;
  WORD graphicsSteps;
  WORD imageSteps;
  ColourTransform* tableA;  // shares transforms[0] with icc1
  ColourTransform* icc1;
  ColourTransform* icc2;
  ColourMatrix* textMatrix;
  ColourMatrix* graphicsMatrix;
  ColourMatrix* imageMatrix;
  GrayAdjust* textGray;
  GrayAdjust* graphicsGray;
  QceContext* qce;
  ColourTransform transforms[2];
  ColourMatrix matrices[3];
  GrayAdjust grays[2];
  ColourBridgeBinding bridge;
  BYTE enhancementMode;
};

int gcol_LoadColourBridge(ColourContext* context, const WCHAR* bridgePath, const WCHAR* libraryPath);
int gcol_BindColourBridge(ColourContext* context, HANDLE printer);
void gcol_ReleaseColourBridge(ColourContext* context);
int gcol_BandTest(ImageQueue* queue, DWORD bits, DWORD ropKind, DWORD operation, WORD sourceKind, DWORD width,
                  DWORD height);
int gcol_GetImageDisposition(const ColourContext* context);
int gcol_RunQueuedEnhancement(ColourContext* context, ImageQueue* queue, int final);

// Where the pipeline reads the job's settings.
struct ColourSettingsSource {
  DriverDevmode* devmode;
  PrinterDataBuffer* printerData;
};

// Colour kinds of gcol_ConvertColour.
constexpr int GCOL_KIND_TEXT = 0;
constexpr int GCOL_KIND_GRAPHICS = 1;

// What the step selection of a text or graphics colour depends on.
struct ColourStepInputs {
  int kind;            // GCOL_KIND_*
  LONG colourMode;     // ColorMode (setting 270)
  LONG blackSetting;   // setting 1326 (text) or 1327 (graphics)
  LONG grayCheck;      // setting 454
  BOOL isGray;         // the colour is gray
  BOOL watermark;      // the watermark is being drawn
};

int gcol_ReadSetting(const ColourSettingsSource* settings, WORD id, LONG* value);
WORD gcol_SelectSteps(const ColourContext* context, const ColourStepInputs* inputs);
int gcol_ApplyColourSteps(const ColourContext* context, int kind, WORD steps, const BYTE* source, BYTE* target,
                          size_t pixels);
int gcol_ConvertColour(ColourContext* context, ColourResultCell* cell, PdevContext* device,
                       const ColourSettingsSource* settings, const BYTE* source, BYTE* target, DWORD width,
                       DWORD height, int kind, BOOL useCached);
int gcol_ConvertImage(ColourContext* context, const BYTE* pixels, BYTE* output, DWORD width, DWORD height,
                      const BYTE* palette, BYTE* outputPalette, DWORD paletteCount, DWORD format, DWORD bits,
                      BOOL blackAndWhitePalette);
int gcol_PrepareImage(ColourContext* context, ImageQueue* queue, const ColourSettingsSource* settings,
                      PdevContext* device, DWORD width, DWORD height, DWORD bits, DWORD ropKind, DWORD operation,
                      WORD sourceKind);

// The colour settings of a job, as gcol_ReadOptions reads them.
constexpr size_t GCOL_PROFILE_CHARS = 260;
struct ColourOptions {
  SHORT adjust[4][3];  // (brightness, saturation, contrast) for text, graphics, images, all
  LONG temperature;    // kelvin
  LONG gammaTenths;
  WCHAR profile1[GCOL_PROFILE_CHARS];  // setting 1832
  WCHAR profile2[GCOL_PROFILE_CHARS];  // setting 1833
  BOOL profile2IsProfile1;             // setting 1305
};

// Rows of ColourOptions::adjust.
constexpr int GCOL_ADJUST_TEXT = 0;
constexpr int GCOL_ADJUST_GRAPHICS = 1;
constexpr int GCOL_ADJUST_IMAGE = 2;
constexpr int GCOL_ADJUST_COMMON = 3;

// Results of the binding: a profile that did not load.
constexpr int GCOL_PROFILE1_FAILED = -3;
constexpr int GCOL_PROFILE2_FAILED = -4;

extern const std::array<int, 6> ColourTemperatureTable;
extern const std::array<int, 10> GammaTable;

int gcol_ReadOptions(const ColourSettingsSource* settings, ColourOptions* options, WORD* flags,
                     BYTE* enhancementMode);
int gcol_BindEnhancer(ColourContext* context, const ColourOptions* options, HANDLE printer);
int gcol_CreateContext(ColourContext** out, const ColourSettingsSource* settings, HMODULE resources,
                       HANDLE printer);
int gcol_DestroyContext(ColourContext* context);
