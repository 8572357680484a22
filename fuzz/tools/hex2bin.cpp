// Writes the bytes a hex text spells: pairs of hex digits with any white
// space between them; a pair followed by "*count" (decimal) stands for that
// many copies of its byte. A '#' starts a comment up to the end of its line. Makes the seed corpora
// from the hex fixtures of the tests and the seeds kept as text.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hex2bin input.hex output.bin\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "hex2bin: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text, line;
  while (std::getline(in, line)) {
    text += line.substr(0, line.find('#'));
    text += '\n';
  }
  std::vector<char> bytes;
  std::string digits;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    if (std::isspace(ch)) continue;
    if (ch == '*' && digits.empty() && !bytes.empty()) {
      size_t count = 0, used = 0;
      while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
        count = count * 10 + static_cast<size_t>(text[++i] - '0');
        if (++used > 8) break;
      }
      if (used == 0 || used > 8) {
        std::fprintf(stderr, "hex2bin: %s: bad repeat count\n", argv[1]);
        return 1;
      }
      // The byte before the '*' is the first copy.
      if (count == 0) {
        bytes.pop_back();
      } else {
        bytes.insert(bytes.end(), count - 1, bytes.back());
      }
      continue;
    }
    if (!std::isxdigit(ch)) {
      std::fprintf(stderr, "hex2bin: %s: not a hex digit: '%c'\n", argv[1], ch);
      return 1;
    }
    digits.push_back(static_cast<char>(ch));
    if (digits.size() == 2) {
      bytes.push_back(static_cast<char>(std::stoul(digits, nullptr, 16)));
      digits.clear();
    }
  }
  if (!digits.empty()) {
    std::fprintf(stderr, "hex2bin: %s: odd number of hex digits\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
