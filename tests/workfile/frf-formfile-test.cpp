// The form-registration file: making its folders level by level, the
// answers of the folder box, and which folders and names are accepted.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/fmap.h"
#include "common/module.h"
#include "wkf-test-support.h"

namespace {

// Makes form folders and opens form files below a permitted base folder, then checks what was
// asked for, made and shown. The folder hook adds each request to g_made, which is emptied at the
// start of a test and again between cases. FormFileTest adds a device context with model files and
// an output stream; its tests store a folder and a name in the settings, call frf_OpenFormFile and
// look at the stream's mode and the disk. Box answers must be queued before the call that shows
// the box.
std::vector<std::u16string> g_made;
bool g_networkOnly = true;

// Records every folder asked for; network folders count as made, the
// others are made by the system.
BOOL local_Observe(const WCHAR* path) {
  g_made.emplace_back(path);
  // TRUE counts the folder as made, so \\server\share\a needs no server. A drive path such as c:\x
  // gets FALSE and is really created, which lets a test look it up on disk. The second character
  // is read only when the first is a backslash, so an empty path is not overrun.
  return path[0] == u'\\' && path[1] == u'\\' && g_networkOnly;
}

class FormFolderTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    g_made.clear();
    frf_SetFolderHookForTests(local_Observe);
    module_ = LoadLibraryExW(u"wkf-strings.rsb", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
  }
  // Runs even when SetUp stopped at an ASSERT, hence the check of module_. The hook is set for the
  // whole process and has to be taken out again, or later tests would go on filling g_made.
  void TearDown() override {
    frf_SetFolderHookForTests(nullptr);
    if (module_) FreeLibrary(module_);
    MachineTest::TearDown();
  }
  HMODULE module_ = nullptr;
};

class FormFileTest : public FormFolderTest {
 protected:
  void SetUp() override {
    FormFolderTest::SetUp();
    wkf_SetRegistryRoot(WKF_DEFAULT_ROOT);
    fmap_ResetForTests();
    mod_Shutdown();
    mod_ResetForTests();
    mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(fmap_Load(GetModuleHandleW(nullptr)));
    std::error_code ec;
    std::filesystem::create_directories(rootPath("c/drv"), ec);
    for (const auto& entry : std::filesystem::directory_iterator(test_ProgramFolder() + "/models")) {
      if (entry.is_regular_file()) {
        std::filesystem::copy_file(entry.path(), rootPath("c/drv/" + entry.path().filename().string()), ec);
      }
    }
    ASSERT_EQ(ddd_OpenFile(u"c:\\drv\\ORIMC5.DDD", &main_, &linked_), DDD_OK);
    context_ = std::make_unique<PdevContext>();
    std::memset(context_.get(), 0, sizeof(PdevContext));
    context_->mainFile = &main_;
    context_->linkedFile = &linked_;
    context_->output = ost_Create(module_);
    ASSERT_NE(context_->output, nullptr);
    ASSERT_EQ(ost_Open(context_->output, reinterpret_cast<HANDLE>(1), nullptr, nullptr, 0), 0);
  }
  // The stream was created with module_, so it must go before FormFolderTest::TearDown frees that
  // library. context_ is empty when SetUp ended early.
  void TearDown() override {
    if (context_) {
      ost_Detach(context_->output, 0);
      ost_Free(context_->output);
    }
    ddd_CloseFiles(&main_, &linked_);
    fmap_ResetForTests();
    mod_Shutdown();
    mod_ResetForTests();
    FormFolderTest::TearDown();
  }
  // The size is in bytes and includes the terminator: "F1" gives (2 + 1) * 2 = 6, and an empty
  // text still gives 2.
  void setText(DDMID id, const char16_t* text) {
    const WCHAR* p = text;
    DWORD bytes = static_cast<DWORD>((std::u16string_view(text).size() + 1) * sizeof(WCHAR));
    ASSERT_EQ(fmap_SetValue(id, pdev_Devmode(context_.get()), nullptr, 6, bytes, &p), 0) << id;
  }
  static void setBase(const char16_t* folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, WKF_DEFAULT_ROOT, &key), ERROR_SUCCESS);
    RegSetValueExW(key, FRF_BASE_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                   static_cast<DWORD>((std::u16string_view(folder).size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
  }
  OutputStream* stream() { return context_->output; }

  // context_ points at both files; declared after them, it is destroyed first.
  DddFile main_{};
  DddFile linked_{};
  std::unique_ptr<PdevContext> context_;
};

}  // namespace

TEST_F(FormFolderTest, MakesEachLevelOfThePath) {
  // Only folders below a root are asked for: neither the drive nor the server and share appear. A
  // trailing separator adds no level, and a slash or a yen sign (U+00A5) separates like a
  // backslash and comes out as one.
  const struct {
    const char16_t* path;
    std::vector<std::u16string> made;
  } cases[] = {
      {u"\\\\server\\share\\a\\b", {u"\\\\server\\share\\a", u"\\\\server\\share\\a\\b"}},
      {u"\\\\server\\share", {}},
      {u"C:\\x\\y\\", {u"C:\\x", u"C:\\x\\y"}},
      {u"c:\\p\u00A5q", {u"c:\\p", u"c:\\p\\q"}},
      {u"c:/m/n", {u"c:\\m", u"c:\\m\\n"}},
      {u"c:\\x\\y\\z", {u"c:\\x", u"c:\\x\\y", u"c:\\x\\y\\z"}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    g_made.clear();
    std::u16string p = c.path;
    EXPECT_EQ(frf_CreateFolders(c.path, module_), 0) << std::string(p.begin(), p.end());
    EXPECT_EQ(g_made, c.made) << std::string(p.begin(), p.end());
  }
  for (const char16_t* folder : {u"c:\\x\\y\\z", u"c:\\p\\q", u"c:\\m\\n"}) {
    DWORD attributes = GetFileAttributesW(folder);
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  EXPECT_EQ(frf_CreateFolders(nullptr, module_), 0);
  EXPECT_EQ(plat_MessageBoxCount(), 0);
}

// c:\blocked exists as a plain file, yet the walk passes it without a box; making sub below it is
// what fails. The two results keep OK (-1) apart from Cancel and Abort (-2).
TEST_F(FormFolderTest, AFolderThatCannotBeMadeAsksTheUser) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/blocked"), "a file"));
  const struct {
    int answer;
    int result;
  } cases[] = {{IDOK, -1}, {IDCANCEL, -2}, {IDABORT, -2}};
  for (const auto& c : cases) {
    plat_MessageBoxClear();
    g_made.clear();
    plat_MessageBoxScript(&c.answer, 1);
    EXPECT_EQ(frf_CreateFolders(u"c:\\blocked\\sub\\deeper", module_), c.result) << c.answer;
    // The walk ends at the first folder that fails.
    EXPECT_EQ(g_made, (std::vector<std::u16string>{u"c:\\blocked", u"c:\\blocked\\sub"}));
    auto boxes = wkft_Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"警告");
    EXPECT_EQ(boxes[0].text, u"Folder error");
    EXPECT_EQ(boxes[0].style, MB_OKCANCEL | MB_ICONWARNING | MB_SETFOREGROUND);
  }
  plat_MessageBoxClear();
  const int ok = IDOK;
  plat_MessageBoxScript(&ok, 1);
  EXPECT_EQ(frf_MakeFolder(module_, u"c:\\blocked\\x"), -1);
  EXPECT_EQ(frf_MakeFolder(module_, u"c:\\fresh"), 0);
  EXPECT_EQ(frf_MakeFolder(module_, u"c:\\fresh"), 0);  // already there
}

TEST_F(FormFileTest, OpensTheFileBesideTheSpoolerOutput) {
  setBase(u"c:\\forms");
  setText(FRF_FOLDER_ID, u"c:\\forms\\shop");
  setText(FRF_NAME_ID, u"INVOICE");
  ASSERT_EQ(frf_OpenFormFile(context_.get()), 0);
  EXPECT_EQ(stream()->fileMessage, FRF_STRING_WRITE_ERROR);
  EXPECT_EQ(stream()->mode, OST_MODE_PRINTER_FILE);
  EXPECT_EQ(g_made, (std::vector<std::u16string>{u"c:\\forms", u"c:\\forms\\shop"}));
  EXPECT_TRUE(wkft_Exists(u"c:\\forms\\shop\\INVOICE.kfd"));
  ASSERT_EQ(ost_Write(stream(), 5, "cmds!"), 5);
  EXPECT_EQ(ost_CloseFormFile(context_.get()), 0);
  // Read only after the close, since ost_Write may still hold bytes in its buffer.
  EXPECT_EQ(wkft_ReadFile(u"c:\\forms\\shop\\INVOICE.kfd"), "cmds!");
  EXPECT_EQ(stream()->mode, OST_MODE_PRINTER);
  EXPECT_EQ(plat_MessageBoxCount(), 0);
}

// The folder setting differs from the base in case and by a trailing backslash and still has to be
// accepted as the base itself.
TEST_F(FormFileTest, TheModelsFolderIsTheDefaultBase) {
  // No "FormFolder" value: the model's default for the folder setting ("c:\forms") is the base.
  setText(FRF_FOLDER_ID, u"C:\\Forms\\");
  setText(FRF_NAME_ID, u"F1");
  ASSERT_EQ(frf_OpenFormFile(context_.get()), 0);
  EXPECT_EQ(stream()->mode, OST_MODE_PRINTER_FILE);
  EXPECT_TRUE(wkft_Exists(u"c:\\forms\\F1.kfd"));
  ost_CloseFormFile(context_.get());
}

// The folder is compared by whole names: c:\formsx begins with the text c:\forms but lies beside
// it. Dot names are refused even where, as in c:\forms\.\a, they would stay inside.
TEST_F(FormFileTest, RefusedFoldersAndNamesAskLikeAFolderThatCannotBeMade) {
  setBase(u"c:\\forms");
  const struct {
    const char16_t* folder;
    const char16_t* name;
  } refused[] = {
      {u"c:\\windows\\system32", u"F1"},   // outside the base
      {u"c:\\formsx", u"F1"},              // only starts like the base
      {u"c:\\forms\\..\\windows", u"F1"},  // climbs out
      {u"c:\\forms\\.\\a", u"F1"},
      {u"forms\\a", u"F1"},                // relative
      {u"\\forms", u"F1"},
      {u"", u"F1"},
      {u"c:\\forms", u"..\\x"},            // not a plain name
      {u"c:\\forms", u"a/b"},
      {u"c:\\forms", u"c:x"},
      {u"c:\\forms", u"a\u00A5b"},
      {u"c:\\forms", u".."},
      {u"c:\\forms", u""},
  };
  for (const auto& c : refused) {
    for (int answer : {IDOK, IDCANCEL}) {
      plat_MessageBoxClear();
      g_made.clear();
      plat_MessageBoxScript(&answer, 1);
      setText(FRF_FOLDER_ID, c.folder);
      setText(FRF_NAME_ID, c.name);
      std::u16string label = std::u16string(c.folder) + u" | " + c.name;
      // After OK the caller goes on without a form file (0); Cancel is reported as a failure (-1).
      // Either way g_made stays empty, because the check comes before the first folder is made.
      EXPECT_EQ(frf_OpenFormFile(context_.get()), answer == IDOK ? 0 : -1) << std::string(label.begin(), label.end());
      EXPECT_TRUE(g_made.empty());
      EXPECT_EQ(stream()->mode, OST_MODE_PRINTER);
      EXPECT_EQ(stream()->fileMessage, 0u);
      auto boxes = wkft_Boxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, u"Folder error");
    }
  }
}

// This base already ends in its separator, so a comparison that wanted another one after it would
// refuse c:\shared.
TEST_F(FormFileTest, AnAdministratorWidensTheBase) {
  setBase(u"c:\\");
  setText(FRF_FOLDER_ID, u"c:\\shared\\forms");
  setText(FRF_NAME_ID, u"WIDE");
  ASSERT_EQ(frf_OpenFormFile(context_.get()), 0);
  EXPECT_TRUE(wkft_Exists(u"c:\\shared\\forms\\WIDE.kfd"));
  ost_CloseFormFile(context_.get());
}

// Here the folder lies inside the base and passes the check; making it fails because taken is a
// file. One box is shown, with no second one for the form file that was not opened.
TEST_F(FormFileTest, AFolderThatCannotBeMadeGoesOnWithoutTheFile) {
  setBase(u"c:\\forms");
  ASSERT_TRUE(CreateDirectoryW(u"c:\\forms", nullptr));
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/forms/taken"), "a file"));
  setText(FRF_FOLDER_ID, u"c:\\forms\\taken\\sub");
  setText(FRF_NAME_ID, u"F1");
  for (int answer : {IDOK, IDCANCEL}) {
    plat_MessageBoxClear();
    plat_MessageBoxScript(&answer, 1);
    EXPECT_EQ(frf_OpenFormFile(context_.get()), answer == IDOK ? 0 : -1);
    EXPECT_EQ(stream()->mode, OST_MODE_PRINTER);
    EXPECT_EQ(plat_MessageBoxCount(), 1);
  }
}
