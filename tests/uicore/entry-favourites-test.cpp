// What a closing document sheet of the installed module leaves of its
// settings in the favourites: the last-used favourite 2 after OK, nothing
// after Cancel.
#include <string>
#include <vector>

#include "common/fmap.h"
#include "common/values.h"
#include "entry-fixture.h"
#include "sht.h"

namespace {

constexpr const char* kLastUsed = "Favorite\\UserSel02\\DEVMODE ";

class FavouritesCloseTest : public UiEntryTest {
 protected:
  ShtResult sheet(const std::string& closing) { return runSheet(SHT_HOST_APP, closing, defaultDevmode()); }
  // A number setting through this program's settings core (-99999 when
  // unreadable).
  static long number(const std::vector<BYTE>& devmode, DDMID id) {
    std::vector<BYTE> full(devmode);
    full.resize(5456, 0);
    WORD type = 0;
    DWORD size = 0;
    BYTE holder[8] = {};
    if (fmap_GetValue(id, reinterpret_cast<DriverDevmode*>(full.data()), nullptr, &type, &size, holder) != 0)
      return -99999;
    return val_GetInt(type, holder);
  }
  // The bytes of favourite 2's stored settings; empty when none is stored.
  static std::vector<BYTE> lastUsed() {
    for (const std::string& line : sht_UserValues()) {
      const size_t at = line.find(kLastUsed);
      if (at == std::string::npos) continue;
      // "<path>\DEVMODE <type> <bytes> <hex>"
      const std::string hex = line.substr(line.rfind(' ') + 1);
      std::vector<BYTE> bytes;
      for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<BYTE>(std::stoul(hex.substr(i, 2), nullptr, 16)));
      return bytes;
    }
    return {};
  }
};

}  // namespace

TEST_F(FavouritesCloseTest, OkStoresTheSettingsAsFavouriteTwoAndCancelNothing) {
  const std::vector<BYTE> before = lastUsed();
  ShtResult cancelled = sheet("cancel\n");
  EXPECT_FALSE(cancelled.ok);
  const std::vector<BYTE> afterCancel = lastUsed();
  // A first sheet may make the presets (favourite 2 among them); a cancel
  // adds nothing of its own.
  if (!before.empty()) {
    EXPECT_EQ(afterCancel, before);
  }

  ShtResult applied = sheet("ok\n");
  ASSERT_TRUE(applied.ok);
  const std::vector<BYTE> stored = lastUsed();
  ASSERT_EQ(stored.size(), 5456u);
  ASSERT_GE(applied.devmodeOut.size(), 1568u);
  // The job kind the sheet corrected and the paper are those it gave out.
  for (DDMID id : {334, 8, 7}) {
    const long kept = number(stored, id);
    EXPECT_NE(kept, -99999) << id;
    EXPECT_EQ(kept, number(applied.devmodeOut, id)) << id;
  }
  sheet("cancel\n");
  EXPECT_EQ(lastUsed(), stored);
}
