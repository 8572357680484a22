// devquery when memory runs out: this program puts its own GlobalAlloc in
// front of the platform's (exported, so devquery's calls come here too) and
// refuses the n-th block. Each refusal gives the function's answer and
// leaves no block behind.
#include <dlfcn.h>

#include "devquery-fixture.h"

namespace {

int g_failAt = 0;  // 0: never refuse
int g_calls = 0;

void local_Arm(int n) {
  g_calls = 0;
  g_failAt = n;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  using Real = HGLOBAL (*)(UINT, SIZE_T);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "GlobalAlloc"));
  if (g_failAt > 0 && ++g_calls == g_failAt) {
    g_failAt = 0;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return real(flags, bytes);
}

namespace {

using AllocTest = DevqueryTest;

TEST_F(AllocTest, InitWithoutMemory) {
  const DWORD live = plat_GlobalLiveCount();
  DVQHandle* h = reinterpret_cast<DVQHandle*>(1);
  local_Arm(1);
  EXPECT_EQ(dvq.Init(&h), 3);
  EXPECT_EQ(plat_GlobalLiveCount(), live);
  local_Arm(2);
  EXPECT_EQ(dvq.Init(&h), -3);
  EXPECT_EQ(plat_GlobalLiveCount(), live);
  EXPECT_EQ(h, reinterpret_cast<DVQHandle*>(1));
  local_Arm(0);
  h = open();
  ASSERT_NE(h, nullptr);
}

TEST_F(AllocTest, AFoundPrinterWithoutMemoryIsDropped) {
  const std::string model = "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3";
  script("found 10.231.0.2 \"" + model + "\"\nfound 10.231.0.3 \"" + model + "\"\n");
  DVQHandle* h = open();
  int count = 0;
  // Block 1 is the found list, block 2 the first printer's record.
  local_Arm(2);
  ASSERT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), 0);
  EXPECT_EQ(count, 1);
  char address[32], name[64], oid[64];
  BYTE flag;
  ASSERT_EQ(dvq.GetDeviceNext(h, address, name, &flag, oid), 1);
  EXPECT_STREQ(address, "10.231.0.3");
  // Without the list itself the search answers -3.
  local_Arm(1);
  EXPECT_EQ(dvq.FindDeviceSNMP(h, nullptr, 1, 100, 0, &count), -3);
  EXPECT_EQ(dvq.GetDeviceNext(h, address, name, &flag, oid), 0);
}

}  // namespace
