// Which fax attachment files may be deleted at the end of a fax document:
// regular files in the user's fax temp-file list or directly in the
// temporary-files folder, nothing else.
#include <gtest/gtest.h>

#include <string>

#include "fax.h"
#include "machine-fixture.h"

namespace {

class FaxAttachmentDeleteTest : public MachineTest {};

TEST_F(FaxAttachmentDeleteTest, OnlyListedOrTemporaryRegularFiles) {
  WCHAR temp[MAX_PATH + 1] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
  const std::u16string tempFolder(temp);
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/temp/fax1.tif"), "x"));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/temp/sub/fax2.tif"), "x"));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/docs/listed.tif"), "x"));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/docs/other.tif"), "x"));
  ASSERT_TRUE(fax_RegisterTempFile(u"c:\\docs\\listed.tif", nullptr, nullptr));

  struct Case {
    std::u16string path;
    BOOL deletable;
  } cases[] = {
      {tempFolder + u"fax1.tif", TRUE},          // directly in the temporary folder
      {tempFolder + u"sub\\fax2.tif", FALSE},    // below it
      {tempFolder + u"sub", FALSE},              // a folder
      {tempFolder + u"missing.tif", FALSE},      // not there
      {u"c:\\docs\\listed.tif", TRUE},           // in the user's list
      {u"C:\\DOCS\\LISTED.TIF", TRUE},           // names compare without case
      {u"c:\\docs\\other.tif", FALSE},
      {tempFolder + u"sub\\..\\fax1.tif", FALSE},  // no climbing out of a folder
      {u"", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(fax_IsDeletableAttachment(c.path.c_str()), c.deletable) << std::string(c.path.begin(), c.path.end());
  EXPECT_EQ(fax_IsDeletableAttachment(nullptr), FALSE);
}

}  // namespace
