// Activation contexts: recorded calls with the real calls' answers.
#include <gtest/gtest.h>

#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

// Runs the activation context calls against the test platform and checks both their answers and
// the log it keeps of them. Handles and cookies from one call feed the next, and the log is
// cleared first so that its indexes match the order of calls in the test.
class ActCtxTest : public MachineTest {};

TEST_F(ActCtxTest, CallsAnswerAndAreRecorded) {
  plat_ActCtxCallClear();
  // A baseline, so the later check shows that ReleaseActCtx gave the handle back.
  const DWORD handlesBefore = plat_HandleCount(PLAT_HK_ACTCTX);
  ACTCTXW context{};
  context.cbSize = sizeof context;
  context.lpSource = u"c:\\drv\\uicore.dll";
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  HANDLE handle = CreateActCtxW(&context);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(plat_HandleKind(handle), PLAT_HK_ACTCTX);
  ULONG_PTR first = 0, second = 0;
  ASSERT_TRUE(ActivateActCtx(handle, &first));
  // A null handle is a valid argument here and still yields a cookie of its own; the cookies are
  // then given back in reverse order.
  ASSERT_TRUE(ActivateActCtx(nullptr, &second));
  EXPECT_NE(first, second);
  EXPECT_TRUE(DeactivateActCtx(0, second));
  EXPECT_TRUE(DeactivateActCtx(0, first));
  // A cookie is taken once.
  EXPECT_FALSE(DeactivateActCtx(0, first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ReleaseActCtx(handle);
  EXPECT_EQ(plat_HandleCount(PLAT_HK_ACTCTX), handlesBefore);

  // One create, two activations, three deactivations and one release. The refused deactivation is
  // recorded too, at index 5.
  ASSERT_EQ(plat_ActCtxCallCount(), 7u);
  PlatActCtxCall call{};
  ASSERT_TRUE(plat_ActCtxCallGet(0, &call));
  EXPECT_EQ(call.call, static_cast<DWORD>(PLAT_ACTCTX_CREATE));
  EXPECT_EQ(std::u16string(call.source), u"c:\\drv\\uicore.dll");
  EXPECT_EQ(call.context, handle);
  ASSERT_TRUE(plat_ActCtxCallGet(1, &call));
  EXPECT_EQ(call.call, static_cast<DWORD>(PLAT_ACTCTX_ACTIVATE));
  EXPECT_EQ(call.cookie, first);
  ASSERT_TRUE(plat_ActCtxCallGet(5, &call));
  EXPECT_EQ(call.call, static_cast<DWORD>(PLAT_ACTCTX_DEACTIVATE));
  EXPECT_FALSE(call.result);
  ASSERT_TRUE(plat_ActCtxCallGet(6, &call));
  EXPECT_EQ(call.call, static_cast<DWORD>(PLAT_ACTCTX_RELEASE));
  EXPECT_TRUE(call.result);
  EXPECT_FALSE(plat_ActCtxCallGet(7, &call));
}

TEST_F(ActCtxTest, BadArguments) {
  EXPECT_EQ(CreateActCtxW(nullptr), INVALID_HANDLE_VALUE);
  ACTCTXW context{};
  context.cbSize = 12;
  EXPECT_EQ(CreateActCtxW(&context), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(ActivateActCtx(nullptr, nullptr));
  ULONG_PTR cookie = 0;
  // A live handle of the wrong kind, which gives ERROR_INVALID_HANDLE, not
  // ERROR_INVALID_PARAMETER.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(ActivateActCtx(event, &cookie));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);
  ReleaseActCtx(nullptr);
  // The machine reset forgets the records.
  plat_ResetMachineFacts();
  EXPECT_EQ(plat_ActCtxCallCount(), 0u);
}

}  // namespace
