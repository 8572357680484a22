// Every item of the compiled sample model against the field that stores its
// setting: the item's value type, each option's value and the default must
// have the field's type and size. A setting whose model type differs from
// its field cannot be compared with what is stored, so the sheet's restore
// and every equality check on it fail.
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/values.h"
#include "sheet-fixture.h"

namespace {

struct RecordSlot {
  DddRecord* r = nullptr;
  ~RecordSlot() { ddd_FreeRecord(&r, -1); }
};

// The data size of a number type as the settings engine sizes it (0: text,
// font or a code it does not size).
DWORD local_NumberSize(WORD type) {
  if (type == CMN_TYPE_WSTR || type == 9) return 0;
  DdmValue holder{};
  return val_GetSize(&holder, type, 0);
}

struct Field {
  WORD type = 0;
  DWORD size = 0;
};

}  // namespace

using SampleFieldsTest = SheetTest;

TEST_F(SampleFieldsTest, EveryItemHasItsFieldsTypeAndSize) {
  ASSERT_NE(session_, nullptr);
  SettingsSet set = defaultsSet();
  ASSERT_NE(set.devmode, nullptr);
  DddFile* main = &session_->main;
  DddFile* linked = &session_->linked;
  std::vector<std::string> faults;
  int compared = 0;
  for (int itemType : {3, 4}) {
    const DWORD count = ddd_GetTypeCount(main, itemType);
    for (DWORD i = 1; i <= count; ++i) {
      RecordSlot slot;
      ASSERT_EQ(ddd_GetNthRecord(DDD_PARSE_FULL, main, linked, itemType, i, &slot.r), DDD_OK) << itemType << " #" << i;
      const auto* item = static_cast<const DddItemRecord*>(slot.r);
      const DDMID id = item->key;
      const std::string name = "DDMID " + std::to_string(id) + ": ";
      Field field;
      alignas(8) BYTE holder[8] = {};
      if (fmap_GetValue(id, set.devmode, set.printerData, &field.type, &field.size, holder) != 0) continue;
      ++compared;
      auto check = [&](const std::string& what, WORD type, DWORD size) {
        if (type != field.type) {
          faults.push_back(name + what + " has type " + std::to_string(type) + ", the field " +
                           std::to_string(field.type));
        } else if (local_NumberSize(type) != 0 && size != field.size) {
          faults.push_back(name + what + " has " + std::to_string(size) + " bytes, the field " +
                           std::to_string(field.size));
        }
      };
      check("the item", item->valueType, local_NumberSize(item->valueType));
      for (DWORD n = 1; n <= item->options.size(); ++n) {
        RecordSlot option;
        if (ddd_GetItemOption(DDD_PARSE_SHORT, FALSE, main, linked, item, n, &option.r) != DDD_OK) {
          faults.push_back(name + "option " + std::to_string(n) + " does not read");
          continue;
        }
        const auto* o = static_cast<const DddOptionRecord*>(option.r);
        if (o->value.count == 0) continue;
        // A text's numeric options are its shortest and longest length.
        if (field.type == CMN_TYPE_WSTR && o->value.type != CMN_TYPE_WSTR) continue;
        check("option " + std::to_string(o->key), o->value.type, o->value.size);
      }
      WORD type = 0;
      DWORD size = 0;
      DdmValue value{};
      if (ddm_GetDefaultById(session_, id, &type, &size, &value) == 1) {
        check("the default", type, size);
        ddm_FreeDefault(id, &value, type);
      }
    }
  }
  // The walk reached the model's stored settings, not a handful of them.
  EXPECT_GT(compared, 100);
  std::string report;
  for (const std::string& fault : faults) report += fault + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " mismatches:\n" << report;
  ses_FreeSettingsSet(&set);
}
