// devconfig when its private heap runs out: this program puts its own
// HeapAlloc in front of the platform's (exported, so devconfig's calls come
// here) and refuses the n-th block of a heap other than the process's.
#include <dlfcn.h>

#include "devconfig-fixture.h"

namespace {

int g_failAt = 0;  // 0: never refuse
int g_calls = 0;

void local_Arm(int n) {
  g_calls = 0;
  g_failAt = n;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  using Real = LPVOID (*)(HANDLE, DWORD, SIZE_T);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "HeapAlloc"));
  if (g_failAt > 0 && heap != GetProcessHeap() && ++g_calls == g_failAt) {
    g_failAt = 0;
    return nullptr;
  }
  return real(heap, flags, bytes);
}

namespace {

using AllocTest = DevconfigTest;

TEST_F(AllocTest, NoRoomForTheDevice) {
  local_Arm(1);
  EXPECT_EQ(adc.OpenDevice("portaddr.dll", "devquery.dll"), nullptr);
  EXPECT_EQ(g_failAt, 0) << "the device was asked for";
  EXPECT_EQ(plat_LoaderModuleRefs(module_), 1u) << "devconfig keeps no reference for it";
}

TEST_F(AllocTest, NoRoomForTheProgressOfARetrieve) {
  ports("P0=0,10.231.0.20\n");
  struct Case {
    WORD language;
    const char* caption;
    const char* text;
  } cases[] = {{1033, "Error", kTextNoMemory}, {1041, "エラー", kJaNoMemory}};
  for (const Case& c : cases) {
    AdcDevice* d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(setWord(d, ADC_ATTR_LANGID, c.language), ADC_SUCCESS);
    clearBoxes();
    local_Arm(1);
    // The wizard follows, and is cancelled.
    beginScript();
    stepBox();
    stepCancelWizard();
    EXPECT_EQ(select(d, "P0"), ADC_SUCCESS);
    EXPECT_TRUE(endScript());
    EXPECT_EQ(g_failAt, 0);
    EXPECT_EQ(boxes(), (std::vector<TestBox>{{c.caption, c.text, MB_OK}}));
    EXPECT_TRUE(test_FakeSnmpCalls(snmpLog(), {"getdata.init"}).empty());
    close(d);
  }
}

TEST_F(AllocTest, NoRoomForTheWizardOrOneOfItsPages) {
  // The wizard's blocks: itself, then each page with its template.
  for (int n = 1; n <= 7; ++n) {
    AdcDevice* d = open();
    ASSERT_NE(d, nullptr);
    clearBoxes();
    local_Arm(n);
    // Not shown (an unscripted wizard would be an error): the last result answers.
    EXPECT_EQ(select(d, "NONE"), ADC_NO_MEMORY) << n;
    EXPECT_EQ(g_failAt, 0) << n;
    EXPECT_EQ(boxes(), (std::vector<TestBox>{{"Error", kTextNoMemory, MB_OK}})) << n;
    EXPECT_EQ(plat_ModalCount(), 1u) << n;
    close(d);
  }
  // Past them, the wizard comes.
  AdcDevice* d = open();
  ASSERT_NE(d, nullptr);
  local_Arm(8);
  beginScript();
  stepCancelWizard();
  EXPECT_EQ(select(d, "NONE"), ADC_SUCCESS);
  EXPECT_TRUE(endScript());
  EXPECT_NE(g_failAt, 0) << "the wizard needs 7 blocks";
  local_Arm(0);
  close(d);
}

}  // namespace
