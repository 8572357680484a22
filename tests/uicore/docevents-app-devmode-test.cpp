// An application's own devmode handed to CreateDCW that this driver did
// not make as it is today: another driver version (older, newer), no
// private part or one cut short or longer, private bytes garbled, an old
// public size or devmode version, at CreateDCW or by ResetDCW between two
// pages. Each device context prints a whole two-page job (the banner page
// first) with the application's public fields where the driver takes
// them, and its own settings otherwise.
#include <cstring>
#include <string>

#include "uicore-fixture.h"

namespace {

using AppDevmodeTest = DocEventTest;

void local_PutU16(std::vector<BYTE>* devmode, size_t at, WORD value) { memcpy(devmode->data() + at, &value, 2); }

size_t local_Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

}  // namespace

TEST_F(AppDevmodeTest, EachOddDevmodePrintsAWholeJob) {
  // The public header: dmSpecVersion at 64, dmSize at 68, dmDriverExtra at
  // 70; the private part's layout and driver versions (DDMIDs 257, 258)
  // are written through the field map.
  struct Case {
    const char* name;
    std::vector<BYTE> devmode;
    const char* qty = "@PJL SET QTY=2\n";
  };
  std::vector<Case> cases;
  cases.push_back({"as the driver makes it", devmodeWith({{12, 2}})});
  {
    std::vector<BYTE> d = devmodeWith({{12, 2}});
    local_PutU16(&d, 70, 0);
    d.resize(220);
    cases.push_back({"public part only", d});
  }
  {
    std::vector<BYTE> d = devmodeWith({{12, 2}});
    local_PutU16(&d, 70, 100);
    d.resize(320);
    cases.push_back({"private part cut to 100 bytes", d});
  }
  {
    std::vector<BYTE> d = devmodeWith({{12, 2}});
    local_PutU16(&d, 70, 1348 + 600);
    d.resize(1568 + 600, 0x5A);
    cases.push_back({"private part 600 bytes longer", d});
  }
  cases.push_back({"newer driver", devmodeWith({{12, 2}, {258, 8547}})});
  cases.push_back({"older driver, upgradable layout", devmodeWith({{12, 2}, {258, 8000}, {257, 0x5004}})});
  {
    std::vector<BYTE> d = devmodeWith({{12, 2}});
    for (size_t i = 220; i < d.size(); ++i) d[i] = static_cast<BYTE>(i * 7 + 3);
    cases.push_back({"private bytes garbled", d});
  }
  {
    std::vector<BYTE> d = devmodeWith({{12, 2}});
    std::vector<BYTE> old(d.begin(), d.begin() + 156);
    old.insert(old.end(), d.begin() + 220, d.end());
    local_PutU16(&old, 68, 156);
    cases.push_back({"old public size 156", old, "@PJL SET QTY=1\n"});
  }
  {
    std::vector<BYTE> d = devmodeWith({{12, 2}});
    local_PutU16(&d, 64, 0x300);
    cases.push_back({"devmode version 0x300", d});
  }
  const std::vector<BYTE> plain = devmodeWith({{12, 2}});
  for (const Case& c : cases) {
    for (bool reset : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reset ? ", taken by ResetDCW between the pages" : ", at CreateDCW"));
      const std::vector<BYTE>& first = reset ? plain : c.devmode;
      HDC dc = CreateDCW(nullptr, kSamplePrinter, nullptr, reinterpret_cast<const DEVMODEW*>(first.data()));
      ASSERT_NE(dc, nullptr);
      DOCINFOW doc{sizeof(DOCINFOW), u"Odd devmode", nullptr, nullptr, 0};
      const int job = StartDocW(dc, &doc);
      ASSERT_GT(job, 0);
      // Pages without drawing: each still makes a side of its own.
      for (int page = 0; page < 2; ++page) {
        if (page == 1 && reset) {
          EXPECT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(c.devmode.data())), dc);
        }
        EXPECT_EQ(StartPage(dc), 1);
        EXPECT_EQ(EndPage(dc), 1);
      }
      EXPECT_EQ(EndDoc(dc), 1);
      EXPECT_TRUE(DeleteDC(dc));
      char path[1024] = {};
      ASSERT_TRUE(plat_SpoolerGetJobFile(static_cast<DWORD>(job), FALSE, path, sizeof path));
      const std::string bytes = test_ReadHostFile(path);
      EXPECT_EQ(local_Count(bytes, "HBP BEGIN "), 3u) << bytes;
      EXPECT_EQ(local_Count(bytes, "HBP END\n"), 3u);
      EXPECT_NE(bytes.find("@PJL COMMENT VTJOBINFO LOGICALPAGES=2\n"), std::string::npos) << bytes;
      ASSERT_GE(bytes.size(), 9u);
      EXPECT_EQ(bytes.substr(bytes.size() - 9), "@PJL EOJ\n");
      // The application's two copies, or the printer's one where the driver
      // does not take the devmode's public fields (a size it does not know);
      // the job header goes out at the first page, before a reset.
      EXPECT_NE(bytes.find(reset ? "@PJL SET QTY=2\n" : c.qty), std::string::npos) << bytes.substr(0, 400);
    }
  }
}
