// The resource module texbank.rsb as the driver loads it: every number the
// driver reads is there, numbers hold numbers, formats take the fields their
// callers pass, and the language string of each form.
#include "machine-fixture.h"

#include <string>
#include <vector>

namespace {

// The conversions of a format, in order ("%%" is no conversion).
std::vector<std::u16string> local_Conversions(const std::u16string& text) {
  // Collects each conversion as written, from its percent sign through its letter, so "%1s by %d"
  // gives "%1s" and "%d". Only digits and the letter l are stepped over; the next character,
  // whatever it is, ends the conversion.
  std::vector<std::u16string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') continue;
    if (i + 1 < text.size() && text[i + 1] == u'%') {
      // With the loop's own step this passes both percent signs. Otherwise the second sign of
      // "%%d" would be taken for the start of "%d".
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && ((text[end] >= u'0' && text[end] <= u'9') || text[end] == u'l')) ++end;
    // For "%1s" at i = 0 the scan stops at end = 2 and three characters are kept. When the text
    // ends before a letter comes, end equals the size, so nothing is added and the loop finishes.
    if (end < text.size()) out.push_back(text.substr(i, end - i + 1));
    i = end;
  }
  return out;
}

class TexbankTest : public MachineTest {
 protected:
  // Takes the folder of the running program, backslash included, so the result does not depend on
  // the current directory. The caller frees the returned module; null means the load failed.
  HMODULE load(const char* file) {
    WCHAR program[1024];
    DWORD length = GetModuleFileNameW(nullptr, program, 1024);
    std::u16string path(program, length);
    path = path.substr(0, path.find_last_of(u'\\') + 1) + test_W(file);
    // These flags map the file without running an entry point or loading imports, which is enough
    // for reading strings and dialog templates.
    return LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  // LoadStringW returns 0 for an id the module lacks, which comes back as an empty text, so
  // callers check for emptiness.
  static std::u16string text(HMODULE module, UINT id) {
    WCHAR buffer[1024];
    int length = LoadStringW(module, id, buffer, 1024);
    return std::u16string(buffer, length > 0 ? length : 0);
  }
};

}  // namespace

TEST_F(TexbankTest, HoldsEveryStringTheDriverReads) {
  HMODULE module = load("texbank.rsb");
  ASSERT_NE(module, nullptr) << GetLastError();
  std::vector<UINT> ids = {12, 16, 17, 265, 300, 301, 302, 305, 306, 426, 724, 725, 4733, 5052, 5146, 9247};
  for (UINT id = 700; id <= 716; ++id) ids.push_back(id);
  for (UINT id = 1790; id <= 1812; ++id) ids.push_back(id);
  for (UINT id = 5139; id <= 5144; ++id) ids.push_back(id);
  for (UINT id = 5149; id <= 5174; ++id) ids.push_back(id);
  // EXPECT rather than ASSERT lets one run report every missing id.
  for (UINT id : ids) EXPECT_FALSE(text(module, id).empty()) << id;
  // Limits the readers apply: names and faces of stamps, the default user text.
  for (UINT id = 1791; id <= 1812; ++id) EXPECT_LE(text(module, id).size(), 32u) << id;
  EXPECT_LE(text(module, 5052).size(), 32u);
  EXPECT_LE(text(module, 16).size(), 31u);
  // npos comes back only when none of the ten digits occurs anywhere in the text.
  EXPECT_EQ(text(module, 16).find_last_of(u"0123456789"), std::u16string::npos);
  FreeLibrary(module);
}

TEST_F(TexbankTest, NumberStringsHoldDecimalNumbers) {
  HMODULE module = load("texbank.rsb");
  ASSERT_NE(module, nullptr);
  // 5157 falls between the two ranges below: the test above wants it non-empty, but it need not be
  // a number.
  std::vector<UINT> ids = {1790};
  for (UINT id = 5149; id <= 5156; ++id) ids.push_back(id);
  for (UINT id = 5158; id <= 5173; ++id) ids.push_back(id);
  for (UINT id : ids) {
    const std::u16string value = text(module, id);
    ASSERT_FALSE(value.empty()) << id;
    size_t start = value[0] == u'-' ? 1 : 0;
    // A lone minus sign has start = 1 and size = 1 and fails here. A failed ASSERT leaves the
    // test, so std::stoi below never gets an empty text or a bare sign, on which it would throw.
    ASSERT_LT(start, value.size()) << id;
    for (size_t i = start; i < value.size(); ++i) EXPECT_TRUE(value[i] >= u'0' && value[i] <= u'9') << id;
  }
  // Escapement and orientation are tenths of a degree; heights are positive.
  for (UINT id = 5158; id <= 5173; ++id) {
    const std::u16string value = text(module, id);
    const int tenths = std::stoi(std::string(value.begin(), value.end()));
    EXPECT_TRUE(tenths >= 0 && tenths < 3600) << id;
  }
  for (UINT id = 5149; id <= 5156; ++id) {
    const std::u16string value = text(module, id);
    EXPECT_GT(std::stoi(std::string(value.begin(), value.end())), 0) << id;
  }
  FreeLibrary(module);
}

TEST_F(TexbankTest, FormatsTakeTheFieldsTheirCallersPass) {
  HMODULE module = load("texbank.rsb");
  ASSERT_NE(module, nullptr);
  using C = std::vector<std::u16string>;
  struct Row {
    UINT id;
    C fields;
  };
  // Fields stand in the order they occur in the text, not by their number: 708 and 4733 have the
  // second before the first. An empty list means a text without conversions.
  const Row rows[] = {
      {703, {u"%s", u"%s"}},
      {9247, {u"%s", u"%s"}},
      {5174, {u"%s", u"%d", u"%d"}},
      {700, {u"%1s", u"%2s", u"%3s"}},
      {701, {u"%1s", u"%2s", u"%3s"}},
      {704, {u"%1s", u"%2s", u"%3s", u"%4s"}},
      {705, {u"%1s", u"%2s", u"%3s", u"%4s"}},
      {706, {u"%1s", u"%2s"}},
      {707, {u"%1s", u"%2s"}},
      {708, {u"%2s", u"%1s"}},
      {4733, {u"%2s", u"%1s"}},
      {709, {u"%1s", u"%2s", u"%3s", u"%4s"}},
      {710, {u"%1s", u"%2s"}},
      {711, {u"%1s"}},
      {712, {u"%1s"}},
      {713, {u"%1s"}},
      {714, {u"%1s"}},
      {715, {u"%1s", u"%2s", u"%3s"}},
      {716, {u"%1s", u"%2s", u"%3s"}},
      {724, {u"%1s", u"%2s"}},
      {725, {u"%1s", u"%2s", u"%3s"}},
      {5139, {u"%d"}},
      {5140, {u"%d"}},
      {12, {}},
      {16, {}},
      {265, {}},
      {300, {}},
      {301, {}},
      {302, {}},
      {305, {}},
      {306, {}},
      {426, {}},
      {5141, {}},
      {5142, {}},
      {5143, {}},
      {5144, {}},
      // The device sheet's own dialogs.
      {9254, {u"%s", u"%s"}},
      {9255, {u"%s", u"%s"}},
      {372, {}},
      {373, {}},
      {377, {}},
      {379, {}},
      {728, {}},
      {81, {}},
      {9990, {}},
  };
  for (const Row& row : rows) EXPECT_EQ(local_Conversions(text(module, row.id)), row.fields) << row.id;
  FreeLibrary(module);
}

TEST_F(TexbankTest, LanguageStringOfEachForm) {
  struct Row {
    const char* file;
    const char16_t* language;
  };
  for (const Row& row : {Row{"texbank.rsb", u"1033"}, Row{"texbank-rtl.rsb", u"1037"}}) {
    HMODULE module = load(row.file);
    ASSERT_NE(module, nullptr) << row.file;
    EXPECT_EQ(text(module, 5146), row.language) << row.file;
    EXPECT_EQ(text(module, 17), row.language) << row.file;
    EXPECT_EQ(text(module, 703), u"%s x %s mm") << "both forms share the other texts";
    // By bare name the container is found beside the program, as the same module.
    EXPECT_EQ(LoadLibraryExW(test_W(row.file).c_str(), nullptr, 9), module);
    // The load by bare name added a second reference to the same module, so it takes two calls to
    // release it.
    FreeLibrary(module);
    FreeLibrary(module);
  }
}

// The device sheet's own dialogs: each template holds every control its
// handlers and help pairs name.
static INT_PTR CALLBACK local_QuietDialog(HWND, UINT, WPARAM, LPARAM) { return 0; }

TEST_F(TexbankTest, DeviceDialogTemplatesHoldTheirControls) {
  struct Row {
    LONG templateId;
    std::vector<int> controls;
  };
  const Row rows[] = {
      {514, {1273, 1286, 1320, 1275, 1010, 1029, 1278, 1276, 1011, 1030, 1279, 1564, 1565, 1566, 1014, 1274, 1204,
             1304, 1306, 1305, 1341}},
      {513, {1267, 1223, 1318, 1319, 1303, 1268, 1307, 1308, 1309, 1341}},
  };
  for (const char* file : {"texbank.rsb", "texbank-rtl.rsb"}) {
    HMODULE module = load(file);
    ASSERT_NE(module, nullptr) << file;
    for (const Row& row : rows) {
      // The dialog has no owner and its procedure leaves every message to the default handling.
      // Null means the template is missing or the dialog could not be created from it.
      HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(row.templateId), nullptr, local_QuietDialog, 0);
      ASSERT_NE(dialog, nullptr) << file << " " << row.templateId;
      for (int id : row.controls) EXPECT_NE(GetDlgItem(dialog, id), nullptr) << row.templateId << " " << id;
      DestroyWindow(dialog);
    }
    for (UINT id : {9149u, 9150u, 9151u, 9152u, 9153u, 9213u, 9214u, 9046u, 9047u}) {
      // Taking substr at 0 of an empty text gives an empty text and does not throw, so a missing
      // string shows up as a failed comparison.
      EXPECT_EQ(text(module, id).substr(0, 2), u"(&") << file << " " << id;
    }
    FreeLibrary(module);
  }
}
