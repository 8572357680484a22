// The constraint engine when memory runs out: this program puts its own
// GlobalAlloc in front of the platform's and refuses the n-th block, for
// every n an operation needs. Each refusal must give the operation's failure
// answer (or an outcome without the refused block), leave no block behind,
// and leave the records safe to free.
#include <dlfcn.h>

#include <cstring>

#include "common/devcaps.h"
#include "common/module.h"
#include "cst-fixture.h"

namespace {

int g_failAt = 0;  // 0: never refuse
int g_calls = 0;

void local_Arm(int n) {
  g_calls = 0;
  g_failAt = n;
}
// Disarms; true when the refusal happened (the operation needed n blocks).
bool local_Disarm() {
  bool hit = g_failAt > 0 && g_calls >= g_failAt;
  g_failAt = 0;
  return hit;
}

}  // namespace

extern "C" HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  using Real = HGLOBAL (*)(UINT, SIZE_T);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "GlobalAlloc"));
  if (g_failAt > 0 && ++g_calls == g_failAt) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return real(flags, bytes);
}

namespace {

using W = std::vector<WORD>;
constexpr int kMaxSteps = 400;

class AllocTest : public CstTest {
 protected:
  void SetUp() override {
    CstTest::SetUp();
    ASSERT_TRUE(openModel("CSTRULES.DDD"));
  }
  void TearDown() override {
    g_failAt = 0;
    CstTest::TearDown();
  }
  // Runs op with the n-th block refused for n = 1, 2, ... until op needs
  // fewer blocks; op returns its answer, check sees it with the refusal
  // flag and frees what op made. The blocks alive before are alive after.
  template <typename Op, typename Check>
  int sweep(Op op, Check check) {
    check(op(), false);  // warms caches that live as long as the session
    DWORD live = plat_GlobalLiveCount();
    int n = 1;
    for (; n <= kMaxSteps; ++n) {
      SCOPED_TRACE(n);
      local_Arm(n);
      int answer = op();
      bool refused = local_Disarm();
      check(answer, refused);
      EXPECT_EQ(plat_GlobalLiveCount(), live);
      if (!refused) break;
    }
    EXPECT_LE(n, kMaxSteps);
    return n;
  }
};

}  // namespace

TEST_F(AllocTest, GrowingListThatCannotGrow) {
  // Still inline: the list stays usable, emptied.
  WORD inlineIds[8] = {};
  WORD* list = inlineIds;
  WORD count = 0;
  for (WORD id = 1; id <= 8; ++id) ASSERT_EQ(cst_AddId(id, 8, &list, &count), 0);
  local_Arm(1);
  EXPECT_EQ(cst_AddId(9, 8, &list, &count), 2);
  EXPECT_TRUE(local_Disarm());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, inlineIds);
  // Grown: the heap array is freed and nothing points at it any more.
  DWORD live = plat_GlobalLiveCount();
  for (WORD id = 1; id <= 13; ++id) ASSERT_EQ(cst_AddId(id, 8, &list, &count), 0);
  ASSERT_NE(list, inlineIds);
  local_Arm(1);
  EXPECT_EQ(cst_AddId(14, 8, &list, &count), 2);
  EXPECT_TRUE(local_Disarm());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(plat_GlobalLiveCount(), live);
  EXPECT_EQ(cst_AddId(1, 8, &list, &count), 1);
  cst_FreeIdList(8, inlineIds, &list, &count);
  EXPECT_EQ(list, inlineIds);
  EXPECT_EQ(cst_AddId(1, 8, &list, &count), 0);
}

TEST_F(AllocTest, ResultListThatCannotGrowIsSafeToReset) {
  ConflictResult* r = cst_AllocResult();
  ASSERT_NE(r, nullptr);
  for (WORD i = 1; i <= 13; ++i) ASSERT_EQ(cst_AddId(i, CST_RECORD_INLINE, &r->list7, &r->count7), 0);
  local_Arm(1);
  EXPECT_EQ(cst_AddId(14, CST_RECORD_INLINE, &r->list7, &r->count7), 2);
  EXPECT_TRUE(local_Disarm());
  cst_ResetResult(r);  // no second free of the dropped array
  EXPECT_EQ(r->list7, r->inline7);
  EXPECT_EQ(r->count7, 0);
  cst_FreeResult(r);
}

TEST_F(AllocTest, ResultsAndCopies) {
  ConflictResult* from = cst_AllocResult();
  ASSERT_NE(from, nullptr);
  for (WORD i = 1; i <= 12; ++i) ASSERT_EQ(cst_AddId(i, CST_RECORD_INLINE, &from->list7, &from->count7), 0);
  for (WORD i = 1; i <= 9; ++i) ASSERT_EQ(cst_AddId(i, CST_RECORD_INLINE, &from->list8, &from->count8), 0);
  for (WORD i = 1; i <= 21; ++i) ASSERT_EQ(cst_AddId(i, CST_RELATED_INLINE, &from->related, &from->relatedCount), 0);
  from->status = 3;
  ConflictResult* to = cst_AllocResult();
  ASSERT_NE(to, nullptr);
  int steps = sweep([&] { return static_cast<int>(cst_CopyResult(to, from)); },
                    [&](int answer, bool refused) {
                      if (refused) {
                        EXPECT_EQ(answer, 0);
                        EXPECT_EQ(to->count7 + to->count8 + to->relatedCount, 0);
                        EXPECT_EQ(to->status, 0);
                      } else {
                        EXPECT_EQ(answer, 1);
                        EXPECT_EQ(test_Ids(to->list7, to->count7), test_Ids(from->list7, from->count7));
                      }
                      cst_ResetResult(to);
                    });
  EXPECT_EQ(steps, 4);  // three arrays to copy
  cst_FreeResult(to);
  cst_FreeResult(from);
  // A result that cannot be made.
  local_Arm(1);
  EXPECT_EQ(cst_AllocResult(), nullptr);
  EXPECT_TRUE(local_Disarm());
}

TEST_F(AllocTest, CheckItem) {
  // A conflict with a changed-id list: 16 = 3 against 270 = 1 (kind 7, the
  // requirement without conditions kind 8), in mode 0 and in mode 1.
  ASSERT_TRUE(setNumber(270, 1));
  ASSERT_TRUE(setNumber(295, 2));
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    Holder three(3);
    ConflictResult* r = cst_AllocResult();
    ASSERT_NE(r, nullptr);
    WORD* ids = nullptr;
    // The result comes in holding an earlier outcome; a failure keeps it.
    auto op = [&] {
      cst_ResetResult(r);
      r->status = 5;
      r->involvedBits = 0x20;
      r->inline7[0] = 30;
      r->count7 = 1;
      return cst_CheckItem(mode, printer_, session_, dm(), pd(), nullptr, 16, typeOf(16), three.p(), r, &ids, 0);
    };
    sweep(op, [&](int rc, bool refused) {
      if (rc != 0) {
        EXPECT_TRUE(rc == 1 || rc == 2) << rc;
        EXPECT_EQ(ids, nullptr);
        EXPECT_EQ(r->status, 5);
        EXPECT_EQ(r->involvedBits, 0x20);
        EXPECT_EQ(test_Ids(r->list7, r->count7), (W{30}));
      }
      if (!refused) {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(r->status, 7);
        EXPECT_EQ(test_Ids(ids), (W{270, 16}));
      }
      if (ids) GlobalFree(ids);
      ids = nullptr;
      cst_ResetResult(r);
    });
    cst_FreeResult(r);
  }
}

TEST_F(AllocTest, StringResetNotice) {
  ASSERT_TRUE(setText(297, u"Draft"));
  ConstraintContext c = context();
  Holder one(1);
  ConstraintChange changed{321, typeOf(321), one.p()};
  CstNotice* notice = nullptr;
  sweep([&] { return cst_CheckStringReset(printer_, &c, &changed, &notice); },
        [&](int rc, bool refused) {
          if (refused) {
            EXPECT_EQ(rc, 2);
            EXPECT_EQ(notice, nullptr);
          } else {
            EXPECT_EQ(rc, 0);
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->count, 2);
          }
          cst_FreeNotice(notice);
          notice = nullptr;
        });
}

TEST_F(AllocTest, ConflictTextAndDialogs) {
  ASSERT_TRUE(setNumber(270, 1));
  ASSERT_TRUE(setNumber(295, 2));
  ConstraintContext c = context();
  Holder three(3);
  ConstraintChange changed{16, typeOf(16), three.p()};
  ConflictResult* r = cst_AllocResult();
  ASSERT_NE(r, nullptr);
  WORD* ids = nullptr;
  ASSERT_EQ(cst_CheckItem(0, printer_, session_, dm(), pd(), nullptr, 16, changed.type, three.p(), r, &ids, 0), 0);
  GlobalFree(ids);
  r->status = 8;  // the question form
  WCHAR* text = nullptr;
  DWORD units[2] = {0, 0};
  sweep([&] { return static_cast<int>(cst_FormatConflictText(&text, TRUE, cmn_GetResourceModule(), &c, &changed,
                                                             nullptr, nullptr, r, units)); },
        [&](int ok, bool refused) {
          if (!refused) {
            EXPECT_EQ(ok, 1);
          }
          if (!ok) {
            EXPECT_EQ(text, nullptr);
          }
          if (text) GlobalFree(text);
          text = nullptr;
        });
  cst_FreeResult(r);
}

TEST_F(AllocTest, DefaultsCheckFreesEverything) {
  HMODULE resources = cmn_GetResourceModule();
  ASSERT_TRUE(setNumber(16, 2));
  ASSERT_TRUE(setNumber(295, 4));
  BYTE* errors = ddm_AllocDefaultErrorList();
  ASSERT_NE(errors, nullptr);
  WORD* conflicts = nullptr;
  sweep(
      [&] {
        DDMID last = 0;
        memset(errors, 0, DDM_ERROR_SLOTS * DDM_ERROR_SLOT_BYTES);
        return ddm_CheckDefaults(resources, printer_, session_, dm(), pd(), &conflicts, nullptr, errors, &last);
      },
      [&](int rc, bool refused) {
        if (rc == -1) {
          EXPECT_EQ(conflicts, nullptr);
        }
        if (!refused) {
          EXPECT_EQ(rc, 2);
          EXPECT_EQ(test_Ids(conflicts), (W{295, 16}));
        }
        if (conflicts) GlobalFree(conflicts);
        conflicts = nullptr;
      });
  GlobalFree(errors);
}

TEST_F(AllocTest, BinList) {
  const DWORD flags = DC_HAVE_SESSION | DC_HAVE_DEVMODE | DC_HAVE_PRINTERDATA;
  WCHAR names[4 * 24];
  sweep([&] { return static_cast<int>(dc_Dispatch(printer_, DC_BINNAMES, names, flags, dm(), pd(), session_)); },
        [&](int n, bool refused) {
          if (!refused) {
            EXPECT_EQ(n, 2);
          }
          // A refusal inside a record's re-check drops that record like one
          // that does not apply, so a third bin may show; never more.
          EXPECT_TRUE(n == -1 || (n >= 0 && n <= 3)) << n;
          for (int i = 0; i < n; ++i) EXPECT_EQ(names[i * 24 + 23], 0);
        });
}
