// The sheet driver's script: lines of words and quoted texts, with the
// steps of an expect in braces.
#include <cctype>
#include <cstdlib>

#include "sht-private.h"

namespace {

// The quoted flag keeps a text apart from syntax: a quoted "{" or "}" is an ordinary argument, and
// a quoted number is not accepted where an id is needed.
struct Token {
  std::string text;
  bool quoted = false;
};

// A colour #RRGGBB at line[at], standing alone (else "#" starts a comment).
bool local_IsColour(const std::string& line, size_t at) {
  // The mark and its six digits take 7 characters. The test also keeps the loop below inside the
  // line.
  if (at + 7 > line.size()) return false;
  for (size_t i = at + 1; i < at + 7; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
  // A space, tab, carriage return or the line's end must follow, so "#1234567" starts a comment
  // while "#123456" is a colour.
  return at + 7 == line.size() || line[at + 7] == ' ' || line[at + 7] == '\t' || line[at + 7] == '\r';
}

// The tokens of one line; false for an unclosed text.
bool local_Tokens(const std::string& line, std::vector<Token>* tokens) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // The carriage return counts as a space, so scripts with Windows line ends read the same.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Checked only where a token starts: in a#b the mark is part of the word, and in a quoted text
    // it is never seen here.
    if (c == '#' && !local_IsColour(line, i)) break;
    Token token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // \" and \\ stand for the character; a backslash before anything
        // else is itself, so a path such as "z:\out\file.txt" reads as written.
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          token.text.push_back(line[i + 1]);
          i += 2;
          continue;
        }
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        token.text.push_back(line[i++]);
      }
      if (!closed) return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') token.text.push_back(line[i++]);
    }
    tokens->push_back(std::move(token));
  }
  return true;
}

// The shape local_Check holds a step against. The numbers string needs a character for each of the
// maxArgs places, because it is indexed by the argument's position.
struct VerbShape {
  const char* verb;
  // Both bounds are inclusive. An expect's opening brace is removed before the arguments are
  // counted.
  int minArgs;
  int maxArgs;
  const char* numbers;  // 'n' a number at that place, 't' a text or word, '?' either
};

// The verbs a script may use; a name that is not here is refused as an unknown step. The help has
// its own table below, so a new verb needs an entry in both. For expect this table only bounds the
// count, and local_CheckExpect checks the form.
constexpr VerbShape kVerbs[] = {
    {"tab", 1, 1, "?"},      {"click", 1, 1, "n"},    {"dblclick", 1, 1, "n"}, {"rclick", 1, 1, "n"},
    {"f1", 0, 1, "n"},       {"type", 1, 1, "t"},     {"settext", 2, 2, "nt"}, {"leave", 0, 0, ""},
    {"choose", 2, 2, "n?"},  {"key", 1, 4, "tttt"},   {"spin", 2, 2, "nn"},    {"scroll", 2, 3, "ntn"},
    {"track", 2, 2, "nn"},   {"drag", 5, 5, "nnnnn"}, {"ok", 0, 0, ""},        {"apply", 0, 0, ""},
    {"cancel", 0, 0, ""},    {"help", 0, 0, ""},      {"back", 0, 0, ""},      {"next", 0, 0, ""},
    {"finish", 0, 0, ""},    {"wait", 0, 1, "n"},     {"read", 1, 1, "n"},     {"page", 0, 0, ""},
    {"png", 1, 1, "t"},      {"expect", 1, 8, "tttttttt"},
};

// The help's lines: each step with its arguments and what it does.
struct StepHelp {
  const char* form;
  const char* what;
};

// Printed as it stands by sht_WriteStepHelp. A description with line breaks carries its own six
// spaces, to line up with the indentation used there.
constexpr StepHelp kStepHelp[] = {
    {"tab N | tab \"TITLE\"", "a person's choice of tab by index or title (in a wizard: PSM_SETCURSEL)"},
    {"click ID | dblclick ID | rclick ID", "a click, double click or right click on control ID"},
    {"f1 [ID]", "F1 on control ID, or on the focus"},
    {"type \"TEXT\"", "characters to the focus"},
    {"settext ID \"TEXT\"", "a paste of TEXT into control ID"},
    {"leave", "the focus to the next tab stop (the Tab key)"},
    {"choose ID N | choose ID \"TEXT\"", "row N or the row TEXT of a list, combo or tab row"},
    {"key NAME [shift] [ctrl] [alt]",
     "a key to the focus: tab enter esc space up down left right f1 home end delete back, or a number"},
    {"spin ID STEPS", "an up-down control moved STEPS (negative: down)"},
    {"scroll ID CODE [POS]", "a scroll bar: lineup linedown pageup pagedown thumb top bottom"},
    {"track ID POS", "a trackbar moved to POS"},
    {"drag ID X1 Y1 X2 Y2", "the mouse dragged inside control ID"},
    {"ok | apply | cancel | help", "the frame's (or dialog's) button; apply fails when the frame has none"},
    {"back | next | finish", "a wizard's buttons"},
    {"wait [MS]", "the thread's messages handled (after MS milliseconds)"},
    {"read ID", "control ID's state, one line into the reads"},
    {"page", "the current page's index, title and template into the reads"},
    {"png DIR", "one picture per page into DIR, \"<template id>-<page title>.png\" (a wizard's\n"
                "      \"<page index>-<template id>-<page title>.png\", its pages drawn without their\n"
                "      notifications); in a dialog its picture, \"<template id>-<caption>.png\""},
    {"expect message [caption \"C\"] [text \"T\"] answer ok|cancel|yes|no|N",
     "the message box the step before opens (caption C exactly, text containing T)"},
    {"expect dialog ID answer N | expect dialog ID {", "dialog ID answered N, or its steps up to a \"}\" line"},
    {"expect sheet [\"CAPTION\"] answer N | expect sheet [\"CAPTION\"] {", "a property sheet, likewise"},
    {"expect open|save answer \"FILE\" | expect open|save cancel", "a file dialog answered FILE, or cancelled"},
    {"expect colour answer #RRGGBB | expect colour cancel", "a colour dialog"},
};

bool local_IsNumber(const std::string& text) {
  // strtol would stop at once at the terminator of an empty text, which the test below would take
  // for a full match.
  if (text.empty()) return false;
  char* end = nullptr;
  strtol(text.c_str(), &end, 0);
  // The whole text must be used up. With base 0, "-3" and "0x1F" pass, while "12a" fails, and so
  // does "08", since a leading 0 means octal and 8 is no octal digit.
  return end != nullptr && *end == 0;
}

std::string local_At(int line) { return "line " + std::to_string(line) + ": "; }

// Checks the form of an expect, so that local_QueueExpects can later take its arguments by
// position. The brace is passed separately because the step's inner list is still empty when this
// runs.
bool local_CheckExpect(const ShtStep& step, bool braces, std::string* why) {
  const std::vector<std::string>& a = step.args;
  const std::string& kind = a[0];
  const std::string at = local_At(step.line);
  // True when the word answer stands at i with a value behind it.
  auto answerAt = [&](size_t i) { return i + 1 < a.size() && a[i] == "answer"; };
  if (kind == "message") {
    size_t i = 1;
    while (i + 1 < a.size() && (a[i] == "caption" || a[i] == "text")) i += 2;
    // After the caption and text pairs exactly the answer pair must be left. In expect message
    // text "Sure" answer yes, i moves from 1 to 3, and 3 + 2 equals the 5 arguments.
    if (!answerAt(i) || i + 2 != a.size() || braces) {
      *why = at + "expect message [caption \"C\"] [text \"T\"] answer ok|cancel|yes|no|N";
      return false;
    }
    return true;
  }
  if (kind == "dialog" || kind == "sheet") {
    size_t i = 1;
    if (kind == "dialog") {
      if (a.size() < 2 || !local_IsNumber(a[1])) {
        *why = at + "expect dialog ID answer N | expect dialog ID { ... }";
        return false;
      }
      i = 2;
    } else if (a.size() > 1 && step.quoted[1]) {
      // A sheet's caption is optional and known by its quotes, so the answer is looked for one
      // place further on when there is one.
      i = 2;
    }
    const bool answered = answerAt(i) && i + 2 == a.size() && local_IsNumber(a[i + 1]);
    // Exactly one of answer and braces must be given: both or neither makes the two flags equal.
    // With braces, no words may stand between the id or caption and the brace.
    if (braces == answered || (braces && i != a.size())) {
      *why = at + "expect " + kind + " needs an answer or steps in braces";
      return false;
    }
    return true;
  }
  if (kind == "open" || kind == "save" || kind == "colour") {
    // Either the single word cancel or answer with one value; these modals take no inner steps.
    const bool cancel = a.size() == 2 && a[1] == "cancel";
    const bool answered = a.size() == 3 && a[1] == "answer";
    if (braces || (!cancel && !answered)) {
      *why = at + "expect " + kind + " answer VALUE | expect " + kind + " cancel";
      return false;
    }
    return true;
  }
  *why = at + "unknown expect \"" + kind + "\"";
  return false;
}

// Finds the verb's shape, then checks the count, the numbers and the braces in that order. The
// argument count comes first because the loop below uses it to index the shape's numbers.
bool local_Check(const ShtStep& step, bool braces, std::string* why) {
  for (const VerbShape& shape : kVerbs) {
    if (step.verb != shape.verb) continue;
    const int n = static_cast<int>(step.args.size());
    if (n < shape.minArgs || n > shape.maxArgs) {
      *why = local_At(step.line) + step.verb + " takes " + std::to_string(shape.minArgs) +
             (shape.maxArgs != shape.minArgs ? " to " + std::to_string(shape.maxArgs) : "") + " arguments";
      return false;
    }
    for (int i = 0; i < n; ++i) {
      // Only places marked n are checked. A quoted number is refused there, so click "5" fails,
      // while tab takes both 5 and "5", where the quotes make it a title.
      if (shape.numbers[i] == 'n' && (step.quoted[static_cast<size_t>(i)] || !local_IsNumber(step.args[static_cast<size_t>(i)]))) {
        *why = local_At(step.line) + step.verb + ": \"" + step.args[static_cast<size_t>(i)] + "\" is not a number";
        return false;
      }
    }
    if (step.verb == "expect") return local_CheckExpect(step, braces, why);
    if (braces) {
      *why = local_At(step.line) + "only an expect takes steps in braces";
      return false;
    }
    return true;
  }
  *why = local_At(step.line) + "unknown step \"" + step.verb + "\"";
  return false;
}

}  // namespace

// Reads the script line by line into a tree: a step with braces gets the following steps as its
// inner list until the closing line. It stops at the first error, and steps then still holds what
// was read before it.
bool sht_ParseScript(const std::string& text, std::vector<ShtStep>* steps, std::string* why) {
  steps->clear();
  // A stack of the lists being filled, the script's own at the bottom and the innermost open brace
  // on top. openLines has an entry for each list except the bottom one.
  std::vector<std::vector<ShtStep>*> open{steps};
  std::vector<int> openLines;
  int number = 0;
  size_t start = 0;
  // The comparison includes the end, so a last line without a line break is read. After a final
  // line break this gives one more empty line, which has no tokens and is skipped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    std::vector<Token> tokens;
    if (!local_Tokens(line, &tokens)) {
      *why = local_At(number) + "a text without its closing quote";
      return false;
    }
    if (tokens.empty()) continue;
    // A closing brace counts only when it stands alone and unquoted on its line.
    if (tokens.size() == 1 && tokens[0].text == "}" && !tokens[0].quoted) {
      if (open.size() == 1) {
        *why = local_At(number) + "a \"}\" without its \"{\"";
        return false;
      }
      open.pop_back();
      openLines.pop_back();
      continue;
    }
    const bool braces = !tokens.back().quoted && tokens.back().text == "{";
    if (braces) tokens.pop_back();
    ShtStep step;
    step.line = number;
    step.verb = tokens[0].text;
    // The two lists grow together, so quoted[i] always belongs to args[i]; the checks and the
    // queueing depend on that.
    for (size_t i = 1; i < tokens.size(); ++i) {
      step.args.push_back(tokens[i].text);
      step.quoted.push_back(tokens[i].quoted);
    }
    // A quoted first word is refused even when it spells a known verb, and local_Check is not
    // asked about it.
    if (tokens[0].quoted || !local_Check(step, braces, why)) {
      if (tokens[0].quoted) *why = local_At(number) + "a step starts with its name";
      return false;
    }
    open.back()->push_back(std::move(step));
    if (braces) {
      // This pointer leads into an element of the outer list. It stays good because nothing is
      // added to the outer list until the brace closes and the pointer is popped.
      open.push_back(&open.back()->back().inner);
      openLines.push_back(number);
    }
  }
  if (open.size() > 1) {
    *why = local_At(openLines.back()) + "the \"{\" is never closed";
    return false;
  }
  return true;
}

void sht_WriteStepHelp(FILE* out) {
  std::fputs(
      "Sheet script: one step a line; \"#\" starts a comment (except in a colour #RRGGBB); texts in\n"
      "double quotes, where \\\" is a quote, \\\\ a backslash and a backslash before anything else\n"
      "stays a backslash (\"z:\\out\\file.txt\" is that path; one that ends a text is written \\\\);\n"
      "ID a control id of the current page, else of the frame or dialog the steps run in. An expect\n"
      "stands after the step that opens its modal; expects before the sheet's first other step answer\n"
      "what the sheet shows as it opens. The steps inside braces, up to a line \"}\", run in the modal\n"
      "and must close it; the sheet's steps must close the sheet.\n",
      out);
  for (const StepHelp& help : kStepHelp) std::fprintf(out, "  %s\n      %s\n", help.form, help.what);
}
