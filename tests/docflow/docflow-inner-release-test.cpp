// The blocks that the escapes keep for a job end with the job: after the
// end of the document (or the close of an aborted one) the context keeps
// no stamp texts and no caller block, and the next job starts without them.
#include <string>
#include <vector>

#include "doc-sides.h"
#include "docflow-inner-fixture.h"
#include "esc.h"
#include "gfx-bodies.h"
#include "ost.h"

namespace {

class DocFlowReleaseTest : public DocFlowInnerTest {
 protected:
  ULONG esc(ULONG code, std::vector<BYTE> in) {
    return esc_Escape(&surface_, code, static_cast<ULONG>(in.size()), in.empty() ? nullptr : in.data(), 0, nullptr);
  }
  // The escape protocol on, then the stamp texts (all empty) and a caller
  // block of 12 bytes kept.
  void keepBlocks() {
    ASSERT_EQ(esc(PESC_QUERY, {8, 0, 0, 0, 1, 0, 0, 0}), 1u);
    ASSERT_EQ(esc(PESC_SET_STAMP_TEXT, std::vector<BYTE>(768, 0)), 1u);
    ASSERT_EQ(esc(PESC_STORE_CALLER_BLOCK, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 1u);
    ASSERT_NE(ctx()->stampTexts, nullptr);
    ASSERT_NE(ctx()->callerBlock, nullptr);
    ASSERT_EQ(ctx()->callerBlockSize, 12u);
  }
  // A document started with both blocks kept.
  void startKeepingBlocks() {
    open();
    if (HasFatalFailure()) return;
    startDoc();
    if (HasFatalFailure()) return;
    keepBlocks();
  }
  void expectNoBlocks() {
    EXPECT_EQ(ctx()->stampTexts, nullptr);
    EXPECT_EQ(ctx()->callerBlock, nullptr);
    EXPECT_EQ(ctx()->callerBlockSize, 0u);
  }
};

}  // namespace

TEST_F(DocFlowReleaseTest, EndOfDocumentReleasesTheEscapeBlocks) {
  startKeepingBlocks();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(blankPage());
  ASSERT_TRUE(endDoc());
  expectNoBlocks();
}

TEST_F(DocFlowReleaseTest, AbortedDocumentReleasesThemWhenClosed) {
  startKeepingBlocks();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(blankPage());
  ASSERT_TRUE(endDoc(ED_ABORTDOC));
  pdev_DisableSurface(pdev_);
  expectNoBlocks();
}

TEST_F(DocFlowReleaseTest, EndOfJobLeavesNoCountedBuffer) {
  // The steps of DrvEndDoc one by one: after the end of the document and
  // the end of the back-end session nothing the bridge allocated is live.
  open();
  if (HasFatalFailure()) return;
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(blankPage());
  ASSERT_TRUE(blankPage());
  ASSERT_NE(ctx()->output, nullptr);
  EXPECT_GT(ctx()->output->liveAllocations, 0u);  // the session's records
  ASSERT_EQ(doc_EndDocument(ctx()), 0);
  hbif_EndSession(ctx()->output);
  EXPECT_EQ(ctx()->output->liveAllocations, 0u);
  EXPECT_EQ(count("HB_SendJobHeader"), 1u);
  EXPECT_EQ(count("HB_SendJobTrailer"), 1u);
  EXPECT_EQ(count("HB_Finalize"), 1u);
  // The last step of DrvEndDoc ends nothing a second time.
  started_ = false;
  EXPECT_EQ(doc_CloseJob(ctx()), 0);
  ctx()->entryFlags &= ~(PDEV_DOC_STARTED | PDEV_PAGE_OPENED);
  EXPECT_EQ(ctx()->output, nullptr);
  EXPECT_EQ(count("HB_Finalize"), 1u);
}

namespace {

// The entries listed under every TempFile key of the machine's HKLM.
size_t local_ListedWorkFiles() {
  std::vector<std::u16string> pending = {u"Software"};
  size_t entries = 0;
  while (!pending.empty()) {
    const std::u16string path = pending.back();
    pending.pop_back();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    const bool isList = path.size() >= 9 && path.compare(path.size() - 9, 9, u"\\TempFile") == 0;
    for (DWORD i = 0;; ++i) {
      WCHAR name[256];
      DWORD chars = 256;
      if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      if (isList) ++entries;
      else pending.push_back(path + u"\\" + std::u16string(name, chars));
    }
    RegCloseKey(key);
  }
  return entries;
}

// The work files ("VTP..." ) in the temporary folder.
size_t local_TempWorkFiles() {
  WCHAR temp[MAX_PATH] = {};
  if (GetTempPathW(MAX_PATH, temp) == 0) return 0;
  const std::u16string pattern = std::u16string(temp) + u"VTP*";
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  size_t n = 0;
  do ++n;
  while (FindNextFileW(search, &found));
  FindClose(search);
  return n;
}

}  // namespace

TEST_F(DocFlowReleaseTest, StoredSidesLeaveNoWorkFileBehind) {
  // Per-page colour detection records each side in a work file.
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(270, 0));
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pdev_StartPage(&surface_));
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  EXPECT_EQ(local_ListedWorkFiles(), 1u);
  EXPECT_EQ(local_TempWorkFiles(), 1u);
  ASSERT_TRUE(pdev_SendPage(&surface_));
  ASSERT_TRUE(blankPage());
  ASSERT_TRUE(endDoc());
  EXPECT_EQ(count("HB_StartPage"), 2u) << log();
  EXPECT_EQ(local_ListedWorkFiles(), 0u);
  EXPECT_EQ(local_TempWorkFiles(), 0u);
}

TEST_F(DocFlowReleaseTest, AbortedStoredSideLeavesNoWorkFileBehind) {
  open();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(set(270, 0));
  startDoc();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pdev_StartPage(&surface_));
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  ASSERT_EQ(local_TempWorkFiles(), 1u);
  ASSERT_TRUE(endDoc(ED_ABORTDOC));
  pdev_DisableSurface(pdev_);
  EXPECT_EQ(local_ListedWorkFiles(), 0u);
  EXPECT_EQ(local_TempWorkFiles(), 0u);
  EXPECT_EQ(count("HB_Finalize"), 1u) << log();
}
