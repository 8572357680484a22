// The job's image queue: creation with its spill work file, destruction that
// leaves no file and no temporary-file list entry behind, and the flush of
// an empty queue.
#include <filesystem>
#include <memory>
#include <string>

#include "imq.h"
#include "machine-fixture.h"
#include "pws.h"
#include "wkf.h"

namespace {

using ImageQueueTest = MachineTest;

// Names of the keys in the temporary-file list.
int local_ListedFiles() {
  std::u16string path = std::u16string(wkf_GetRegistryRoot()) + u"TempFile";
  HKEY key = nullptr;
  // A list key that does not exist counts as an empty list, so the tests need not create it.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  int n = 0;
  for (;;) {
    WCHAR name[MAX_PATH];
    // RegEnumKeyExW replaces this with the length of the name it found, so the full size must be
    // set again for each key.
    DWORD chars = MAX_PATH;
    if (RegEnumKeyExW(key, n, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    ++n;
  }
  RegCloseKey(key);
  return n;
}

bool local_HostFileExists(const WCHAR* path) {
  char host[1024];
  return plat_ToHostPath(path, host, sizeof host) && std::filesystem::exists(host);
}

}  // namespace

TEST_F(ImageQueueTest, CreateGivesAnEnabledSpillFileAndAnEmptyQueue) {
  WorkFile* spill = nullptr;
  ImageQueue* queue = nullptr;
  const HMODULE owner = reinterpret_cast<HMODULE>(0x1230);
  ASSERT_EQ(imq_Create(&spill, &queue, nullptr, owner), 0);
  ASSERT_NE(spill, nullptr);
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(spill->owner, owner);
  // Creating the queue only prepares the work file: it is enabled but has no handle, name or size
  // until wkf_Create.
  EXPECT_EQ(spill->file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(spill->name[0], 0);
  EXPECT_EQ(spill->size, 0u);
  EXPECT_EQ(spill->enabled, 1u);
  EXPECT_EQ(queue->count, 0u);
  EXPECT_EQ(queue->head, nullptr);
  EXPECT_EQ(queue->tail, nullptr);
  EXPECT_EQ(imq_Destroy(spill, queue), 0);
  EXPECT_EQ(local_ListedFiles(), 0);

  EXPECT_EQ(imq_Create(nullptr, &queue, nullptr, owner), -1);
  EXPECT_EQ(imq_Create(&spill, nullptr, nullptr, owner), -1);
  // Destroying nothing is a success, so cleanup after a failed creation needs no special case.
  EXPECT_EQ(imq_Destroy(nullptr, nullptr), 0);
}

TEST_F(ImageQueueTest, DestroyDeletesTheSpillFileAndItsListEntry) {
  // The first pass deletes a normal file, the second one whose writes were disabled; both must
  // leave the disk and the list empty.
  for (bool disabled : {false, true}) {
    WorkFile* spill = nullptr;
    ImageQueue* queue = nullptr;
    ASSERT_EQ(imq_Create(&spill, &queue, nullptr, nullptr), 0);
    ASSERT_EQ(wkf_Create(spill), 0);
    ASSERT_EQ(wkf_Write(spill, "pixels", 6), 6);
    // The name is copied because spill must not be read after imq_Destroy, while the check for the
    // deleted file still needs it.
    const std::u16string name = spill->name;
    EXPECT_TRUE(local_HostFileExists(name.c_str()));
    EXPECT_EQ(local_ListedFiles(), 1);
    // A file whose writes were cancelled is still removed.
    if (disabled) {
      ASSERT_EQ(wkf_Disable(spill), 0);
    }
    EXPECT_EQ(imq_Destroy(spill, queue), 0);
    EXPECT_FALSE(local_HostFileExists(name.c_str())) << disabled;
    EXPECT_EQ(local_ListedFiles(), 0) << disabled;
  }
}

TEST_F(ImageQueueTest, EmptyQueueFlushesToZero) {
  auto context = std::make_unique<PdevContext>();
  EXPECT_EQ(imq_Flush(context.get(), 1), 0);  // no queue at all
  WorkFile* spill = nullptr;
  // The queue is stored straight into the context, which is where imq_Flush looks for it.
  ASSERT_EQ(imq_Create(&spill, &context->imageQueue, nullptr, nullptr), 0);
  EXPECT_EQ(imq_Flush(context.get(), 1), 0);
  EXPECT_EQ(imq_Flush(context.get(), 0), 0);
  EXPECT_EQ(imq_Flush(nullptr, 1), -1);
  EXPECT_EQ(imq_Destroy(spill, context->imageQueue), 0);
  // The queue is gone, so the context must not keep the pointer when it is destroyed itself.
  context->imageQueue = nullptr;
}
