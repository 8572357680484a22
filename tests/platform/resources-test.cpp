// Resources by number: a resource container loaded as a data module, the
// exact bytes of its bitmaps, icons, dialogs and data, damaged containers,
// and the own resources that a module links in.
#include "machine-fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the expected bytes of resources by hand from source bitmaps and literal numbers, then
// compares them with what the Win32 resource calls return for a container or a DLL. The tests
// write container bytes under the fixture's c: root, load that path as a module and query it by
// number. The small byte helpers serve both sides: they assemble expected blocks and patch copies
// of the sample container. Loads are counted, so a test must balance them with FreeLibrary before
// a module is really gone.
const std::string kSample = "rsbtest-sample.rsb";

std::vector<unsigned char> local_Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Reads four bytes as a little-endian number, so 28 00 00 00 gives 40. The top byte is widened to
// unsigned first, because shifting a byte of 0x80 or more by 24 would reach the sign bit of int.
// Nothing checks the range: at + 3 must lie inside the vector.
uint32_t local_U32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void local_SetU32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

std::vector<unsigned char> local_Fixture(const char* name) {
  return local_Bytes(test_ReadHostFile(std::string(TEST_RESOURCE_DATA) + "/" + name));
}

// The DIB of a BMP file: its info header and colours, then its bits.
std::vector<unsigned char> local_Dib(const std::vector<unsigned char>& bmp) {
  // In a BMP file the info header starts at byte 14, after the file header; byte 10 holds the file
  // offset of the pixel rows.
  const uint32_t bitsAt = local_U32(bmp, 10);
  const uint32_t header = local_U32(bmp, 14);
  const uint32_t used = local_U32(bmp, 14 + 32);
  const uint32_t bpp = bmp[14 + 14];
  // A colour count of zero means the full table for depths up to 8 bits and no table above that.
  // At 4 bits this gives 16 colours, so 64 bytes of table follow the header.
  const uint32_t colours = used ? used : (bpp <= 8 ? (1u << bpp) : 0);
  std::vector<unsigned char> dib(bmp.begin() + 14, bmp.begin() + 14 + header + colours * 4);
  // The rows are taken from their stated offset, so any gap between the colour table and the rows
  // drops out of the result.
  dib.insert(dib.end(), bmp.begin() + bitsAt, bmp.end());
  return dib;
}

// Walks the find, load, lock and size calls and copies the bytes out, so the result stays valid
// after the module is freed. A missing resource comes back as an empty vector, which then fails
// the comparison with the expected bytes.
std::vector<unsigned char> local_Resource(HMODULE module, WORD id, LPCWSTR type) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
  const DWORD size = SizeofResource(module, found);
  if (bytes == nullptr) return {};
  return {bytes, bytes + size};
}

// Writes a 16-bit count of UTF-16 units, then the units low byte first, with no terminator. "OK"
// becomes 02 00 4F 00 4B 00, and an empty text is just two zero bytes.
void local_PutText(std::vector<unsigned char>& out, const std::u16string& text) {
  out.push_back(static_cast<unsigned char>(text.size()));
  out.push_back(static_cast<unsigned char>(text.size() >> 8));
  for (char16_t c : text) {
    out.push_back(static_cast<unsigned char>(c));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
}

// Takes an int so that negative values can be passed; they come out in two's complement, -120 as
// 88 FF.
void local_Put16(std::vector<unsigned char>& out, int v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

void local_Put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

class ResourcesTest : public MachineTest {
 protected:
  // Writes container bytes to c:\res\<name> and answers its system path.
  std::u16string place(const std::string& name, const std::vector<unsigned char>& bytes) {
    // The string is built from a range, so zero bytes inside the container survive. EXPECT is used
    // because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(test_WriteHostFile(rootPath("c/res/" + name), std::string(bytes.begin(), bytes.end())));
    return u"c:\\res\\" + test_W(name.c_str());
  }
  std::vector<unsigned char> sample() { return local_Bytes(test_ReadHostFile(test_ProgramFolder() + "/" + kSample)); }
};

}  // namespace

TEST_F(ResourcesTest, ContainerLoadsAsDataModuleAndAnswersStrings) {
  const std::u16string path = place("sample.rsb", sample());
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(module, nullptr) << GetLastError();
  // The second load returns the same handle but adds a reference, which is why FreeLibrary is
  // called twice further down.
  EXPECT_EQ(LoadLibraryW(path.c_str()), module) << "a container loads as a data module with any flags";
  EXPECT_EQ(GetProcAddress(module, "DllMain"), nullptr);

  struct Row {
    UINT id;
    int cch;
    const char* expected;
    int result;
  };
  // cch counts the terminator: the ten units of string 1 fit whole into 11, while 10 leaves room
  // for nine. An empty string and a number that does not exist both answer 0 with an empty buffer.
  const Row rows[] = {
      {1, 64, "Plain text", 10},
      {1, 11, "Plain text", 10},
      {1, 10, "Plain tex", 9},
      {1, 6, "Plain", 5},
      {1, 1, "", 0},
      {2, 64, "Tab\there, quote \" and backslash \\, line\r\nend", 44},
      {3, 64, "Größe – ユーザー定義 ™", 16},
      {3, 7, "Größe ", 6},
      {4, 64, "", 0},
      {5, 64, "from the included file", 22},
      {65535, 64, "last number", 11},
      {6, 64, "", 0},
      {999, 64, "", 0},
  };
  for (const Row& row : rows) {
    // The cells past cch keep their filler unless the call overruns. With cch 10, cells 0 to 9 may
    // be written and cell 10 must still be '#'.
    std::vector<WCHAR> buffer(row.cch + 2, u'#');
    EXPECT_EQ(LoadStringW(module, row.id, buffer.data(), row.cch), row.result) << row.id << "/" << row.cch;
    EXPECT_EQ(std::u16string(buffer.data()), test_W(row.expected)) << row.id << "/" << row.cch;
    EXPECT_EQ(buffer[row.cch], u'#') << "nothing written past cch";
  }
  // cch 0 hands out the string in place, without a terminator.
  const WCHAR* inPlace = nullptr;
  // With cch 0 the buffer argument is really the address of a pointer, hence the cast. The
  // returned length is the sole bound on the text.
  EXPECT_EQ(LoadStringW(module, 1, reinterpret_cast<LPWSTR>(&inPlace), 0), 10);
  ASSERT_NE(inPlace, nullptr);
  EXPECT_EQ(std::u16string(inPlace, 10), u"Plain text");

  char narrow[16];
  // Each character without a narrow form becomes one '?'. The 16 units are cut to 15 to leave room
  // for the terminator, so the last sign is lost.
  EXPECT_EQ(LoadStringA(module, 3, narrow, 16), 15);
  EXPECT_STREQ(narrow, "Gr??e ? ?????? ");

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  // The buffer starts non-empty so that the zero checked below proves the failing call cleared it.
  WCHAR buffer[8] = u"x";
  SetLastError(0);
  EXPECT_EQ(LoadStringW(module, 1, buffer, 8), 0) << "a freed module answers nothing";
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ResourcesTest, FindResourceGivesTheExactBytes) {
  // 9 is DONT_RESOLVE_DLL_REFERENCES (1) together with LOAD_WITH_ALTERED_SEARCH_PATH (8), the
  // flags spelled out in the first test.
  HMODULE module = LoadLibraryExW(place("sample.rsb", sample()).c_str(), nullptr, 9);
  ASSERT_NE(module, nullptr) << GetLastError();

  EXPECT_EQ(local_Resource(module, 100, RT_BITMAP), local_Dib(local_Fixture("bitmap24.bmp")));

  // An icon: the colour DIB with its height doubled and the image size
  // counting both parts, then the rows of the mask.
  struct IconRow {
    WORD id;
    const char* colour;
    const char* mask;
  };
  for (const IconRow& row : {IconRow{200, "icon4-colour.bmp", "icon4-mask.bmp"},
                             IconRow{201, "icon8-colour.bmp", "icon8-mask.bmp"}}) {
    std::vector<unsigned char> colour = local_Dib(local_Fixture(row.colour));
    const std::vector<unsigned char> maskFile = local_Fixture(row.mask);
    // Just the rows of the mask are wanted; its headers and two-colour table do not appear in an
    // icon resource.
    const std::vector<unsigned char> maskBits(maskFile.begin() + local_U32(maskFile, 10), maskFile.end());
    std::vector<unsigned char> expected = colour;
    // Offset 8 of the info header is the height and offset 20 the image size. A 32-row icon would
    // state 64 rows, the colour rows and the mask rows together.
    local_SetU32(expected, 8, local_U32(colour, 8) * 2);
    local_SetU32(expected, 20, local_U32(colour, 20) + static_cast<uint32_t>(maskBits.size()));
    expected.insert(expected.end(), maskBits.begin(), maskBits.end());
    EXPECT_EQ(local_Resource(module, row.id, RT_ICON), expected) << row.id;
  }

  // The dialog block is packed: fields follow each other without alignment padding and texts carry
  // their length, so the order of these calls is the layout itself.
  std::vector<unsigned char> dialog;
  local_Put32(dialog, 0x80C800C8);
  local_Put32(dialog, 0x400);
  for (int v : {0, 0, 220, -120}) local_Put16(dialog, v);
  local_Put16(dialog, 9);
  local_PutText(dialog, u"MS Shell Dlg");
  local_PutText(dialog, u"Réglages");
  // Two control records follow, both with the same fields: a number, two texts, four 16-bit values
  // and two 32-bit values. The empty text of the second still takes its two length bytes.
  local_Put16(dialog, 2);
  local_Put16(dialog, 1);
  local_PutText(dialog, u"BUTTON");
  local_PutText(dialog, u"OK");
  for (int v : {10, 90, 50, 14}) local_Put16(dialog, v);
  local_Put32(dialog, 0x50010001);
  local_Put32(dialog, 0);
  local_Put16(dialog, 2);
  local_PutText(dialog, u"STATIC");
  local_PutText(dialog, u"");
  for (int v : {-1, 4, 200, 8}) local_Put16(dialog, v);
  local_Put32(dialog, 0x50000000);
  local_Put32(dialog, 4);
  EXPECT_EQ(local_Resource(module, 400, RT_DIALOG), dialog);

  EXPECT_EQ(local_Resource(module, 300, RT_RCDATA), local_Fixture("blob.bin"));
  // RT_STRING names a block of 16 counted strings: block 1 holds ids 0 to 15.
  std::vector<unsigned char> block;
  // The index is the string's number. The ten entries not listed are empty and still add two zero
  // bytes each, so number 6, which does not exist, looks just like the empty number 4.
  const std::u16string strings[16] = {u"", u"Plain text", u"Tab\there, quote \" and backslash \\, line\r\nend",
                                      test_W("Größe – ユーザー定義 \u2122"), u"", u"from the included file"};
  for (const std::u16string& text : strings) local_PutText(block, text);
  EXPECT_EQ(local_Resource(module, 1, RT_STRING), block);
  EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(2), RT_STRING), nullptr);  // ids 16 to 31: none
  // A version-1 container's resources are neutral: an exact language
  // finds nothing, language 0 takes the lookup without a language.
  EXPECT_EQ(FindResourceExW(module, RT_RCDATA, u"#300", 0x0409), nullptr);
  // "#300" is the text form of number 300 and finds the same entry as MAKEINTRESOURCEW(300).
  EXPECT_NE(FindResourceExW(module, RT_RCDATA, u"#300", 0), nullptr);

  struct Missing {
    WORD id;
    LPCWSTR type;
    DWORD error;
  };
  // The error tells which part failed: number 300 exists as RT_RCDATA but not as a bitmap, so the
  // name is missing, while a type with no entries at all is reported as a missing type.
  for (const Missing& row : {Missing{101, RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
                             Missing{300, RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
                             Missing{1, MAKEINTRESOURCEW(24), ERROR_RESOURCE_TYPE_NOT_FOUND},
                             Missing{1, MAKEINTRESOURCEW(14), ERROR_RESOURCE_TYPE_NOT_FOUND}}) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(row.id), row.type), nullptr) << row.id;
    EXPECT_EQ(GetLastError(), row.error) << row.id;
  }
  SetLastError(0);
  EXPECT_EQ(FindResourceW(module, u"Name", RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

  // A resource handle of one module means nothing to another.
  HMODULE other = LoadLibraryW(u"testmod_a.dll");
  ASSERT_NE(other, nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(100), RT_BITMAP);
  SetLastError(0);
  EXPECT_EQ(SizeofResource(other, found), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(LoadResource(other, found), nullptr);
  // FreeResource returns FALSE on success. Used with its own module, the handle still loads after
  // the refused calls above.
  EXPECT_FALSE(FreeResource(LoadResource(module, found)));
  FreeLibrary(other);
  FreeLibrary(module);
}

TEST_F(ResourcesTest, DamagedContainersAreRefused) {
  const std::vector<unsigned char> good = sample();
  // The patches below write at fixed offsets near the start, so the sample must be long enough to
  // hold them.
  ASSERT_GT(good.size(), 200u);
  const uint32_t count = local_U32(good, 8);
  ASSERT_EQ(count, 12u);
  // Directory entries are 12 bytes long and start after the 16-byte header. Within an entry the
  // patches use the kind at 0, the number at 2, the payload offset at 4 and the size at 8.
  const size_t entry0 = 16, entry1 = 28;
  struct Row {
    const char* what;
    // A plain function pointer accepts only lambdas without captures. They can still use entry0
    // and entry1 because those are constants known at compile time.
    void (*patch)(std::vector<unsigned char>&);
  };
  const Row rows[] = {
      {"empty", [](std::vector<unsigned char>& b) { b.clear(); }},
      {"header only", [](std::vector<unsigned char>& b) { b.resize(10); }},
      {"truncated by a byte", [](std::vector<unsigned char>& b) { b.pop_back(); }},
      {"truncated in the directory", [](std::vector<unsigned char>& b) { b.resize(16 + 12 * 5); }},
      {"bad magic", [](std::vector<unsigned char>& b) { b[3] = 'X'; }},
      {"version 2", [](std::vector<unsigned char>& b) { b[4] = 2; }},
      {"reserved field set", [](std::vector<unsigned char>& b) { b[6] = 1; }},
      {"offset past the end",
       [](std::vector<unsigned char>& b) { local_SetU32(b, entry0 + 4, static_cast<uint32_t>(b.size() + 4)); }},
      {"size past the end", [](std::vector<unsigned char>& b) { local_SetU32(b, entry0 + 8, 0xFFFFFFF0u); }},
      {"offset plus size wraps",
       [](std::vector<unsigned char>& b) {
         // 0xFFFFFFF0 plus 0x20 wraps to 0x10 in 32 bits, so a bounds check on the wrapped sum
         // would wrongly find the payload inside the file.
         local_SetU32(b, entry0 + 4, 0xFFFFFFF0u);
         local_SetU32(b, entry0 + 8, 0x20u);
       }},
      {"overlapping entries", [](std::vector<unsigned char>& b) { local_SetU32(b, entry1 + 4, local_U32(b, entry0 + 4)); }},
      {"payload over the directory", [](std::vector<unsigned char>& b) { local_SetU32(b, entry0 + 4, 16); }},
      {"count too large", [](std::vector<unsigned char>& b) { local_SetU32(b, 8, 0x10000000u); }},
      {"count one too many", [](std::vector<unsigned char>& b) { local_SetU32(b, 8, local_U32(b, 8) + 1); }},
      {"directory past the end", [](std::vector<unsigned char>& b) { local_SetU32(b, 12, static_cast<uint32_t>(b.size())); }},
      {"directory in the header", [](std::vector<unsigned char>& b) { local_SetU32(b, 12, 4); }},
      {"unsorted directory", [](std::vector<unsigned char>& b) { b[entry1 + 2] = 0; b[entry1 + 3] = 0; }},
      {"unknown kind", [](std::vector<unsigned char>& b) { b[entry0] = 9; }},
      {"misaligned payload", [](std::vector<unsigned char>& b) { local_SetU32(b, entry0 + 4, local_U32(b, entry0 + 4) + 2); }},
      {"odd string size", [](std::vector<unsigned char>& b) { local_SetU32(b, entry0 + 8, local_U32(b, entry0 + 8) - 1); }},
  };
  // Loading the untouched bytes first shows that the refusals below come from the patches and not
  // from the path or the flags.
  ASSERT_NE(LoadLibraryExW(place("good.rsb", good).c_str(), nullptr, 9), nullptr) << "the unpatched container loads";
  // GetModuleHandleW adds no reference, so this one FreeLibrary undoes the load. Without it the
  // module count at the end would not be zero.
  FreeLibrary(GetModuleHandleW(u"c:\\res\\good.rsb"));
  int n = 0;
  for (const Row& row : rows) {
    // Every row patches a fresh copy, so damage does not add up from row to row.
    std::vector<unsigned char> bytes = good;
    row.patch(bytes);
    const std::u16string path = place("bad" + std::to_string(n++) + ".rsb", bytes);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(path.c_str(), nullptr, 9), nullptr) << row.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT)) << row.what;
  }
  // A refused container must leave no module behind in the loader.
  EXPECT_EQ(plat_LoaderModuleCount(), 0u);
}

TEST_F(ResourcesTest, ModulesAnswerTheirOwnStrings) {
  HMODULE a = LoadLibraryW(u"testmod_a.dll");
  HMODULE b = LoadLibraryW(u"testmod_b.dll");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  struct Row {
    HMODULE module;
    UINT id;
    std::u16string expected;
  };
  // Both modules answer 32766 and 32767 with the same texts, but number 1 exists in a alone; b
  // must give an empty string and not the text of a.
  const Row rows[] = {
      {a, 32766, TEST_FIELDMAP_FILE}, {a, 32767, u"texbank.rsb"}, {a, 1, u"Module a speaks"},
      {a, 2, test_W("Module a: ÄÖÜ")}, {b, 32766, TEST_FIELDMAP_FILE}, {b, 32767, u"texbank.rsb"},
      {b, 1, u""},
  };
  for (const Row& row : rows) {
    WCHAR buffer[64];
    EXPECT_EQ(LoadStringW(row.module, row.id, buffer, 64), static_cast<int>(row.expected.size())) << row.id;
    EXPECT_EQ(std::u16string(buffer), row.expected) << row.id;
  }
  // The module reaches its own strings through its own handle.
  auto ownString = reinterpret_cast<int (*)(UINT, WCHAR*, int)>(reinterpret_cast<void*>(GetProcAddress(a, "tma_OwnString")));
  ASSERT_NE(ownString, nullptr);
  WCHAR buffer[64];
  EXPECT_EQ(ownString(32767, buffer, 64), 11);
  EXPECT_EQ(std::u16string(buffer), u"texbank.rsb");
  // The test program links no resources of its own.
  SetLastError(0);
  // A null module means the running program. Having no resource data at all gives a different
  // error from a missing name or type.
  EXPECT_EQ(LoadStringW(nullptr, 32767, buffer, 64), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  // This flag loads the module without running its DllMain. It has no string 32767, so the lookup
  // answers 0.
  HMODULE refuse = LoadLibraryExW(u"testmod_refuse.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(refuse, nullptr);
  EXPECT_EQ(LoadStringW(refuse, 32767, buffer, 64), 0);
  FreeLibrary(refuse);
  FreeLibrary(b);
  FreeLibrary(a);
}
