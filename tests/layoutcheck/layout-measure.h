// The layout check of one dialog template: the dialog is built hidden by
// the platform's dialog manager from the template's bytes, and every control
// is measured as the platform places and draws it: in pixels of the
// dialog's own base units, its texts with the dialog's font through
// DrawTextW. The faults are the ones a person sees: a control outside its
// dialog, two visible controls over each other, a text wider (or, wrapped,
// taller) than its control, a row of a shown drop-down list wider than the
// room its closed field gives the text (after the row's icon and option
// picture, before the drop button), a picture the owner draws in a closed
// combo running past the combo's face, a label of the page's control list
// that is neither on its control's row to the left nor directly above it,
// a label enabled while its controls are grey (or grey beside an enabled
// one), a list or tree whose last visible row is cut and, as a program fills
// the dialog, a shown label without a text.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

struct ControlList;

// What a fault is about.
enum LayFaultKind {
  LAY_OUTSIDE = 1,   // a control outside its dialog
  LAY_OVERLAP,       // two visible controls over each other
  LAY_TEXT,          // a text wider or taller than its control
  LAY_LABEL,         // a label not beside or above its control
  LAY_PAGE_SIZE,     // a page of another size than the sheet's first page
  LAY_NOT_BUILT,     // the dialog manager refused the template
  LAY_PICTURE,       // a picture drawn past the face of its closed combo
  LAY_LIST_ROWS,     // a list or tree whose last visible row is cut
  LAY_STATE,         // a shown label enabled while its controls are grey, or grey while one is enabled
  LAY_EMPTY,         // a shown label of a shown control without a text (running dialogs)
};

struct LayFault {
  LayFaultKind kind;
  std::string module;   // the resource module's file
  DWORD templateId;
  WORD language;        // 0 neutral
  LONG first;           // control ids, -1 for the dialog itself
  LONG second;          // the other control, -1 none
  std::string measure;  // what was measured against what, in pixels
};

// One template as the check takes it.
struct LayTemplate {
  std::string module;
  HMODULE instance;                  // the module the dialog is made from
  DWORD id;
  WORD language;
  std::span<const std::byte> bytes;  // the template as the container holds it
  const ControlList* controls;       // the page's control list, or null
};

// A font a program gives a control at run time, in points at the screen's
// resolution.
struct LayFont {
  LONG controlId;
  const char16_t* face;
  int points;
  LONG weight;
};

// lay_CheckTemplate: the faults of one template (appended to faults), its
// controls with the template's texts, and with fonts (null or a list ended
// by control id 0) given to the controls as the program gives them.
void lay_CheckTemplate(const LayTemplate& dialog, std::vector<LayFault>* faults, const LayFont* fonts = nullptr);

// lay_CheckDialog: the same for a dialog a program made from the template
// and filled: its controls as they are, with their texts and fonts.
void lay_CheckDialog(const LayTemplate& dialog, HWND window, std::vector<LayFault>* faults);

// lay_TemplateSize: the dialog's size in dialog units from its bytes;
// false for bytes that are no template.
bool lay_TemplateSize(std::span<const std::byte> bytes, int* cx, int* cy);

// lay_Describe: one line for a person: module, template, controls, measure.
std::string lay_Describe(const LayFault& fault);
