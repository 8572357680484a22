// Pages without controls yet: each page index of the sheets has its entry
// with an empty control list, and each root page a descriptor over its
// template and one shared page procedure, so the sheets open on their
// templates. A page of its own replaces its entry here.
#include "page-entries.h"

namespace {

constexpr LONG kRootHelpId = 9999;

// A control list without records: the template id of a root page, the
// page index of a sub-entry.
constexpr ControlList local_Empty(LONG helpId, LONG templateOrIndex) {
  return ControlList{nullptr, 0, helpId, nullptr, nullptr, 0, templateOrIndex};
}

constexpr ControlList kList5 = local_Empty(kRootHelpId, 501);
constexpr PageProcedureParams kProc5 = {5, UI_KIND_PAGE, nullptr, 0};
const PageEntry* const kSubs5[] = {&PageEntry23, &PageEntry24};
constexpr PageDescriptor kPage5 = {501, ui_PageProcedure<&kProc5>, 5, UI_NONE, 0, kSubs5, 2};
constexpr ControlList kList6 = local_Empty(kRootHelpId, 503);
constexpr PageProcedureParams kProc6 = {6, UI_KIND_PAGE, nullptr, 0};
constexpr PageDescriptor kPage6 = {503, ui_PageProcedure<&kProc6>, 6, UI_NONE, 0, nullptr, 0};
constexpr ControlList kList46 = local_Empty(kRootHelpId, 3580);
constexpr PageProcedureParams kProc46 = {46, UI_KIND_PAGE, nullptr, 0};
const PageEntry* const kSubs46[] = {&PageEntry47, &PageEntry23, &PageEntry24};
constexpr PageDescriptor kPage46 = {3580, ui_PageProcedure<&kProc46>, 46, UI_NONE, 0, kSubs46, 3};
constexpr ControlList kList47 = local_Empty(0, 47);

}  // namespace

const PageEntry PageEntry5 = {5, &kList5, &kPage5};
const PageEntry PageEntry6 = {6, &kList6, &kPage6};
const PageEntry PageEntry46 = {46, &kList46, &kPage46};
const PageEntry PageEntry47 = {47, &kList47, nullptr};
