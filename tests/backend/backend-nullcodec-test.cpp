// The do-nothing back end the benchmarks bind: the binding finds all of its
// entry points by name, a session starts on it, and a job through it writes
// nothing to the spooler job and leaves no call log.
#include <gtest/gtest.h>

#include <filesystem>

#include "backend-fixture.h"
#include "sample-context.h"

namespace {

class NullCodecTest : public BackendTest {};

TEST_F(NullCodecTest, EveryEntryBindsAndAnswersSuccess) {
  std::error_code ec;
  ASSERT_TRUE(std::filesystem::copy_file(test_ProgramFolder() + "/nullcodec.dll", root() + "/c/drv/nullcodec.dll",
                                         std::filesystem::copy_options::overwrite_existing, ec));
  DWORD counter = 0;
  HbFunctionTable* table = nullptr;
  std::u16string path = u"c:\\drv\\nullcodec.dll";
  ASSERT_EQ(hbif_LoadBackendFromPath(&stream_, &counter, path.data(), &table), 0);
  ASSERT_NE(table, nullptr);
  void* const* slots = reinterpret_cast<void* const*>(table);
  for (int i = 1; i <= HB_ENTRY_COUNT; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;

  DWORD job = 0;
  HANDLE printer = openJob(&job);
  ASSERT_NE(printer, nullptr);
  BYTE records[HBIF_COLOUR_BYTES] = {};
  HB_HANDLE h = table->pHB_Initialize(records, records, records, records, records, records);
  ASSERT_NE(h, nullptr);
  const float axis[6] = {1, 0, 0, 1, 0, 0};
  const BYTE colour[3] = {1, 2, 3};
  const BYTE counted[12] = {12, 0, 0, 0, 4, 0, 0, 0, 'D', 'A', 'T', 'A'};
  EXPECT_EQ(table->pHB_StartJob(h, 0x40), 0);
  EXPECT_EQ(table->pHB_SendJobHeader(h, counted), 0);
  EXPECT_EQ(table->pHB_StartPage(h, records, records, records), 0);
  EXPECT_EQ(table->pHB_SetAxis(h, axis), 0);
  EXPECT_EQ(table->pHB_SetSolidColor(h, 1, 4, colour), 0);
  EXPECT_EQ(table->pHB_DrawRectangle(h, 1, 2, 3, 4, 1), 0);
  EXPECT_EQ(table->pHB_EndPage(h, 0), 0);
  EXPECT_EQ(table->pHB_ShowPage(h), 0);
  EXPECT_EQ(table->pHB_SendJobTrailer(h, counted), 0);
  EXPECT_EQ(table->pHB_EndJob(h), 0);
  EXPECT_EQ(table->pHB_Finalize(h), 0);
  EXPECT_EQ(jobBytes(job), "");
  EXPECT_TRUE(newLines().empty());
  hbif_UnbindBackend(&stream_, &counter, table);
  EXPECT_EQ(counter, 0u);
}

}  // namespace
