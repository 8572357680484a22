// The stamp choice's list from the stored stamps: the same names in the
// same order whether they fit the first buffer the names are read into or
// need a second, larger read.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/opt.h"
#include "common/stp.h"
#include "common/text.h"
#include "options-fixture.h"

namespace {

struct ListFree {
  void operator()(OptionList* list) const { opt_FreeList(list); }
};
using ListPtr = std::unique_ptr<OptionList, ListFree>;

class StampListTest : public OptionsTest {
 protected:
  void save(const std::u16string& name) {
    StampRecord record;
    stp_LoadBuiltinStamp(&record, 0);
    memset(record.name, 0, sizeof record.name);
    memcpy(record.name, name.c_str(), name.size() * 2);
    ASSERT_EQ(stp_SaveStamp(printer_, &record, session_), STP_OK) << test_U8(name.c_str());
  }
  std::vector<std::string> stored() {
    DWORD count = 0, bytes = 0;
    stp_ListStampNames(printer_, nullptr, &count, &bytes, session_);
    std::vector<WCHAR> names(bytes / 2 + 1, 0);
    EXPECT_EQ(stp_ListStampNames(printer_, names.data(), &count, &bytes, session_), STP_OK);
    std::vector<std::string> out;
    for (const WCHAR* p = names.data(); *p; p += std::u16string(p).size() + 1) out.push_back(test_U8(p));
    EXPECT_EQ(out.size(), count);
    return out;
  }
  std::vector<std::string> listed() {
    ListPtr list(opt_CreateList(printer_, session_, 298, resources_, 0, nullptr, dm(), pd(), nullptr));
    if (!list) return {"<no list>"};
    std::vector<std::string> out;
    for (LONG i = 1; i < opt_GetCount(list.get()); ++i) out.push_back(test_U8(opt_GetItemText(list.get(), i)));
    // The names block of the bare list is the multi-string of the same names.
    WCHAR* names = nullptr;
    const ItemDescriptor* descriptor = nullptr;
    ListPtr bare(opt_AllocList(printer_, session_, 298, resources_, 0, dm(), pd(), &descriptor, &names));
    EXPECT_NE(bare, nullptr);
    std::vector<std::string> block;
    for (const WCHAR* p = names; p && *p; p += std::u16string(p).size() + 1) block.push_back(test_U8(p));
    EXPECT_EQ(block, out);
    if (names) GlobalFree(names);
    return out;
  }
};

}  // namespace

TEST_F(StampListTest, AFewStampsAndAListLongerThanTheFirstBuffer) {
  ASSERT_TRUE(open(u"Orim Office", "ORIMC5.DDD"));
  const std::vector<std::string> seeded = stored();
  ASSERT_FALSE(seeded.empty());
  EXPECT_EQ(listed(), seeded);
  // 26 more with names of 32 characters: more than 1,024 characters in all.
  for (int i = 0; i < 26; ++i) {
    std::u16string name(32, static_cast<char16_t>(u'a' + i));
    name[0] = static_cast<char16_t>(u'A' + i);
    save(name);
  }
  const std::vector<std::string> all = stored();
  ASSERT_EQ(all.size(), seeded.size() + 26);
  size_t characters = 0;
  for (const std::string& n : all) characters += n.size() + 1;
  EXPECT_GT(characters, 512u);
  EXPECT_EQ(listed(), all);
}
