// The checked reader of the print host's scripts: words, numbers in range,
// the verb table and the engine's order, all before anything is played.
#include <charconv>
#include <cmath>
#include <string_view>

#include "hst.h"

namespace {

// More faults than this in one script are not worth listing.
constexpr size_t kFaultLimit = 20;

// text holds the word with its quotes removed and its escapes resolved, so it can't be matched
// back to the line. at keeps the tie: local_ReadArg uses it to see whether a word began with a
// quote and to cut the rest of the line as written.
struct Word {
  std::string text;
  size_t at;            // offset in the line
  bool unclosed = false;  // a text in quotes without its closing quote
};

bool local_Space(char c) { return c == ' ' || c == '\t'; }

// A comment is a '#' standing alone, outside a text in quotes: "#RRGGBB"
// colours stay.
std::string local_WithoutComment(std::string line) {
  // hst_ReadScript splits at the line feed alone, so a CR LF file leaves the CR here. local_Space
  // doesn't count it as a blank, and it would stick to the last word.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // Inside quotes the character after a backslash is stepped over, so \" doesn't end the text
    // and a # behind it still belongs to it.
    if (quoted && line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      continue;
    }
    // A quote opens a text only at the start of a word, as in local_Words, but closes it anywhere.
    // In a"b # c the quote is an ordinary character and the comment starts at the #.
    if (line[i] == '"' && (quoted || i == 0 || local_Space(line[i - 1]))) quoted = !quoted;
    if (quoted) continue;
    const bool before = i == 0 || local_Space(line[i - 1]);
    const bool after = i + 1 == line.size() || local_Space(line[i + 1]);
    // Both neighbours must be blank or the line's edge, so "## note" is no comment: its first #
    // has no blank after it, its second none before it.
    if (line[i] == '#' && before && after) {
      line.erase(i);
      break;
    }
  }
  return line;
}

// Offsets count from the start of the line given here, so local_ReadArg must get the same string
// along with the words.
std::vector<Word> local_Words(const std::string& line) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && local_Space(line[i])) ++i;
    // Blanks at the end of the line would otherwise add an empty word.
    if (i == line.size()) break;
    const size_t start = i;
    if (line[i] == '"') {
      // A text in quotes may hold spaces; \" is a quote, \\ a backslash,
      // a backslash before anything else stays.
      Word word{std::string(), start, true};
      // The word starts out as unclosed, and only the closing quote clears that. Running off the
      // end of the line leaves it set for local_ReadLine to refuse.
      for (++i; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word.text.push_back(line[++i]);
        } else if (line[i] == '"') {
          word.unclosed = false;
          ++i;
          // Whatever follows the closing quote directly starts a new word: "a"b gives a and b.
          break;
        } else {
          word.text.push_back(line[i]);
        }
      }
      words.push_back(std::move(word));
      continue;
    }
    while (i < line.size() && !local_Space(line[i])) ++i;
    words.push_back({line.substr(start, i - start), start});
  }
  return words;
}

std::string local_Trimmed(std::string_view text) {
  while (!text.empty() && local_Space(text.front())) text.remove_prefix(1);
  while (!text.empty() && local_Space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The verb the words start with: a verb with its shape ("fill rect") before
// a verb alone. *used: how many words the name took.
const HostVerb* local_FindVerb(const std::vector<Word>& words, size_t* used, std::string* why) {
  // There is at least one word, because hst_ReadScript skips lines that are empty after trimming.
  const std::string& first = words[0].text;
  std::string shapes;
  // This pass looks at two-word names only, so "enddoc abort" wins over "enddoc" wherever the rows
  // stand. The shapes of the verb that didn't match are collected for the message: "fill foo" is
  // told rect, pattern, triangle, ellipse.
  for (const HostVerb& verb : hst_Verbs()) {
    const std::string_view name = verb.name;
    const size_t space = name.find(' ');
    if (space == std::string_view::npos) continue;
    if (name.substr(0, space) != first) continue;
    if (words.size() > 1 && name.substr(space + 1) == words[1].text) {
      *used = 2;
      return &verb;
    }
    shapes += (shapes.empty() ? "" : ", ") + std::string(name.substr(space + 1));
  }
  // A verb alone may still match after its shapes failed. "enddoc foo" ends up here as enddoc, and
  // local_ReadLine then reports foo as unexpected.
  for (const HostVerb& verb : hst_Verbs()) {
    if (first == verb.name) {
      *used = 1;
      return &verb;
    }
  }
  if (!shapes.empty()) {
    *why = first + " needs one of: " + shapes;
  } else {
    *why = "unknown verb \"" + first + "\"";
  }
  return nullptr;
}

// Takes one word and moves *next past it, or all remaining words for HST_ARG_REST. The caller
// relies on *next afterwards to find the words no argument took.
bool local_ReadArg(const HostArg& arg, const std::string& line, const std::vector<Word>& words, size_t* next,
                   HostValue* value, std::string* why) {
  // This kind comes before the check for a missing word because it may be empty: a bare "startdoc"
  // gives an empty name when min is 0.
  if (arg.kind == HST_ARG_REST) {
    // The rest of the line, or the text of the one text in quotes it is.
    const bool quoted = *next + 1 == words.size() && line[words[*next].at] == '"';
    // The text is cut from the line, not joined from the words, so blanks inside it survive: My
    // doc keeps both. Quotes are taken off only when a single quoted text is all there is.
    const std::string rest = *next >= words.size() ? ""
                             : quoted ? words[*next].text
                                      : local_Trimmed(std::string_view(line).substr(words[*next].at));
    *next = words.size();
    if (rest.size() < static_cast<size_t>(arg.min) || rest.size() > static_cast<size_t>(arg.max)) {
      *why = std::string(arg.name) + " must have " + std::to_string(arg.min) + " to " + std::to_string(arg.max) +
             " characters";
      return false;
    }
    value->text = rest;
    return true;
  }
  if (*next >= words.size()) {
    *why = std::string("missing ") + arg.name;
    return false;
  }
  const std::string& text = words[(*next)++].text;
  value->text = text;
  switch (arg.kind) {
    case HST_ARG_INT:
    case HST_ARG_HEX:
      if (!hst_ParseNumber(text, arg.min, arg.max, arg.kind == HST_ARG_HEX, &value->number)) {
        *why = std::string(arg.name) + " must be a " + (arg.kind == HST_ARG_HEX ? "number (0x hex allowed)" : "number") +
               " in " + std::to_string(arg.min) + ".." + std::to_string(arg.max) + ", not \"" + text + "\"";
        return false;
      }
      return true;
    case HST_ARG_REAL: {
      double real = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), real);
      // from_chars also reads "inf" and "nan". A NaN would pass both range comparisons, since each
      // is false for it, so isfinite must refuse it. The test of end refuses trailing characters
      // such as "1.5x".
      if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(real) ||
          real < static_cast<double>(arg.min) || real > static_cast<double>(arg.max)) {
        *why = std::string(arg.name) + " must be a number in " + std::to_string(arg.min) + ".." +
               std::to_string(arg.max) + ", not \"" + text + "\"";
        return false;
      }
      value->real = real;
      return true;
    }
    case HST_ARG_COLOUR:
      if (!plat_EngParseColor(text.c_str(), &value->colour)) {
        *why = std::string(arg.name) + " must be #RRGGBB or a colour name, not \"" + text + "\"";
        return false;
      }
      return true;
    case HST_ARG_WORD:
      if (text.size() > static_cast<size_t>(arg.max)) {
        *why = std::string(arg.name) + " has more than " + std::to_string(arg.max) + " characters";
        return false;
      }
      return true;
    // The early return above has already handled this kind; the case only keeps the switch
    // complete.
    case HST_ARG_REST:
      break;
  }
  return false;
}

// Reads one line that has words; false with *why.
bool local_ReadLine(const std::string& text, HostLine* line, std::string* why) {
  const std::vector<Word> words = local_Words(text);
  for (const Word& word : words) {
    if (word.unclosed) {
      *why = "a text without its closing quote";
      return false;
    }
  }
  size_t next = 0;
  // next becomes 1 or 2, the words the name took, and the arguments start there.
  line->verb = local_FindVerb(words, &next, why);
  if (!line->verb) return false;
  const HostVerb& verb = *line->verb;
  // Copied before the arguments are read, because local_ReadArg moves next; this list includes the
  // argument words too.
  for (size_t i = next; i < words.size(); ++i) line->words.push_back(words[i].text);
  // One value is added for each argument in table order, so a handler finds an argument's value at
  // its index in the row.
  for (const HostArg& arg : verb.args) {
    HostValue value;
    if (!local_ReadArg(arg, text, words, &next, &value, why)) {
      *why = std::string(verb.name) + ": " + *why;
      return false;
    }
    line->values.push_back(std::move(value));
  }
  std::vector<std::string> rest;
  for (size_t i = next; i < words.size(); ++i) rest.push_back(words[i].text);
  // The item reader is called even with no words left, so it decides whether an empty list is
  // allowed.
  if (verb.items) {
    if (!verb.items(rest, &line->items, why)) {
      *why = std::string(verb.name) + ": " + *why;
      return false;
    }
  } else if (!rest.empty()) {
    *why = std::string(verb.name) + ": unexpected \"" + rest[0] + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool hst_ParseNumber(const std::string& text, long long min, long long max, bool hex, long long* value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // A bare "0x" fails the size test, falls through to the decimal branch and is refused there at
  // the x.
  if (hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    unsigned long long n = 0;
    const auto [end, ec] = std::from_chars(first + 2, last, n, 16);
    // A negative max is refused first, because the cast would turn it into a huge limit. Once n is
    // at most max, it fits the signed cast on the next line.
    if (ec != std::errc() || end != last || max < 0 || n > static_cast<unsigned long long>(max)) return false;
    if (static_cast<long long>(n) < min) return false;
    *value = static_cast<long long>(n);
    return true;
  }
  long long n = 0;
  const auto [end, ec] = std::from_chars(first, last, n, 10);
  // from_chars reports overflow through ec, so a number too long for long long is refused, not
  // wrapped.
  if (text.empty() || ec != std::errc() || end != last || n < min || n > max) return false;
  *value = n;
  return true;
}

bool hst_ReadScript(const std::string& text, const std::string& name, bool direct, HostScript* script,
                    std::vector<std::string>* faults) {
  script->name = name;
  script->lines.clear();
  size_t at = 0;
  int number = 0;
  unsigned state = HST_IN_IDLE;
  size_t found = 0;
  auto fault = [&](const std::string& what) {
    // Faults beyond the limit are still counted: with 23 of them, 20 are listed and the last
    // message says 3 more.
    if (++found <= kFaultLimit) faults->push_back(name + ":" + std::to_string(number) + ": " + what);
  };
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a line feed is read too; at then passes the end and stops the loop.
    if (end == std::string::npos) end = text.size();
    ++number;
    const std::string raw = text.substr(at, end - at);
    at = end + 1;
    HostLine line;
    line.number = number;
    line.text = local_Trimmed(local_WithoutComment(raw));
    // Skipped only after number was raised, so messages keep the numbering of the file.
    if (line.text.empty()) continue;
    std::string why;
    if (!local_ReadLine(line.text, &line, &why)) {
      fault(why);
      // A line that can't be read leaves state as it was, so lines that depended on it may be
      // reported as well.
      continue;
    }
    // state is a single bit and hst_From a mask of allowed states. A startpage right after enable
    // is a fault, yet state still moves to the page, so a following sendpage isn't reported too.
    const bool inOrder = (hst_From(*line.verb, direct) & state) != 0;
    if (!inOrder) fault(hst_OrderFault(*line.verb, state, direct));
    // Later lines are checked as if this one had run.
    if (const unsigned to = hst_To(*line.verb, direct)) state = to;
    // The move comes last because the checks above still need line.verb.
    if (inOrder) script->lines.push_back(std::move(line));
  }
  if (found > kFaultLimit) faults->push_back(name + ": " + std::to_string(found - kFaultLimit) + " more faults");
  return found == 0;
}
