// The settings-database compiler and dumper as programs: round trips of the
// compiled models, errors and warnings with file and line, gates and the
// byte layout of what they write.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "common/ddd.h"
#include "sdb-fixture.h"

namespace fs = std::filesystem;

namespace {

class DddcTest : public SettingsDbTest {
 protected:
  std::string dddc() const { return test_ProgramFolder() + "/dddc"; }
  // Compiles source text into c:\driver\<out>; the exit code and messages.
  int compile(const std::string& source, const std::string& out, std::string* messages) {
    // The source always goes to the same test.dddsrc, so a later call overwrites it and the
    // expected messages can name that file. A source that names a linked file produces a second
    // database beside the output.
    std::string src = driverHost("test.dddsrc");
    test_WriteHostFile(src, source);
    return test_Run(dddc() + " -o " + driverHost(out) + " " + src, messages);
  }
};

const char* kHead =
    "codepage 1252\n"
    "file main\n"
    "header.version \":1:2:300\"\n"
    "header.format 0x1600\n"
    "header.model \"Test\"\n";

}  // namespace

// Dumps a database to source text, compiles that text again and compares the bytes. Two of the
// inputs come from the broken folder, so the dump must also carry whatever makes them unusual.
TEST_F(DddcTest, DumpsCompileToTheSameBytes) {
  for (const char* db : {"ORIMC5.DDD", "MINIMAL.DDD", "V15FF.DDD", "broken/EMPTY35.DDD", "broken/PICKIND3.DDD"}) {
    std::string dump = driverHost("dump.dddsrc");
    // The compiled copies get a folder of their own. Written into the driver folder, they would
    // replace the originals they are compared with.
    fs::create_directories(rootPath("c/again"));
    ASSERT_EQ(test_Run(dddc() + " --dump " + driverHost(db) + " -o " + dump, nullptr), 0) << db;
    std::string name = fs::path(db).filename().string();
    std::string messages;
    ASSERT_EQ(test_Run(dddc() + " -o " + rootPath("c/again/" + name) + " " + dump, &messages), 0) << messages;
    EXPECT_EQ(test_ReadHostFile(rootPath("c/again/" + name)), test_ReadHostFile(driverHost(db))) << db;
  }
  // No command line above names this file. Compiling the ORIMC5 dump writes the linked database
  // into the folder of the main one.
  EXPECT_EQ(test_ReadHostFile(rootPath("c/again/ORIMC5L.DDD")), test_ReadHostFile(driverHost("ORIMC5L.DDD")));
}

TEST_F(DddcTest, ErrorsNameFileAndLine) {
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {"record paper a 9\n  text \"A\"\nend\nrecord paper b 9\nend\n", "test.dddsrc:9: error: duplicate key 9"},
      {"record item4 i 8\n  options [@nowhere]\nend\n", "test.dddsrc:7: error: unresolved name @nowhere"},
      {"table 4 70000\n", "test.dddsrc:6: error: value 70000 does not fit 16 bits"},
      {"record paper p 9\n  byte 256\nend\n", "test.dddsrc:7: error: value 256 does not fit 8 bits"},
      {"record item4 i 8\n  list2 [@p]\nend\nrecord paper p 9\nend\n", "test.dddsrc:7: error: @p must name"},
      {"record paper p 9\n  colour 1\nend\n", "test.dddsrc:7: error: record type paper has no field colour"},
      {"table 40 1\n", "test.dddsrc:6: error: table id must be 1 to 39"},
  };
  for (const auto& c : cases) {
    std::string messages;
    EXPECT_EQ(compile(std::string(kHead) + c.body, "X.DDD", &messages), 1) << c.body;
    // The message is searched for and not compared as a whole, because the compiler's output can
    // hold more than the part given here.
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
}

TEST_F(DddcTest, TermValuesTakeTheFieldMapsTypes) {
  // A trigger, condition or action whose value type the field map does not
  // take for its DDMID is an error at its line; so is a term whose value
  // table holds another type.
  const struct {
    const char* body;
    const char* message;  // null: compiles
  } cases[] = {
      {"record constraint7 c 1\n  attr 16 1 16 3:1\nend\n",
       "test.dddsrc:7: error: DDMID 16 holds values of type 2 in the field map, not 3"},
      {"record constraint7 c 1\n  attr 16 1 16 2:1\n  cond 1 1 270 5:1 3\nend\n",
       "test.dddsrc:8: error: DDMID 270 holds values of type 3 in the field map, not 5"},
      {"record constraint7 c 1\n  attr 16 1 16 2:1\n  action 8 1 8 3:0x8001\nend\n",
       "test.dddsrc:8: error: DDMID 8 holds values of type 2 in the field map, not 3"},
      {"record layer l 1\n  cond 16 1 16 3:2 3\nend\n",
       "test.dddsrc:7: error: DDMID 16 holds values of type 2 in the field map, not 3"},
      {"record valuetable vt 1\n  vtype 3\n  stride 2\n  values [1, 2]\nend\n"
       "record constraint7 c 1\n  attr 8 1 8 128:@vt\nend\n",
       "test.dddsrc:12: error: DDMID 8 holds values of type 2 in the field map, not 3"},
      {"types sometimes\n", "test.dddsrc:6: error: expected types checked or types unchecked"},
      // Exposed and storage types, texts, a DDMID the field map does not
      // place, a term without a value and a marked region all compile.
      {"record constraint7 c 1\n  attr 0x1005 1 0x1005 1:1\n  cond 1 1 329 6:\"Job\" 2\n"
       "  cond 2 1 128 3:1 2\n  cond 3 1 16 2:none 3\n  action 270 1 270 3:1\nend\n",
       nullptr},
      {"types unchecked\nrecord constraint7 c 1\n  attr 16 1 16 3:1\nend\ntypes checked\n", nullptr},
  };
  for (const auto& c : cases) {
    std::string messages;
    // A row without a message must compile with exit code 0. The row with types unchecked holds
    // the same term that fails in the first row, so it shows that the check can be turned off for
    // a stretch of source.
    EXPECT_EQ(compile(std::string(kHead) + c.body, "X.DDD", &messages), c.message ? 1 : 0) << c.body << messages;
    if (c.message) {
      EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
  }
}

TEST_F(DddcTest, GatedFieldBelowItsGateIsAnError) {
  std::string low = "codepage 1252\nfile main\nheader.version \":1:0:0\"\nheader.format 256\n";
  std::string messages;
  EXPECT_EQ(compile(low + "record paper p 9\n  flags 1\nend\n", "G.DDD", &messages), 1);
  EXPECT_NE(messages.find("test.dddsrc:6: error: field flags needs format version 1280"), std::string::npos)
      << messages;
  // Not given, a gated field is simply absent below its gate: the paper body
  // is envelope, key, text, byte, three keys and two words.
  ASSERT_EQ(compile(low + "record paper p 9\nend\n", "G.DDD", &messages), 0) << messages;
  std::string bytes = test_ReadHostFile(driverHost("G.DDD"));
  ASSERT_GE(bytes.size(), 6u + 2 + 1 + 10);
  // The place is counted back from the end of the file. Nineteen bytes before it come four zero
  // bytes and then key 9, low byte first, as 09 00; a flags field written behind the key would
  // move them. The length 6 is given because the text holds NUL bytes.
  EXPECT_EQ(bytes.substr(bytes.size() - 19, 6), std::string("\0\0\0\0\x09\0", 6));
}

TEST_F(DddcTest, WarningsNameFileAndLine) {
  std::string messages;
  ASSERT_EQ(compile(std::string(kHead) +
                        "record constraint7 c 1\n  cond 1 1 16 2:1 2\nend\n"
                        "record intray t 7\n  text \"Tray\"\nend\n"
                        "record paper p 9\nend\n",
                    "W.DDD", &messages),
            0);
  // The exit code is 0 although there are warnings, and the database is written. The condition
  // list is reported at its last cond line, 7, while a missing size pair is reported at the record
  // line, 9 for the tray and 12 for the paper.
  EXPECT_NE(messages.find("test.dddsrc:7: warning: condition list ends with link 2"), std::string::npos) << messages;
  EXPECT_NE(messages.find("test.dddsrc:9: warning: tray t has no size pair"), std::string::npos) << messages;
  EXPECT_NE(messages.find("test.dddsrc:12: warning: paper p has no size pair"), std::string::npos) << messages;
  // An open chain meant (between "chains open" and "chains closed") is not
  // warned of and gives the same bytes; one after "chains closed" is.
  const std::string warned = test_ReadHostFile(driverHost("W.DDD"));
  ASSERT_EQ(compile(std::string(kHead) +
                        "chains open\nrecord constraint7 c 1\n  cond 1 1 16 2:1 2\nend\nchains closed\n"
                        "record intray t 7\n  text \"Tray\"\nend\n"
                        "record paper p 9\nend\n",
                    "M.DDD", &messages),
            0);
  EXPECT_EQ(messages.find("condition list"), std::string::npos) << messages;
  EXPECT_NE(messages.find("test.dddsrc:11: warning: tray t has no size pair"), std::string::npos) << messages;
  // The chains lines steer the warnings and leave no trace in the output.
  EXPECT_EQ(test_ReadHostFile(driverHost("M.DDD")), warned);
  ASSERT_EQ(compile(std::string(kHead) + "chains open\nchains closed\nrecord constraint7 d 2\n  cond 1 1 16 2:1 1\nend\n",
                    "C.DDD", &messages),
            0);
  EXPECT_NE(messages.find("test.dddsrc:9: warning: condition list ends with link 1"), std::string::npos) << messages;
  EXPECT_EQ(compile(std::string(kHead) + "chains sometimes\n", "X.DDD", &messages), 1);
  EXPECT_NE(messages.find("test.dddsrc:6: error: expected chains open or chains closed"), std::string::npos) << messages;
}

TEST_F(DddcTest, TextsAreWrittenComplementedWithTheirTerminator) {
  std::string messages;
  ASSERT_EQ(compile(std::string(kHead) + "table 17 \"AB\"\ntable 18 res(2, 5)\ntable 19 res(1, 7, \"F\")\n", "T.DDD",
                    &messages),
            0)
      << messages;
  // Sizes and lengths are words with the low byte first. The size counts the length word too:
  // table 17 has length 3 for A, B and the terminator, and size 5. Complementing turns 0x41 into
  // 0xBE, 0x42 into 0xBD and the terminator into 0xFF.
  std::string b = test_ReadHostFile(driverHost("T.DDD"));
  // Tables 1-16 take 2+4+2+2+1+4+1+4+4+2+4+4+(2)+2+4+2 bytes behind table 0.
  size_t at = 228 + 4 + 2 + 4 + 2 + 2 + 1 + 4 + 1 + 4 + 4 + 2 + 4 + 4 + 2 + 2 + 4 + 2 - 4;
  // table 13 is a stored-size element of size 0 and table 14 a stored count
  // of 0; table 17 follows: size 5, length 3, ~'A' ~'B' ~0.
  const std::string t17("\x05\x00\x03\x00\xBE\xBD\xFF", 7);
  // The sum above comes to 272. Searching first and then comparing the place tells two failures
  // apart: bytes that are wrong, and right bytes that stand elsewhere because an earlier table
  // changed its size.
  size_t found = b.find(t17);
  ASSERT_NE(found, std::string::npos);
  EXPECT_EQ(found, at);
  const std::string t18("\x08\x00\x06\x00\xFF\x02\x00\x05\x00\x00", 10);
  // Table 17 takes 7 bytes, so table 18 starts right behind it. Its res has no text, which leaves
  // the lone terminator FF; the numbers 2 and 5 follow uncomplemented as words, then a zero byte.
  // That makes length 6 and size 8.
  EXPECT_EQ(b.substr(found + 7, 10), t18);
  const std::string t19("\x09\x00\x07\x00\xB9\xFF\x01\x00\x07\x00\x00", 11);
  // Table 18 takes 10 bytes, which puts table 19 at 7 + 10 = 17. The text F adds the one byte B9
  // before the terminator, so length and size are each one more than in table 18.
  EXPECT_EQ(b.substr(found + 17, 11), t19);
}

TEST_F(DddcTest, LinkedFileTakesTheMainVersion) {
  std::string messages;
  // The source gives a version for the main file alone. The word linked on the record line sends
  // the sizes record to TWO.DDD, which is written in the same run.
  ASSERT_EQ(compile(std::string(kHead) + "header.linked \"TWO.DDD\"\nrecord sizes s 1 linked\n  a 1 2\nend\n", "ONE.DDD",
                    &messages),
            0)
      << messages;
  std::string one = test_ReadHostFile(driverHost("ONE.DDD"));
  std::string two = test_ReadHostFile(driverHost("TWO.DDD"));
  ASSERT_GE(two.size(), 228u);
  EXPECT_EQ(two.substr(64, 32), one.substr(64, 32));  // version text and format version
  EXPECT_EQ(two.substr(160, 64), std::string(64, '\0'));
  ASSERT_EQ(open("ONE.DDD"), DDD_OK);
  EXPECT_TRUE(linked_.open);
  DddRecord* r = nullptr;
  // Type 17 is the sizes record. The lookup gets both databases, finds the record in the linked
  // one and notes that in its file field. The full parse is needed to read the size pair through
  // the cast below.
  ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, 17, 1, 0, &r), DDD_OK);
  EXPECT_EQ(r->file, DDD_FILE_LINKED);
  EXPECT_EQ(static_cast<DddSizeRecord*>(r)->a.second, 2);
  ddd_FreeRecord(&r, -1);
}

TEST_F(DddcTest, DumpsDamagedFilesWithoutFailing) {
  // Whatever the schema cannot read comes out raw; a damaged directory is an
  // error, and so is a linked file that is named but missing (the reader
  // refuses such a database, so its dump cannot be complete).
  const struct {
    const char* db;
    int rc;
  } cases[] = {{"broken/TRUNC.DDD", 0},    {"broken/BIGLIST.DDD", 0}, {"broken/NOSIZE.DDD", 0},
               {"broken/BADVER.DDD", 0},   {"broken/NOLINK.DDD", 1},  {"broken/DIRPAST.DDD", 1},
               {"broken/BADNAME.DDX", 0}};
  for (const auto& c : cases) {
    // out receives the dump and the messages together, so a wrong exit code is shown with what the
    // program said.
    std::string out;
    EXPECT_EQ(test_Run(dddc() + " --dump " + driverHost(c.db), &out), c.rc) << c.db << "\n" << out;
  }
  std::string out;
  ASSERT_EQ(test_Run(dddc() + " --dump " + driverHost("broken/BIGLIST.DDD"), &out), 0);
  EXPECT_NE(out.find("  raw hex(0000030100000006000000ffff0900)"), std::string::npos) << out;
  // The dump of what could be read is still written, to the standard output
  // or to -o, and the missing file is named with the reason.
  ASSERT_EQ(test_Run(dddc() + " --dump " + driverHost("broken/NOLINK.DDD"), &out), 1);
  EXPECT_NE(out.find("# the linked file MISSING.DDD is missing"), std::string::npos) << out;
  EXPECT_NE(out.find("broken/MISSING.DDD: the linked file cannot be read: no such file\n"), std::string::npos) << out;
  const std::string written = driverHost("nolink.dddsrc");
  ASSERT_EQ(test_Run(dddc() + " --dump " + driverHost("broken/NOLINK.DDD") + " -o " + written, &out), 1);
  // With -o the dump goes to the file, while the message about the missing linked file still
  // reaches the output. The exit code stays 1 in both forms.
  EXPECT_NE(out.find("broken/MISSING.DDD: the linked file cannot be read: no such file\n"), std::string::npos) << out;
  EXPECT_NE(test_ReadHostFile(written).find("# the linked file MISSING.DDD is missing"), std::string::npos);
}

namespace {

// Maps the type names used in the dump to the type numbers the reader takes. A record type new to
// the dump needs a row here, or the comparison stops at its first record.
const struct {
  const char* name;
  int type;
} kTypeNames[] = {{"item3", 3},  {"item4", 4},    {"intray", 5},   {"outtray", 6},     {"constraint7", 7},
                  {"constraint8", 8}, {"layer", 9}, {"paper", 10}, {"font", 11},       {"picture", 12},
                  {"option13", 13}, {"option14", 14}, {"pjl", 15},  {"data", 16},       {"sizes", 17},
                  {"icon", 18},  {"media", 19},   {"valuetable", 20}, {"preset", 21},  {"instopt", 22},
                  {"traycond", 23}};

}  // namespace

// The reader's answers for every record agree with what the dumper reads
// from the same bytes: keys, plain texts, size pairs and option values.
TEST_F(DddcTest, ReaderAgreesWithTheDumpOnEveryRecord) {
  plat_SetLocale(49, 0, 0x0407);
  std::string dump;
  // Standard error is dropped so that messages cannot mix with the dump lines parsed below.
  ASSERT_EQ(test_Run(dddc() + " --dump " + driverHost("ORIMC5.DDD") + " 2>/dev/null", &dump), 0);
  ASSERT_EQ(open("ORIMC5.DDD"), DDD_OK);
  std::istringstream lines(dump);
  std::string line;
  DddRecord* full = nullptr;
  DddRecord* brief = nullptr;
  int records = 0, texts = 0, values = 0, pairs = 0;
  // The dump is walked line by line. A record line fetches that record from the reader, and the
  // field lines after it are compared with this record until the next record line replaces it.
  while (std::getline(lines, line)) {
    if (line.rfind("record ", 0) == 0) {
      // Skips the seven characters of "record " and takes type name, name and key from the rest; a
      // trailing word such as linked is looked for separately.
      std::istringstream head(line.substr(7));
      std::string typeName, name;
      long key = 0;
      head >> typeName >> name >> key;
      int type = 0;
      for (const auto& t : kTypeNames) {
        if (typeName == t.name) type = t.type;
      }
      ASSERT_NE(type, 0) << line;
      // Both pointers are used again for the next record, so the previous records are released
      // first.
      ddd_FreeRecord(&full, -1);
      ddd_FreeRecord(&brief, -1);
      ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_FULL, &main_, &linked_, type, static_cast<WORD>(key), 0, &full), 0)
          << line;
      // The same record is fetched once more with the short parse, because its text must agree
      // with that of the full parse.
      ASSERT_EQ(ddd_GetRecordByKey(DDD_PARSE_SHORT, &main_, &linked_, type, static_cast<WORD>(key), 0, &brief), 0)
          << line;
      EXPECT_EQ(full->key, key);
      EXPECT_EQ(full->file, line.find(" linked") != std::string::npos ? DDD_FILE_LINKED : DDD_FILE_MAIN) << line;
      ++records;
      continue;
    }
    // The header and table lines before the first record have no record to be compared with.
    if (!full) continue;
    // Plain ASCII texts of the records that answer ddd_GetRecordText.
    if (line.rfind("  text \"", 0) == 0 && line.back() == '"' && line.find('\\') == std::string::npos) {
      // The opening part with its quote is 8 characters and the closing quote is 1. A line with
      // the text A5 is 11 long, so 11 - 9 = 2 characters are taken. Texts with a backslash were
      // skipped above, as their escapes would have to be decoded first.
      std::string literal = line.substr(8, line.size() - 9);
      bool ascii = true;
      for (unsigned char ch : literal) ascii = ascii && ch < 0x80;
      const WCHAR* got = nullptr;
      // Not all record types need to answer this call. One that gives no text is passed over, and
      // the count at the end makes sure that enough texts were really compared.
      if (ascii && ddd_GetRecordText(full, &got) == DDD_OK) {
        EXPECT_EQ(test_U8(got), literal) << line;
        const WCHAR* again = nullptr;
        ASSERT_EQ(ddd_GetRecordText(brief, &again), DDD_OK);
        EXPECT_EQ(test_U8(again), literal) << line;
        ++texts;
      }
    }
    if (full->type == 17 && (line.rfind("  a ", 0) == 0 || line.rfind("  b ", 0) == 0)) {
      std::istringstream v(line.substr(4));
      int first = 0, second = 0;
      v >> first >> second;
      const DddSizeRecord* s = static_cast<const DddSizeRecord*>(full);
      // The third character of the line is the name of the pair, a or b, and picks the member to
      // compare.
      const DddSizePair& p = line[2] == 'a' ? s->a : s->b;
      EXPECT_EQ(p.first, first) << line;
      EXPECT_EQ(p.second, second) << line;
      ++pairs;
    }
    if ((full->type == 13 || full->type == 14) && line.rfind("  value ", 0) == 0) {
      // What is left is type:payload, for example 3:1. The type is compared for all options, the
      // payload for the integer types listed below alone.
      std::string tv = line.substr(8);
      size_t colon = tv.find(':');
      int vtype = std::stoi(tv.substr(0, colon));
      std::string payload = tv.substr(colon + 1);
      const DddValue& v = static_cast<const DddOptionRecord*>(full)->value;
      EXPECT_EQ(v.type, vtype) << line;
      if (vtype == 2 || vtype == 3 || vtype == 4 || vtype == 5 || vtype == 8 || vtype == 10 || vtype == 1) {
        // The number ends at a # if the dump has one; without it find gives npos and the whole
        // payload is taken.
        long long expect = std::stoll(payload.substr(0, payload.find('#')));
        // The stored width follows from the type: one byte for 8, two bytes for 2 and 3, four for
        // the rest. got starts at 0, so after copying fewer bytes its upper ones are still zero.
        size_t width = vtype == 8 ? 1 : (vtype == 2 || vtype == 3) ? 2 : 4;
        uint32_t got = 0;
        ASSERT_EQ(v.count, 1u);
        memcpy(&got, v.data, width);
        // The mask cuts the expected number to the stored width: -1 in two bytes becomes 0xFFFF,
        // the same as the bytes read. Four bytes are handled apart because shifting a 32-bit 1 by
        // 32 is undefined.
        uint32_t mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
        EXPECT_EQ(got, static_cast<uint32_t>(expect) & mask) << line;
        ++values;
      }
    }
  }
  ddd_FreeRecord(&full, -1);
  ddd_FreeRecord(&brief, -1);
  // Without these lower limits the test would also pass if the dump changed its format and no line
  // matched any more.
  EXPECT_GT(records, 200);
  EXPECT_GT(texts, 100);
  EXPECT_GT(values, 100);
  EXPECT_GE(pairs, 20);
}

TEST_F(DddcTest, ABadSourceLeavesTheOldDatabasesAsTheyWere) {
  // A database with a linked file, compiled once; then each bad source into
  // the same output: the fault named with file and line, exit 1, both old
  // files byte for byte, and nothing else left in the folder.
  const std::string base = std::string(kHead) + "header.linked \"TESTL.DDD\"\nrecord paper p 9 linked\nend\n";
  std::string messages;
  ASSERT_EQ(compile(base, "OLD.DDD", &messages), 0) << messages;
  const std::string oldMain = test_ReadHostFile(driverHost("OLD.DDD"));
  const std::string oldLinked = test_ReadHostFile(driverHost("TESTL.DDD"));
  ASSERT_FALSE(oldMain.empty());
  ASSERT_FALSE(oldLinked.empty());
  auto names = [&]() {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(driverHost(""))) all.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before two lists are
    // compared.
    std::sort(all.begin(), all.end());
    return all;
  };
  // Taken after the first compile, so the list already holds test.dddsrc and both databases. A
  // temporary file left by a failed run would show up as an extra name.
  const std::vector<std::string> before = names();
  const struct {
    const char* what;
    const char* body;  // from line 9
    const char* message;
  } cases[] = {
      {"open text", "header.text \"no end\n", "test.dddsrc:9: error: unterminated text"},
      {"unknown statement", "recrod paper q 10\n", "test.dddsrc:9: error: unknown statement recrod"},
      {"unknown record type", "record papr q 10\nend\n", "test.dddsrc:9: error: unknown record type papr"},
      {"unknown field", "record paper q 10\n  colour 1\nend\n",
       "test.dddsrc:10: error: record type paper has no field colour"},
      {"duplicate key", "record paper q 9\nend\n", "test.dddsrc:9: error: duplicate key 9 of type paper (first at line 7)"},
      {"duplicate name", "record paper p 10\nend\n", "test.dddsrc:9: error: name p used twice (first at line 7)"},
      {"field twice", "record paper q 10\n  byte 1\n  byte 2\nend\n", "test.dddsrc:11: error: field byte given twice"},
      {"header line twice", "header.model \"Again\"\n", "test.dddsrc:9: error: header.model given twice (first at line 5)"},
      {"header line twice, same value", "header.format 0x1600\n",
       "test.dddsrc:9: error: header.format given twice (first at line 4)"},
      {"linked name twice", "header.linked \"OTHER.DDD\"\n",
       "test.dddsrc:9: error: header.linked given twice (first at line 6)"},
      {"header line twice in the linked file", "file linked\nheader.model \"L\"\nheader.model \"M\"\n",
       "test.dddsrc:11: error: header.model given twice (first at line 10)"},
      {"byte out of range", "record paper q 10\n  byte 256\nend\n", "test.dddsrc:10: error: value 256 does not fit 8 bits"},
      {"key out of range", "record paper q 70000\nend\n", "test.dddsrc:9: error: key does not fit 16 bits"},
      {"header word out of range", "header.unread 4294967296\n",
       "test.dddsrc:9: error: value 4294967296 does not fit 32 bits"},
      {"code page", "codepage 437\n", "test.dddsrc:9: error: code page must be 1252 or 932"},
      {"patch value out of range", "patch main 10 u8 300\n", "test.dddsrc:9: error: value 300 does not fit 8 bits"},
      {"end without a record", "end\n", "test.dddsrc:9: error: end without a record"},
      {"field outside a record", "  text \"x\"\n", "test.dddsrc:9: error: field text outside a record (is its record line missing?)"},
      {"no statement", "@x 1\n", "test.dddsrc:9: error: expected a statement, not: @x 1"},
      {"no field name", "record paper q 10\n  \"x\"\nend\n", "test.dddsrc:10: error: expected a field name, not: \"x\""},
      {"record without its end", "record paper q 10\nrecord paper r 11\nend\n",
       "test.dddsrc:9: error: record q has no end (the next record starts at line 10)"},
      {"last record without its end", "record paper q 10\n", "test.dddsrc:9: error: record q has no end"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compile(base + c.body, "OLD.DDD", &messages), 1) << c.what << "\n" << messages;
    // The folder is put before the message, so the source must be named with its full path.
    EXPECT_NE(messages.find(driverHost("") + c.message), std::string::npos)
        << c.what << "\n" << messages;
    EXPECT_EQ(test_ReadHostFile(driverHost("OLD.DDD")), oldMain) << c.what;
    EXPECT_EQ(test_ReadHostFile(driverHost("TESTL.DDD")), oldLinked) << c.what;
    EXPECT_EQ(names(), before) << c.what;
  }
  // A missing end names the record, not the next record's lines as fields.
  compile(base + "record paper q 10\nrecord paper r 11\n  byte 1\nend\n", "OLD.DDD", &messages);
  EXPECT_EQ(messages.find("has no field"), std::string::npos) << messages;
  // Either file that cannot be written leaves the other as it was too.
  ASSERT_TRUE(fs::create_directories(driverHost("OLD2.DDD")));
  // A folder with the output's name makes the main file impossible to write. The linked file could
  // be written, but must stay as it was.
  EXPECT_EQ(compile(base, "OLD2.DDD", &messages), 1);
  EXPECT_NE(messages.find("OLD2.DDD: cannot write: it is a folder"), std::string::npos) << messages;
  EXPECT_EQ(test_ReadHostFile(driverHost("TESTL.DDD")), oldLinked);
  // Now the linked file is the one that is blocked, by a folder at its place beside the main
  // output. The old main text must survive, so neither target may be replaced until both are known
  // to be writable.
  ASSERT_TRUE(fs::create_directories(driverHost("sub/TESTL.DDD")));
  ASSERT_TRUE(test_WriteHostFile(driverHost("sub/OLD.DDD"), "old main"));
  EXPECT_EQ(compile(base, "sub/OLD.DDD", &messages), 1);
  EXPECT_NE(messages.find("sub/TESTL.DDD: cannot write: it is a folder"), std::string::npos) << messages;
  EXPECT_EQ(test_ReadHostFile(driverHost("sub/OLD.DDD")), "old main");
  // The two entries are OLD.DDD and the folder TESTL.DDD; a third would be a leftover of the
  // failed run.
  EXPECT_EQ(std::distance(fs::directory_iterator(driverHost("sub")), fs::directory_iterator()), 2);
  // Each file has its own header: the linked file's model name repeats none of the main file's lines.
  EXPECT_EQ(compile(base + "file linked\nheader.model \"L\"\n", "NEW.DDD", &messages), 0) << messages;
}

TEST_F(DddcTest, CommandLinesSayWhatIsWrong) {
  std::string messages;
  ASSERT_EQ(compile(std::string(kHead), "GOOD.DDD", &messages), 0) << messages;
  // compile leaves its source behind, and this valid file serves as SOURCE below. A failing row
  // that uses it therefore fails for its options or output path and not for its content.
  const std::string good = driverHost("test.dddsrc");
  const std::string folder = rootPath("c");
  const std::string a = rootPath("a.DDD"), b = rootPath("b.DDD");
  // old.txt plays two parts: a plain file used as if it were a folder, and the target of a dump
  // whose input is missing.
  ASSERT_TRUE(test_WriteHostFile(rootPath("old.txt"), "old dump"));
  // Code 2 stands for a command line that is wrong in itself, 1 for a file or folder that cannot
  // be read or written, and 0 for help. A mistaken option must be noticed before files are
  // touched, as the checks after the loop show.
  const struct {
    std::string arguments;
    int code;
    std::string said;
  } cases[] = {
      {"--help", 0, "usage: dddc -o OUT.DDD SOURCE\n"},
      {"-h", 0, "Exit codes: 0 done"},
      {"", 2, "dddc: nothing to do\nusage: dddc"},
      {"--bogus", 2, "dddc: unknown option \"--bogus\"\nusage: dddc"},
      {"-o", 2, "dddc: \"-o\" needs a value"},
      {"-o " + a + " -o " + b + " " + good, 2, "dddc: \"-o\" is given twice"},
      {"-o " + a + " " + good + " " + good, 2, "dddc: one SOURCE, not \"" + good + "\" too"},
      {good, 2, "dddc: -o OUT.DDD is required to compile"},
      // A second file after --dump is no second source: the dump's file goes with -o.
      {"--dump " + driverHost("GOOD.DDD") + " " + a, 2,
       "dddc: --dump takes one DB.DDD, not \"" + a + "\" too (the dump's file is given with -o OUT)"},
      {"-o " + a + " " + folder + "/..", 1, "cannot read: it is a folder"},
      {"--dump " + driverHost("GOOD.DDD") + " -o " + folder, 1, folder + ": cannot write: it is a folder"},
      {"-o " + rootPath("old.txt") + "/a.DDD " + good, 1,
       rootPath("old.txt") + "/a.DDD: cannot write: " + rootPath("old.txt") + " is not a folder"},
      {"--dump " + driverHost("GOOD.DDD") + " --codepage 437", 2, "dddc: --codepage takes 1252 or 932, not \"437\""},
      {"--codepage 932 -o " + a + " " + good, 2, "dddc: --codepage goes with --dump"},
      {"-o " + a + " " + folder, 1, folder + ": cannot read: it is a folder"},
      {"-o " + a + " " + rootPath("missing.dddsrc"), 1, rootPath("missing.dddsrc") + ": cannot read: no such file"},
      {"--dump " + folder, 1, folder + ": cannot read: it is a folder"},
      {"--dump " + rootPath("missing.DDD") + " -o " + rootPath("old.txt"), 1,
       rootPath("missing.DDD") + ": cannot read: no such file"},
      {"-o " + rootPath("nowhere/a.DDD") + " " + good, 1, rootPath("nowhere/a.DDD") + ": cannot write: no such folder"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test_Run(dddc() + " " + c.arguments, &messages), c.code) << c.arguments << "\n" << messages;
    EXPECT_NE(messages.find(c.said), std::string::npos) << c.arguments << "\n" << messages;
  }
  // No option became a file, and a dump that read nothing kept the old one.
  for (const char* name : {"a.DDD", "b.DDD"}) EXPECT_FALSE(fs::exists(rootPath(name))) << name;
  // The dump with the missing input named this file as its output, so it must not be opened for
  // writing before the input has been read.
  EXPECT_EQ(test_ReadHostFile(rootPath("old.txt")), "old dump");
}
