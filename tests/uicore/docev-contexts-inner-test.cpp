// The job contexts: one per printer handle, newest first; the lock that
// guards the list from every thread.
#include <thread>
#include <vector>

#include "uicore-inner.h"

namespace {

using ContextInnerTest = UiInnerTest;

// Different n give different non-null handles: 1 becomes 0x10004, 2 becomes 0x10008. No printer is
// opened for them; the tests use them only as keys to find contexts by.
HANDLE local_Handle(uintptr_t n) { return reinterpret_cast<HANDLE>(0x10000 + n * 4); }

}  // namespace

TEST_F(ContextInnerTest, TwoContextsOnOneHandleNewestFirst) {
  HANDLE printer = local_Handle(1);
  JobEventContext* first = docev_CreateContext(printer);
  JobEventContext* second = docev_CreateContext(printer);
  JobEventContext* other = docev_CreateContext(local_Handle(2));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(docev_ContextCount(), 3u);
  EXPECT_EQ(docev_FindContext(printer), second);
  EXPECT_EQ(docev_FindContext(local_Handle(2)), other);
  // Each delete takes away one context, the newest of that handle. So second goes here and first
  // can be found again; it takes another call to remove first.
  EXPECT_EQ(docev_DeleteContext(printer), DOCEV_OK);
  EXPECT_EQ(docev_FindContext(printer), first);
  EXPECT_EQ(docev_DeleteContext(printer), DOCEV_OK);
  EXPECT_EQ(docev_FindContext(printer), nullptr);
  // No context left: still 1.
  EXPECT_EQ(docev_DeleteContext(printer), DOCEV_OK);
  EXPECT_EQ(docev_DeleteContext(local_Handle(2)), DOCEV_OK);
  EXPECT_EQ(docev_ContextCount(), 0u);
}

TEST_F(ContextInnerTest, JobDataIsFreedWithTheContext) {
  // Taken before anything is allocated, so the equal count at the end shows that the header block,
  // its 64 bytes and both fax buffers were all given back.
  const DWORD live = plat_GlobalLiveCount();
  JobEventContext* context = docev_CreateContext(local_Handle(3));
  ASSERT_NE(context, nullptr);
  context->headerBlock = static_cast<PjlHeaderBlock*>(GlobalAlloc(GPTR, sizeof(PjlHeaderBlock)));
  context->headerBlock->bytes = static_cast<BYTE*>(GlobalAlloc(GPTR, 64));
  context->headerBlock->size = 64;
  context->faxData = static_cast<BYTE*>(GlobalAlloc(GPTR, 8));
  context->faxDataSize = 8;
  EXPECT_EQ(docev_ClearJobData(context), DOCEV_OK);
  EXPECT_EQ(context->headerBlock, nullptr);
  EXPECT_EQ(context->faxData, nullptr);
  EXPECT_EQ(context->faxDataSize, 0u);
  // docev_ClearJobData has already emptied the context, so a new buffer is attached to make
  // docev_DeleteContext free job data by itself.
  context->faxData = static_cast<BYTE*>(GlobalAlloc(GPTR, 8));
  EXPECT_EQ(docev_DeleteContext(local_Handle(3)), DOCEV_OK);
  EXPECT_EQ(plat_GlobalLiveCount(), live);
  EXPECT_EQ(docev_ClearJobData(nullptr), DOCEV_OK);
}

TEST_F(ContextInnerTest, EightThreadsLoseNone) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so the counts need no lock. They are checked on the
  // main thread after the joins.
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &mismatches] {
      for (int round = 0; round < kRounds; ++round) {
        // Handles 100 to 107, one per thread: the threads share the list but never a handle. The
        // expected order b, then a, then nothing therefore holds for each thread however they
        // interleave.
        HANDLE mine = local_Handle(100 + t);
        JobEventContext* a = docev_CreateContext(mine);
        JobEventContext* b = docev_CreateContext(mine);
        if (!a || !b || docev_FindContext(mine) != b) ++mismatches[t];
        docev_DeleteContext(mine);
        if (docev_FindContext(mine) != a) ++mismatches[t];
        docev_DeleteContext(mine);
        if (docev_FindContext(mine) != nullptr) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << t;
  EXPECT_EQ(docev_ContextCount(), 0u);
}
