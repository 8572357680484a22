// The paper blocks of the page set-up: the paper of the current form and
// the paper that the job prints on, in 0.1 mm.
#include <utility>

#include "doc.h"

namespace {

SHORT local_Units(LONG length) { return static_cast<SHORT>(doc_FormToPaperUnits(static_cast<DWORD>(length))); }

// Sizes of a form; the printable sizes are the imageable extents.
void local_Sizes(const FormGeometry& form, PaperBlock* paper) {
  paper->width = local_Units(form.paperWidth);
  paper->height = local_Units(form.paperLength);
  paper->printableWidth = local_Units(form.imageRight - form.imageLeft);
  paper->printableHeight = local_Units(form.imageBottom - form.imageTop);
}

void local_Centre(PaperBlock* paper) {
  paper->centredLeft = static_cast<SHORT>((paper->width - paper->printableWidth + 1) / 2);
  paper->centredTop = static_cast<SHORT>((paper->height - paper->printableHeight + 1) / 2);
  paper->zero1 = 0;
  paper->zero2 = 0;
}

void local_FullPage(PaperBlock* paper) {
  paper->centredLeft = 0;
  paper->centredTop = 0;
  paper->printableWidth = paper->width;
  paper->printableHeight = paper->height;
}

}  // namespace

// doc_FormToPaperUnits: a length of 1/18432 inch (taken as unsigned) in
// 0.1 mm, rounded to the nearest unit.
LONG doc_FormToPaperUnits(DWORD value) {
  return static_cast<LONG>((static_cast<double>(value) * 254.0 + 9216.0) / 18432.0);
}

// doc_ReadFormPaper: the paper block of the logical form, its landscape flag
// and whether its paper record lacks a device code. The paper code is the
// one escape 0x5010 stored, else the code of the form's paper record.
// 0, or -1 for a missing argument or a dmOrientation other than 1 or 2.
int doc_ReadFormPaper(PdevContext* context, DriverDevmode* devmode, PaperBlock* paper, DWORD* landscape,
                      DWORD* noDeviceCode) {
  if (!context || !devmode || !paper || !landscape || !noDeviceCode) return -1;
  const FormGeometry& form = context->logicalForm;
  // Without a stored code the form keeps its record's code, the one the
  // output paper carries: an unchanged paper is then never a paper change.
  const SHORT stored = context->page.escapePaperValues[4];
  paper->paperCode = stored != 0 || !form.paper ? stored : static_cast<SHORT>(form.paper->key);
  local_Sizes(form, paper);
  if (form.landscape) {
    std::swap(paper->width, paper->height);
    std::swap(paper->printableWidth, paper->printableHeight);
    *landscape = 1;
  }
  local_Centre(paper);
  paper->pad = 0;
  paper->flag = 1;
  *noDeviceCode = form.paper && ddd_GetDevicePaperCode(form.paper) == 0xFFFF ? 1 : 0;

  const LONG orientation = static_cast<LONG>(doc_ReadOption(devmode, context->printerData, 7));
  if (orientation != 1 && orientation != 2) return -1;
  *landscape = orientation == 2 ? 1 : 0;
  if (context->job.fullPage) local_FullPage(paper);

  paper->marginLeft = paper->centredLeft;
  paper->marginTop = paper->centredTop;
  paper->marginRight = static_cast<SHORT>(paper->width - paper->printableWidth - paper->marginLeft);
  paper->marginBottom = static_cast<SHORT>(paper->height - paper->marginTop - paper->printableHeight);
  if (context->job.escapeMargins) {
    // Escape margins count only when they leave a printable area.
    const SHORT* e = context->page.escapePaperValues;
    if (e[0] + e[1] < paper->width && e[2] + e[3] < paper->height) {
      paper->marginLeft = e[0];
      paper->marginRight = e[1];
      paper->marginTop = e[2];
      paper->marginBottom = e[3];
    }
  }
  return 0;
}

// doc_ReadOutputPaper: the paper block of the physical form; its flag tells
// whether the paper lies within its record's size range and stays as it was
// without a record or before format version 512. 0, or -1 for a missing
// argument.
int doc_ReadOutputPaper(PdevContext* context, DriverDevmode* devmode, PaperBlock* paper) {
  if (!context || !devmode || !paper) return -1;
  const FormGeometry& form = context->physicalForm;
  SHORT code = static_cast<SHORT>(doc_ReadOption(devmode, context->printerData, 262));
  if (code == 267 && form.paper) code = static_cast<SHORT>(form.paper->key);
  paper->paperCode = code;
  local_Sizes(form, paper);
  local_Centre(paper);
  paper->pad = 0;

  BYTE kind = 0;
  DddSizePair maximum{}, minimum{};
  if (form.paper && ddd_GetPaperSizeRange(form.paper, &kind, &maximum, &minimum) == 0) {
    if (kind == 2) {
      const bool inside = paper->width >= minimum.first && paper->width <= maximum.first &&
                          paper->height >= minimum.second && paper->height <= maximum.second;
      paper->flag = inside ? 1 : 0;
    } else {
      paper->flag = kind == 0 ? 0 : 1;
    }
  }
  if (context->job.fullPage) local_FullPage(paper);
  paper->marginLeft = paper->centredLeft;
  paper->marginRight = paper->centredLeft;
  paper->marginTop = paper->centredTop;
  paper->marginBottom = paper->centredTop;
  return 0;
}
