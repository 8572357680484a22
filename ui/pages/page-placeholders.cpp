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

constexpr ControlList kList1 = local_Empty(kRootHelpId, 520);
constexpr PageProcedureParams kProc1 = {1, UI_KIND_PAGE, nullptr, 0};
const PageEntry* const kSubs1[] = {&PageEntry15, &PageEntry16, &PageEntry28, &PageEntry29, &PageEntry35,
                                   &PageEntry36, &PageEntry22, &PageEntry42, &PageEntry44, &PageEntry43};
constexpr PageDescriptor kPage1 = {520, ui_PageProcedure<&kProc1>, 1, UI_NONE, 0, kSubs1, 10};
constexpr ControlList kList2 = local_Empty(kRootHelpId, 521);
constexpr PageProcedureParams kProc2 = {2, UI_KIND_PAGE, nullptr, 0};
const PageEntry* const kSubs2[] = {&PageEntry10, &PageEntry20, &PageEntry21, &PageEntry37, &PageEntry38, &PageEntry14,
                                   &PageEntry29, &PageEntry28, &PageEntry39, &PageEntry41, &PageEntry40, &PageEntry48};
constexpr PageDescriptor kPage2 = {521, ui_PageProcedure<&kProc2>, 2, UI_NONE, 0, kSubs2, 12};
constexpr ControlList kList3 = local_Empty(kRootHelpId, 505);
constexpr PageProcedureParams kProc3 = {3, UI_KIND_PAGE, nullptr, 0};
const PageEntry* const kSubs3[] = {&PageEntry11, &PageEntry26, &PageEntry27};
constexpr PageDescriptor kPage3 = {505, ui_PageProcedure<&kProc3>, 3, UI_NONE, 0, kSubs3, 3};
constexpr ControlList kList5 = local_Empty(kRootHelpId, 501);
constexpr PageProcedureParams kProc5 = {5, UI_KIND_PAGE, nullptr, 0};
const PageEntry* const kSubs5[] = {&PageEntry23, &PageEntry24};
constexpr PageDescriptor kPage5 = {501, ui_PageProcedure<&kProc5>, 5, UI_NONE, 0, kSubs5, 2};
constexpr ControlList kList6 = local_Empty(kRootHelpId, 503);
constexpr PageProcedureParams kProc6 = {6, UI_KIND_PAGE, nullptr, 0};
constexpr PageDescriptor kPage6 = {503, ui_PageProcedure<&kProc6>, 6, UI_NONE, 0, nullptr, 0};
constexpr ControlList kList13 = local_Empty(kRootHelpId, 504);
constexpr PageProcedureParams kProc13 = {13, UI_KIND_PAGE, nullptr, 0};
const PageEntry* const kSubs13[] = {&PageEntry4, &PageEntry8};
constexpr PageDescriptor kPage13 = {504, ui_PageProcedure<&kProc13>, 13, UI_NONE, 0, kSubs13, 2};
constexpr ControlList kList3Class2 = local_Empty(kRootHelpId, 537);
constexpr PageProcedureParams kProc3Class2 = {3, UI_KIND_PAGE, nullptr, 0};
constexpr PageDescriptor kPage3Class2 = {537, ui_PageProcedure<&kProc3Class2>, 3, UI_NONE, 0, nullptr, 0};
constexpr ControlList kList46 = local_Empty(kRootHelpId, 3580);
constexpr PageProcedureParams kProc46 = {46, UI_KIND_PAGE, nullptr, 0};
const PageEntry* const kSubs46[] = {&PageEntry47, &PageEntry23, &PageEntry24};
constexpr PageDescriptor kPage46 = {3580, ui_PageProcedure<&kProc46>, 46, UI_NONE, 0, kSubs46, 3};
constexpr ControlList kList4 = local_Empty(0, 4);
constexpr ControlList kList8 = local_Empty(0, 8);
constexpr ControlList kList10 = local_Empty(0, 10);
constexpr ControlList kList11 = local_Empty(0, 11);
constexpr ControlList kList14 = local_Empty(0, 14);
constexpr ControlList kList15 = local_Empty(0, 15);
constexpr ControlList kList16 = local_Empty(0, 16);
constexpr ControlList kList20 = local_Empty(0, 20);
constexpr ControlList kList21 = local_Empty(0, 21);
constexpr ControlList kList22 = local_Empty(0, 22);
constexpr ControlList kList23 = local_Empty(0, 23);
constexpr ControlList kList24 = local_Empty(0, 24);
constexpr ControlList kList26 = local_Empty(0, 26);
constexpr ControlList kList27 = local_Empty(0, 27);
constexpr ControlList kList28 = local_Empty(0, 28);
constexpr ControlList kList29 = local_Empty(0, 29);
constexpr ControlList kList35 = local_Empty(0, 35);
constexpr ControlList kList36 = local_Empty(0, 36);
constexpr ControlList kList37 = local_Empty(0, 37);
constexpr ControlList kList38 = local_Empty(0, 38);
constexpr ControlList kList39 = local_Empty(0, 39);
constexpr ControlList kList40 = local_Empty(0, 40);
constexpr ControlList kList41 = local_Empty(0, 41);
constexpr ControlList kList42 = local_Empty(0, 42);
constexpr ControlList kList43 = local_Empty(0, 43);
constexpr ControlList kList44 = local_Empty(0, 44);
constexpr ControlList kList47 = local_Empty(0, 47);
constexpr ControlList kList48 = local_Empty(0, 48);

}  // namespace

const PageEntry PageEntry1 = {1, &kList1, &kPage1};
const PageEntry PageEntry2 = {2, &kList2, &kPage2};
const PageEntry PageEntry3 = {3, &kList3, &kPage3};
const PageEntry PageEntry5 = {5, &kList5, &kPage5};
const PageEntry PageEntry6 = {6, &kList6, &kPage6};
const PageEntry PageEntry13 = {13, &kList13, &kPage13};
const PageEntry PageEntry3Class2 = {3, &kList3Class2, &kPage3Class2};
const PageEntry PageEntry46 = {46, &kList46, &kPage46};
const PageEntry PageEntry4 = {4, &kList4, nullptr};
const PageEntry PageEntry8 = {8, &kList8, nullptr};
const PageEntry PageEntry10 = {10, &kList10, nullptr};
const PageEntry PageEntry11 = {11, &kList11, nullptr};
const PageEntry PageEntry14 = {14, &kList14, nullptr};
const PageEntry PageEntry15 = {15, &kList15, nullptr};
const PageEntry PageEntry16 = {16, &kList16, nullptr};
const PageEntry PageEntry20 = {20, &kList20, nullptr};
const PageEntry PageEntry21 = {21, &kList21, nullptr};
const PageEntry PageEntry22 = {22, &kList22, nullptr};
const PageEntry PageEntry23 = {23, &kList23, nullptr};
const PageEntry PageEntry24 = {24, &kList24, nullptr};
const PageEntry PageEntry26 = {26, &kList26, nullptr};
const PageEntry PageEntry27 = {27, &kList27, nullptr};
const PageEntry PageEntry28 = {28, &kList28, nullptr};
const PageEntry PageEntry29 = {29, &kList29, nullptr};
const PageEntry PageEntry35 = {35, &kList35, nullptr};
const PageEntry PageEntry36 = {36, &kList36, nullptr};
const PageEntry PageEntry37 = {37, &kList37, nullptr};
const PageEntry PageEntry38 = {38, &kList38, nullptr};
const PageEntry PageEntry39 = {39, &kList39, nullptr};
const PageEntry PageEntry40 = {40, &kList40, nullptr};
const PageEntry PageEntry41 = {41, &kList41, nullptr};
const PageEntry PageEntry42 = {42, &kList42, nullptr};
const PageEntry PageEntry43 = {43, &kList43, nullptr};
const PageEntry PageEntry44 = {44, &kList44, nullptr};
const PageEntry PageEntry47 = {47, &kList47, nullptr};
const PageEntry PageEntry48 = {48, &kList48, nullptr};
