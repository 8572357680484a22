// The layout check over every dialog template of every resource module the
// build makes, in each language a module holds: each template built by the
// platform's dialog manager and measured with its fonts (layout-measure.h),
// the labels of each page's control list as the sheet's own tables name
// them, and the pages of each sheet of one size; the duplex guides as the
// program fills them and the sample printer's sheets as they run are
// measured too (editable and read-only, with each job kind's dialog, with
// every setting the configuration file can lock locked, and under the
// right-to-left resource module; the stamp page, on no sheet of
// the sample, is measured as it runs by its own tests). The templates it
// tolerates are listed in kSkipped, each with its reason; an entry that
// passes fails the check too, so the list only shrinks.
// Each page and dialog of the running sheets is also drawn, for a person to
// look at, under the pictures' folder "layout", a folder per run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../../platform/resources/rsb-format.h"
#include "ctl-buttons.h"
#include "dup.h"
#include "fav-manage.h"
#include "fav.h"
#include "host-print.h"
#include "layout-measure.h"
#include "machine-fixture.h"
#include "page-entries.h"
#include "pngw.h"
#include "pages-device.h"
#include "pages-doc.h"
#include "script-steps.h"
#include "sheet.h"
#include "stamp-pages.h"

namespace {

// The resource modules the build makes that hold dialogs (a library carries
// its container inside). The picture program's container is built for this
// test from the program's own source. `sheet` marks the driver's resource
// modules, whose templates the sheet's tables use.
struct Module {
  const char* file;
  bool library;
  bool sheet;
};
constexpr Module kModules[] = {
    {"texbank.rsb", false, true},
    {"texbank-rtl.rsb", false, true},
    {"devconfig.dll", true, false},
    {"duplexaid.rsb", false, false},
    {"layout-pvpictures.rsb", false, false},
    {"models/orimc5.rsb", false, false},
    {"models/orimc5x.rsb", false, false},
    {"models/orimc5l.rsb", false, false},
};

// Fonts the programs give controls at run time: the wizard pages' titles
// in bold 9 points.
constexpr LayFont kWizardTitle[] = {{2103, u"MS Shell Dlg", 9, 700}, {0, nullptr, 0, 0}};
struct RunFonts {
  const char* module;
  DWORD id;
  const LayFont* fonts;
};
constexpr RunFonts kRunFonts[] = {
    {"devconfig.dll", 3002, kWizardTitle},
    {"devconfig.dll", 3003, kWizardTitle},
    {"devconfig.dll", 3004, kWizardTitle},
};

const LayFont* local_RunFonts(const std::string& module, DWORD id) {
  for (const RunFonts& r : kRunFonts)
    if (module == r.module && id == r.id) return r.fonts;
  return nullptr;
}

// Templates not yet laid out on the convention, by module and id (every
// language of the module).
struct Skipped {
  const char* module;
  DWORD id;
  const char* reason;
};
constexpr Skipped kSkipped[] = {
    {"duplexaid.rsb", 102, "the guide's fixed positions: note 1002 runs 7 under button 1016"},
};

bool local_IsSkipped(const std::string& module, DWORD id) {
  for (const Skipped& s : kSkipped)
    if (module == s.module && id == s.id) return true;
  return false;
}

// The sheet's tables: the control list of each template, and the pages of
// each sheet (the document sheet, the device sheet with their variants, the
// paper-size sub-sheet).
struct SheetTables {
  std::map<DWORD, const ControlList*> lists;
  std::vector<std::pair<const char*, std::vector<DWORD>>> sheets;
};

void local_AddEntries(std::map<LONG, const ControlList*>* byIndex, const PageEntry* entry) {
  if (entry == nullptr) return;
  byIndex->emplace(entry->pageIndex, entry->controls);
  if (entry->descriptor == nullptr || entry->descriptor->subEntries == nullptr) return;
  for (WORD i = 0; i < entry->descriptor->subCount; ++i) local_AddEntries(byIndex, entry->descriptor->subEntries[i]);
}

// What the push buttons of a list open (buttons on the engine's own
// handler, whose parameters are the button's record): sub-dialogs, and
// sub-sheets whose entries bring their descriptors.
struct Opened {
  std::vector<const PageDescriptor*> dialogs;
  std::vector<std::vector<const PageEntry*>> sheets;
};

// The parameters of a push button on the engine's own handler that opens
// something (a sub-dialog or a sub-sheet); null for any other record.
const ButtonParams* local_OpeningButton(const ControlRecord& record) {
  if ((record.type & 0xFFFF) != CTL_PUSHBUTTON || record.handler != nullptr || record.extra == nullptr) return nullptr;
  const auto* button = static_cast<const ButtonParams*>(record.extra);
  return button->target != nullptr ? button : nullptr;
}

void local_AddButtonTargets(Opened* opened, const ControlList* list) {
  if (list == nullptr) return;
  for (LONG i = 0; i < list->count; ++i) {
    const ControlRecord& record = list->records[i];
    const ButtonParams* button = local_OpeningButton(record);
    if (button == nullptr) continue;
    if (button->action == CTL_ACTION_SUBDIALOG) {
      opened->dialogs.push_back(static_cast<const SubDialogTarget*>(button->target)->descriptor);
    } else if (button->action == CTL_ACTION_SUBSHEET) {
      const auto* target = static_cast<const SubSheetTarget*>(button->target);
      opened->sheets.emplace_back(target->subEntries, target->subEntries + target->count);
    }
  }
}

SheetTables local_SheetTables() {
  SheetTables tables;
  std::vector<const PageEntry*> roots(std::begin(DocumentRootPages), std::end(DocumentRootPages));
  roots.insert(roots.end(), std::begin(DeviceRootPages), std::end(DeviceRootPages));
  // The variants some printers take instead of a root, and the stamp page.
  roots.push_back(&PageEntry3Class2);
  roots.push_back(&PageEntry46);
  roots.push_back(&PageEntry17);

  std::map<LONG, const ControlList*> byIndex;
  Opened opened;
  opened.dialogs = {&PaperOptionsDialog,   &JobKindDialogs[0], &JobKindDialogs[1],    &JobKindDialogs[2],
                    &JobKindDialogs[3],    &UserPaperDialog,   &FontSubstDialog,      &FavoriteManageDialog,
                    &FavoriteSaveDialog,   &AccountDetailsDialog, &SourceDialogs[0],  &SourceDialogs[1],
                    &SourceDialogs[2],     &StampAddDialog,    &StampEditDialog,      &StampOptionsDialog};
  opened.sheets.emplace_back(std::begin(PaperSizeSheetEntries), std::end(PaperSizeSheetEntries));
  for (const PageEntry* root : roots) {
    tables.lists[root->descriptor->templateId] = root->controls;
    local_AddEntries(&byIndex, root);
  }
  for (const auto& [index, list] : byIndex) local_AddButtonTargets(&opened, list);
  for (const PageDescriptor* descriptor : opened.dialogs) {
    auto found = byIndex.find(descriptor->pageIndex);
    if (found != byIndex.end()) tables.lists.emplace(descriptor->templateId, found->second);
  }

  std::vector<DWORD> document;
  for (const PageEntry* root : DocumentRootPages) document.push_back(root->descriptor->templateId);
  document.push_back(PageEntry3Class2.descriptor->templateId);
  std::vector<DWORD> device;
  for (const PageEntry* root : DeviceRootPages) device.push_back(root->descriptor->templateId);
  device.push_back(PageEntry46.descriptor->templateId);
  tables.sheets = {{"document sheet", document}, {"device sheet", device}};
  std::set<std::vector<DWORD>> subSheets;
  for (const auto& entries : opened.sheets) {
    std::vector<DWORD> pages;
    for (const PageEntry* entry : entries) {
      if (entry == nullptr || entry->descriptor == nullptr) continue;
      pages.push_back(entry->descriptor->templateId);
      tables.lists.emplace(entry->descriptor->templateId, entry->controls);
    }
    if (!pages.empty() && subSheets.insert(pages).second) tables.sheets.push_back({"sub-sheet", pages});
  }
  return tables;
}

struct Loaded {
  std::string file;
  HMODULE module = nullptr;
  std::string bytes;  // a container file's bytes
  RsbImage image;
  bool sheet = false;
};

// What the running sheet's pages are measured against: the driver's
// resource module and the sheet's tables, and the faults found. depth 0 is
// the sheet itself, 1 a sub-sheet one of its buttons opened.
struct RunningSheet {
  const Loaded* texbank;
  const SheetTables* tables;
  std::vector<LayFault>* faults;
  std::vector<DWORD> pages;  // the templates measured, sub-dialogs and sub-sheets' pages too
  int depth = 0;
  RunningSheet* parent = nullptr;
  int mirroredFrames = 0;  // sheets and sub-sheets laid out right to left
  int frames = 0;          // sheets and sub-sheets measured
  std::vector<DWORD> mirroredWindows = {};  // the pages and dialogs of pages laid out right to left
  std::string name = "sheet";  // which run, for the faults
  std::vector<struct Choice> choices = {};
  bool locked = false;         // the configuration file locks every setting it can
  std::map<std::pair<DWORD, LONG>, bool>* enabled = nullptr;  // shown controls by template and id: enabled
};

// A combo chosen, as a person does, on the sheet's page of template
// templateId before it is measured: the first row whose text starts with
// start.
struct Choice {
  DWORD templateId;
  LONG id;
  std::u16string start;
};

// The run's choices on a page of its sheet made from template templateId.
void local_Choose(const RunningSheet* run, HWND page, DWORD templateId) {
  for (const auto& [onTemplate, id, start] : run->choices) {
    if (onTemplate != templateId) continue;
    HWND combo = GetDlgItem(page, id);
    EXPECT_NE(combo, nullptr) << run->name << ": no combo " << id << " on " << templateId;
    if (combo == nullptr) continue;
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    int row = -1;
    for (int i = 0; i < count && row < 0; ++i) {
      WCHAR text[256] = {};
      if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= 255) continue;
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      if (std::u16string_view(text).substr(0, start.size()) == start) row = i;
    }
    std::string ascii;
    for (char16_t c : start) ascii += static_cast<char>(c < 0x80 ? c : '?');
    EXPECT_GE(row, 0) << run->name << ": combo " << id << " has no row starting \"" << ascii << "\"";
    if (row >= 0) {
      EXPECT_TRUE(plat_ChooseIndex(combo, row, FALSE)) << run->name << ": combo " << id;
    }
    plat_Pump();
  }
}

RunningSheet* local_Root(RunningSheet* run) { return run->parent != nullptr ? local_Root(run->parent) : run; }

const ControlList* local_ListOf(const RunningSheet* run, DWORD id) {
  auto found = run->tables->lists.find(id);
  return found != run->tables->lists.end() ? found->second : nullptr;
}

// On a sheet whose configuration file locks settings: a shown control whose
// every stored setting is locked is grey (its label is then checked with
// it), since it takes no change.
void local_CheckLocked(const RunningSheet* run, HWND window, DWORD id, const char* where) {
  const ControlList* list = local_ListOf(run, id);
  for (LONG i = 0; list != nullptr && i < list->count; ++i) {
    const ControlRecord& record = list->records[i];
    HWND control = record.controlId > 0 ? GetDlgItem(window, record.controlId) : nullptr;
    if (control == nullptr || (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) == 0 || !IsWindowEnabled(control))
      continue;
    const LONG n = ctl_GetSettingCount(&record);
    bool locked = n > 0;
    for (LONG k = 0; k < n && locked; ++k) {
      const DDMID setting = ctl_GetSettingId(&record, k);
      locked = setting < UI_FIRST_UNSTORED_ID && (ui_GetRuleFlags(window, setting) & UI_RULE_LOCKED) != 0;
    }
    if (locked)
      local_Root(const_cast<RunningSheet*>(run))
          ->faults->push_back({LAY_STATE, local_Root(const_cast<RunningSheet*>(run))->texbank->file, id, 0,
                               record.controlId, record.labelId,
                               std::string(where) + ": the control of a locked setting is enabled"});
  }
}

// Measures a running page or dialog made from template id.
void local_MeasureWindow(RunningSheet* run, HWND window, DWORD id, const char* where) {
  RunningSheet* root = local_Root(run);
  const RsbEntry* entry = rsb_Find(root->texbank->image, RSB_KIND_DIALOG, static_cast<uint16_t>(id));
  if (window == nullptr || entry == nullptr) {
    ADD_FAILURE() << "template " << id << " not shown or not in " << root->texbank->file;
    return;
  }
  root->pages.push_back(id);
  if ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0) root->mirroredWindows.push_back(id);
  const size_t before = root->faults->size();
  lay_CheckDialog({root->texbank->file, root->texbank->module, id, 0, rsb_Payload(root->texbank->image, *entry),
                   local_ListOf(root, id)},
                  window, root->faults);
  for (size_t i = before; i < root->faults->size(); ++i)
    (*root->faults)[i].measure = std::string(where) + ": " + (*root->faults)[i].measure;
  if (root->locked) local_CheckLocked(run, window, id, where);
  if (root->enabled != nullptr)
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (IsWindowVisible(child)) (*root->enabled)[{id, GetDlgCtrlID(child)}] = IsWindowEnabled(child) != FALSE;
  // The picture of what was measured, as the run shows it.
  std::string folder = test_PictureFolder("layout") + "/";
  for (char c : root->name) folder += (c == ' ' || c == '\'' || c == ',') ? '-' : c;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  plat_PaintTree(window);
  std::string why;
  EXPECT_TRUE(pngw_WriteWindow(window, folder + "/" + std::to_string(id) + ".png", &why)) << id << ": " << why;
}

void CALLBACK local_MeasureDialog(const PlatModalInfo* modal, void* data) {
  auto* run = static_cast<RunningSheet*>(data);
  const std::string where = "as the " + local_Root(run)->name + " opens it";
  local_MeasureWindow(run, modal->window, modal->templateId, where.c_str());
}

void local_Answer(DWORD kind, DWORD templateId, INT_PTR answer) {
  EXPECT_TRUE(test_ScriptAnswer(kind, answer, templateId));
}

void CALLBACK local_MeasurePages(const PlatModalInfo* modal, void* data);

// The sub-dialogs and sub-sheets the shown and enabled buttons of a page
// open (buttons on the engine's own handler): each opened by a click,
// measured in its modal and cancelled.
void local_OpenButtons(RunningSheet* run, HWND page, DWORD id) {
  const ControlList* list = local_ListOf(run, id);
  if (list == nullptr) return;
  for (LONG i = 0; i < list->count; ++i) {
    const ControlRecord& record = list->records[i];
    const ButtonParams* button = local_OpeningButton(record);
    if (button == nullptr) continue;
    HWND control = GetDlgItem(page, record.controlId);
    if (control == nullptr || !IsWindowVisible(control) || !IsWindowEnabled(control)) continue;
    PlatModalStep measure{};
    measure.action = PLAT_STEP_ACTION;
    if (button->action == CTL_ACTION_SUBDIALOG) {
      measure.kind = PLAT_MODAL_DIALOG;
      measure.templateId = static_cast<const SubDialogTarget*>(button->target)->descriptor->templateId;
      measure.callback = local_MeasureDialog;
      measure.data = run;
      EXPECT_TRUE(plat_ScriptAdd(&measure));
      local_Answer(PLAT_MODAL_DIALOG, measure.templateId, IDCANCEL);
    } else if (button->action == CTL_ACTION_SUBSHEET && run->depth == 0) {
      // The sub-sheet measures its pages and adds its own Cancel.
      RunningSheet sub{nullptr, run->tables, nullptr, {}, 1, run};
      measure.kind = PLAT_MODAL_PROPSHEET;
      measure.callback = local_MeasurePages;
      measure.data = &sub;
      EXPECT_TRUE(plat_ScriptAdd(&measure));
      plat_Click(control);
      plat_Pump();
      continue;
    } else {
      continue;
    }
    plat_Click(control);
    plat_Pump();
  }
}

// Buttons on a handler of their own, which open the dialog of the value a
// choice holds: each value chosen as a person does, the button clicked,
// the dialog measured and cancelled. The job kind's details button opens
// the dialog of the chosen kind (none for a normal job).
struct ChoiceButton {
  DWORD templateId;
  LONG choice;
  LONG button;
  const PageDescriptor* dialogs;  // the dialog of value 1, 2, ...
  int count;
};
const ChoiceButton kChoiceButtons[] = {
    {520, 1699, 3833, JobKindDialogs, static_cast<int>(std::size(JobKindDialogs))},
};

void local_OpenChoiceButtons(RunningSheet* run, HWND page, DWORD id) {
  for (const ChoiceButton& c : kChoiceButtons) {
    if (c.templateId != id) continue;
    HWND choice = GetDlgItem(page, c.choice);
    HWND button = GetDlgItem(page, c.button);
    if (choice == nullptr || button == nullptr || !IsWindowVisible(choice) || !IsWindowEnabled(choice)) continue;
    const int chosen = static_cast<int>(SendMessageW(choice, CB_GETCURSEL, 0, 0));
    for (int value = 1; value <= c.count; ++value) {
      EXPECT_TRUE(plat_ChooseIndex(choice, value, FALSE)) << c.choice << " " << value;
      plat_Pump();
      if (!IsWindowVisible(button) || !IsWindowEnabled(button)) continue;
      const DWORD templateId = c.dialogs[value - 1].templateId;
      EXPECT_TRUE(test_ScriptAction(PLAT_MODAL_DIALOG, local_MeasureDialog, run, templateId));
      local_Answer(PLAT_MODAL_DIALOG, templateId, IDCANCEL);
      plat_Click(button);
      plat_Pump();
    }
    if (chosen >= 0) plat_ChooseIndex(choice, chosen, FALSE);
    plat_Pump();
  }
}

// Buttons on a handler of their own that open one dialog: each clicked,
// the dialog measured and cancelled (the favourites' save and manage
// dialogs of the paper page).
struct OwnButton {
  DWORD templateId;
  LONG button;
  DWORD dialog;
};
const OwnButton kOwnButtons[] = {
    {520, 1355, 929},
    {520, 1356, 930},
};

void local_OpenOwnButtons(RunningSheet* run, HWND page, DWORD id) {
  for (const OwnButton& b : kOwnButtons) {
    HWND button = GetDlgItem(page, b.button);
    if (b.templateId != id || button == nullptr || !IsWindowVisible(button) || !IsWindowEnabled(button)) continue;
    EXPECT_TRUE(test_ScriptAction(PLAT_MODAL_DIALOG, local_MeasureDialog, run, b.dialog));
    local_Answer(PLAT_MODAL_DIALOG, b.dialog, IDCANCEL);
    plat_Click(button);
    plat_Pump();
  }
}

// Inside the sheet's modal loop: each page made current as a person turns
// to it (its labels and texts set as the page shows them) and measured,
// and what its buttons open; then the sheet's Cancel.
void CALLBACK local_MeasurePages(const PlatModalInfo* modal, void* data) {
  auto* run = static_cast<RunningSheet*>(data);
  HWND frame = modal->window;
  if ((GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0) ++local_Root(run)->mirroredFrames;
  ++local_Root(run)->frames;
  for (int page = 0; page < plat_PropSheetPageCount(frame); ++page) {
    SendMessageW(frame, PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
    plat_Pump();
    const DWORD id = plat_PropSheetPageTemplate(frame, page);
    HWND window = plat_PropSheetPageWindow(frame, page);
    if (run->depth == 0 && window != nullptr) local_Choose(run, window, id);
    const std::string where = "on the running " + local_Root(run)->name + (run->depth == 0 ? "" : "'s sub-sheet");
    local_MeasureWindow(run, window, id, where.c_str());
    if (window == nullptr) continue;
    local_OpenButtons(run, window, id);
    if (run->depth == 0) local_OpenChoiceButtons(run, window, id);
    if (run->depth == 0) local_OpenOwnButtons(run, window, id);
  }
  local_Answer(PLAT_MODAL_PROPSHEET, 0, IDCANCEL);
}

// The messages the sheet shows as it opens (the settings it had to change)
// answered OK, then the pages measured and the sheet cancelled.
void local_Script(RunningSheet* run) {
  plat_ScriptBegin();
  ASSERT_TRUE(test_ScriptAnswer(PLAT_MODAL_MESSAGEBOX, IDOK, 0, PLAT_STEP_WHILE_MATCHING));
  ASSERT_TRUE(test_ScriptAction(PLAT_MODAL_PROPSHEET, local_MeasurePages, run));
}

// The sample model's section of the configuration file, and a lock of every
// setting the file can lock: each feature key enforced, and the plain keys
// that enforce settings of their own.
constexpr const char* kLockSection = "[Orim_C5_500_PS_Color]\n";
const std::string kFullLock =
    "Special1.enforced=on\nColorMode.enforced=gray\nJobType.enforced=normal_print\nduplex.enforced=1\n"
    "banner.enforced=1\nstaple.enforced=1\npunch.enforced=1\nfonttype.enforced=true\nfont_subst.enforced=0\n"
    "AccountMode.enforced=1\npopup_admin.enforced=0\npopup_user.enforced=0\nUSE_SPECIAL1=on\nMONOCOLOR_PRINT=1\n";
const std::string kFullLockDimmed =
    "Special1.display=dimout\nColorMode.display=dimout\nJobType.display=dimout\nduplex.display=dimout\n"
    "banner.display=dimout\nstaple.display=dimout\npunch.display=dimout\nfonttype.display=dimout\n"
    "font_subst.display=dimout\nAccountMode.display=dimout\npopup_admin.display=dimout\n"
    "popup_user.display=dimout\n";

// The settings that lock: the feature keys' and the plain keys' own.
constexpr DDMID kLockable[] = {5153, 270, 334, 16, 332, 320, 341, 1335, 292, 5163, 5164, 5165, 4129};

// Whether control id of template is, in the sheet's tables, a control whose
// every stored setting locks, or the label of one.
bool local_LockedControlOrLabel(const SheetTables& tables, DWORD templateId, LONG id) {
  auto found = tables.lists.find(templateId);
  const ControlList* list = found != tables.lists.end() ? found->second : nullptr;
  for (LONG i = 0; list != nullptr && i < list->count; ++i) {
    const ControlRecord& record = list->records[i];
    if (record.controlId != id && record.labelId != id) continue;
    const LONG n = ctl_GetSettingCount(&record);
    bool locked = n > 0;
    for (LONG k = 0; k < n && locked; ++k)
      locked = std::find(std::begin(kLockable), std::end(kLockable), ctl_GetSettingId(&record, k)) !=
               std::end(kLockable);
    if (locked) return true;
  }
  return false;
}

class LayoutCheck : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&init);
    loaded_.reserve(std::size(kModules));
  }
  void TearDown() override {
    for (Loaded& loaded : loaded_)
      if (loaded.module != nullptr) FreeLibrary(loaded.module);
    MachineTest::TearDown();
  }

  // Loads a module of the build folder and reads its container.
  Loaded* load(const Module& module) {
    Loaded& loaded = loaded_.emplace_back();
    loaded.file = module.file;
    loaded.sheet = module.sheet;
    WCHAR program[1024];
    const DWORD length = GetModuleFileNameW(nullptr, program, 1024);
    std::u16string path(program, length);
    std::u16string name = test_W(module.file);
    for (char16_t& c : name)
      if (c == u'/') c = u'\\';
    path = path.substr(0, path.find_last_of(u'\\') + 1) + name;
    loaded.module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (loaded.module == nullptr) return nullptr;
    std::span<const std::byte> bytes;
    if (module.library) {
      auto* image = reinterpret_cast<const DrvResourceImage*>(GetProcAddress(loaded.module, DRV_RESOURCE_IMAGE_SYMBOL));
      if (image == nullptr) return nullptr;
      bytes = {reinterpret_cast<const std::byte*>(image->data), image->size};
    } else {
      loaded.bytes = test_ReadHostFile(test_ProgramFolder() + "/" + module.file);
      bytes = {reinterpret_cast<const std::byte*>(loaded.bytes.data()), loaded.bytes.size()};
    }
    if (!rsb_Parse(bytes, &loaded.image)) return nullptr;
    return &loaded;
  }

  const Loaded* loaded(const char* file) const {
    for (const Loaded& l : loaded_)
      if (l.file == file) return &l;
    return nullptr;
  }

  // Every template of every module built from its bytes, with the pages'
  // control lists and the sizes of each sheet's pages.
  void checkTemplates(std::vector<LayFault>* faults, std::set<std::pair<std::string, DWORD>>* seen) {
    const SheetTables tables = local_SheetTables();
    size_t templates = 0;
    for (const Module& module : kModules) {
      Loaded* loaded = load(module);
      ASSERT_NE(loaded, nullptr) << module.file << ": not loaded, error " << GetLastError();
      std::map<DWORD, std::pair<int, int>> sizes;
      for (const RsbEntry& entry : loaded->image.entries) {
        if (entry.kind != RSB_KIND_DIALOG) continue;
        ++templates;
        LayTemplate dialog{module.file, loaded->module, entry.id, entry.language, rsb_Payload(loaded->image, entry),
                           nullptr};
        if (module.sheet) {
          auto found = tables.lists.find(entry.id);
          if (found != tables.lists.end()) dialog.controls = found->second;
        }
        int cx = 0;
        int cy = 0;
        if (lay_TemplateSize(dialog.bytes, &cx, &cy)) sizes[entry.id] = {cx, cy};
        seen->insert({module.file, entry.id});
        lay_CheckTemplate(dialog, faults, local_RunFonts(module.file, entry.id));
      }
      if (!module.sheet) continue;
      // Each page against the size most of its sheet's pages have.
      for (const auto& [sheet, pages] : tables.sheets) {
        std::map<std::pair<int, int>, int> counts;
        for (DWORD page : pages) {
          ASSERT_TRUE(sizes.count(page)) << module.file << ": " << sheet << " page " << page << " missing";
          ++counts[sizes[page]];
        }
        std::pair<int, int> common = sizes[pages[0]];
        for (const auto& [size, count] : counts)
          if (count > counts[common]) common = size;
        for (DWORD page : pages) {
          const auto size = sizes[page];
          if (size == common) continue;
          std::string others;
          for (DWORD other : pages) others += " " + std::to_string(other);
          faults->push_back({LAY_PAGE_SIZE, module.file, page, 0, -1, -1,
                             std::string(sheet) + " of" + others + ": " + std::to_string(size.first) + " x " +
                                 std::to_string(size.second) + " DLU, the others " + std::to_string(common.first) +
                                 " x " + std::to_string(common.second)});
        }
      }
    }
    EXPECT_GT(templates, 60u);
  }

  // The duplex guides as the program fills them: both layouts in both
  // languages, with the texts for one copy and, after the button, for
  // several; measured with the program's texts and heading font.
  void checkGuides(std::vector<LayFault>* faults) {
    const Loaded* guides = loaded("duplexaid.rsb");
    ASSERT_NE(guides, nullptr);
    g_dup.instance = guides->module;
    g_dup.listLock = CreateMutexW(nullptr, FALSE, nullptr);
    g_dup.mainWindow =
        CreateWindowExW(0, u"Static", u"owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    int made = 0;
    for (LANGID language : {LANGID{1033}, LANGID{1041}}) {
      for (DWORD tray : {DWORD{4}, DWORD{1}}) {
        const DWORD id = tray == 4 ? 102 : 103;
        const RsbEntry* entry = rsb_FindLanguage(guides->image, RSB_KIND_DIALOG, static_cast<uint16_t>(id), language);
        ASSERT_NE(entry, nullptr) << id << " " << language;
        const LayTemplate dialog{"duplexaid.rsb", guides->module, id, language, rsb_Payload(guides->image, *entry),
                                 nullptr};
        std::u16string printer;
        const std::string line = "/ID:" + std::to_string(++made) + " /LOCALE:" + std::to_string(language) +
                                 " /TRAY:" + std::to_string(tray) + " /DUPLEX:2";
        DupJobNode* job = dup_JobCreate(dup_ParseCommandLine(test_W(line.c_str())), &printer);
        ASSERT_NE(job, nullptr);
        dup_ShowJobGuide(job);
        ASSERT_NE(job->jobGuide, nullptr);
        const size_t before = faults->size();
        lay_CheckDialog(dialog, job->jobGuide, faults);
        if (HWND button = GetDlgItem(job->jobGuide, 1016)) {
          SendMessageW(job->jobGuide, WM_COMMAND, MAKEWPARAM(1016, BN_CLICKED), reinterpret_cast<LPARAM>(button));
          lay_CheckDialog(dialog, job->jobGuide, faults);
        }
        for (size_t i = before; i < faults->size(); ++i)
          (*faults)[i].measure = "as the guide shows it: " + (*faults)[i].measure;
        DestroyWindow(job->jobGuide);
        dup_JobFree(job);
      }
    }
    DestroyWindow(g_dup.mainWindow);
    if (g_dup.headingFont) DeleteObject(g_dup.headingFont);
    CloseHandle(g_dup.listLock);
    g_dup = DupProcess{};
  }

  // The document and device sheets of the installed sample printer as
  // they run: the labels the pages compose from the model's names and the
  // texts they set, measured on each page as it shows. The machine was
  // installed first (the print host installs only an empty machine).
  // Then the document sheet without permission (the read-only list shown),
  // with the job kind left to the user by the administrator's settings (the
  // kind's combo shown, and the dialog of each kind), both sheets with every
  // lockable setting locked (a locked setting's control grey with its label,
  // nothing else grey that is enabled without the locks), and both sheets
  // with the right-to-left resource module in the driver's place.
  void checkRunningSheets(std::vector<LayFault>* faults) {
    const Loaded* texbank = loaded("texbank.rsb");
    const Loaded* rtl = loaded("texbank-rtl.rsb");
    ASSERT_NE(texbank, nullptr);
    ASSERT_NE(rtl, nullptr);
    const SheetTables tables = local_SheetTables();
    runDocument(texbank, tables, faults, 0, "document sheet");
    runDevice(texbank, tables, faults, "device sheet");
    runDocument(texbank, tables, faults, DM_NOPERMISSION, "read-only document sheet");
    // The longest paper summary the sample's papers give: a custom size with
    // its size, printed on another output size.
    runDocument(texbank, tables, faults, 0, "document sheet, a custom size to A4", false, false,
                {{520, 1006, u"Custom Size"}, {520, 1008, u"A4"}});

    const std::string config = rootPath("c/drv/ORIMC5.cfg");
    std::string kept;
    std::istringstream lines(test_ReadHostFile(config));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("JobType.", 0) != 0) kept += line + "\n";
    ASSERT_TRUE(test_WriteHostFile(config, kept));
    const std::vector<DWORD> measured = runDocument(texbank, tables, faults, 0, "document sheet, job kind the user's");
    for (const PageDescriptor& dialog : JobKindDialogs)
      EXPECT_NE(std::find(measured.begin(), measured.end(), dialog.templateId), measured.end())
          << "job-kind dialog " << dialog.templateId << " not opened";

    // Every setting the configuration file can lock locked and dimmed, and
    // locked but shown: every sheet and its dialogs, editable and read-only;
    // against the sheets without a lock.
    std::map<std::pair<DWORD, LONG>, bool> free;
    ASSERT_TRUE(test_WriteHostFile(config, kLockSection));
    enabled_ = &free;
    runDocument(texbank, tables, faults, 0, "unlocked document sheet");
    runDevice(texbank, tables, faults, "unlocked device sheet");
    enabled_ = nullptr;
    for (const auto& [lines, what] : {std::pair{kFullLock + kFullLockDimmed, "fully locked"},
                                      std::pair{kFullLock + std::string(), "fully locked, shown"}}) {
      ASSERT_TRUE(test_WriteHostFile(config, std::string(kLockSection) + lines));
      std::map<std::pair<DWORD, LONG>, bool> locked;
      enabled_ = &locked;
      runDocument(texbank, tables, faults, 0, (std::string(what) + " document sheet").c_str(), false, true);
      runDevice(texbank, tables, faults, (std::string(what) + " device sheet").c_str(), false, true);
      enabled_ = nullptr;
      // Nothing else went grey: each control enabled without the locks and
      // grey under them is a locked setting's, or the label of one.
      int greyed = 0;
      for (const auto& [control, enabled] : locked) {
        auto found = free.find(control);
        if (found == free.end() || !found->second || enabled) continue;
        ++greyed;
        if (!local_LockedControlOrLabel(tables, control.first, control.second))
          faults->push_back({LAY_STATE, texbank->file, control.first, 0, control.second, -1,
                             std::string("on the running ") + what +
                                 " sheets: grey under the locks, enabled without them, yet no locked setting's"});
      }
      EXPECT_GT(greyed, 0) << what;
      runDocument(texbank, tables, faults, DM_NOPERMISSION, (std::string(what) + " read-only document sheet").c_str(),
                  false, true);
      // The device sheet of a user who may not write the printer's data.
      ASSERT_TRUE(plat_SpoolerSetPrinterAccess(u"Orim Office", PLAT_SPL_DENY_DATA_WRITE));
      runDevice(texbank, tables, faults, (std::string(what) + " read-only device sheet").c_str(), false, true);
      ASSERT_TRUE(plat_SpoolerSetPrinterAccess(u"Orim Office", 0));
    }
    ASSERT_TRUE(test_WriteHostFile(config, kept));

    std::error_code ec;
    std::filesystem::copy_file(test_ProgramFolder() + "/texbank-rtl.rsb", rootPath("c/drv/texbank.rsb"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    // The spooler keeps the driver's module, and with it the resource module,
    // loaded between calls, as a driver update would not: let them go.
    plat_SpoolerFreeDriverModules();
    // Under it the paper-size sub-sheet is laid out right to left.
    runDocument(rtl, tables, faults, 0, "right-to-left document sheet", true);
    runDevice(rtl, tables, faults, "right-to-left device sheet", true);
    EXPECT_EQ(plat_ModalErrorCount(), 0u);
  }

  // One document sheet cancelled, opened with DM_IN_PROMPT | DM_OUT_BUFFER
  // and mode; the templates measured. mirrored: whether its sheets, pages
  // and dialogs are all laid out right to left (else none is).
  std::vector<DWORD> runDocument(const Loaded* texbank, const SheetTables& tables, std::vector<LayFault>* faults,
                                 DWORD mode, const char* what, bool mirrored = false, bool locked = false,
                                 std::vector<Choice> choices = {}) {
    SCOPED_TRACE(what);
    WCHAR name[] = u"Orim Office";
    RunningSheet document{texbank, &tables, faults, {}};
    document.name = what;
    document.choices = std::move(choices);
    document.locked = locked;
    document.enabled = enabled_;
    const LONG size = DocumentPropertiesW(nullptr, nullptr, name, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    if (size <= 0) return {};
    std::vector<BYTE> out(static_cast<size_t>(size));
    local_Script(&document);
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name, reinterpret_cast<PDEVMODEW>(out.data()), nullptr,
                                  DM_IN_PROMPT | DM_OUT_BUFFER | mode),
              IDCANCEL);
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    EXPECT_GE(document.pages.size(), std::size(DocumentRootPages));
    local_ExpectLayout(document, mirrored);
    for (DWORD id : document.pages) std::cout << "measured on the running " << what << ": " << id << "\n";
    return document.pages;
  }

  static void local_ExpectLayout(const RunningSheet& run, bool mirrored) {
    EXPECT_GT(run.frames, 0);
    EXPECT_EQ(run.mirroredFrames, mirrored ? run.frames : 0);
    EXPECT_EQ(run.mirroredWindows, mirrored ? run.pages : std::vector<DWORD>{});
  }

  void runDevice(const Loaded* texbank, const SheetTables& tables, std::vector<LayFault>* faults, const char* what,
                 bool mirrored = false, bool locked = false) {
    SCOPED_TRACE(what);
    WCHAR name[] = u"Orim Office";
    RunningSheet device{texbank, &tables, faults, {}};
    device.name = what;
    device.locked = locked;
    device.enabled = enabled_;
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name, &printer, nullptr));
    local_Script(&device);
    PrinterPropertiesW(nullptr, printer);
    EXPECT_EQ(plat_ScriptRemaining(), 0u);
    plat_ScriptEnd();
    ClosePrinter(printer);
    EXPECT_GE(device.pages.size(), std::size(DeviceRootPages));
    local_ExpectLayout(device, mirrored);
    for (DWORD id : device.pages) std::cout << "measured on the running " << what << ": " << id << "\n";
  }

  std::vector<Loaded> loaded_;
  std::map<std::pair<DWORD, LONG>, bool>* enabled_ = nullptr;  // where the runs record their controls' states
};

}  // namespace

TEST_F(LayoutCheck, EveryTemplateOfEveryModule) {
  std::vector<LayFault> faults;
  std::set<std::pair<std::string, DWORD>> seen;
  ASSERT_EQ(test_InstallDriver(root()), 0);
  ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
  checkTemplates(&faults, &seen);
  checkGuides(&faults);
  checkRunningSheets(&faults);

  std::set<std::pair<std::string, DWORD>> failing;
  std::set<std::string> reported;
  for (const LayFault& fault : faults) {
    failing.insert({fault.module, fault.templateId});
    const std::string line = lay_Describe(fault);
    if (!reported.insert(line).second) continue;
    // The faults of skipped templates are shown for whoever lays them out.
    if (local_IsSkipped(fault.module, fault.templateId)) {
      std::cout << "skipped: " << line << "\n";
    } else {
      ADD_FAILURE() << line;
    }
  }
  // The skip list holds only templates that still fail.
  for (const Skipped& s : kSkipped) {
    EXPECT_TRUE(seen.count({s.module, s.id})) << s.module << " dialog " << s.id << " is skipped but not built";
    EXPECT_TRUE(failing.count({s.module, s.id})) << s.module << " dialog " << s.id
                                                 << " passes now: take it off the skip list";
  }
}

namespace {

// What a read-only page shows of each child: enabled and visible.
std::map<LONG, std::pair<bool, bool>> local_States(HWND page) {
  std::map<LONG, std::pair<bool, bool>> states;
  for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    states[GetDlgCtrlID(child)] = {IsWindowEnabled(child) != FALSE, IsWindowVisible(child) != FALSE};
  return states;
}

struct RefreshedPage {
  std::map<LONG, std::pair<bool, bool>> before;
  std::map<LONG, std::pair<bool, bool>> after;
  bool summaryEnabled = true;
};

// On the read-only sheet's paper page, the favourites list chooses its
// favourite again (its apply refreshes the whole page): the page shows
// every control as it did before.
void CALLBACK local_RefreshPaperPage(const PlatModalInfo* modal, void* data) {
  auto* seen = static_cast<RefreshedPage*>(data);
  HWND frame = modal->window;
  SendMessageW(frame, PSM_SETCURSEL, 0, 0);
  plat_Pump();
  HWND page = plat_PropSheetPageWindow(frame, 0);
  EXPECT_EQ(plat_PropSheetPageTemplate(frame, 0), 520u);
  if (page != nullptr) {
    seen->before = local_States(page);
    HWND favourites = GetDlgItem(page, 1013);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(1013, CBN_SELCHANGE), reinterpret_cast<LPARAM>(favourites));
    plat_Pump();
    seen->after = local_States(page);
    seen->summaryEnabled = IsWindowEnabled(GetDlgItem(page, 3838)) != FALSE;
  }
  local_Answer(PLAT_MODAL_PROPSHEET, 0, IDCANCEL);
}

}  // namespace

TEST_F(LayoutCheck, AReadOnlyPageStaysGreyAfterARefresh) {
  ASSERT_EQ(test_InstallDriver(root()), 0);
  ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
  WCHAR name[] = u"Orim Office";
  const LONG size = DocumentPropertiesW(nullptr, nullptr, name, nullptr, nullptr, 0);
  ASSERT_GT(size, 0);
  std::vector<BYTE> out(static_cast<size_t>(size));
  RefreshedPage seen;
  plat_ScriptBegin();
  ASSERT_TRUE(test_ScriptAnswer(PLAT_MODAL_MESSAGEBOX, IDOK, 0, PLAT_STEP_WHILE_MATCHING));
  ASSERT_TRUE(test_ScriptAction(PLAT_MODAL_PROPSHEET, local_RefreshPaperPage, &seen));
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name, reinterpret_cast<PDEVMODEW>(out.data()), nullptr,
                                DM_IN_PROMPT | DM_OUT_BUFFER | DM_NOPERMISSION),
            IDCANCEL);
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  plat_ScriptEnd();
  ASSERT_FALSE(seen.before.empty());
  // The summary line is grey before and after.
  EXPECT_FALSE(seen.before[3838].first);
  EXPECT_FALSE(seen.summaryEnabled);
  for (const auto& [id, state] : seen.before)
    EXPECT_EQ(seen.after[id], state) << "control " << id << " (enabled, visible) changed by the refresh";
}
