// The module's activation context around loading libraries, making pages
// and running dialogs.
#include <vector>

#include "sheet-fixture.h"
#include "ui-actctx.h"

namespace {

using ActCtxWrapperTest = SheetTest;

// Reads the log of activation context calls in order. The kinds are enough to compare a sequence;
// the full records are added to calls when a test also has to compare contexts and cookies.
std::vector<DWORD> local_Calls(std::vector<PlatActCtxCall>* calls = nullptr) {
  std::vector<DWORD> kinds;
  for (DWORD i = 0; i < plat_ActCtxCallCount(); ++i) {
    PlatActCtxCall call{};
    plat_ActCtxCallGet(i, &call);
    kinds.push_back(call.call);
    if (calls) calls->push_back(call);
  }
  return kinds;
}

}  // namespace

TEST_F(ActCtxWrapperTest, EachCallRunsWithTheModulesContextActive) {
  // Releasing first forces the next load to create the context anew. The log is cleared
  // afterwards, or the release itself could be its first entry.
  ui_ReleaseModuleActCtx();
  plat_ActCtxCallClear();
  HMODULE library = ui_LoadLibraryActCtx(u"fieldmap64.dll");
  ASSERT_NE(library, nullptr);
  FreeLibrary(library);
  std::vector<PlatActCtxCall> calls;
  EXPECT_EQ(local_Calls(&calls),
            (std::vector<DWORD>{PLAT_ACTCTX_CREATE, PLAT_ACTCTX_ACTIVATE, PLAT_ACTCTX_DEACTIVATE}));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].result);
  // The context activated must be the one created, and the deactivation must carry the cookie of
  // that activation, since Windows pairs the two by cookie.
  EXPECT_EQ(calls[1].context, calls[0].context);
  EXPECT_EQ(calls[2].cookie, calls[1].cookie);
  EXPECT_TRUE(calls[2].result);

  // The context is made once; a page and a missing library go the same way.
  plat_ActCtxCallClear();
  PROPSHEETPAGEW record{};
  record.dwSize = PROPSHEETPAGEW_V3_SIZE;
  record.pszTemplate = MAKEINTRESOURCEW(39100);
  HPROPSHEETPAGE page = ui_CreatePageActCtx(&record);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(DestroyPropertySheetPage(page));
  // A failed load must still deactivate, or the context would stay active on the thread.
  EXPECT_EQ(ui_LoadLibraryActCtx(u"absent.dll"), nullptr);
  EXPECT_EQ(local_Calls(), (std::vector<DWORD>{PLAT_ACTCTX_ACTIVATE, PLAT_ACTCTX_DEACTIVATE, PLAT_ACTCTX_ACTIVATE,
                                               PLAT_ACTCTX_DEACTIVATE}));
  plat_ActCtxCallClear();
  ui_ReleaseModuleActCtx();
  EXPECT_EQ(local_Calls(), std::vector<DWORD>{PLAT_ACTCTX_RELEASE});
}
