// Restore Defaults on the pages of the sample model: every setting the page
// shows goes back to the model's default, whatever the field that stores it
// (a flag, a byte, a signed or an unsigned word).
#include <cstring>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/values.h"
#include "page-entries.h"
#include "sheet-spy.h"

namespace {

struct RestoreCase {
  const char* name;
  // The entry supplies the page index and the control list in both cases; a null dialog means the
  // page is created from the entry's own descriptor.
  const PageEntry* entry;
  const PageDescriptor* dialog;  // a sub-dialog's template and procedure, else null
  // Each id must read as a number and have at least one option other than its default, or the test
  // stops before the page opens.
  std::vector<DDMID> ids;
};

// The pages and dialogs and those of their settings whose model type once
// differed from their field: flags, bytes, signed and unsigned words.
const RestoreCase kRestoreCases[] = {
    {"Paper", &PageEntry1, nullptr, {16, 270, 1281, 1337}},
    {"PaperOptions", &PageEntry16, &PaperOptionsDialog, {323, 324, 437, 446, 1285, 1291, 1292, 1328, 1330}},
    {"Colour", &PageEntry3, nullptr, {270}},
    {"ColourClassTwo", &PageEntry3Class2, nullptr, {1314}},
    {"Details", &PageEntry13, nullptr, {456, 1320, 1334}},
    {"DeviceOptions", &PageEntry6, nullptr,
     {4609, 4610, 4611, 4612, 4613, 4614, 4615, 4616, 4617, 4618, 4619, 4621, 4622}},
    {"Accounting", &PageEntry5, nullptr, {5163}},
};

// Frees the record at the end of its scope, so the early returns and the continue statements in
// local_OtherOption need no clean-up of their own.
struct RecordSlot {
  DddRecord* r = nullptr;
  ~RecordSlot() { ddd_FreeRecord(&r, -1); }
};

// The first option value of the item that differs from the given one
// (found: true).
bool local_OtherOption(DdmSession* session, DDMID id, long current, long* other) {
  RecordSlot item;
  int type = 0;
  WCHAR* name = nullptr;
  if (ddd_GetItemRecord(DDD_PARSE_FULL, &session->main, &session->linked, id, nullptr, &item.r, &type, &name) !=
      DDD_OK)
    return false;
  const auto* record = static_cast<const DddItemRecord*>(item.r);
  // Options are counted from 1, so the last index equals the size of the list.
  for (DWORD n = 1; n <= record->options.size(); ++n) {
    RecordSlot option;
    if (ddd_GetItemOption(DDD_PARSE_SHORT, FALSE, &session->main, &session->linked, item.r, n, &option.r) != DDD_OK)
      continue;
    const auto* o = static_cast<const DddOptionRecord*>(option.r);
    // Only an option with exactly one value can stand for a number; the others are passed over.
    if (o->value.count != 1 || !o->value.data) continue;
    DdmValue holder{};
    // The copy is capped at the holder's size, and the holder starts zeroed, so a one-byte value
    // leaves zeros in the bytes behind it.
    memcpy(&holder, o->value.data, o->value.size < sizeof holder ? o->value.size : sizeof holder);
    const long value = val_GetInt(o->value.type, &holder);
    if (value != current) {
      *other = value;
      return true;
    }
  }
  return false;
}

// The case's entry reaches the base SetUp through pageEntry(), so the page table is built for the
// page under test. The test changes settings first and calls open() afterwards.
class RestorePagesTest : public SpySheetTest, public testing::WithParamInterface<RestoreCase> {
 protected:
  const PageEntry* pageEntry() const override { return GetParam().entry; }
  SHORT kind() const { return GetParam().dialog ? UI_KIND_SUBDIALOG : UI_KIND_PAGE; }
  void TearDown() override {
    if (page_) {
      // Control states are released while the page window still exists and before the base class
      // destroys the session they belong to.
      ControlContext context{};
      ctx_Init(&context, page_, nullptr, pageEntry()->pageIndex, WM_DESTROY, kind());
      ui_ReleaseControlStates(&context, pageEntry()->controls->records, pageEntry()->controls->count);
      DestroyWindow(page_);
    }
    if (frame_) DestroyWindow(frame_);
    page_ = frame_ = nullptr;
    SpySheetTest::TearDown();
  }
  void open() {
    // A sub-dialog receives the session directly as its creation parameter, whereas a page
    // receives a PROPSHEETPAGEW whose lParam carries the session.
    if (const PageDescriptor* dialog = GetParam().dialog) {
      page_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(dialog->templateId), nullptr,
                                 dialog->procedure, reinterpret_cast<LPARAM>(sheet_));
      ASSERT_NE(page_, nullptr);
      ShowWindow(page_, SW_SHOW);
      return;
    }
    frame_ = CreateWindowExW(0, u"Static", u"Document Properties", WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                             0, 640, 520, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    // The record is a member, so the address given to the page stays valid after open() returns.
    record_.dwSize = sizeof record_;
    record_.lParam = reinterpret_cast<LPARAM>(sheet_);
    const PageDescriptor* page = pageEntry()->descriptor;
    page_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(page->templateId), frame_, page->procedure,
                               reinterpret_cast<LPARAM>(&record_));
    ASSERT_NE(page_, nullptr);
    ShowWindow(page_, SW_SHOW);
    activatePage(page_);
  }

  PROPSHEETPAGEW record_{};
  HWND frame_ = nullptr;
  HWND page_ = nullptr;
};

}  // namespace

TEST_P(RestorePagesTest, RestoreDefaultsResetsThePagesSettings) {
  const RestoreCase& c = GetParam();
  SettingsSet defaults = defaultsSet();
  ASSERT_NE(defaults.devmode, nullptr);
  std::vector<long> expected;
  // Every setting is moved off its default first; otherwise one that Restore Defaults ignored
  // would still compare equal at the end.
  for (DDMID id : c.ids) {
    const long preset = numberOf(&defaults, id);
    ASSERT_NE(preset, -99999) << id;
    long other = 0;
    ASSERT_TRUE(local_OtherOption(session_, id, preset, &other)) << id;
    ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, id, other)) << id;
    ASSERT_EQ(numberOf(sheet_->current, id), other) << id;
    expected.push_back(preset);
  }
  // Only plain numbers were kept in expected, so the set can go before the page opens.
  ses_FreeSettingsSet(&defaults);
  open();
  // A failed ASSERT inside open() leaves only open(), so the test has to stop itself here.
  if (HasFatalFailure()) return;
  ASSERT_NE(GetDlgItem(page_, 1090), nullptr);
  plat_ModalClear();
  SendMessageW(page_, WM_COMMAND, MAKEWPARAM(1090, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page_, 1090)));
  // Posted messages are handled before the settings are read back.
  plat_Pump();
  for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(numberOf(sheet_->current, c.ids[i]), expected[i]) << c.ids[i];
}

// The case name becomes the end of the test's name, for example "/Paper", so names must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(SamplePages, RestorePagesTest, testing::ValuesIn(kRestoreCases),
                         [](const testing::TestParamInfo<RestoreCase>& info) { return info.param.name; });
