// The defaults check works out once per session which settings can come to
// anything but "go on". Over the sample model and the rules model, in
// states with and without conflicts and through the rounds a sheet makes
// (each conflict reset, then checked again), it answers as a walk that
// looks at every setting of the item groups does.
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/items.h"
#include "common/module.h"
#include "common/opt.h"
#include "common/text.h"
#include "cst-fixture.h"

namespace {

using W = std::vector<WORD>;

struct Round {
  int answer;
  W conflicts;
  DDMID last;
  std::vector<BYTE> errors;
  bool operator==(const Round&) const = default;
};

class DefaultsPlanTest : public CstTest {
 protected:
  // The check as a walk over every setting (the oracle).
  int walk(WORD** conflictList, BYTE* errorList, DDMID* lastDDMID) {
    HMODULE resources = cmn_GetResourceModule();
    *conflictList = nullptr;
    auto slotId = [&](int i) {
      WORD id = 0;
      memcpy(&id, errorList + i * DDM_ERROR_SLOT_BYTES, 2);
      return id;
    };
    auto setSlot = [&](int i, WORD id, DWORD flag) {
      memcpy(errorList + i * DDM_ERROR_SLOT_BYTES, &id, 2);
      memcpy(errorList + i * DDM_ERROR_SLOT_BYTES + 4, &flag, 4);
    };
    auto findSlot = [&](WORD id) {
      for (int i = 0; i < DDM_ERROR_SLOTS; ++i)
        if (slotId(i) == id) return i;
      return -1;
    };
    for (int i = 0; i < DDM_ERROR_SLOTS; ++i) setSlot(i, slotId(i), 0);
    ConflictResult* result = cst_AllocResult();
    int answer = 1;
    for (int g = 0; g < ITEM_GROUP_COUNT && answer == 1; ++g) {
      const ItemDescriptor* items = nullptr;
      WORD count = 0;
      if (!ddm_GetItemGroup(static_cast<DWORD>(g), &items, &count, nullptr)) continue;
      for (WORD i = 0; i < count && answer == 1; ++i) {
        const DDMID id = items[i].id;
        WCHAR* names = nullptr;
        OptionList* list = opt_AllocList(printer_, session_, id, resources, 0, dm(), pd(), nullptr, &names);
        if (names) GlobalFree(names);
        if (!list) continue;
        WORD kind = opt_GetKind(list);
        opt_FreeList(list);
        WORD type = 0;
        DWORD size = 0;
        alignas(8) BYTE raw[8] = {};
        if (fmap_GetValue(id, dm(), pd(), &type, &size, raw) != 0 || kind == OPT_KIND_NONE) {
          answer = -1;
          break;
        }
        if (kind == OPT_KIND_RANGE || kind == OPT_KIND_RANGE_NOVALUE) continue;
        cst_ResetResult(result);
        if (cst_CheckItem(1, printer_, session_, dm(), pd(), nullptr, id, type, raw, result, conflictList, 0) != 0) {
          answer = -1;
          break;
        }
        if (result->status == 0) {
          if (*conflictList) GlobalFree(*conflictList);
          *conflictList = nullptr;
          continue;
        }
        int slot = findSlot(id);
        if (slot >= 0) {
          setSlot(slot, id, 1);
          if (*conflictList) GlobalFree(*conflictList);
          *conflictList = nullptr;
          continue;
        }
        if (id == *lastDDMID) {
          slot = findSlot(0);
          if (slot < 0) {
            answer = -1;
            break;
          }
          setSlot(slot, id, 1);
        }
        *lastDDMID = id;
        answer = 2;
      }
    }
    cst_FreeResult(result);
    if (answer != 2 && *conflictList) {
      GlobalFree(*conflictList);
      *conflictList = nullptr;
    }
    return answer;
  }

  // Up to six rounds of a sheet restoring its defaults, by the check under
  // test or by the walk: each conflict's DDMIDs are reset, then the check
  // runs again.
  std::vector<Round> rounds(bool byWalk) {
    std::vector<Round> out;
    std::vector<BYTE> errors(DDM_ERROR_SLOTS * DDM_ERROR_SLOT_BYTES, 0);
    DDMID last = 0;
    for (int n = 0; n < 6; ++n) {
      WORD* conflicts = nullptr;
      int answer = byWalk ? walk(&conflicts, errors.data(), &last)
                          : ddm_CheckDefaults(cmn_GetResourceModule(), printer_, session_, dm(), pd(), &conflicts,
                                              nullptr, errors.data(), &last);
      out.push_back(Round{answer, test_Ids(conflicts), last, errors});
      if (answer == 2) {
        for (WORD id : test_Ids(conflicts)) ddm_ResetToDefault(session_, dm(), id, pd());
      }
      if (conflicts) GlobalFree(conflicts);
      if (answer != 2) break;
    }
    return out;
  }

  // The walk's rounds, after checking that the check under test gives them.
  std::vector<Round> expectSameAsWalk(const char* what) {
    SCOPED_TRACE(what);
    const std::vector<BYTE> devmode = devmode_;
    const std::vector<BYTE> printerData = printerData_;
    std::vector<Round> byWalk = rounds(true);
    devmode_ = devmode;
    printerData_ = printerData;
    std::vector<Round> checked = rounds(false);
    EXPECT_EQ(checked, byWalk);
    // Again, now over the plan the first run made.
    devmode_ = devmode;
    printerData_ = printerData;
    EXPECT_EQ(rounds(false), byWalk);
    devmode_ = devmode;
    printerData_ = printerData;
    return byWalk;
  }
};

TEST_F(DefaultsPlanTest, SampleModelStates) {
  ASSERT_TRUE(openModel("ORIMC5.DDD"));
  expectSameAsWalk("defaults");
  ASSERT_TRUE(setNumber(8, 262));
  ASSERT_TRUE(setNumber(5889, 500));
  expectSameAsWalk("custom paper below its minimum");
  ASSERT_TRUE(setNumber(16, 2));
  ASSERT_TRUE(setNumber(295, 8));
  expectSameAsWalk("long-edge duplex, 295 at 8");
  ASSERT_TRUE(setText(297, u"Draft"));
  ASSERT_TRUE(setNumber(321, 1));
  expectSameAsWalk("a user string with the poster on");
}

// The settings with built-in rules, each at values from 0 to 3 (those the
// field map takes): the rules that never conflict are passed over by the
// plan, the others checked as the walk checks them.
TEST_F(DefaultsPlanTest, BuiltInRuleSettingsAtEachValue) {
  ASSERT_TRUE(openModel("ORIMC5.DDD"));
  const std::vector<BYTE> devmode = devmode_;
  const std::vector<BYTE> printerData = printerData_;
  int set = 0;
  for (DDMID id : {293, 321, 1284, 1286, 1333, 5138}) {
    for (long value = 0; value <= 3; ++value) {
      devmode_ = devmode;
      printerData_ = printerData;
      if (!setNumber(id, value)) continue;
      ++set;
      const std::string what = std::to_string(id) + " = " + std::to_string(value);
      expectSameAsWalk(what.c_str());
    }
  }
  EXPECT_GE(set, 12);
  devmode_ = devmode;
  printerData_ = printerData;
}

TEST_F(DefaultsPlanTest, RulesModelStates) {
  ASSERT_TRUE(openModel("CSTRULES.DDD"));
  expectSameAsWalk("defaults");
  ASSERT_TRUE(setNumber(16, 2));
  ASSERT_TRUE(setNumber(295, 4));
  std::vector<Round> conflicting = expectSameAsWalk("16 = 2, 295 = 4");
  ASSERT_FALSE(conflicting.empty());
  EXPECT_EQ(conflicting[0].answer, 2);
  EXPECT_EQ(conflicting[0].conflicts, (W{295, 16}));
  ASSERT_TRUE(setNumber(270, 1));
  ASSERT_TRUE(setNumber(295, 2));
  expectSameAsWalk("270 = 1, 295 = 2");
  // A text setting without its terminator fails its read in both.
  std::vector<BYTE> saved = devmode_;
  WCHAR full[40];
  for (WCHAR& c : full) c = u'x';
  full[39] = 0;
  setText(297, full);
  expectSameAsWalk("a long user string");
  devmode_ = saved;
}

}  // namespace
