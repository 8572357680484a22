// Text helpers: the positional formatter, code-page conversions, the stored
// form of secrets, the logon name and the default custom-paper names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common-fixture.h"
#include "common/text.h"

namespace {

// Covers the text helpers from the formatter through code pages and stored secrets to user and
// paper names. Most tests run tables of inputs and compare the text and the returned count,
// including buffers one unit too small. This helper wraps the formatter's va_list form and checks
// that the count equals the length of the text. The fixture-based tests set process-wide state
// first, such as the ANSI code page, the user name or a registry value, because the helpers read
// it during the call.
std::u16string local_Format(int outSize, const WCHAR* pattern, ...) {
  WCHAR out[128];
  std::fill(std::begin(out), std::end(out), u'#');
  va_list args;
  va_start(args, pattern);
  int n = cmn_FormatPositional(out, outSize, pattern, args);
  va_end(args);
  // Needs the terminator the formatter writes, so outSize must be at least 1 here. Size 0 writes
  // nothing and is tested on a buffer of its own further down.
  std::u16string text(out);
  EXPECT_EQ(static_cast<size_t>(n), text.size());
  return text;
}

TEST(TextFormat, PositionalPieces) {
  // The number picks the argument: "%2s" prints the second, B, and "%1s" the first, A.
  EXPECT_EQ(local_Format(64, u"%2s-%1s", u"A", u"B"), u"B-A");
  EXPECT_EQ(local_Format(64, u"%%d"), u"%d");
  // Only known conversion letters count. "% ", "%x" and a lone "%" at the end are copied as text.
  EXPECT_EQ(local_Format(64, u"100% %x %"), u"100% %x %");
  EXPECT_EQ(local_Format(64, u"%d|%d", -5, 2147483647), u"-5|2147483647");
  // Arguments are fetched in the order of their numbers, not of the pattern: first the string for
  // "%1s", then the integer for "%2d".
  EXPECT_EQ(local_Format(64, u"%2d:%1s", u"x", 7), u"7:x");
  // Upper-case conversions consume their argument and print nothing.
  EXPECT_EQ(local_Format(64, u"%S%s", u"x", u"y"), u"y");
  EXPECT_EQ(local_Format(64, u"[%1D%2s]", 5, u"t"), u"[t]");
  // A number above the conversion count prints its own pattern and takes
  // no argument.
  EXPECT_EQ(local_Format(64, u"%3s and %1s", u"A"), u"%3s and A");
  // Two conversions with one number fetch two arguments; the later is used.
  EXPECT_EQ(local_Format(64, u"%1s%1s", u"a", u"b"), u"bb");
  EXPECT_EQ(local_Format(64, u"%4s", u"a"), u"%4s");
}

TEST(TextFormat, PiecesThatWouldReachTheOutSizeAreLeftOut) {
  // A piece is kept only while the length stays below outSize, which saves a place for the
  // terminator. Here 3 + 2 = 5 is not below 5, so "de" goes; with size 6 it stays.
  EXPECT_EQ(local_Format(5, u"%s%s", u"abc", u"de"), u"abc");
  EXPECT_EQ(local_Format(6, u"%s%s", u"abc", u"de"), u"abcde");
  // A piece that is too long is dropped whole and the next ones are still tried, so "xy" appears
  // although "abcde" did not fit.
  EXPECT_EQ(local_Format(5, u"%s%s", u"abcde", u"xy"), u"xy");
  EXPECT_EQ(local_Format(4, u"%s-%s", u"abcd", u"x"), u"-x");
  EXPECT_EQ(local_Format(1, u"%s", u"a"), u"");
  WCHAR out[4] = {u'#', u'#', u'#', u'#'};
  // Size 0 leaves no room even for a terminator, so the buffer must stay untouched.
  EXPECT_EQ(cmn_FormatPositionalV(out, 0, u"%s", u"abc"), 0);
  EXPECT_EQ(out[0], u'#');
  EXPECT_EQ(cmn_FormatPositionalV(nullptr, 4, u"%s", u"abc"), 0);
}

TEST(TextFormat, NineteenPieceLimit) {
  // Twenty conversions are written but only nineteen arguments passed; fetching a twentieth would
  // read past the argument list.
  std::u16string pattern;
  for (int i = 0; i < 20; ++i) pattern += u"%s";
  const WCHAR* t[19] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j",
                        u"k", u"l", u"m", u"n", u"o", u"p", u"q", u"r", u"s"};
  // Nineteen conversions fetch nineteen arguments; the twentieth "%s" is text.
  EXPECT_EQ(local_Format(128, pattern.c_str(), t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                         t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15], t[16], t[17], t[18]),
            u"abcdefghijklmnopqrs%s");
}

class TextCodePage : public CommonTest {};

TEST_F(TextCodePage, ValidCodePages) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  struct Case {
    UINT in;
    UINT out;
  } cases[] = {{0, 932}, {65001, 65001}, {1252, 1252}, {932, 932}, {12345, 932}};
  // 0 stands for the system's ANSI code page, here 932, and the unknown 12345 falls back to it as
  // well.
  for (const Case& c : cases) EXPECT_EQ(cmn_GetValidCodePage(c.in), c.out) << c.in;
}

TEST_F(TextCodePage, ShiftJisToWide) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  // Kanji take two bytes and half-width kana one, so counts differ from byte lengths: the third
  // text has 4 bytes but 3 characters.
  struct Case {
    const char* bytes;
    const char* utf8;
    int count;
  } cases[] = {
      {"\x93\xFA\x96\x7B\x8C\xEA", "日本語", 3},
      {"\xB1\xB2\xB3", "ｱｲｳ", 3},
      {"A\xB1\x93\xFA", "Aｱ日", 3},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    WCHAR out[8] = {};
    EXPECT_EQ(cmn_AnsiToWideCount(0, out, c.bytes, 8), c.count);
    EXPECT_EQ(std::u16string(out), test_W(c.utf8));
    // A null buffer with size 0 only asks for the count.
    EXPECT_EQ(cmn_AnsiToWideCount(0, nullptr, c.bytes, 0), c.count);
    int count = -1;
    // The block belongs to the caller and is released with cmn_SafeGlobalFree. Its count leaves
    // out the terminator.
    WCHAR* block = cmn_AnsiToWideAlloc(932, c.bytes, &count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(std::u16string(block), test_W(c.utf8));
    cmn_SafeGlobalFree(block);
  }
  // A short buffer keeps whole characters and is terminated.
  WCHAR out[3] = {u'#', u'#', u'#'};
  // The return value is the full count of 3 even though only two characters and the terminator
  // fit.
  EXPECT_EQ(cmn_AnsiToWideCount(0, out, "\x93\xFA\x96\x7B\x8C\xEA", 3), 3);
  EXPECT_EQ(std::u16string(out), test_W("日本"));
  WCHAR* wide = nullptr;
  int length = 0;
  ASSERT_TRUE(cmn_MultiByteToWideAlloc("\xB1\xB2\xB3", &wide, &length, 0));
  // This function counts the terminator: 3 characters + 1 = 4.
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::u16string(wide), test_W("ｱｲｳ"));
  cmn_SafeGlobalFree(wide);
}

TEST_F(TextCodePage, WideToShiftJis) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  std::u16string text = test_W("Aｱ日本");
  // 1 + 1 + 2 + 2 bytes of text and the terminator make 7.
  EXPECT_EQ(cmn_WideToMultiByteCount(0, text.c_str(), nullptr, 0), 7);
  char out[8];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(cmn_WideToMultiByteCount(0, text.c_str(), out, 8), 7);
  EXPECT_EQ(std::string(out), "A\xB1\x93\xFA\x96\x7B");
  // Five bytes of room: the second double-byte character does not fit whole.
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(cmn_WideToMultiByteCount(0, text.c_str(), out, 5), 7);
  EXPECT_EQ(std::string(out), "A\xB1\x93\xFA");
  std::memset(out, '#', sizeof out);
  // Three bytes are left for text and two are used; half of a double-byte character must not fill
  // the third. The terminator lands in out[2], so out[3] keeps its mark.
  EXPECT_EQ(cmn_WideToMultiByteCount(0, text.c_str(), out, 4), 7);
  EXPECT_EQ(std::string(out), "A\xB1");
  EXPECT_EQ(out[3], '#');
  // A negative size, or a null buffer with a size other than 0, answers 0 rather than a count.
  EXPECT_EQ(cmn_WideToMultiByteCount(0, text.c_str(), out, -1), 0);
  EXPECT_EQ(cmn_WideToMultiByteCount(0, text.c_str(), nullptr, 4), 0);
  char* ansi = cmn_WideToAnsiAlloc(0, text.c_str());
  ASSERT_NE(ansi, nullptr);
  EXPECT_EQ(std::string(ansi), "A\xB1\x93\xFA\x96\x7B");
  cmn_SafeGlobalFree(ansi);
  char* bytes = nullptr;
  int length = 0;
  ASSERT_TRUE(cmn_WideToMultiByteAlloc(text.c_str(), &bytes, &length, 932));
  // Here the length leaves out the terminator, unlike the one from cmn_MultiByteToWideAlloc.
  EXPECT_EQ(length, 6);
  EXPECT_EQ(std::string(bytes), "A\xB1\x93\xFA\x96\x7B");
  cmn_SafeGlobalFree(bytes);
}

TEST_F(TextCodePage, Western) {
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
  std::u16string text = test_W("café €5");
  char out[16] = {};
  EXPECT_EQ(cmn_WideToMultiByteCount(0, text.c_str(), out, 16), 8);
  // The literal is split because "\x805" would be read as one longer hex escape.
  EXPECT_EQ(std::string(out), "caf\xE9 \x80" "5");
  WCHAR wide[16] = {};
  EXPECT_EQ(cmn_AnsiToWideCount(1252, wide, "caf\xE9 \x80" "5", 16), 7);
  EXPECT_EQ(std::u16string(wide), text);
  int size = 0;
  char* utf8 = cmn_AnsiToUtf8Alloc("caf\xE9", &size);
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ(std::string(utf8), "caf\xC3\xA9");
  // "caf" takes 3 bytes, the accented letter 2 and the terminator 1.
  EXPECT_EQ(size, 6);
  cmn_SafeGlobalFree(utf8);
}

TEST_F(TextCodePage, Utf8CountsEveryCharactersLength) {
  std::u16string text = test_W("aé日😀");
  // The characters take 1, 2, 3 and 4 bytes, 11 with the terminator. Size 10 leaves 9 for text:
  // after 6 bytes only 3 are free, too few for the last character, so it is left out whole.
  struct Case {
    int outSize;
    const char* expected;
  } cases[] = {
      {11, "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
      {10, "a\xC3\xA9\xE6\x97\xA5"},
      {7, "a\xC3\xA9\xE6\x97\xA5"},
      {6, "a\xC3\xA9"},
      {2, "a"},
      {1, ""},
  };
  EXPECT_EQ(cmn_WideToUtf8Count(text.c_str(), nullptr, 0), 11);
  EXPECT_EQ(cmn_WideToMultiByteCount(CMN_CP_UTF8, text.c_str(), nullptr, 0), 11);
  for (const Case& c : cases) {
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(cmn_WideToUtf8Count(text.c_str(), out, c.outSize), 11);
    EXPECT_EQ(std::string(out), c.expected) << c.outSize;
  }
  int size = 0;
  char* utf8 = cmn_WideToUtf8Alloc(text.c_str(), &size);
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ(size, 11);
  EXPECT_EQ(std::string(utf8), cases[0].expected);
  cmn_SafeGlobalFree(utf8);
  // A surrogate pair is not split by a short wide buffer.
  WCHAR wide[4] = {u'#', u'#', u'#', u'#'};
  // One unit is left beside the terminator but the pair needs two, so the text stays empty while
  // the count is still 2.
  EXPECT_EQ(cmn_AnsiToWideCount(CMN_CP_UTF8, wide, "\xF0\x9F\x98\x80", 2), 2);
  EXPECT_EQ(wide[0], 0);
}

TEST(TextLengths, BoundedLengthsAndNumbers) {
  EXPECT_EQ(cmn_WideLengthMax(u"abcdef", 4), 4);
  EXPECT_EQ(cmn_WideLengthMax(u"ab", 4), 2);
  EXPECT_EQ(cmn_WideLengthMax(nullptr, 4), 0);
  EXPECT_EQ(cmn_AnsiLengthMax("abcdef", 3), 3);
  EXPECT_EQ(cmn_AnsiLengthMax("", 3), 0);
  // Leading blanks are skipped and reading stops at the first character that is not a digit.
  EXPECT_EQ(cmn_WideToInt(u" -42x"), -42);
  EXPECT_EQ(cmn_WideToInt(nullptr), 0);
  cmn_SafeGlobalFree(nullptr);
}

TEST(TextSecrets, EncodedLength) {
  // Every started group of 3 bytes becomes 4 characters, plus 1 for the terminator: 13 bytes make
  // 5 groups, so 5 * 4 + 1 = 21.
  struct Case {
    int n;
    int expected;
  } cases[] = {{0, 1}, {1, 5}, {2, 5}, {3, 5}, {4, 9}, {13, 21}, {-1, -10}};
  for (const Case& c : cases) EXPECT_EQ(cmn_GetEncodedLength(c.n), c.expected) << c.n;
}

TEST(TextSecrets, ScrambleAndBase64RoundTrip) {
  // The zero byte in the middle shows that the given length counts and not a terminator. 11 bytes
  // make 4 groups, hence 16 characters.
  const BYTE secret[] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd', 0x00, 0xFF, 0x80};
  char encoded[32] = {};
  DWORD length = 0;
  ASSERT_EQ(cmn_ScrambleToBase64(secret, 11, encoded, &length, 32), 0);
  EXPECT_EQ(length, 16u);
  // The stored form is Base64 text, and not the plain text's Base64.
  for (DWORD i = 0; i < length; ++i) {
    char c = encoded[i];
    EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '+' || c == '/' || c == '=');
  }
  // Plain Base64 of these bytes would begin with exactly these 11 characters, so equality would
  // mean the scrambling had not happened.
  EXPECT_NE(std::string(encoded, 11), std::string("cGFzc3dvcmQ"));
  BYTE decoded[16] = {};
  DWORD decodedLength = 0;
  ASSERT_EQ(cmn_Base64ToUnscrambled(encoded, 16, decoded, &decodedLength, 16), 0);
  EXPECT_EQ(decodedLength, 11u);
  EXPECT_TRUE(std::memcmp(decoded, secret, 11) == 0);
  // The encoder's own error results pass through.
  EXPECT_EQ(cmn_ScrambleToBase64(secret, 11, encoded, &length, 16), -3);
  EXPECT_EQ(cmn_ScrambleToBase64(secret, 0, encoded, &length, 16), -2);
}

class TextSecretStrings : public CommonTest {};

TEST_F(TextSecretStrings, EncodeAndDecodeTexts) {
  const char* texts[] = {"pass", "a", "longer secret 1234", "日本語"};
  for (UINT acp : {1252u, 932u}) {
    ASSERT_TRUE(plat_SetAnsiCodePage(acp));
    for (const char* utf8 : texts) {
      std::u16string plain = test_W(utf8);
      // Code page 1252 has no Japanese characters, so that text could not survive the round trip.
      if (acp == 1252 && plain[0] > 0x7F) continue;
      WCHAR* encoded = nullptr;
      ASSERT_TRUE(cmn_EncodeDecodeString64(1, plain.c_str(), &encoded));
      ASSERT_NE(encoded, nullptr);
      char* ansi = cmn_WideToAnsiAlloc(0, plain.c_str());
      int bytes = static_cast<int>(std::strlen(ansi));
      cmn_SafeGlobalFree(ansi);
      // The length follows the bytes in the ANSI code page, not the characters: three kanji are 6
      // bytes under 932 and give 8 characters. The 1 taken off is the terminator.
      EXPECT_EQ(static_cast<int>(std::u16string(encoded).size()), cmn_GetEncodedLength(bytes) - 1);
      WCHAR* decoded = nullptr;
      ASSERT_TRUE(cmn_EncodeDecodeString64(0, encoded, &decoded));
      EXPECT_TRUE(std::u16string(decoded) == plain);
      cmn_SafeGlobalFree(encoded);
      cmn_SafeGlobalFree(decoded);
    }
  }
  // A non-null start value shows that a failed call sets the pointer to null itself.
  WCHAR* out = reinterpret_cast<WCHAR*>(1);
  EXPECT_FALSE(cmn_EncodeDecodeString64(1, u"", &out));
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(cmn_EncodeDecodeString64(0, nullptr, &out));
}

class TextLogonName : public CommonTest {
 protected:
  // Writes the registry value that the logon helper falls back on. The size is in bytes and
  // includes the terminator: "dave" takes (4 + 1) * 2 = 10.
  void setDefaultUser(const char16_t* name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                              u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD bytes = static_cast<DWORD>((std::u16string(name).size() + 1) * 2);
    ASSERT_EQ(RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(name), bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // The size is in characters. A null result still leaves the substitute name in the buffer, so
  // the text is read from there and found tells the two outcomes apart.
  std::u16string logon(bool* found) {
    WCHAR buffer[64];
    DWORD size = 64;
    const WCHAR* name = cmn_GetLogonUserName(buffer, &size);
    *found = name != nullptr;
    return name != nullptr ? std::u16string(name) : std::u16string(buffer);
  }
};

TEST_F(TextLogonName, Names) {
  // Leading spaces, the ideographic U+3000 included, are dropped. A blank name gives
  // "UnknownUser"; "System" in any of these spellings is replaced by the registry's default user,
  // trimmed the same way, or by "UnknownUser" if that is absent or blank.
  struct Case {
    const char* user;
    const char16_t* defaultUser;  // null: no HKLM value
    const char* expected;
    bool found;
  } cases[] = {
      {"alice", nullptr, "alice", true},
      {"  bob", nullptr, "bob", true},
      {"\u3000\u3000carol", nullptr, "carol", true},
      {"\u3000\u3000\u3000", nullptr, "UnknownUser", false},
      {"   ", nullptr, "UnknownUser", false},
      {"System", u"dave", "dave", true},
      {"SYSTEM", u"\u3000erin", "erin", true},
      {"system", nullptr, "UnknownUser", false},
      {"System", u"   ", "UnknownUser", false},
  };
  for (const Case& c : cases) {
    std::u16string user = test_W(c.user);
    plat_SetUserName(user.c_str());
    if (c.defaultUser != nullptr) setDefaultUser(c.defaultUser);
    bool found = false;
    EXPECT_EQ(logon(&found), test_W(c.expected)) << c.user;
    EXPECT_EQ(found, c.found) << c.user;
    HKEY key = nullptr;
    // Removes the key after each case so that a default user cannot leak into the next one. The
    // open may fail when no case has created the path yet.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                      KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegDeleteKeyW(key, u"Winlogon");
      RegCloseKey(key);
    }
  }
}

TEST_F(TextLogonName, AShortBufferGetsWhatFits) {
  plat_SetUserName(u"a-rather-long-user-name");
  WCHAR buffer[8];
  DWORD size = 8;
  // The user name does not fit in 8 characters, so the substitute is used, itself cut to 7
  // characters and a terminator.
  EXPECT_EQ(cmn_GetLogonUserName(buffer, &size), nullptr);
  EXPECT_EQ(std::u16string(buffer), u"Unknown");
}

TEST_F(TextCodePage, UserPaperNameWithoutResourceModule) {
  struct Case {
    int slot;
    const char* expected;
  } cases[] = {{0, "ユーザー定義1"}, {4, "ユーザー定義5"}, {19, "ユーザー定義20"}};
  // No mod_InitPaths has run here, so there is no resource module and the built-in name is used,
  // again with slot + 1 as its number.
  for (const Case& c : cases) {
    WCHAR out[CMN_USER_PAPER_NAME_CHARS] = {};
    ASSERT_TRUE(cmn_MakeUserPaperName(c.slot, out));
    EXPECT_EQ(std::u16string(out), test_W(c.expected));
  }
  WCHAR out[CMN_USER_PAPER_NAME_CHARS] = {u'#', 0};
  // Valid slots are 0 to 19. Both neighbours of that range are refused and the buffer keeps its
  // content.
  EXPECT_FALSE(cmn_MakeUserPaperName(20, out));
  EXPECT_FALSE(cmn_MakeUserPaperName(-1, out));
  EXPECT_EQ(out[0], u'#');
}

}  // namespace
