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

constexpr ControlList kList23 = local_Empty(0, 23);
constexpr ControlList kList24 = local_Empty(0, 24);
constexpr ControlList kList35 = local_Empty(0, 35);
constexpr ControlList kList36 = local_Empty(0, 36);

}  // namespace

const PageEntry PageEntry23 = {23, &kList23, nullptr};
const PageEntry PageEntry24 = {24, &kList24, nullptr};
const PageEntry PageEntry35 = {35, &kList35, nullptr};
const PageEntry PageEntry36 = {36, &kList36, nullptr};
