// Module paths and the resource module.
#include <gtest/gtest.h>

#include <string>

#include "common-fixture.h"
#include "common/module.h"
#include "common/text.h"

namespace {

// Exercises the process-wide record of which module is running, where it lies and which resource
// module belongs to it. mod_InitPaths has to come first: it records the instance and paths that
// the getters return and that cmn_GetResourceModule needs to find texbank.rsb. mod_FreeResModule
// and mod_Shutdown undo this. Loader module counts taken before and after show whether the
// resource module was loaded or freed exactly once.
class ModulePaths : public CommonTest {};

std::u16string local_Directory() {
  WCHAR buffer[MAX_PATH] = {};
  if (!mod_GetDirectory(buffer, sizeof buffer)) return u"<none>";
  return buffer;
}

TEST_F(ModulePaths, InitRecordsTheModulesPaths) {
  HMODULE module = loadInstalled("cmn_testmod.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(mod_GetInstance(), nullptr);
  EXPECT_EQ(mod_GetResourceModulePath(), nullptr);
  mod_InitPaths(module, nullptr);
  EXPECT_EQ(mod_GetInstance(), module);
  EXPECT_EQ(std::u16string(mod_GetModulePath()), u"c:\\drv\\cmn_testmod.dll");
  EXPECT_EQ(local_Directory(), u"c:\\drv\\");
  // The path is recorded without the file being there; this test never installs texbank.rsb.
  ASSERT_NE(mod_GetResourceModulePath(), nullptr);
  EXPECT_EQ(std::u16string(mod_GetResourceModulePath()), u"c:\\drv\\texbank.rsb");
  mod_FreeResModule();
  EXPECT_EQ(mod_GetInstance(), nullptr);
}

TEST_F(ModulePaths, DirectoryBufferSizes) {
  // A module without a file name of its own takes the fallback path.
  std::u16string folder = u"c:\\";
  while (folder.size() < 258) folder += u"d";
  folder += u"\\";
  ASSERT_EQ(folder.size(), 259u);
  std::u16string path = folder + u"uicore.dll";
  // The folder fills all 259 characters that fit beside a terminator in 260, so the cut removes
  // exactly "uicore.dll".
  mod_InitPaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7770)), path.c_str());
  EXPECT_EQ(std::u16string(mod_GetModulePath()), folder);  // cut at 259 characters
  WCHAR buffer[600];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // 518 bytes hold 259 characters and leave no room for the terminator; 520 bytes are just enough.
  // The refused call must not touch the buffer.
  EXPECT_FALSE(mod_GetDirectory(buffer, 518));
  EXPECT_EQ(buffer[0], u'#');
  ASSERT_TRUE(mod_GetDirectory(buffer, 520));
  EXPECT_EQ(std::u16string(buffer), folder);
  ASSERT_TRUE(mod_GetDirectory(buffer, sizeof buffer));
  EXPECT_EQ(std::u16string(buffer), folder);
  EXPECT_FALSE(mod_GetDirectory(nullptr, 520));
  // Without the module's own strings there is no resource-module path.
  EXPECT_EQ(mod_GetResourceModulePath(), nullptr);
}

TEST_F(ModulePaths, LaterInitsKeepTheFirstPaths) {
  HMODULE module = loadInstalled("cmn_testmod.dll");
  ASSERT_NE(module, nullptr);
  mod_InitPaths(module, nullptr);
  // While the first init stands, both the null module and the other path are ignored.
  mod_InitPaths(nullptr, u"c:\\other\\x.dll");
  EXPECT_EQ(mod_GetInstance(), module);
  EXPECT_EQ(local_Directory(), u"c:\\drv\\");
  mod_Shutdown();
  // Once the directory is known, a new first init takes the fallback path;
  // a resource-module path that would pass 260 characters is not recorded.
  std::u16string longPath = u"c:\\";
  while (longPath.size() < 240) longPath += u"e";
  longPath += u"\\uicore.dll";
  mod_InitPaths(module, longPath.c_str());
  // 240 + 11 = 251 characters stay below the cut, so the path is kept whole.
  EXPECT_EQ(std::u16string(mod_GetModulePath()), longPath);
  EXPECT_EQ(mod_GetResourceModulePath(), nullptr);
  mod_Shutdown();
  mod_InitPaths(module, u"c:\\short\\uicore.dll");
  EXPECT_EQ(local_Directory(), u"c:\\short\\");
  ASSERT_NE(mod_GetResourceModulePath(), nullptr);
  EXPECT_EQ(std::u16string(mod_GetResourceModulePath()), u"c:\\short\\texbank.rsb");
}

class ResourceModule : public CommonTest {};

TEST_F(ResourceModule, LoadsOnceAfterInit) {
  EXPECT_EQ(cmn_GetResourceModule(), nullptr);  // before initialisation
  HMODULE module = loadInstalled("cmn_testmod.dll");
  ASSERT_NE(module, nullptr);
  mod_InitPaths(module, nullptr);
  // Missing file: none, and the next call tries again.
  EXPECT_EQ(cmn_GetResourceModule(), nullptr);
  ASSERT_TRUE(install("texbank.rsb"));
  DWORD before = plat_LoaderModuleCount();
  HMODULE resources = cmn_GetResourceModule();
  ASSERT_NE(resources, nullptr);
  EXPECT_EQ(cmn_GetResourceModule(), resources);
  // Two calls add one module to the loader's count: the second returns the handle kept from the
  // first.
  EXPECT_EQ(plat_LoaderModuleCount(), before + 1);
  WCHAR language[8] = {};
  EXPECT_EQ(LoadStringW(resources, 5146, language, 8), 4);
  EXPECT_EQ(std::u16string(language), u"1033");
}

TEST_F(ResourceModule, TwoInitsAndTwoShutdownsFreeItOnce) {
  HMODULE module = loadInstalled("cmn_testmod.dll");
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(install("texbank.rsb"));
  DWORD before = plat_LoaderModuleCount();
  mod_InitPaths(module, nullptr);
  mod_InitPaths(module, nullptr);
  ASSERT_NE(cmn_GetResourceModule(), nullptr);
  EXPECT_EQ(plat_LoaderModuleCount(), before + 1);
  // One mod_Shutdown ends both inits at once, unlike mod_FreeResModule, and the second finds
  // nothing left to free.
  mod_Shutdown();
  EXPECT_EQ(plat_LoaderModuleCount(), before);
  EXPECT_EQ(mod_GetInstance(), nullptr);
  mod_Shutdown();
  EXPECT_EQ(plat_LoaderModuleCount(), before);
  EXPECT_EQ(cmn_GetResourceModule(), nullptr);  // no longer initialised
}

TEST_F(ResourceModule, ReleasesCountDown) {
  HMODULE module = loadInstalled("cmn_testmod.dll");
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(install("texbank.rsb"));
  DWORD before = plat_LoaderModuleCount();
  mod_InitPaths(module, nullptr);
  mod_InitPaths(module, nullptr);
  ASSERT_NE(cmn_GetResourceModule(), nullptr);
  // Each call takes back one init. The first of two keeps the module loaded and the instance set;
  // the second unloads it.
  mod_FreeResModule();
  EXPECT_EQ(plat_LoaderModuleCount(), before + 1);
  EXPECT_EQ(mod_GetInstance(), module);
  mod_FreeResModule();
  EXPECT_EQ(plat_LoaderModuleCount(), before);
  mod_FreeResModule();  // nothing left to release
  EXPECT_EQ(plat_LoaderModuleCount(), before);
}

TEST_F(ResourceModule, UserPaperNamesComeFromIt) {
  HMODULE module = loadInstalled("cmn_testmod.dll");
  ASSERT_NE(module, nullptr);
  // The test bank is stored under the file name that the recorded path points to, otherwise it
  // would not be found.
  ASSERT_TRUE(installAs("cmn_testbank.rsb", "texbank.rsb"));
  mod_InitPaths(module, nullptr);
  struct Case {
    int slot;
    const char16_t* expected;
  } cases[] = {{0, u"Custom paper 1"}, {9, u"Custom paper 10"}, {19, u"Custom paper 20"}};
  // Slots count from 0 and the names from 1, so slot 9 gives "Custom paper 10".
  for (const Case& c : cases) {
    WCHAR out[CMN_USER_PAPER_NAME_CHARS] = {};
    ASSERT_TRUE(cmn_MakeUserPaperName(c.slot, out));
    EXPECT_EQ(std::u16string(out), c.expected);
  }
}

}  // namespace
