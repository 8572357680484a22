// The tools as a person meets them, each run as a program: prnhost sheet's
// pictures and stored values on the installed sample, the sheet scripts'
// paths with backslashes, the command lines of prnhost, pvgen, pvpictures
// and dddc, the print host's quoted texts, and a damaged settings database
// that says why in the trace log and in prnhost print's output.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host-print.h"
#include "machine-fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs command (a program of the test program's folder and its arguments)
// in the folder cwd; *out its output and errors. The exit code, -1 when it
// did not exit.
int local_Run(const std::string& command, const std::string& cwd, std::string* out) {
  const std::string file = cwd + "/.tool-output.txt";
  const std::string line = "cd '" + cwd + "' && DRV_FIXED_TIME='2024-01-02 03:04:05' DRV_FIXED_TICKS=1000 " +
                           test_ProgramFolder() + "/" + command + " > " + file + " 2>&1";
  const int status = std::system(line.c_str());
  *out = test_ReadHostFile(file);
  std::error_code ignored;
  fs::remove(file, ignored);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lines of text that start with prefix.
std::vector<std::string> local_LinesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The host path as the machine's z: drive names it ("z:\tmp\x").
std::string local_ZPath(std::string host) {
  for (char& c : host)
    if (c == '/') c = '\\';
  return "z:" + host;
}

class ToolsUserTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    machine_ = rootPath("machine");
    ASSERT_EQ(test_InstallDriver(machine_), 0);
  }

  // prnhost sheet on the installed sample with the script (none when
  // empty); *out its output.
  int sheet(const std::string& arguments, const std::string& script, std::string* out) {
    std::string command = "prnhost sheet --root " + machine_ + " " + arguments;
    if (!script.empty()) {
      EXPECT_TRUE(test_WriteHostFile(rootPath("steps.txt"), script));
      command += " --script " + rootPath("steps.txt");
    }
    return local_Run(command, root(), out);
  }

  std::string machine_;
};

TEST_F(ToolsUserTest, SheetPicturesOfEveryPageInEveryHost) {
  struct Case {
    const char* host;
    const char* script;  // none: OK
  };
  const Case cases[] = {
      {"app", ""}, {"prefs", ""}, {"device", ""}, {"app", "ok\n"}, {"prefs", "cancel\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string dir = rootPath("pictures-" + std::to_string(n++));
    std::string out;
    ASSERT_EQ(sheet("--host " + std::string(c.host) + " --png " + dir, c.script, &out), 0) << c.host << "\n" << out;
    EXPECT_NE(out.find("the sheet closed as the script said"), std::string::npos) << out;
    const std::vector<std::string> pictures = local_LinesStarting(out, "  " + dir + "/");
    // Every page of the sheet, each picture its own file.
    EXPECT_GE(pictures.size(), 2u) << c.host << "\n" << out;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) files += entry.path().extension() == ".png" ? 1 : 0;
    EXPECT_EQ(files, pictures.size()) << c.host;
    for (const std::string& line : pictures) EXPECT_GT(fs::file_size(line.substr(2)), 100u) << line;
  }
  // A fresh install's sheets open without a message.
  std::string out;
  ASSERT_EQ(sheet("--host app", "", &out), 0) << out;
  EXPECT_EQ(out.find("message box"), std::string::npos) << out;
  // With the job kind locked to a secure job the settings check says, as
  // the sheet opens, that it became a normal one: without a script the
  // host answers it; a script names it itself, and one that leaves it out
  // fails.
  ASSERT_TRUE(test_LockSecureJob(machine_));
  ASSERT_EQ(sheet("--host app", "", &out), 0) << out;
  EXPECT_NE(out.find("message box \"Orim Printer Driver\": The following settings were changed:"), std::string::npos)
      << out;
  const std::string named = rootPath("pictures-named");
  ASSERT_EQ(sheet("--host prefs --png " + named,
                  "expect message text \"The following settings were changed\" answer ok\ncancel\n", &out),
            0)
      << out;
  EXPECT_GE(local_LinesStarting(out, "  " + named + "/").size(), 2u) << out;
  EXPECT_EQ(sheet("--host app --png " + rootPath("pictures-none"), "ok\n", &out), 1) << out;
  EXPECT_NE(out.find("modal: unexpected message box"), std::string::npos) << out;
}

// The width and height a PNG file's header gives; {0, 0} when it is none.
std::pair<unsigned, unsigned> local_PngSize(const std::string& path) {
  const std::string bytes = test_ReadHostFile(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto word = [&](size_t at) {
    unsigned value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

TEST_F(ToolsUserTest, SheetPicturesOfTheDialogsAndSubSheetsTheButtonsOpen) {
  // In a dialog a png step draws the dialog itself, named by its template
  // and caption; in a sub-sheet every page of it.
  const std::string dir = rootPath("dialogs");
  const std::string script =
      "click 1352\n"
      "expect dialog 529 {\n"
      "  png \"" + dir + "\"\n"
      "  key esc\n"
      "}\n"
      "click 1354\n"
      "expect sheet {\n"
      "  png \"" + dir + "\"\n"
      "  cancel\n"
      "}\n"
      "tab \"Details\"\n"
      "click 3312\n"
      "expect dialog 510 {\n"
      "  png \"" + dir + "\"\n"
      "  key esc\n"
      "}\n"
      "cancel\n";
  std::string out;
  ASSERT_EQ(sheet("--host app", script, &out), 0) << out;
  const std::vector<std::string> names = {"529-Paper_Options.png", "2590-Binding.png", "2770-Paper_Format.png",
                                          "2440-Margins.png", "510-About.png"};
  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back("  " + dir + "/" + name);
  EXPECT_EQ(local_LinesStarting(out, "  " + dir + "/"), expected) << out;
  // The dialogs' own sizes, not the sheet's: the paper-options dialog
  // (282 x 271 units) is about as high as wide, the version dialog
  // (252 x 134) nearly twice as wide as high, and both differ from the
  // sub-sheet's frame.
  const auto options = local_PngSize(dir + "/529-Paper_Options.png");
  const auto about = local_PngSize(dir + "/510-About.png");
  const auto frame = local_PngSize(dir + "/2590-Binding.png");
  ASSERT_GT(options.first * options.second * about.first * about.second * frame.first, 0u);
  EXPECT_LT(options.first * 10, options.second * 11);
  EXPECT_GT(options.first * 10, options.second * 9);
  EXPECT_GT(about.first * 10, about.second * 17);
  EXPECT_NE(options, frame);
  EXPECT_NE(about, frame);
}

TEST_F(ToolsUserTest, SheetScriptPathsKeepTheirBackslashes) {
  // A favourite of one's own saved, then exported from the manage dialog
  // with a path on the host's z: drive, written once with single and once
  // with doubled backslashes.
  const std::string dir = rootPath("exports");
  ASSERT_TRUE(fs::create_directories(dir));
  std::string doubled;
  for (char c : local_ZPath(dir)) doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
  struct Case {
    std::string path;  // as the script writes it
    const char* file;
  };
  const Case cases[] = {{local_ZPath(dir) + "\\single.fav", "single.fav"},
                        {doubled + "\\\\doubled.fav", "doubled.fav"}};
  for (const Case& c : cases) {
    const std::string script =
        "click 1355\n"
        "expect dialog 929 {\n"
        "  settext 1698 \"Mine\"\n"
        "  click 1092\n"
        "}\n"
        "click 1356\n"
        "expect dialog 930 {\n"
        "  choose 1707 0\n"
        "  click 1716\n"
        "  expect save answer \"" + c.path + "\"\n"
        "  click 1092\n"
        "}\n"
        "ok\n";
    std::string out;
    ASSERT_EQ(sheet("--host app", script, &out), 0) << c.path << "\n" << out;
    EXPECT_TRUE(fs::is_regular_file(dir + "/" + c.file)) << c.path << "\n" << out;
    // Not where the path without its backslashes would lead: z:'s root.
    std::string dropped;
    for (char ch : c.path.substr(2))
      if (ch != '\\') dropped.push_back(ch);
    EXPECT_FALSE(fs::exists("/" + dropped)) << dropped;
  }
  // Nothing landed beside the folder under a name without the backslashes.
  std::vector<std::string> strays;
  for (const auto& entry : fs::directory_iterator(root()))
    if (entry.path().filename().string().find(".fav") != std::string::npos) strays.push_back(entry.path().string());
  EXPECT_TRUE(strays.empty()) << (strays.empty() ? std::string() : strays[0]);
}

// A fresh install's sheet opens on Standard as it is: the printer's default
// devmode holds the configuration file's defaults, as the favourite does,
// so choosing Standard changes nothing the sheet's own OK does not.
TEST_F(ToolsUserTest, AFreshSheetOpensOnStandardUnchanged) {
  std::string plain, chosen;
  ASSERT_EQ(sheet("--host app", "read 1013\nok\n", &plain), 0) << plain;
  EXPECT_EQ(plain.find("message box"), std::string::npos) << plain;
  const std::vector<std::string> reads = local_LinesStarting(plain, "  line 1: read 1013: ");
  ASSERT_EQ(reads.size(), 1u) << plain;
  EXPECT_NE(reads[0].find("text=\"Standard\""), std::string::npos) << reads[0];
  EXPECT_NE(reads[0].find("selection=0 "), std::string::npos) << reads[0];
  ASSERT_EQ(sheet("--host app", "choose 1013 \"Standard\"\nok\n", &chosen), 0) << chosen;
  const std::vector<std::string> changed = local_LinesStarting(plain, "changed DDMIDs: ");
  ASSERT_EQ(changed.size(), 1u) << plain;
  // The configuration file's defaults (banner page 2, staple 9 as 10) are
  // the printer's already, so the favourite brings none of them.
  EXPECT_EQ(local_LinesStarting(chosen, "changed DDMIDs: "), changed) << chosen;
}

TEST_F(ToolsUserTest, StoredValuesAreShortenedUnlessAskedForWhole) {
  std::string out;
  ASSERT_EQ(sheet("--host app", "", &out), 0) << out;
  const std::vector<std::string> cut = local_LinesStarting(out, "  PrinterData1 REG_BINARY 768 ");
  ASSERT_EQ(cut.size(), 1u) << out;
  EXPECT_EQ(cut[0].size(), std::string("  PrinterData1 REG_BINARY 768 ").size() + 64 +
                               std::string("... (768 bytes; --full shows all)").size())
      << cut[0];
  EXPECT_NE(cut[0].find("... (768 bytes; --full shows all)"), std::string::npos) << cut[0];
  ASSERT_EQ(sheet("--host app --full", "", &out), 0) << out;
  const std::vector<std::string> whole = local_LinesStarting(out, "  PrinterData1 REG_BINARY 768 ");
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].size(), std::string("  PrinterData1 REG_BINARY 768 ").size() + 768 * 2);
  EXPECT_EQ(whole[0].substr(0, cut[0].find("...")), cut[0].substr(0, cut[0].find("...")));
}

TEST_F(ToolsUserTest, CommandLinesSayWhatIsWrong) {
  struct Case {
    std::string command;
    int code;
    const char* said;
  };
  const Case cases[] = {
      {"prnhost bogus --root " + machine_, 2, "prnhost: unknown command \"bogus\" (install, print, sheet or fieldmap)"},
      {"prnhost --root " + machine_, 2, "prnhost: no command before \"--root\""},
      {"prnhost sheet --help", 0, "usage: prnhost sheet --root DIR"},
      {"prnhost sheet --help", 0, "    prnhost sheet --root DIR --host app --png PICTURES\n"},
      {"prnhost sheet --help", 0, "  expect open|save answer \"FILE\" | expect open|save cancel\n"},
      {"prnhost sheet --help", 0, "  drag ID X1 Y1 X2 Y2\n"},
      {"prnhost --help", 0, "  png DIR\n"},
      {"pvgen --help", 0, "usage: pvgen [--test] [--skip N]... OUTDIR\n"},
      {"pvgen -h", 0, "usage: pvgen"},
      {"pvgen --bogus", 2, "pvgen: unknown option \"--bogus\""},
      {"pvgen --skip x out", 2, "pvgen: --skip takes a bitmap id, not \"x\""},
      {"pvgen", 2, "usage: pvgen"},
      {"pvpictures --help", 0, "usage: pvpictures OUTDIR\n"},
      {"pvpictures --bogus", 2, "pvpictures: unknown option \"--bogus\""},
      {"pvpictures", 2, "usage: pvpictures OUTDIR"},
      // An option given twice or one of another command is no choice.
      {"prnhost install --root " + rootPath("one") + " --root " + rootPath("two"), 2,
       "prnhost: \"--root\" is given twice"},
      {"prnhost sheet --root " + machine_ + " --host app --host prefs", 2, "prnhost: \"--host\" is given twice"},
      {"prnhost install --root " + rootPath("one") + " --trace --trace", 2, "prnhost: \"--trace\" is given twice"},
      {"prnhost print --root " + machine_ + " --trace doc.txt", 2, "prnhost: \"--trace\" does not go with print"},
      {"prnhost install --root " + rootPath("one") + " --direct", 2, "prnhost: \"--direct\" does not go with install"},
      {"prnhost fieldmap --root " + machine_ + " --monitor", 2, "prnhost: \"--monitor\" does not go with fieldmap"},
      {"prnhost print --root " + machine_ + " --png " + rootPath("one") + " doc.txt", 2,
       "prnhost: \"--png\" does not go with print"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(local_Run(c.command, root(), &out), c.code) << c.command << "\n" << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.command << "\n" << out;
  }
  // No option became a folder.
  for (const char* folder : {"--help", "-h", "--bogus", "one", "two"}) EXPECT_FALSE(fs::exists(rootPath(folder))) << folder;
  // Every step of the sheet script is in the help.
  std::string help;
  ASSERT_EQ(local_Run("prnhost sheet --help", root(), &help), 0);
  for (const char* step : {"tab", "click", "dblclick", "rclick", "f1", "type", "settext", "leave", "choose", "key",
                           "spin", "scroll", "track", "drag", "ok", "apply", "cancel", "help", "back", "next",
                           "finish", "wait", "read", "page", "png", "expect"}) {
    const bool listed = help.find("\n  " + std::string(step) + " ") != std::string::npos ||
                        help.find("| " + std::string(step) + " ") != std::string::npos ||
                        help.find("| " + std::string(step) + "\n") != std::string::npos ||
                        help.find("\n  " + std::string(step) + "\n") != std::string::npos;
    EXPECT_TRUE(listed) << step;
  }
}

TEST_F(ToolsUserTest, PrintScriptTextsInQuotes) {
  struct Case {
    const char* line;
    int code;
    const char* said;
  };
  const Case cases[] = {
      {"text 10 10 \"hello world\"", 0, "DrvTextOut \"hello world\" "},
      {"text 10 10 \"a \\\"quoted\\\" word\" red", 0, "DrvTextOut \"a \"quoted\" word\" "},
      {"text 10 10 plain", 0, "DrvTextOut \"plain\" "},
      {"text 10 10 \"hello world", 2, "case.txt:5: a text without its closing quote"},
      {"text 10 10 hello world", 2, "case.txt:5: text: "},
  };
  for (const Case& c : cases) {
    const std::string script =
        std::string("enable\nsurface\nstartdoc Doc\nstartpage\n") + c.line + "\nsendpage\nenddoc\ndisablesurface\ndisable\n";
    ASSERT_TRUE(test_WriteHostFile(rootPath("case.txt"), script));
    std::string out;
    EXPECT_EQ(local_Run("prnhost print --direct --root " + machine_ + " " + rootPath("case.txt"), root(), &out), c.code)
        << c.line << "\n" << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << c.line << "\n" << out;
  }
}

TEST_F(ToolsUserTest, DumpOfATruncatedDatabaseIsAFault) {
  const std::string whole = machine_ + "/c/drv/ORIMC5.DDD";
  const std::string bytes = test_ReadHostFile(whole);
  ASSERT_GT(bytes.size(), 3000u);
  ASSERT_TRUE(test_WriteHostFile(rootPath("cut/ORIMC5.DDD"), bytes.substr(0, bytes.size() / 3)));
  std::string out;
  EXPECT_EQ(local_Run("dddc --dump " + whole, root(), &out), 0) << out.substr(0, 400);
  EXPECT_EQ(out.find("# body past the end of the file"), std::string::npos);
  EXPECT_EQ(local_Run("dddc --dump " + rootPath("cut/ORIMC5.DDD"), root(), &out), 1);
  // What could be read is dumped still, and the fault named.
  EXPECT_NE(out.find("# body past the end of the file"), std::string::npos) << out.substr(0, 400);
  EXPECT_NE(out.find("ORIMC5.DDD: "), std::string::npos);
  EXPECT_NE(out.find("past the end of the file (the file is cut short)"), std::string::npos);
  EXPECT_EQ(local_Run("dddc --dump " + rootPath("cut/ORIMC5.DDD") + " -o " + rootPath("cut.dddsrc"), root(), &out), 1);
  EXPECT_NE(test_ReadHostFile(rootPath("cut.dddsrc")).find("# body past the end of the file"), std::string::npos);
  // The sample without its linked file: the reader would refuse it, so the
  // dump is not whole either; the missing file is named.
  ASSERT_TRUE(test_WriteHostFile(rootPath("alone/ORIMC5.DDD"), bytes));
  EXPECT_EQ(local_Run("dddc --dump " + rootPath("alone/ORIMC5.DDD"), root(), &out), 1);
  EXPECT_NE(out.find("# the linked file ORIMC5L.DDD is missing\n"), std::string::npos) << out.substr(0, 400);
  EXPECT_NE(out.find(rootPath("alone/ORIMC5L.DDD") + ": the linked file cannot be read: no such file\n"),
            std::string::npos);
}

TEST_F(ToolsUserTest, ADamagedDatabaseSaysWhyWithTracingOn) {
  // A machine with the trace switch, and its database cut inside its
  // directories, so that the context cannot be made.
  const std::string traced = rootPath("traced");
  ASSERT_EQ(test_InstallDriver(traced, TestSnmpCore::kFake, "--trace"), 0);
  const std::string database = traced + "/c/drv/ORIMC5.DDD";
  const std::string bytes = test_ReadHostFile(database);
  ASSERT_TRUE(test_WriteHostFile(database, bytes.substr(0, bytes.size() / 10)));
  ASSERT_TRUE(test_WriteHostFile(rootPath("doc.txt"), "enable\nsurface\nstartdoc Doc\nstartpage\nsendpage\nenddoc\ndisablesurface\ndisable\n"));
  std::string out;
  EXPECT_EQ(local_Run("prnhost print --root " + traced + " " + rootPath("doc.txt"), root(), &out), 1) << out;
  const std::vector<std::string> why = local_LinesStarting(out, "trace: settings database c:\\drv\\ORIMC5.DDD: ");
  ASSERT_EQ(why.size(), 1u) << out;
  // The directory that the cut reaches, and its size: "... record type T
  // (N records) runs past the end of the file".
  const std::string head = "trace: settings database c:\\drv\\ORIMC5.DDD: the directory of record type ";
  const std::string tail = " records) runs past the end of the file";
  ASSERT_EQ(why[0].rfind(head, 0), 0u) << why[0];
  ASSERT_GT(why[0].size(), head.size() + tail.size()) << why[0];
  ASSERT_EQ(why[0].compare(why[0].size() - tail.size(), tail.size(), tail), 0) << why[0];
  const std::string facts = why[0].substr(head.size(), why[0].size() - head.size() - tail.size());
  const size_t open = facts.find(" (");
  ASSERT_NE(open, std::string::npos) << why[0];
  EXPECT_TRUE(open > 0 && facts.find_first_not_of("0123456789") == open) << why[0];
  EXPECT_EQ(facts.find_first_not_of("0123456789", open + 2), std::string::npos) << why[0];
  EXPECT_GT(std::stoul(facts.substr(open + 2)), 0u) << why[0];
  // Cut behind the directories, the job starts on the printer's stored
  // default devmode and runs to its end, which fails: the run fails too,
  // naming the call, with the reasons (each read that reached the cut).
  const std::string halved = rootPath("halved");
  ASSERT_EQ(test_InstallDriver(halved, TestSnmpCore::kFake, "--trace"), 0);
  const size_t half = bytes.size() / 2;
  ASSERT_TRUE(test_WriteHostFile(halved + "/c/drv/ORIMC5.DDD", bytes.substr(0, half)));
  EXPECT_EQ(local_Run("prnhost print --root " + halved + " " + rootPath("doc.txt"), root(), &out), 1) << out;
  EXPECT_NE(out.find(rootPath("doc.txt") + ":6: EndDoc failed\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  5 EndDoc                                   -> -1 (failed)\n"), std::string::npos) << out;
  const std::vector<std::string> reads =
      local_LinesStarting(out, "trace: settings database c:\\drv\\ORIMC5.DDD: record type ");
  ASSERT_FALSE(reads.empty()) << out;
  for (const std::string& line : reads)
    EXPECT_NE(line.find(" cannot be read: the file ends at " + std::to_string(half) + " ("), std::string::npos) << line;
  // The whole database says nothing.
  ASSERT_TRUE(test_WriteHostFile(database, bytes));
  EXPECT_EQ(local_Run("prnhost print --root " + traced + " " + rootPath("doc.txt"), root(), &out), 0) << out;
  EXPECT_EQ(out.find("trace: settings database"), std::string::npos) << out;
}

}  // namespace
