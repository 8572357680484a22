// The resource compiler: the container it writes, compile-dump-compile
// giving the same bytes, the embedded form, and its error reports.
#include "machine-fixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What one run left behind: the exit code, or -1 when the shell did not exit normally, and the
// whole standard error. Standard output is not kept here; a test reads it from stdout.txt before
// the next run overwrites it.
struct RunResult {
  int status = -1;
  std::string errors;
};

// Wraps one argument for the POSIX shell. Inside single quotes only the quote itself is special,
// so it ends the text, adds an escaped quote and starts again: it's becomes 'it'\''s'. An empty
// argument becomes '' and still counts as an argument.
std::string local_Quote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the compiler as a process of its own, with sources and outputs in a scratch folder under
// the test's root. The working directory is not changed, so tests pass full paths made with
// scratch. The two redirected streams land in the same folder, and a test that lists it has to
// leave them out.
class RescompTest : public MachineTest {
 protected:
  // Runs the compiler with args (each quoted) in the scratch folder.
  RunResult run(const std::vector<std::string>& args) {
    std::string command = local_Quote(TEST_RESCOMP);
    for (const std::string& arg : args) {
      command += ' ';
      command += local_Quote(arg);
    }
    const std::string errFile = scratch("stderr.txt");
    // The redirection signs stay outside the quotes so that the shell acts on them; only the file
    // names are quoted.
    command += " 2>";
    command += local_Quote(errFile);
    command += " >";
    command += local_Quote(scratch("stdout.txt"));
    RunResult result;
    const int raw = std::system(command.c_str());
    // std::system answers with a wait status, not an exit code, so the code has to be unpacked
    // before tests can compare it with 0, 1 or 2.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.errors = test_ReadHostFile(errFile);
    return result;
  }
  std::string scratch(const std::string& name) { return rootPath("scratch/" + name); }
  // The shell opens the redirected files before it starts the compiler, so the folder must exist
  // before the first run.
  void SetUp() override {
    MachineTest::SetUp();
    fs::create_directories(rootPath("scratch"));
  }
};

std::string local_Data(const char* name) { return std::string(TEST_RESOURCE_DATA) + "/" + name; }

}  // namespace

// Compares a small container with bytes written out by hand. The source gives string 2 before
// string 1, so a compiler that kept the source's order would fail.
TEST_F(RescompTest, WritesTheContainerLayout) {
  // Entries sorted by kind and id, payloads 4-byte aligned behind the directory.
  ASSERT_TRUE(test_WriteHostFile(scratch("tiny.rc"), "STRING 2 \"ab\"\nSTRING 1 \"c\"\nDATA 7 \"blob.bin\"\n"));
  // The source names the blob without a folder, so the file is put beside it.
  fs::copy_file(local_Data("blob.bin"), scratch("blob.bin"));
  RunResult r = run({"-o", scratch("tiny.rsb"), scratch("tiny.rc")});
  ASSERT_EQ(r.status, 0) << r.errors;
  // The header is the mark, version 1, a zero, the count 3 and the directory offset 16. Each entry
  // has kind, id, payload offset and size, low byte first. Three 12-byte entries end at 52 (0x34),
  // where "c" takes 2 bytes and is padded to 56 (0x38); "ab" takes 4 and ends at 60 (0x3C), where
  // the blob's 9 bytes start. Nothing is padded after the last payload. The explicit lengths are
  // needed because the literals contain zero bytes.
  const std::string expected = std::string("PRSB\x01\x00\x00\x00\x03\x00\x00\x00\x10\x00\x00\x00", 16) +
                               std::string("\x01\x00\x01\x00\x34\x00\x00\x00\x02\x00\x00\x00", 12) +
                               std::string("\x01\x00\x02\x00\x38\x00\x00\x00\x04\x00\x00\x00", 12) +
                               std::string("\x05\x00\x07\x00\x3C\x00\x00\x00\x09\x00\x00\x00", 12) +
                               std::string("c\x00\x00\x00", 4) + std::string("a\x00" "b\x00", 4) +
                               test_ReadHostFile(local_Data("blob.bin"));
  EXPECT_EQ(test_ReadHostFile(scratch("tiny.rsb")), expected);
}

// Compiles each source, dumps the container and compiles the dump; equal bytes show that the dump
// lost nothing the container holds. The checks after the loop pick files by row number, such as
// first1 and dump3, so a new row belongs at the end of the table.
TEST_F(RescompTest, CompileDumpCompileGivesTheSameBytes) {
  struct Row {
    std::string source;
  };
  const Row rows[] = {{local_Data("sample.rc")},
                      // The modules' sources with the preview pictures the build draws.
                      {std::string(TEST_TEXBANK_BUILT) + "/texbank-resources/all.rc"},
                      {std::string(TEST_TEXBANK_BUILT) + "/texbank_rtl-resources/all.rc"},
                      {local_Data("languages.rc")}};
  int n = 0;
  for (const Row& row : rows) {
    const std::string tag = std::to_string(n++);
    // A dump writes its pictures and data beside again.rc under names made from that name, so two
    // rows in one folder could overwrite each other's files.
    fs::create_directories(scratch("dump" + tag));
    RunResult first = run({"-o", scratch("first" + tag + ".rsb"), row.source});
    ASSERT_EQ(first.status, 0) << first.errors;
    RunResult dump = run({"--dump", scratch("first" + tag + ".rsb"), "-o", scratch("dump" + tag + "/again.rc")});
    ASSERT_EQ(dump.status, 0) << dump.errors;
    RunResult second = run({"-o", scratch("second" + tag + ".rsb"), scratch("dump" + tag + "/again.rc")});
    ASSERT_EQ(second.status, 0) << second.errors;
    const std::string bytes = test_ReadHostFile(scratch("first" + tag + ".rsb"));
    // More than the 16-byte header, so two empty containers cannot pass as a match.
    EXPECT_GT(bytes.size(), 16u);
    EXPECT_EQ(test_ReadHostFile(scratch("second" + tag + ".rsb")), bytes) << row.source;
  }
  // The build's texbank.rsb is what its source compiles to, still in
  // version 1: sources without languages or extended dialogs keep it.
  const std::string texbank = test_ReadHostFile(test_ProgramFolder() + "/texbank.rsb");
  EXPECT_EQ(texbank, test_ReadHostFile(scratch("first1.rsb")));
  ASSERT_GT(texbank.size(), 6u);
  // The version is the 16-bit number at offset 4, right after the mark, low byte first.
  EXPECT_EQ(texbank.substr(4, 2), std::string("\x01\x00", 2));
  for (const char* name : {"first0.rsb", "first2.rsb"}) {
    EXPECT_EQ(test_ReadHostFile(scratch(name)).substr(4, 2), std::string("\x01\x00", 2)) << name;
  }
  // The two-language source: version 2, and its dump names every language.
  EXPECT_EQ(test_ReadHostFile(scratch("first3.rsb")).substr(4, 2), std::string("\x02\x00", 2));
  const std::string languages = test_ReadHostFile(scratch("dump3/again.rc"));
  // Two of these texts run over a line break, which ties a string to the LANGUAGE line directly
  // above it. The bitmap's file name ends in its language, 1041, so the same id in another
  // language would get a file of its own.
  for (const char* line : {"LANGUAGE 0\nSTRING 1 \"neutral\"", "LANGUAGE 1033\nSTRING 2 \"Warning\"",
                           "BITMAP 100 \"again-bitmap-100-1041.bmp\"", "  FONT 8 \"MS Shell Dlg\" 400 0 1",
                           "  HELPID 77", "0x50010000 0x00000000 78"}) {
    EXPECT_NE(languages.find(line), std::string::npos) << line;
  }
  // The dump of the sample names a file per picture and data item.
  const std::string dumped = test_ReadHostFile(scratch("dump0/again.rc"));
  // An icon is dumped as two files, colour and mask. The last text checks the escapes: tab, quote,
  // backslash and line end must be written as escapes again, or the dump could not be compiled
  // back to the same string.
  for (const char* line : {"BITMAP 100 \"again-bitmap-100.bmp\"", "ICON 200 \"again-icon-200-colour.bmp\" \"again-icon-200-mask.bmp\"",
                           "DATA 300 \"again-data-300.bin\"", "  CONTROL 2 \"STATIC\" \"\" -1 4 200 8 0x50000000 0x00000004",
                           "STRING 2 \"Tab\\there, quote \\\" and backslash \\\\, line\\r\\nend\""}) {
    EXPECT_NE(dumped.find(line), std::string::npos) << line;
  }
  // The dumped picture has to equal the source's bitmap file in every byte, headers included, not
  // just in its pixels.
  EXPECT_EQ(test_ReadHostFile(scratch("dump0/again-bitmap-100.bmp")), test_ReadHostFile(local_Data("bitmap24.bmp")));
}

// DIALOGEXSTYLE adds its bits to every dialog after it, those of included
// sources too, until it is set again; the right-to-left module uses it.
TEST_F(RescompTest, DialogExStyleReachesEveryDialogThatFollows) {
  ASSERT_TRUE(test_WriteHostFile(scratch("shared.rc"), "DIALOG 2 {\n  EXSTYLE 0x10000\n}\nDIALOG 3 {\n}\n"));
  ASSERT_TRUE(test_WriteHostFile(scratch("form.rc"), "DIALOG 1 {\n  EXSTYLE 4\n}\nDIALOGEXSTYLE 0x00400000\n"
                                                     "INCLUDE \"shared.rc\"\nDIALOGEXSTYLE 0\nDIALOG 4 {\n}\n"));
  RunResult compiled = run({"-o", scratch("form.rsb"), scratch("form.rc")});
  ASSERT_EQ(compiled.status, 0) << compiled.errors;
  RunResult dump = run({"--dump", scratch("form.rsb"), "-o", scratch("form-again.rc")});
  ASSERT_EQ(dump.status, 0) << dump.errors;
  const std::string again = test_ReadHostFile(scratch("form-again.rc"));
  // Dialog 1 stands before the statement and keeps only its own 4. Dialog 2 comes from the
  // included source and has both, 0x00010000 | 0x00400000 = 0x00410000. Dialog 3 has no bits of
  // its own and gets 0x00400000. Dialog 4 follows the reset to 0 and has none.
  for (const char* dialog : {"DIALOG 1 {\n  STYLE 0x00000000\n  EXSTYLE 0x00000004\n",
                             "DIALOG 2 {\n  STYLE 0x00000000\n  EXSTYLE 0x00410000\n",
                             "DIALOG 3 {\n  STYLE 0x00000000\n  EXSTYLE 0x00400000\n",
                             "DIALOG 4 {\n  STYLE 0x00000000\n  EXSTYLE 0x00000000\n"}) {
    EXPECT_NE(again.find(dialog), std::string::npos) << dialog << again;
  }
  // The built modules: every template of the right-to-left form is laid
  // out right to left, none of the English one.
  struct Row {
    const char* file;
    bool rightToLeft;
  };
  for (const Row& row : {Row{"texbank.rsb", false}, Row{"texbank-rtl.rsb", true}}) {
    const std::string out = scratch(std::string(row.file) + ".rc");
    RunResult r = run({"--dump", test_ProgramFolder() + "/" + row.file, "-o", out});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::istringstream lines(test_ReadHostFile(out));
    std::string line;
    int dialogs = 0;
    while (std::getline(lines, line)) {
      // The dump writes an EXSTYLE line even for a dialog without such bits, as dialog 4 above
      // shows, so counting these lines counts the dialogs.
      if (line.rfind("  EXSTYLE ", 0) != 0) continue;
      ++dialogs;
      // The indented keyword and its space are 10 characters; the number follows, and base 16
      // accepts its 0x prefix.
      const unsigned long bits = std::stoul(line.substr(10), nullptr, 16);
      EXPECT_EQ((bits & 0x00400000ul) != 0, row.rightToLeft) << row.file << ": " << line;
    }
    // Without a lower limit the loop would also pass on a dump in which it found no dialog at all.
    EXPECT_GT(dialogs, 30) << row.file;
  }
}

// Compiles one source twice, to a container and to C++ source, then reads the array's numbers back
// out of the text and compares them with the container's bytes.
TEST_F(RescompTest, EmbeddedFormHoldsTheSameImage) {
  RunResult r = run({"-o", scratch("plain.rsb"), local_Data("sample.rc")});
  ASSERT_EQ(r.status, 0) << r.errors;
  r = run({"--embed", "sample_image", "-o", scratch("image.cpp"), local_Data("sample.rc")});
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string cpp = test_ReadHostFile(scratch("image.cpp"));
  EXPECT_NE(cpp.find("const unsigned char sample_image["), std::string::npos);
  EXPECT_NE(cpp.find("DRV_EXPORT const DrvResourceImage drv_resource_image = {sample_image, sizeof(sample_image)};"),
            std::string::npos);
  // The array's numbers are the container's bytes.
  const size_t open = cpp.find("= {");
  // A search that starts at npos finds nothing and gives npos again, so it is early enough to
  // check open on the next line.
  const size_t close = cpp.find("};", open);
  ASSERT_NE(open, std::string::npos);
  std::string numbers = cpp.substr(open + 3, close - open - 3);
  // Stream extraction stops at a comma, so the commas become spaces. The numbers have to be
  // decimal: of 0x50 the stream would read the 0 and stop at the x.
  for (char& c : numbers)
    if (c == ',') c = ' ';
  std::istringstream in(numbers);
  std::string bytes;
  unsigned value = 0;
  while (in >> value) bytes.push_back(static_cast<char>(value));
  EXPECT_EQ(bytes, test_ReadHostFile(scratch("plain.rsb")));
  // A name that cannot be a C++ identifier is an error of the command line and gives 2, where an
  // error in a source gives 1.
  EXPECT_EQ(run({"--embed", "9bad", local_Data("sample.rc")}).status, 2);
}

// Each bad source must end with exit code 1, a message that begins with the file and line, and no
// output file. A duplicate is reported at the later statement, a dialog without its closing brace
// at the line that opens it.
TEST_F(RescompTest, ErrorsNameFileAndLine) {
  const std::string data = TEST_RESOURCE_DATA;
  struct Row {
    const char* what;
    std::string source;
    int line;
    const char* message;
  };
  const Row rows[] = {
      {"duplicate string", "STRING 1 \"a\"\n\nSTRING 1 \"b\"\n", 3, "duplicate STRING 1"},
      {"duplicate across kinds is fine, within is not", "BITMAP 5 \"" + data + "/bitmap24.bmp\"\nSTRING 5 \"x\"\nBITMAP 5 \"" + data + "/bitmap24.bmp\"\n", 3, "duplicate BITMAP 5"},
      {"missing bitmap", "// a comment\nBITMAP 1 \"nothere.bmp\"\n", 2, "cannot read file"},
      {"missing data", "DATA 1 \"nothere.bin\"\n", 1, "cannot read file"},
      {"16 bits per pixel", "BITMAP 1 \"" + data + "/bitmap16.bmp\"\n", 1, "16 bits per pixel"},
      {"mask of another size", "ICON 1 \"" + data + "/icon4-colour.bmp\" \"" + data + "/mask-4x4.bmp\"\n", 1, "not the size"},
      {"mask of 4 bits", "ICON 1 \"" + data + "/icon4-colour.bmp\" \"" + data + "/icon4-colour.bmp\"\n", 1, "1 bit per pixel"},
      {"not a BMP", "BITMAP 1 \"" + data + "/blob.bin\"\n", 1, "not a BMP file"},
      {"unknown statement", "STRING 1 \"a\"\nSTRNG 2 \"b\"\n", 2, "unknown statement STRNG"},
      {"unknown escape", "STRING 1 \"a\\q\"\n", 1, "unknown escape"},
      {"short \\u", "STRING 1 \"\\u12\"\n", 1, "four hexadecimal digits"},
      {"open text", "STRING 1 \"abc\n", 1, "no closing quote"},
      {"number too large", "STRING 65536 \"a\"\n", 1, "0 to 65535"},
      {"missing text", "STRING 3\n", 1, "expected: STRING id"},
      {"open dialog", "DIALOG 1 {\n  STYLE 1\n", 1, "no closing }"},
      {"short control", "DIALOG 1 {\n  CONTROL 1 \"BUTTON\" \"OK\" 1 2 3\n}\n", 2, "expected: CONTROL"},
      {"position out of range", "DIALOG 1 {\n  POSITION 0 0 40000 1\n}\n", 2, "POSITION"},
      {"style twice", "DIALOG 1 {\n  STYLE 1\n  STYLE 2\n}\n", 3, "given twice"},
      {"dialog style without bits", "DIALOGEXSTYLE\n", 1, "expected: DIALOGEXSTYLE number"},
      {"missing include", "STRING 1 \"a\"\nINCLUDE \"nothere.rc\"\n", 2, "cannot read file"},
      {"duplicate in one language", "LANGUAGE 9\nSTRING 1 \"a\"\nLANGUAGE 10\nSTRING 1 \"b\"\nLANGUAGE 9\nSTRING 1 \"c\"\n", 6,
       "duplicate STRING 1 in language 9"},
      {"language out of range", "LANGUAGE 70000\n", 1, "expected: LANGUAGE number"},
      {"extended font short", "DIALOG 1 {\n  FONT 8 \"MS Shell Dlg\" 400 0\n}\n", 2, "expected: FONT"},
      {"italic out of range", "DIALOG 1 {\n  FONT 8 \"MS Shell Dlg\" 400 2000 0\n}\n", 2, "italic and charset"},
      {"help id without a number", "DIALOG 1 {\n  HELPID x\n}\n", 2, "expected: HELPID"},
  };
  int n = 0;
  for (const Row& row : rows) {
    const std::string file = scratch("bad" + std::to_string(n++) + ".rc");
    ASSERT_TRUE(test_WriteHostFile(file, row.source));
    const std::string out = scratch("bad.rsb");
    // Removed before the run, so a file found afterwards can only come from this row.
    fs::remove(out);
    RunResult r = run({"-o", out, file});
    EXPECT_EQ(r.status, 1) << row.what;
    // A reverse search from position 0 can match only at the very start, so this tests how the
    // message begins.
    EXPECT_EQ(r.errors.rfind(file + ":" + std::to_string(row.line) + ": ", 0), 0u) << row.what << ": " << r.errors;
    EXPECT_NE(r.errors.find(row.message), std::string::npos) << row.what << ": " << r.errors;
    EXPECT_FALSE(fs::exists(out)) << row.what;
  }
  // An error inside an included file names that file.
  ASSERT_TRUE(test_WriteHostFile(scratch("inner.rc"), "STRING 9 \"inner\"\n\nSTRING 1 \"again\"\n"));
  ASSERT_TRUE(test_WriteHostFile(scratch("outer.rc"), "STRING 1 \"outer\"\nINCLUDE \"inner.rc\"\n"));
  RunResult r = run({"-o", scratch("x.rsb"), scratch("outer.rc")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors.rfind(scratch("inner.rc") + ":3: duplicate STRING 1 (first at " + scratch("outer.rc") + ":1)", 0), 0u)
      << r.errors;
  // A source that includes itself must end in an error at its INCLUDE line instead of being read
  // without end.
  ASSERT_TRUE(test_WriteHostFile(scratch("loop.rc"), "INCLUDE \"loop.rc\"\n"));
  r = run({"-o", scratch("x.rsb"), scratch("loop.rc")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors.rfind(scratch("loop.rc") + ":1: ", 0), 0u) << r.errors;
  // A damaged container is not dumped; the message says which part is wrong, at which offset.
  // Strings 1 "c" and 2 "ab": the header, two 12-byte entries from 16, payloads at 40 and 44.
  const std::string sound = std::string("PRSB\x01\x00\x00\x00\x02\x00\x00\x00\x10\x00\x00\x00", 16) +
                            std::string("\x01\x00\x01\x00\x28\x00\x00\x00\x02\x00\x00\x00", 12) +
                            std::string("\x01\x00\x02\x00\x2C\x00\x00\x00\x04\x00\x00\x00", 12) +
                            std::string("c\x00\x00\x00" "a\x00" "b\x00", 8);
  // Overwrites bytes in a copy and keeps the length. One byte is enough for the small numbers used
  // here, because the low byte comes first.
  auto patched = [&](size_t at, std::string bytes) { return std::string(sound).replace(at, bytes.size(), bytes); };
  // The patched rows change one field each, so the message shows which check answered. Size 6 lets
  // string 1 run from 40 to 46, into string 2 at 44. Offset 0x24 puts it at 36, inside the
  // directory that ends at 40. Offset 0x2E is unaligned and would also end at 50, past the file's
  // 48 bytes, so that row fixes the order of the two checks as well. For the count, 16 + 65535 *
  // 12 = 786436.
  const struct {
    const char* what;
    std::string bytes;
    // The message after the file name, or null for the one container that must be dumped.
    const char* said;
  } damaged[] = {
      {"sound", sound, nullptr},
      {"cut short", "PRSB junk", "damaged container: cut short, the file's 9 bytes do not hold the 16-byte header"},
      {"another file", "MZ" + sound.substr(2), "not a resource container: no \"PRSB\" at offset 0"},
      {"version", patched(4, std::string("\x03", 1)), "damaged container: version 3 at offset 4, not 1 or 2"},
      {"reserved", patched(6, std::string("\x01", 1)), "damaged container: offset 6 holds 1, not 0"},
      {"count", std::string("PRSB\x01\x00\x00\x00\xFF\xFF\x00\x00\x10\x00\x00\x00", 16),
       "damaged container: the directory of 65535 entries at offset 16 ends at 786436, past the file's 16 bytes"},
      {"directory in the header", patched(12, std::string("\x08", 1)),
       "damaged container: directory offset 8 (at offset 12) lies inside the header"},
      {"directory unaligned", patched(12, std::string("\x12", 1)),
       "damaged container: directory offset 18 (at offset 12) is not a multiple of 4"},
      {"kind", patched(28, std::string("\x09", 1)), "damaged container: directory entry 2 (at offset 28): unknown kind 9"},
      {"repeated", patched(30, std::string("\x01", 1)),
       "damaged container: directory entry 2 (at offset 28): 1/1 is given twice"},
      {"unsorted", patched(18, std::string("\x03", 1)),
       "damaged container: directory entry 2 (at offset 28): 1/2 comes after 1/3"},
      {"unaligned", patched(32, std::string("\x2E", 1)),
       "damaged container: directory entry 2 (at offset 28): the payload of 1/2 at offset 46 is not 4-byte aligned"},
      {"past the end", patched(36, std::string("\x08", 1)),
       "damaged container: directory entry 2 (at offset 28): the payload of 1/2 at offset 44 ends at 52, past the "
       "file's 48 bytes"},
      {"odd string", patched(24, std::string("\x03", 1)),
       "damaged container: directory entry 1 (at offset 16): the payload of 1/1 at offset 40 is a string of an odd "
       "size, 3 bytes"},
      {"over the directory", patched(20, std::string("\x24", 1)),
       "damaged container: directory entry 1 (at offset 16): the payload of 1/1 at offset 36 overlaps the directory"},
      {"overlapping", patched(24, std::string("\x06", 1)),
       "damaged container: the payloads of 1/1 and 1/2 overlap at offset 44"},
  };
  for (const auto& c : damaged) {
    ASSERT_TRUE(test_WriteHostFile(scratch("junk.rsb"), c.bytes));
    r = run({"--dump", scratch("junk.rsb")});
    // Without -o the dump goes to the standard output, which run keeps in stdout.txt.
    if (!c.said) {
      EXPECT_EQ(r.status, 0) << c.what << ": " << r.errors;
      EXPECT_EQ(test_ReadHostFile(scratch("stdout.txt")),
                "// Resource source dumped by rescomp.\nSTRING 1 \"c\"\nSTRING 2 \"ab\"\n");
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.what;
    // The whole text is compared here, not a part of it, so a second message would fail the row
    // too.
    EXPECT_EQ(r.errors, scratch("junk.rsb") + ": " + c.said + "\n") << c.what;
  }
}

TEST_F(RescompTest, ABadSourceLeavesTheOldOutputs) {
  // A container, embedded source and dump made once; then each bad source
  // into the same outputs: exit 1, the file and line named, every old
  // output byte for byte and nothing else left in the folder.
  ASSERT_TRUE(test_WriteHostFile(scratch("good.rc"), "STRING 1 \"good\"\n"));
  ASSERT_EQ(run({"-o", scratch("out.rsb"), scratch("good.rc")}).status, 0);
  ASSERT_EQ(run({"--embed", "drv_x", "-o", scratch("out.cpp"), scratch("good.rc")}).status, 0);
  ASSERT_EQ(run({"--dump", scratch("out.rsb"), "-o", scratch("dump.rc")}).status, 0);
  const std::string container = test_ReadHostFile(scratch("out.rsb"));
  const std::string embedded = test_ReadHostFile(scratch("out.cpp"));
  const std::string dumped = test_ReadHostFile(scratch("dump.rc"));
  ASSERT_NE(dumped.find("STRING 1 \"good\""), std::string::npos) << dumped;
  // Lists the folder for comparison. The names are sorted because a directory iterator gives them
  // in no fixed order, and the two stream files are skipped because run writes them itself.
  auto names = [&]() {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(rootPath("scratch")))
      if (entry.path().filename() != "stderr.txt" && entry.path().filename() != "stdout.txt")
        all.push_back(entry.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  };
  // The bad source is created empty before the list is taken; otherwise writing it in the loop
  // would look like a file left behind.
  ASSERT_TRUE(test_WriteHostFile(scratch("bad.rc"), ""));
  const std::vector<std::string> before = names();
  struct Row {
    const char* what;
    std::string source;
    int line;
    const char* said;
  };
  const Row rows[] = {
      {"syntax", "STRING 1 \"good\"\nSTRING 2 \"open\n", 2, "text has no closing quote"},
      {"unknown statement", "STRNG 2 \"b\"\n", 1, "unknown statement STRNG"},
      {"duplicate", "STRING 1 \"a\"\nSTRING 1 \"b\"\n", 2, "duplicate STRING 1"},
      {"out of range", "STRING 70000 \"a\"\n", 1, "0 to 65535"},
      {"missing bitmap", "BITMAP 1 \"nothere.bmp\"\n", 1, "cannot read file "},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(test_WriteHostFile(scratch("bad.rc"), row.source));
    // Both output forms are tried with each source, since each has an old file of its own to keep.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-o", scratch("out.rsb"), scratch("bad.rc")},
          std::vector<std::string>{"--embed", "drv_x", "-o", scratch("out.cpp"), scratch("bad.rc")}}) {
      RunResult r = run(args);
      EXPECT_EQ(r.status, 1) << row.what;
      EXPECT_EQ(r.errors.rfind(scratch("bad.rc") + ":" + std::to_string(row.line) + ": ", 0), 0u)
          << row.what << ": " << r.errors;
      EXPECT_NE(r.errors.find(row.said), std::string::npos) << row.what << ": " << r.errors;
    }
    EXPECT_EQ(test_ReadHostFile(scratch("out.rsb")), container) << row.what;
    EXPECT_EQ(test_ReadHostFile(scratch("out.cpp")), embedded) << row.what;
    // The same list as before also means that no partly written or temporary file was left beside
    // the outputs.
    EXPECT_EQ(names(), before) << row.what;
  }
  // A missing bitmap names the reason; a damaged container keeps the old dump.
  ASSERT_TRUE(test_WriteHostFile(scratch("bad.rc"), "BITMAP 1 \"nothere.bmp\"\n"));
  EXPECT_NE(run({"-o", scratch("out.rsb"), scratch("bad.rc")}).errors.find("nothere.bmp: no such file"), std::string::npos);
  ASSERT_TRUE(test_WriteHostFile(scratch("junk.rsb"), "PRSB junk"));
  // The old dump is named as the output again, so a dump that opened it before checking the
  // container would empty it.
  EXPECT_EQ(run({"--dump", scratch("junk.rsb"), "-o", scratch("dump.rc")}).status, 1);
  EXPECT_EQ(test_ReadHostFile(scratch("dump.rc")), dumped);
}

// Exit code 2 stands for a command line that cannot be carried out as written, 1 for a file or
// folder that cannot be read or written, and 0 for help that was asked for.
TEST_F(RescompTest, CommandLinesSayWhatIsWrong) {
  ASSERT_TRUE(test_WriteHostFile(scratch("good.rc"), "STRING 1 \"good\"\n"));
  ASSERT_TRUE(test_WriteHostFile(scratch("blob.bin"), "data"));
  ASSERT_TRUE(test_WriteHostFile(scratch("data.rc"), "DATA 7 \"" + scratch("blob.bin") + "\"\n"));
  // The last row dumps this container. It holds a data item, so its dump needs a side file, and
  // the expected message names that side file rather than d.rc.
  ASSERT_EQ(run({"-o", scratch("data.rsb"), scratch("data.rc")}).status, 0);
  const std::string folder = rootPath("scratch");
  struct Row {
    std::vector<std::string> args;
    int code;
    std::string said;  // on the standard error, or for code 0 the standard output
  };
  const Row rows[] = {
      {{"--help"}, 0, "usage: rescomp [-o out.rsb]"},
      {{"-h"}, 0, "its bitmaps, icons and data as files beside out.rc"},
      {{}, 2, "rescomp: nothing to do\nusage: rescomp"},
      {{"--bogus", scratch("good.rc")}, 2, "rescomp: unknown option \"--bogus\"\nusage: rescomp"},
      {{scratch("good.rc"), "-o"}, 2, "rescomp: \"-o\" needs a value"},
      {{"-o", scratch("a.rsb"), "-o", scratch("b.rsb"), scratch("good.rc")}, 2, "rescomp: \"-o\" is given twice"},
      {{scratch("good.rc"), scratch("good.rc")}, 2, "rescomp: one input, not \"" + scratch("good.rc") + "\" too"},
      {{"--dump"}, 2, "rescomp: --dump needs a container"},
      {{"--dump", "--embed", "drv_x", scratch("a.rsb")}, 2, "rescomp: --embed does not go with --dump"},
      {{"--embed", "9x", scratch("good.rc")}, 2, "rescomp: 9x is not a C++ name"},
      {{folder}, 1, folder + ": cannot read the source: it is a folder"},
      {{scratch("missing.rc")}, 1, scratch("missing.rc") + ": cannot read the source: no such file"},
      {{"--dump", folder}, 1, folder + ": cannot read the container: it is a folder"},
      {{"-o", rootPath("nowhere/a.rsb"), scratch("good.rc")}, 1,
       rootPath("nowhere/a.rsb") + ": cannot write: no such folder"},
      // An output that names a folder, or a folder under a file, says so.
      {{"-o", folder, scratch("good.rc")}, 1, folder + ": cannot write: it is a folder"},
      {{"-o", scratch("good.rc") + "/a.rsb", scratch("good.rc")}, 1,
       scratch("good.rc/a.rsb") + ": cannot write: " + scratch("good.rc") + " is not a folder"},
      {{"--depfile", folder, "-o", scratch("dep.rsb"), scratch("good.rc")}, 1, folder + ": cannot write: it is a folder"},
      // A dump's side files go beside its source: a missing folder is named.
      {{"--dump", scratch("data.rsb"), "-o", rootPath("nowhere/d.rc")}, 1,
       "cannot write " + rootPath("nowhere/d-data-7.bin") + ": no such folder"},
  };
  for (const Row& row : rows) {
    RunResult r = run(row.args);
    // Help that was asked for goes to the standard output, errors to the standard error, so the
    // exit code decides which text is searched.
    const std::string text = row.code == 0 ? test_ReadHostFile(scratch("stdout.txt")) : r.errors;
    std::string line;
    for (const std::string& arg : row.args) line += arg + " ";
    EXPECT_EQ(r.status, row.code) << line << "\n" << r.errors;
    EXPECT_NE(text.find(row.said), std::string::npos) << line << "\n" << text;
  }
  // Refused commands must leave no output: a.rsb and b.rsb were named on such lines, and good.rsb
  // is the source's own name with the container's ending.
  for (const char* name : {"a.rsb", "b.rsb", "good.rsb"}) EXPECT_FALSE(fs::exists(scratch(name))) << name;
}
