// A context whose last u32 was overwritten is refused by every entry point
// that takes it, with ERROR_INVALID_PARAMETER, and nothing of it changes.
#include <cstring>
#include <functional>

#include "gfx-fixture.h"
#include "pdev.h"

namespace {

using GfxTagTest = GfxTest;

}  // namespace

// The surface and its SURFOBJ are obtained while the context is still intact, because
// DrvEnableSurface is itself one of the calls that must refuse the broken one.
TEST_F(GfxTagTest, BrokenTailTagIsRefusedByEveryEntryPoint) {
  ASSERT_TRUE(enableDriver());
  DHPDEV pdev = enable(nullptr);
  ASSERT_NE(pdev, nullptr);
  PdevContext* c = reinterpret_cast<PdevContext*>(pdev);
  HSURF surface = fn_.enableSurface(pdev);
  ASSERT_NE(surface, nullptr);
  SURFOBJ* so = EngLockSurface(surface);
  ASSERT_NE(so, nullptr);
  auto escape = reinterpret_cast<ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID)>(
      reinterpret_cast<void*>(proc("DrvEscape")));
  ASSERT_NE(escape, nullptr);

  // Entries that return nothing are wrapped to give 0, so for them the last error and the
  // unchanged bytes are the real evidence of refusal.
  struct Case {
    const char* name;
    std::function<long long()> call;
    long long failure;
  } cases[] = {
      {"DrvCompletePDEV", [&] { fn_.completePdev(pdev, nullptr); return 0LL; }, 0},
      {"DrvEnableSurface", [&] { return static_cast<long long>(reinterpret_cast<uintptr_t>(fn_.enableSurface(pdev))); },
       0},
      {"DrvResetPDEV (old)", [&] { return static_cast<long long>(fn_.resetPdev(pdev, pdev)); }, FALSE},
      {"DrvDisableSurface", [&] { fn_.disableSurface(pdev); return 0LL; }, 0},
      {"DrvDisablePDEV", [&] { fn_.disablePdev(pdev); return 0LL; }, 0},
      {"DrvStartDoc", [&] { return static_cast<long long>(fn_.startDoc(so, const_cast<LPWSTR>(u"Doc"), 1)); },
       FALSE},
      {"DrvStartPage", [&] { return static_cast<long long>(fn_.startPage(so)); }, FALSE},
      {"DrvSendPage", [&] { return static_cast<long long>(fn_.sendPage(so)); }, FALSE},
      {"DrvEndDoc", [&] { return static_cast<long long>(fn_.endDoc(so, 0)); }, FALSE},
      {"DrvEndDoc abort", [&] { return static_cast<long long>(fn_.endDoc(so, ED_ABORTDOC)); }, FALSE},
      {"DrvEscape", [&] { return static_cast<long long>(escape(so, 0x5020, 0, nullptr, 0, nullptr)); }, 0},
  };
  // The flags put a started document and an open page on record, so a page or document call that
  // got past the tag check would have state to act on.
  c->entryFlags = PDEV_DOC_STARTED | PDEV_PAGE_OPENED;
  const DWORD zero = 0;
  memcpy(reinterpret_cast<BYTE*>(c) + sizeof(PdevContext) - 4, &zero, 4);  // the record's last u32
  // The snapshot is taken after the flags and the zero are written, so it already holds the damage
  // and any later difference comes from a call.
  std::vector<BYTE> before(reinterpret_cast<BYTE*>(c), reinterpret_cast<BYTE*>(c) + sizeof(PdevContext));
  for (const Case& k : cases) {
    // Cleared for each case, or the error left by the previous one would satisfy the check.
    SetLastError(0);
    EXPECT_EQ(k.call(), k.failure) << k.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << k.name;
    EXPECT_EQ(memcmp(before.data(), c, sizeof(PdevContext)), 0) << k.name << " changed the context";
  }
  // A broken new context is refused as well.
  DHPDEV next = enable(nullptr);
  ASSERT_NE(next, nullptr);
  // The old context is repaired first, so the refusal can come only from the new one.
  c->tailTag = PDEV_TAG;
  PdevContext* n = reinterpret_cast<PdevContext*>(next);
  n->tailTag = 0;
  SetLastError(0);
  EXPECT_FALSE(fn_.resetPdev(pdev, next));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  n->tailTag = PDEV_TAG;
  n->tag = 0;  // and a broken first u32
  SetLastError(0);
  EXPECT_FALSE(fn_.resetPdev(pdev, next));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  n->tag = PDEV_TAG;

  EngUnlockSurface(so);
  // Teardown goes through the same entry points, so both contexts need their tags back by now.
  c->entryFlags = 0;
  fn_.disableSurface(pdev);
  disable(pdev);
  disable(next);
}
