// Page attributes: the colour, tray and paper of a sheet side, the two page
// records of the back end's job block and the page start that carries
// them (or the page-attribute record of a side being stored).
#include <cmath>
#include <cstring>

#include "common/bytes.h"
#include "common/ddd.h"
#include "doc-pages.h"
#include "hbif.h"
#include "ost.h"
#include "pji.h"
#include "pws.h"
#include "wkf.h"

namespace {

constexpr DDMID kInputTrayKey = 0x8002;
constexpr DWORD kPageStarted = 0x0002;
constexpr DWORD kStoresAttributes = 0x8005;
constexpr WORD kNoDeviceCode = 0xFFFF;
constexpr BYTE kCustomPaperCode = 0xFF;

void local_PutFloat(BYTE* at, float v) {
  DWORD bits = 0;
  std::memcpy(&bits, &v, 4);
  cmn_StoreLE32(at, bits);
}

bool local_OutputBegun(const PdevContext* context) { return (context->pageState.pageFlags & kPageStarted) != 0; }

// Millimetres × 10, rounded half up.
LONG local_Tenths(float millimetres) { return static_cast<LONG>(std::floor(millimetres * 10.0f + 0.5f)); }

// A length in 0.1 mm as device pixels, rounded when the remainder's tenth
// digit is above 4.
WORD local_RoundedPixels(LONG length, LONG dpi) {
  int64_t product = static_cast<int64_t>(length) * dpi;
  int64_t pixels = product / 254;
  if ((product % 254) * 10 / 254 > 4) ++pixels;
  return static_cast<WORD>(pixels);
}

LONG local_Option(PdevContext* context, DDMID id) {
  return static_cast<LONG>(doc_ReadOption(pdev_Devmode(context), context->printerData, id));
}

// The tray code of a tray, 1 in place of 0 when option 4360 is 0.
BYTE local_TrayCode(PdevContext* context, SHORT tray) {
  BYTE code = 0;
  doc_GetTrayCode(context, tray, &code);
  if (code == 0 && static_cast<BYTE>(local_Option(context, 4360)) == 0) code = 1;
  return code;
}

const PaperBlock& local_RecordPaper(const PdevContext* context) {
  const PageSetup& page = context->page;
  return page.outputPaper.paperCode == 267 ? page.formPaper : page.outputPaper;
}

int local_SendPageStart(PdevContext* context, DWORD colourCode, BYTE trayCode, BYTE paperCode, float width,
                        float height, BOOL emptySide) {
  if (!local_OutputBegun(context) || !context->writer || !context->output) return -1;
  const DWORD colourClass = context->pageState.colourClass;
  if ((context->pageState.storeFlags & kStoresAttributes) != kStoresAttributes) {
    float size[2] = {width, height};
    if (doc_FillBackendPageRecords(size, context, colourCode, trayCode, paperCode, colourClass) != 0) return -1;
    BYTE block[16];
    cmn_StoreLE32(block, static_cast<DWORD>(local_Tenths(width)));
    cmn_StoreLE32(block + 4, static_cast<DWORD>(local_Tenths(height)));
    local_PutFloat(block + 8, width);
    local_PutFloat(block + 12, height);
    int sent = pws_StartPage(context->writer, colourCode, trayCode, paperCode, block);
    if (sent != 0) return -1;
    // A page the job information cannot take only lacks its item.
    pji_AddPageInfo(context, emptySide);
    return 0;
  }
  // The side is being stored: the page start goes into its record.
  BYTE record[DOC_PAGE_RECORD_BYTES] = {};
  record[0] = static_cast<BYTE>(colourCode);
  record[1] = trayCode;
  record[2] = paperCode;
  local_PutFloat(record + 4, width);
  local_PutFloat(record + 8, height);
  std::memcpy(record + 12, &context->page.outputPaper, sizeof(PaperBlock));
  cmn_StoreLE16(record + 44, static_cast<WORD>(context->pageState.tray));
  cmn_StoreLE32(record + 48, colourClass);
  cmn_StoreLE16(record + 52, context->pageState.sheetSide);
  float size[2] = {width, height};
  if (doc_FillBackendPageRecords(size, context, colourCode, trayCode, paperCode, colourClass) != 0) return -1;
  return ost_WriteRecord(context->output, 0, DOC_PAGE_RECORD_BYTES, record) == 0 ? 0 : -1;
}

}  // namespace

// doc_GetTrayCode: the device code of a tray (its input-tray record under
// key 0x8002, taken as a byte) into *code; the side's tray becomes tray in
// every case. 0, or -1 (code unchanged) without such a record.
int doc_GetTrayCode(PdevContext* context, SHORT tray, BYTE* code) {
  if (!context || !code) return -1;
  context->pageState.tray = static_cast<WORD>(tray);
  DddRecord* record = doc_LookupKeyRecord(context->mainFile, context->linkedFile, kInputTrayKey, tray);
  if (!record) return -1;
  WORD device = 0;
  int found = ddd_GetTrayDeviceCode(record, &device);
  ddd_FreeRecord(&record, -1);
  if (found != DDD_OK) return -1;
  *code = static_cast<BYTE>(device);
  return 0;
}

// doc_GetPaperCode: the device paper code of the form's paper record
// (0xFF when it has none) and the block's size in millimetres. -1 when the
// paper's size records are missing, or differ for a paper with a code.
int doc_GetPaperCode(PdevContext* context, const PaperBlock* paper, BYTE* code, float size[2]) {
  if (!context || !paper || !code || !size) return -1;
  const DddRecord* record = context->physicalForm.paper ? context->physicalForm.paper : context->logicalForm.paper;
  DddSizePair minimum{}, maximum{};
  if (!record || ddd_GetPaperSizeField(record, &minimum) != DDD_OK ||
      ddd_GetPaperMaxSizeField(record, &maximum) != DDD_OK)
    return -1;
  WORD device = ddd_GetDevicePaperCode(record);
  bool variable = (maximum.first != 0 || maximum.second != 0) &&
                  (maximum.first != minimum.first || maximum.second != minimum.second);
  if (variable && device != kNoDeviceCode) return -1;
  *code = device == kNoDeviceCode ? kCustomPaperCode : static_cast<BYTE>(device);
  size[0] = static_cast<float>(paper->width) * 0.1f;
  size[1] = static_cast<float>(paper->height) * 0.1f;
  return 0;
}

// doc_FillBackendPageRecords: page records A and B of the job block (and
// the centred offsets behind B) for the page start. size: the paper in
// millimetres. 0, or -1 when the feed direction cannot be read.
int doc_FillBackendPageRecords(const float size[2], PdevContext* context, DWORD colourCode, BYTE trayCode,
                               BYTE paperCode, DWORD colourClass) {
  if (!context || !size || !context->output || !context->output->backend) return -1;
  BackendJobBlock* block = context->output->backend;
  const int feed = doc_GetFeedTurned(context);
  if (feed < 0) return -1;  // never a "turned" value, never into record A
  BYTE* a = block->pageRecordA;
  BYTE* b = block->pageRecordB;
  std::memset(a, 0, sizeof block->pageRecordA);
  std::memset(b, 0, sizeof block->pageRecordB);
  cmn_StoreLE32(a, sizeof block->pageRecordA);
  cmn_StoreLE32(b, sizeof block->pageRecordB);
  cmn_StoreLE16(a + 4, static_cast<WORD>(feed));
  cmn_StoreLE16(b + 10, 1);

  const bool fixedMonochrome = local_Option(context, 270) == 1;
  const bool monochromeByCode = !fixedMonochrome && colourCode == 1;
  cmn_StoreLE16(b + 4, fixedMonochrome || monochromeByCode ? 1 : 2);
  // The word at 54 of the printer information lies inside its companion
  // path: written only while the path ends before it.
  if (block->printerInfo && !fixedMonochrome) {
    const BYTE* path = block->printerInfo + 8;
    size_t length = 0;
    while (length < 46 && path[length]) ++length;
    if (length <= 45) cmn_StoreLE16(block->printerInfo + 54, monochromeByCode ? 4 : 0);
  }

  const PaperBlock& paper = local_RecordPaper(context);
  const LONG dx = context->page.resolutionX ? context->page.resolutionX : 600;
  const LONG dy = context->page.resolutionY ? context->page.resolutionY : 600;
  local_PutFloat(a + 8, static_cast<float>(paper.centredLeft) * static_cast<float>(dx) / 254.0f);
  local_PutFloat(a + 12, static_cast<float>(paper.centredTop) * static_cast<float>(dy) / 254.0f);
  cmn_StoreLE16(a + 6, paperCode);
  if (paperCode == kCustomPaperCode) {
    cmn_StoreLE32(a + 16, static_cast<DWORD>(local_Tenths(size[0])));
    cmn_StoreLE32(a + 20, static_cast<DWORD>(local_Tenths(size[1])));
    cmn_StoreLE16(a + 24, 2);
  }
  cmn_StoreLE16(a + 26, trayCode);
  cmn_StoreLE16(a + 28, static_cast<WORD>(local_Option(context, 266)));
  cmn_StoreLE16(a + 30, colourClass == 0 ? 1 : 0);
  const DWORD duplexKind = context->page.duplexKind;
  if (duplexKind == 1 || duplexKind == 2 || context->job.booklet)
    cmn_StoreLE16(a + 34, static_cast<WORD>(context->pageState.sheetSide + 1));
  local_PutFloat(a + 36, static_cast<float>(paper.printableWidth) * static_cast<float>(dx) / 254.0f);
  local_PutFloat(a + 40, static_cast<float>(paper.printableHeight) * static_cast<float>(dy) / 254.0f);

  cmn_StoreLE16(b + 6, local_RoundedPixels(paper.width, dx));
  cmn_StoreLE16(b + 8, local_RoundedPixels(paper.height, dy));
  local_PutFloat(b + 12, static_cast<float>(paper.width) * static_cast<float>(dx) / 254.0f);
  local_PutFloat(b + 16, static_cast<float>(paper.height) * static_cast<float>(dy) / 254.0f);
  block->centredOffsets[0] = paper.centredLeft;
  block->centredOffsets[1] = paper.centredTop;
  return 0;
}

// doc_SendPageStart: the page start of the side with its attributes, or
// its page-attribute record while the side is stored. 0, or -1.
int doc_SendPageStart(PdevContext* context, DWORD colourCode, BYTE trayCode, BYTE paperCode, float width,
                      float height) {
  if (!context) return -1;
  return local_SendPageStart(context, colourCode, trayCode, paperCode, width, height, FALSE);
}

// doc_SendPageAttributes: the attributes of a sheet side at its setup.
// 0, or -1 (the output has not begun, an unknown colour mode, no paper).
int doc_SendPageAttributes(PdevContext* context) {
  if (!context || !local_OutputBegun(context)) return -1;
  const JobSettings& job = context->job;
  if (job.bannerPage) {
    const DWORD pages = context->page.pagesPerSheet;
    const bool landscape = context->page.landscape != 0;
    bool value = pages == 2 || pages == 8 || pages == 32 ? landscape : !landscape;
    doc_WriterHookNotify(context, value ? 1 : 0);
  }
  DWORD colourCode;
  if (job.colourMode == 2) colourCode = 2;
  else if (job.colourMode == 1) colourCode = 1;
  else if (job.colourMode != 0) colourCode = 3;
  else if (context->pageState.pageColourMode <= 1) colourCode = 1;
  else if (context->pageState.pageColourMode == 2) colourCode = 2;
  else return -1;
  context->pageState.colourClass = 2;
  BYTE tray = local_TrayCode(context, context->page.tray);
  BYTE paper = 0;
  float size[2] = {};
  if (doc_GetPaperCode(context, &context->page.outputPaper, &paper, size) != 0) return -1;
  return doc_SendPageStart(context, colourCode, tray, paper, size[0], size[1]);
}

// doc_SendInsertAttributes: the attributes of an inserted empty side from
// tray. 0, or -1.
int doc_SendInsertAttributes(PdevContext* context, SHORT tray) {
  if (!context || !local_OutputBegun(context)) return -1;
  const DWORD colourCode = context->job.colourMode != 0 ? 3 : 1;
  const DWORD version = static_cast<DWORD>(local_Option(context, 8205));
  context->pageState.colourClass = version < 0x1020000 ? 1 : 0;
  BYTE trayCode = local_TrayCode(context, tray);
  BYTE paper = 0;
  float size[2] = {};
  if (doc_GetPaperCode(context, &context->page.outputPaper, &paper, size) != 0) return -1;
  return local_SendPageStart(context, colourCode, trayCode, paper, size[0], size[1], TRUE);
}
