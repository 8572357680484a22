// The store flags of a device context: runs and sides, their refusals, and
// what each side keeps in the page directory.
#include <cstring>
#include <memory>
#include <string>

#include "gcol.h"
#include "wkf-test-support.h"

namespace {

// Gives each test a zeroed device context with its own output stream and page flags that already
// say the document is open and its output begun, so a run can be begun at once. A test of the
// refusal has to take DOC_PAGE_OUTPUT_BEGUN away itself.
class PstTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    wkf_SetRegistryRoot(WKF_DEFAULT_ROOT);
    context_ = std::make_unique<PdevContext>();
    // Has to come before ost_CreateForContext, which sets the output pointer that this would wipe.
    std::memset(context_.get(), 0, sizeof(PdevContext));
    ASSERT_EQ(ost_CreateForContext(context_.get()), 0);
    context_->pageState.pageFlags = DOC_PAGE_DOC_OPEN | DOC_PAGE_OUTPUT_BEGUN;
  }
  void TearDown() override {
    ost_DestroyForContext(context_.get());
    // A failed ASSERT leaves a test before its own reset, so the folder failures are lifted here
    // as well.
    plat_FailFolderGetters(0);
    MachineTest::TearDown();
  }
  PdevContext* ctx() { return context_.get(); }
  PageState& state() { return context_->pageState; }
  // Reads a side's entry back from the page directory by its side number. A failed lookup is
  // reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
  PageDirectoryEntry entry(WORD side) {
    PageDirectoryEntry e{};
    EXPECT_EQ(ost_GetDirectoryEntry(ctx()->output, side, PST_ENTRY_BYTES, &e), 0);
    return e;
  }

  std::unique_ptr<PdevContext> context_;
};

}  // namespace

TEST_F(PstTest, RunRefusedBeforeTheOutputBeganOrWhileOneIsOpen) {
  state().pageFlags = DOC_PAGE_DOC_OPEN;
  EXPECT_EQ(pst_BeginRun(ctx(), 1, 4), -1);
  EXPECT_EQ(state().storeFlags, 0u);
  state().pageFlags |= DOC_PAGE_OUTPUT_BEGUN;
  ASSERT_EQ(pst_BeginRun(ctx(), 5, 4), 0);
  EXPECT_EQ(state().storeFlags, PST_RUN_OPEN);
  EXPECT_EQ(state().firstStoredSide, 5);
  EXPECT_EQ(state().storedSides, 0);
  // Written as a number, so that a change in the size of a directory element fails here.
  EXPECT_EQ(tab_ElementSize(&ctx()->output->pageDirectory), 116);
  EXPECT_EQ(ost_HasWorkFile(ctx()->output), 1);
  EXPECT_EQ(pst_BeginRun(ctx(), 5, 4), -1);
  EXPECT_EQ(pst_EndRun(ctx()), 0);
  EXPECT_EQ(state().storeFlags, 0u);
  EXPECT_EQ(pst_EndRun(ctx()), 0);  // no run open
  EXPECT_EQ(pst_BeginRun(nullptr, 0, 1), -1);
}

TEST_F(PstTest, SideKindBitsAndColourMode) {
  ASSERT_EQ(pst_BeginRun(ctx(), 0, 2), 0);
  const struct {
    DWORD kind;
    bool ok;
  } kinds[] = {{0, false}, {0x01, false}, {0x40, false}, {0x3F, false}, {0x8000, false}};
  // No bit of a refused kind may stay behind: storeFlags must still be exactly PST_RUN_OPEN after
  // each one.
  for (const auto& k : kinds) {
    EXPECT_EQ(pst_BeginSide(ctx(), 0, 0, k.kind, 1, 15, 0), -1) << k.kind;
    EXPECT_EQ(state().storeFlags, PST_RUN_OPEN) << k.kind;
  }
  // Beginning out of order leaves the run as it was.
  EXPECT_EQ(pst_BeginSide(ctx(), 1, 0, PST_KIND_SIDE, 1, 15, 0), -1);
  EXPECT_EQ(state().storeFlags, PST_RUN_OPEN);

  state().pageColourMode = 2;
  EXPECT_EQ(pst_BeginSide(ctx(), 0, 7, PST_KIND_SIDE | PST_KIND_TRANSFORM, 1, 15, 0), -1);  // mode 7 is not kept
  EXPECT_EQ(state().storeFlags, 0x8001u | PST_KIND_SIDE | PST_KIND_TRANSFORM);
  EXPECT_EQ(state().pageColourMode, 2u);
  EXPECT_EQ(pst_BeginSide(ctx(), 1, 1, PST_KIND_SIDE, 1, 15, 0), -1);  // a side is open
  // The run cannot end while a side is open; pst_EndSide has to come first, and it clears the
  // side's bits and leaves only PST_RUN_OPEN.
  EXPECT_EQ(pst_EndRun(ctx()), -1);
  EXPECT_EQ(pst_EndSide(ctx(), 0), 0);
  EXPECT_EQ(state().storeFlags, PST_RUN_OPEN);
  EXPECT_EQ(state().storedSides, 1);
  EXPECT_EQ(pst_EndSide(ctx(), 1), 0);  // nothing open: nothing counted
  EXPECT_EQ(state().storedSides, 1);
  EXPECT_EQ(pst_EndRun(ctx()), 0);
}

TEST_F(PstTest, EachSideKeepsItsColoursSetupAndMode) {
  // The last argument does not cap the run: it is 1 here, yet sides 3, 4 and 5 are all stored.
  ASSERT_EQ(pst_BeginRun(ctx(), 3, 1), 0);
  // Copied now because the name is needed after the run has ended, to show that the file is gone.
  std::u16string name = ctx()->output->workFile.name;
  for (WORD i = 0; i < 3; ++i) {
    WORD side = static_cast<WORD>(3 + i);
    ASSERT_EQ(pst_BeginSide(ctx(), side, i, PST_KIND_SIDE | PST_KIND_SHOW_PAGE, 1, static_cast<WORD>(10 + i), 1), 0);
    EXPECT_EQ(state().colours.valid, 1u);
    EXPECT_EQ(state().colours.limit, 10 + i);
    // The side before added a colour to this same set, so a count of 0 shows that beginning a side
    // empties it.
    EXPECT_EQ(state().colours.count, 0);
    // Added after the side was begun, so the count of 1 found in the entry later shows that the
    // directory gets the set as filled, not as it was at the start.
    pcs_AddColor(&state().colours, 0x102030u + i);
    const char page[] = "page commands";
    ASSERT_EQ(ost_Write(ctx()->output, sizeof page, page), static_cast<int>(sizeof page));
    ASSERT_EQ(pst_EndSide(ctx(), side), 0);
    EXPECT_EQ(state().storedSides, i + 1);
  }
  // Read only after all three sides are stored, so a side that overwrote another's entry would
  // show. Side 4 must give mode 1, limit 11 and first slot 0x102031.
  for (WORD i = 0; i < 3; ++i) {
    PageDirectoryEntry e = entry(static_cast<WORD>(3 + i));
    EXPECT_EQ(e.colourMode, i);
    EXPECT_EQ(e.colours.limit, 10 + i);
    EXPECT_EQ(e.colours.count, 1);
    EXPECT_EQ(e.colours.slots[0], 0x102030u + i);
  }

  BYTE setup[32];
  for (int i = 0; i < 32; ++i) setup[i] = static_cast<BYTE>(0xC0 + i);
  ASSERT_EQ(pst_SetSideSetup(ctx(), setup, 0xDEADBEEF, 4), 0);
  BYTE back[32] = {};
  DWORD value = 0;
  ASSERT_EQ(pst_GetSideSetup(ctx(), back, &value, 4), 0);
  EXPECT_EQ(std::memcmp(back, setup, 32), 0);
  EXPECT_EQ(value, 0xDEADBEEFu);
  EXPECT_EQ(entry(4).colourMode, 1u);  // the rest of the entry stays
  // Side 2 lies before the run's first side, 3, and so has no entry.
  EXPECT_EQ(pst_GetSideSetup(ctx(), back, &value, 2), -1);
  EXPECT_EQ(pst_SetSideSetup(ctx(), nullptr, 0, 4), -1);

  PageColorSet colours{};
  pcs_Init(&colours, 1, 5, 0);
  pcs_AddColor(&colours, 0xFF0000);
  // Replaces the mode and the whole colour set of a side already stored: side 3 goes from mode 0
  // and limit 10 to mode 2 and limit 5.
  ASSERT_EQ(pst_SetSideColour(&colours, ctx(), 2, 3), 0);
  EXPECT_EQ(entry(3).colourMode, 2u);
  EXPECT_EQ(entry(3).colours.slots[0], 0xFF0000u);
  EXPECT_EQ(entry(3).colours.limit, 5);
  EXPECT_EQ(pst_SetSideColour(nullptr, ctx(), 2, 3), -1);

  // Ending the run deletes the work file and takes its entry off the registry list.
  EXPECT_EQ(pst_EndRun(ctx()), 0);
  EXPECT_FALSE(wkft_Exists(name.c_str()));
  EXPECT_TRUE(wkft_Subkeys(wkft_ListKey()).empty());
}

TEST_F(PstTest, RunFailsWhenNoWorkFileCanBeMade) {
  // Every folder fails, and the last-resort name is a folder.
  plat_FailFolderGetters(PLAT_FOLDER_TEMP | PLAT_FOLDER_WINDOWS | PLAT_FOLDER_SYSTEM | PLAT_FOLDER_CURRENT);
  ASSERT_TRUE(CreateDirectoryW(u"c:\\vtqrn.tmp", nullptr));
  // A failed begin must leave nothing half made: no directory, no index, no work file and no
  // flags. That is what lets the same context begin a run once the folders work again.
  EXPECT_EQ(pst_BeginRun(ctx(), 0, 2), -1);
  EXPECT_EQ(ctx()->output->pageDirectory.elements, nullptr);
  EXPECT_EQ(ctx()->output->pageIndex.elements, nullptr);
  EXPECT_EQ(ost_HasWorkFile(ctx()->output), 0);
  EXPECT_EQ(state().storeFlags, 0u);
  plat_FailFolderGetters(0);
  EXPECT_EQ(pst_BeginRun(ctx(), 0, 2), 0);
  EXPECT_EQ(pst_EndRun(ctx()), 0);
}

TEST_F(PstTest, OpeningTheJobStartsEmptyColoursAndNoStore) {
  // Flags and colours are filled with leftovers first, because the zeros from SetUp would hide a
  // reset that never happened.
  state().storeFlags = PST_RUN_OPEN | PST_KIND_SIDE | 1;
  std::memset(&state().colours, 0x5A, sizeof(PageColorSet));
  ASSERT_EQ(ost_OpenForJob(ctx(), reinterpret_cast<HANDLE>(1), nullptr, u"Doc", 0), 0);
  EXPECT_EQ(state().storeFlags, 0u);
  EXPECT_EQ(state().colours.valid, 0u);
  EXPECT_EQ(state().colours.count, 0);
  EXPECT_EQ(state().colours.limit, 0);
  // An empty slot holds 0xFFFFFF and not 0, so clearing the set to zero bytes would not be enough.
  for (DWORD slot : state().colours.slots) EXPECT_EQ(slot, 0xFFFFFFu);
  ost_Detach(ctx()->output, 0);
}
