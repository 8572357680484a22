// The loader: modules by bare name and by path, reference counts, attach and
// detach calls, exports by name and ordinal, module names and handles, and
// state shared by two modules of one process.
#include "machine-fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds the attach and detach lines of the running test in call order. testhost_RecordEvent
// appends to it, the tests compare the whole list, and SetUp empties it because the static
// outlives each test. Nothing locks it, so a test that lets another thread unload a module must
// wait for that thread before it reads the list.
std::vector<std::string>& local_Events() {
  static std::vector<std::string> events;
  return events;
}

// Looks up an export and gives it the caller's function type. Fn is not checked against the real
// signature, so it must match the export's declaration. A missing export comes back as null with
// the last error of GetProcAddress still in place. The name may also be an ordinal packed by
// MAKEINTRESOURCEA, so it must not be read as text here.
template <typename Fn>
Fn local_Proc(HMODULE module, const char* name) {
  FARPROC proc = GetProcAddress(module, name);
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

// Null asks for the program's own path. A failed call returns length 0 and so gives an empty
// string; paths are expected to stay below 1024 units.
std::u16string local_FileName(HMODULE module) {
  WCHAR buffer[1024] = {};
  DWORD length = GetModuleFileNameW(module, buffer, 1024);
  return std::u16string(buffer, length);
}

// Folds A to Z only, which is enough for the ASCII names and paths compared in these tests.
std::u16string local_Lower(std::u16string text) {
  for (auto& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

// Cuts each UTF-16 unit down to one char, so it is right only for ASCII text.
std::string local_Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Compares without regard to ASCII case. The size test has to come first: with a tail longer than
// the text the subtraction would wrap around and substr would throw.
bool local_EndsWith(const std::u16string& text, const std::u16string& tail) {
  return text.size() >= tail.size() && local_Lower(text.substr(text.size() - tail.size())) == local_Lower(tail);
}

// Each test must free every reference it takes, because TearDown compares the number of loaded
// modules with the number found at the start. A test that stops early at a failed ASSERT can
// therefore report a leftover module as well.
class LoaderTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    local_Events().clear();
    // Taken after the base fixture is set up, so modules that are loaded by then do not count
    // against the test.
    baseline_ = plat_LoaderModuleCount();
  }
  void TearDown() override {
    EXPECT_EQ(plat_LoaderModuleCount(), baseline_) << "a module was left loaded";
    MachineTest::TearDown();
  }
  // Copies a built module into the machine root under another name.
  void copyModule(const char* built, const std::string& relative) {
    // copy_file does not create folders, so the parent path has to exist first.
    fs::create_directories(fs::path(rootPath(relative)).parent_path());
    fs::copy_file(test_ProgramFolder() + "/" + built, rootPath(relative), fs::copy_options::overwrite_existing);
  }
  DWORD baseline_ = 0;
};

}  // namespace

// Called by the test modules' attach and detach routines.
DRV_EXPORT void testhost_RecordEvent(const char* module, DWORD reason) {
  // The modules find this function by name in the program and skip the report when it is missing,
  // so a rename would not break the build but would leave every event list empty. The signature
  // must stay that of TestHostRecord. A reason other than process attach or detach is kept as
  // "other", which makes the exact list comparisons fail instead of hiding the call.
  local_Events().push_back(std::string(module) + (reason == DLL_PROCESS_ATTACH   ? " attach"
                                                  : reason == DLL_PROCESS_DETACH ? " detach"
                                                                                 : " other"));
}

// Two loads give one handle, two references and a single attach. The first free leaves one
// reference and runs nothing, the second runs the detach, and a third meets a handle that is no
// longer loaded.
TEST_F(LoaderTest, BareNameLoadsOnceAndUnloadsAtLastFree) {
  HMODULE first = LoadLibraryW(u"testmod_a.dll");
  ASSERT_NE(first, nullptr) << GetLastError();
  HMODULE second = LoadLibraryW(u"testmod_a.dll");
  EXPECT_EQ(second, first);
  EXPECT_LE(reinterpret_cast<uintptr_t>(first), 0xFFFFFFFFu) << "handles fit in 32 bits";
  EXPECT_EQ(local_Events(), std::vector<std::string>{"testmod_a attach"});

  auto seven = local_Proc<int (*)()>(first, "tma_Seven");
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven(), 7);
  // Cleared first so that the code read afterwards can only come from the call under test; the
  // other tests do the same.
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(first, "tma_NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // The platform is linked by the module but is not its export.
  EXPECT_EQ(GetProcAddress(first, "GetLastError"), nullptr);

  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(local_Events().size(), 1u) << "still referenced once";
  EXPECT_EQ(GetModuleHandleW(u"testmod_a.dll"), first);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(local_Events(), (std::vector<std::string>{"testmod_a attach", "testmod_a detach"}));
  SetLastError(0);
  // The handle is stale here and serves only as a value that the loader must fail to recognise.
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(GetModuleHandleW(u"testmod_a.dll"), nullptr);
}

// A name without an extension gets ".dll", so "TestMod_B" is found. A trailing dot means that no
// extension is to be added, so "testmod_b." is not. A name with a folder part is not reduced to
// its last part, so "sub\testmod_b.dll" fails although the bare name loads.
TEST_F(LoaderTest, NamesResolveCaseInsensitivelyWithDefaultExtension) {
  struct Row {
    const char16_t* name;
    bool found;
  };
  const Row rows[] = {
      {u"testmod_b.dll", true}, {u"TESTMOD_B.DLL", true},  {u"TestMod_B", true},
      {u"testmod_b.", false},   {u"testmod_zz.dll", false}, {u"sub\\testmod_b.dll", false},
  };
  for (const Row& row : rows) {
    SetLastError(0);
    HMODULE module = LoadLibraryW(reinterpret_cast<LPCWSTR>(row.name));
    EXPECT_EQ(module != nullptr, row.found) << local_Narrow(row.name);
    if (module) {
      EXPECT_TRUE(local_EndsWith(local_FileName(module), u"\\testmod_b.dll"));
      // Freed in each round so that the next spelling has to be searched for again and is not
      // answered by a module that is still loaded.
      FreeLibrary(module);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
  }
}

TEST_F(LoaderTest, BareNameSearchesCallerFolderThenSystemFolder) {
  // Helper.dll and SysMod.dll are both copies of module b, which reports a fixed name and not its
  // file name. Both therefore appear as "testmod_b" in the events, and only the file names tell
  // them apart.
  copyModule("testmod_a.dll", "c/drv/moda.dll");
  copyModule("testmod_b.dll", "c/drv/Helper.dll");
  copyModule("testmod_b.dll", "c/windows/system32/SysMod.dll");

  // helper.dll lies beside module a only: the program's own call misses it.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"helper.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  HMODULE moda = LoadLibraryW(u"c:\\DRV\\moda.dll");
  ASSERT_NE(moda, nullptr) << GetLastError();
  EXPECT_EQ(local_Lower(local_FileName(moda)), u"c:\\drv\\moda.dll");
  auto loadBare = local_Proc<HMODULE (*)(LPCWSTR)>(moda, "tma_LoadBare");
  ASSERT_NE(loadBare, nullptr);
  // tma_LoadBare calls LoadLibraryW from code inside moda.dll, so the caller's folder is c:\drv
  // and the name that failed for the program is found.
  HMODULE helper = loadBare(u"HELPER.DLL");
  ASSERT_NE(helper, nullptr) << GetLastError();
  EXPECT_EQ(local_Lower(local_FileName(helper)), u"c:\\drv\\helper.dll");

  // Neither folder of the program nor of module a has it: the system folder.
  HMODULE fromProgram = LoadLibraryW(u"sysmod.dll");
  ASSERT_NE(fromProgram, nullptr) << GetLastError();
  EXPECT_EQ(local_Lower(local_FileName(fromProgram)), u"c:\\windows\\system32\\sysmod.dll");
  // The same file is reached from another caller and without its extension, and must give the same
  // handle. That adds a second reference, which is why fromProgram is freed twice below.
  EXPECT_EQ(loadBare(u"sysmod"), fromProgram);

  EXPECT_TRUE(FreeLibrary(fromProgram));
  EXPECT_TRUE(FreeLibrary(fromProgram));
  EXPECT_TRUE(FreeLibrary(helper));
  EXPECT_TRUE(FreeLibrary(moda));
  // Three attaches for four successful loads, since the second load of sysmod only counts a
  // reference. The detaches follow the order of the last frees: sysmod, helper, moda.
  EXPECT_EQ(local_Events(), (std::vector<std::string>{"testmod_a attach", "testmod_b attach", "testmod_b attach",
                                                       "testmod_b detach", "testmod_b detach", "testmod_a detach"}));
}

// The module's DllMain returns FALSE for the attach. The loader then still makes the detach call,
// drops the module and returns null, so the caller has no reference to free.
TEST_F(LoaderTest, RefusedAttachFailsTheLoad) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"testmod_refuse.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(local_Events(), (std::vector<std::string>{"testmod_refuse attach", "testmod_refuse detach"}));
  EXPECT_EQ(GetModuleHandleW(u"testmod_refuse.dll"), nullptr);
}

// Uses the module that refuses its attach: had DllMain run, the load would have failed, so a
// handle that is not null already shows that no module code was called.
TEST_F(LoaderTest, NoCodeRunsForReferenceOnlyFlags) {
  for (DWORD flags : {DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH, LOAD_LIBRARY_AS_DATAFILE}) {
    local_Events().clear();
    HMODULE module = LoadLibraryExW(u"testmod_refuse.dll", nullptr, flags);
    ASSERT_NE(module, nullptr) << flags;
    EXPECT_TRUE(local_Events().empty());
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(local_Events().empty()) << "no detach without an attach";
  }
  int handle = 0;
  SetLastError(0);
  // The second parameter is reserved and must be null. The address of a local stands for any other
  // value, and the call fails even though testmod_b.dll itself can be loaded.
  EXPECT_EQ(LoadLibraryExW(u"testmod_b.dll", &handle, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Module a lists ordinals 7 and 9 in drv_ordinal_exports, and module b has no such table. Ordinal
// 8 falls between two entries, and ordinal 0 equals the number in the entry that ends the table,
// so it must not count as a match.
TEST_F(LoaderTest, ExportsByOrdinalOnlyThroughTheTable) {
  HMODULE a = LoadLibraryW(u"testmod_a.dll");
  HMODULE b = LoadLibraryW(u"testmod_b.dll");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  struct Row {
    HMODULE module;
    WORD ordinal;
    int expected;  // 0: not found
  };
  const Row rows[] = {{a, 7, 7}, {a, 9, 9}, {a, 8, 0}, {a, 0, 0}, {b, 1, 0}, {b, 7, 0}};
  for (const Row& row : rows) {
    SetLastError(0);
    auto proc = local_Proc<int (*)()>(row.module, MAKEINTRESOURCEA(row.ordinal));
    if (row.expected) {
      ASSERT_NE(proc, nullptr) << row.ordinal;
      EXPECT_EQ(proc(), row.expected);
    } else {
      EXPECT_EQ(proc, nullptr) << row.ordinal;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    }
  }
  FreeLibrary(b);
  FreeLibrary(a);
}

TEST_F(LoaderTest, ModuleFileNameTruncatesAsTheSystemDoes) {
  HMODULE module = LoadLibraryW(u"testmod_a.dll");
  ASSERT_NE(module, nullptr);
  const std::u16string full = local_FileName(module);
  ASSERT_TRUE(local_EndsWith(full, u"\\testmod_a.dll"));
  ASSERT_EQ(full.substr(1, 2), u":\\");
  const DWORD length = static_cast<DWORD>(full.size());
  struct Row {
    DWORD size;
    DWORD result;
    DWORD error;  // 0: untouched
    size_t copied;
  };
  // For a path of 20 units, size 21 holds it with its terminator and returns 20. Size 20 copies 19
  // units and the terminator, returns 20 and sets the error. A cut result thus returns the size
  // itself, and size 1 leaves just the terminator.
  const Row rows[] = {
      {length + 5, length, 0, length},
      {length + 1, length, 0, length},
      {length, length, ERROR_INSUFFICIENT_BUFFER, length - 1},
      {4, 4, ERROR_INSUFFICIENT_BUFFER, 3},
      {1, 1, ERROR_INSUFFICIENT_BUFFER, 0},
  };
  for (const Row& row : rows) {
    // The four extra units stay '#' unless the call writes past the size it was given. They also
    // let the string comparison below show that a terminator was written inside that size.
    std::vector<WCHAR> buffer(row.size + 4, u'#');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), row.size), row.result) << row.size;
    EXPECT_EQ(GetLastError(), row.error) << row.size;
    EXPECT_EQ(std::u16string(buffer.data()), full.substr(0, row.copied)) << row.size;
    EXPECT_EQ(buffer[row.size], u'#') << "nothing past the size";
  }
  char narrow[512] = {};
  // The narrow call counts bytes, which equals the wide length as long as the program's folder has
  // an ASCII path.
  EXPECT_EQ(GetModuleFileNameA(module, narrow, 512), length);
  EXPECT_EQ(test_W(narrow), full);
  FreeLibrary(module);
  SetLastError(0);
  WCHAR buffer[16];
  EXPECT_EQ(GetModuleFileNameW(module, buffer, 16), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(LoaderTest, ModuleHandlesByNameAndAddress) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  // The expected name is that of the test binary, so renaming the build target means changing it
  // here too.
  EXPECT_TRUE(local_EndsWith(local_FileName(nullptr), u"\\test_platform"));
  EXPECT_EQ(local_FileName(program), local_FileName(nullptr));

  HMODULE fromCode = nullptr;
  EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&testhost_RecordEvent)), &fromCode));
  EXPECT_EQ(fromCode, program);

  HMODULE platform = nullptr;
  // The address of GetLastError lies in the platform's shared library, so the lookup must find
  // that library although no test loaded it with LoadLibrary.
  EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&GetLastError)), &platform));
  ASSERT_NE(platform, nullptr);
  EXPECT_TRUE(local_EndsWith(local_FileName(platform), u"\\libplatform.so"));
  EXPECT_EQ(GetModuleHandleW(u"LIBPLATFORM.SO"), platform);

  HMODULE a = LoadLibraryW(u"testmod_a.dll");
  ASSERT_NE(a, nullptr);
  auto ownHandle = local_Proc<HMODULE (*)()>(a, "tma_OwnHandle");
  ASSERT_NE(ownHandle, nullptr);
  EXPECT_EQ(ownHandle(), a);
  // Without UNCHANGED_REFCOUNT the caller holds one more reference.
  HMODULE counted = nullptr;
  // With flags 0 the first argument is a name and the call adds a reference. Together with the
  // load that makes two, so the module survives the first free below.
  EXPECT_TRUE(GetModuleHandleExW(0, u"testmod_a.dll", &counted));
  EXPECT_EQ(counted, a);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(GetModuleHandleW(u"testmod_a.dll"), a);
  EXPECT_TRUE(FreeLibrary(a));

  // Starts as a valid handle so that the null seen afterwards proves that the failed call cleared
  // it.
  HMODULE none = program;
  SetLastError(0);
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, u"nothere.dll", &none));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_TRUE(DisableThreadLibraryCalls(program));
}

// A file that exists but cannot be loaded gives ERROR_BAD_FORMAT, which keeps it apart from a name
// that is not found. A null name is an invalid parameter.
TEST_F(LoaderTest, FileThatIsNoModuleIsRefused) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("c/drv/plain.dll"), "just some text, no module"));
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"c:\\drv\\plain.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  HMODULE narrow = LoadLibraryA("testmod_b.dll");
  EXPECT_NE(narrow, nullptr);
  FreeLibrary(narrow);
}

TEST_F(LoaderTest, HandlesAndLastErrorPassBetweenModules) {
  HMODULE a = LoadLibraryW(u"testmod_a.dll");
  HMODULE b = LoadLibraryW(u"testmod_b.dll");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  auto create = local_Proc<HANDLE (*)(LPCWSTR)>(a, "tma_CreateFile");
  auto fail = local_Proc<BOOL (*)(DWORD)>(a, "tma_Fail");
  auto write = local_Proc<BOOL (*)(HANDLE, const char*)>(b, "tmb_WriteText");
  auto lastError = local_Proc<DWORD (*)()>(b, "tmb_LastError");
  ASSERT_TRUE(create && fail && write && lastError);

  // Opened in a, written in b, closed by the program.
  HANDLE file = create(u"c:\\shared.txt");
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_TRUE(write(file, "written by b"));
  EXPECT_TRUE(write(file, ", twice"));
  // A second open in a meets the first one's sharing mode; the program sees why.
  SetLastError(0);
  EXPECT_EQ(create(u"c:\\shared.txt"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Module b reads the same per-thread value as the program. No call that changes the last error
  // may be put between the failed open and these two checks.
  EXPECT_EQ(lastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Closed by the program although module a opened it. The second write continued where the first
  // ended, because the position belongs to the handle and not to the module that uses it.
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(test_ReadHostFile(rootPath("c/shared.txt")), "written by b, twice");
  EXPECT_FALSE(write(file, "closed")) << "the handle is gone in every module";

  // A failure set in a is seen by the program and by b.
  SetLastError(0);
  EXPECT_FALSE(fail(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(lastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  FreeLibrary(b);
  FreeLibrary(a);
}

TEST_F(LoaderTest, UnloadedModuleIsGoneEvenWhenStillMapped) {
  HMODULE first = LoadLibraryW(u"testmod_sticky.dll");
  ASSERT_NE(first, nullptr);
  // Looked up but not called, because its count depends on the dynamic linker: after attach,
  // detach and attach it would be 3 if the old mapping was kept and 1 if the module was mapped
  // afresh.
  auto calls = local_Proc<int (*)()>(first, "tms_Calls");
  ASSERT_NE(calls, nullptr);
  EXPECT_TRUE(FreeLibrary(first));
  // Whether or not the dynamic linker unmapped it, the module is unloaded.
  EXPECT_EQ(GetModuleHandleW(u"testmod_sticky.dll"), nullptr);
  // The attach must run again even if the old mapping is still there. The new handle is not
  // compared with the first one, as the two may differ.
  HMODULE again = LoadLibraryW(u"testmod_sticky.dll");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(local_Events(), (std::vector<std::string>{"testmod_sticky attach", "testmod_sticky detach",
                                                       "testmod_sticky attach"}));
  EXPECT_EQ(GetModuleHandleW(u"testmod_sticky.dll"), again);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_EQ(GetModuleHandleW(u"testmod_sticky.dll"), nullptr);
}

TEST_F(LoaderTest, SystemLibraryPseudoModuleGivesTheLoaderCalls) {
  HMODULE kernel = GetModuleHandleA("KERNEL32");
  ASSERT_NE(kernel, nullptr);
  for (const char* name : {"kernel32", "Kernel32.DLL", "KERNEL32.dll"}) EXPECT_EQ(GetModuleHandleA(name), kernel) << name;
  EXPECT_EQ(GetModuleHandleW(u"kernel32.dll"), kernel);
  EXPECT_EQ(GetModuleHandleA("kernel32.exe"), nullptr);
  EXPECT_EQ(GetModuleHandleA("c:\\windows\\system32\\kernel32.dll"), nullptr) << "only the bare name";

  using LoadEx = HMODULE (*)(LPCSTR, HANDLE, DWORD);
  using Free = BOOL (*)(HMODULE);
  using Proc = FARPROC (*)(HMODULE, LPCSTR);
  auto loadEx = local_Proc<LoadEx>(kernel, "LoadLibraryExA");
  auto freeLibrary = local_Proc<Free>(kernel, "FreeLibrary");
  auto getProc = local_Proc<Proc>(kernel, "GetProcAddress");
  // The pseudo-module must hand out the platform's own functions, so the addresses are compared
  // and not just tested for null.
  EXPECT_EQ(loadEx, &LoadLibraryExA);
  EXPECT_EQ(freeLibrary, &FreeLibrary);
  EXPECT_EQ(getProc, &GetProcAddress);
  // The lookup offers a limited set of names and compares them exactly: the platform has
  // LoadLibraryA, LoadLibraryExW and GetLastError, yet they are not found here, and
  // "getprocaddress" fails on case alone.
  for (const char* name : {"LoadLibraryA", "LoadLibraryExW", "getprocaddress", "GetLastError"}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(kernel, name), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  }
  EXPECT_EQ(GetProcAddress(kernel, MAKEINTRESOURCEA(1)), nullptr);

  // The calls found there work like the platform's own.
  const std::string path = test_ProgramFolder() + "/testmod_a.dll";
  // test_ProgramFolder gives a host path, while the loader takes system paths, so the path is
  // converted before the load.
  WCHAR system[1024];
  ASSERT_TRUE(plat_FromHostPath(path.c_str(), system, 1024));
  const std::string ansi = local_Narrow(system);
  HMODULE a = loadEx(ansi.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(a, nullptr) << GetLastError();
  EXPECT_EQ(plat_LoaderModuleRefs(a), 1u);
  EXPECT_NE(getProc(a, "tma_Seven"), nullptr);
  EXPECT_TRUE(freeLibrary(a));
  EXPECT_EQ(GetModuleHandleA("testmod_a.dll"), nullptr);

  // Freeing the pseudo-module changes nothing.
  EXPECT_TRUE(FreeLibrary(kernel));
  EXPECT_TRUE(FreeLibrary(kernel));
  EXPECT_EQ(GetModuleHandleA("KERNEL32"), kernel);
  EXPECT_EQ(plat_LoaderModuleRefs(kernel), 0u);
}

TEST_F(LoaderTest, AnsiLoadWithFlagsAndReferenceCounts) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExA(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The last error is not cleared here because the call before left a different code, so
  // ERROR_MOD_NOT_FOUND must come from this one.
  EXPECT_EQ(LoadLibraryExA("nothere.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // A bare name resolves in the caller's folder, with or without flag 8.
  HMODULE a = LoadLibraryExA("testmod_a", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(a, nullptr) << GetLastError();
  EXPECT_EQ(local_Events(), std::vector<std::string>{"testmod_a attach"});
  EXPECT_EQ(LoadLibraryExA("TESTMOD_A.DLL", nullptr, 0), a);
  EXPECT_EQ(plat_LoaderModuleRefs(a), 2u);
  HMODULE counted = nullptr;
  EXPECT_TRUE(GetModuleHandleExW(0, u"testmod_a.dll", &counted));
  EXPECT_EQ(plat_LoaderModuleRefs(a), 3u);
  EXPECT_EQ(GetModuleHandleA("testmod_a.dll"), a);
  EXPECT_EQ(plat_LoaderModuleRefs(a), 3u) << "GetModuleHandleA counts no reference";
  // Three references were taken: two loads and one GetModuleHandleExW. After the third free the
  // handle is stale, and the count for it must read 0.
  for (DWORD left : {2u, 1u, 0u}) {
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(plat_LoaderModuleRefs(a), left);
  }
  EXPECT_EQ(local_Events(), (std::vector<std::string>{"testmod_a attach", "testmod_a detach"}));
  EXPECT_EQ(plat_LoaderModuleRefs(nullptr), 0u);
  EXPECT_EQ(plat_LoaderModuleRefs(GetModuleHandleW(nullptr)), 0u) << "the program is pinned";
}

// tma_StartUnloadThread takes its own reference before it creates the thread, so the module has
// two. The checks below hold whichever of the two is dropped first. The thread must end through
// FreeLibraryAndExitThread, since a plain FreeLibrary could return into code that is no longer
// mapped.
TEST_F(LoaderTest, ThreadUnloadsTheModuleItRunsAndEnds) {
  HMODULE a = LoadLibraryW(u"testmod_a.dll");
  ASSERT_NE(a, nullptr);
  auto start = local_Proc<HANDLE (*)()>(a, "tma_StartUnloadThread");
  ASSERT_NE(start, nullptr);
  HANDLE thread = start();
  ASSERT_NE(thread, nullptr);
  // The program's reference goes first; the thread drops the last one.
  EXPECT_TRUE(FreeLibrary(a));
  // The checks on the module and the events are valid only once the thread has ended, so a timeout
  // stops the test here. The limit of 10 seconds keeps a stuck thread from hanging the run.
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  // 42 is what local_UnloadSelf passes to FreeLibraryAndExitThread, so this shows that the thread
  // ended through that call.
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_EQ(GetModuleHandleW(u"testmod_a.dll"), nullptr);
  EXPECT_EQ(plat_LoaderModuleRefs(a), 0u);
  EXPECT_EQ(local_Events(), (std::vector<std::string>{"testmod_a attach", "testmod_a detach"}));
}
