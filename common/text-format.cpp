// The positional formatter of message texts: "%s" and "%d" take the next
// argument, "%1s".."%9d" a numbered one, so that translated texts may reorder
// them. Arguments are UTF-16 texts and 32-bit integers.
#include <algorithm>
#include <array>

#include "common/text.h"

namespace {

constexpr int kMaxPieces = 19;

enum LocalPieceKind { LOCAL_LITERAL, LOCAL_TEXT, LOCAL_NUMBER };

struct LocalPiece {
  LocalPieceKind kind;
  const WCHAR* start;  // the piece's text in the pattern
  int length;
  int argument;        // conversions: 1-9
  bool silent;         // "%S" / "%D": consumes, prints nothing
};

struct LocalArgument {
  bool isText;
  const WCHAR* text;
  int number;
};

bool local_IsConversionLetter(WCHAR c) {
  return c == u's' || c == u'S' || c == u'd' || c == u'D';
}

// Cuts the pattern into pieces; returns the piece count.
int local_Cut(const WCHAR* pattern, std::array<LocalPiece, kMaxPieces + 1>& pieces) {
  int count = 0;
  int conversions = 0;
  bool literalOpen = false;
  const WCHAR* p = pattern;
  auto addConversion = [&](WCHAR letter, int argument, int length) {
    bool text = letter == u's' || letter == u'S';
    pieces[count++] = {text ? LOCAL_TEXT : LOCAL_NUMBER, p, length, argument,
                       letter == u'S' || letter == u'D'};
    ++conversions;
    literalOpen = false;
    p += length;
  };
  while (*p != 0) {
    if (*p == u'%' && count < kMaxPieces) {
      if (p[1] >= u'1' && p[1] <= u'9' && local_IsConversionLetter(p[2])) {
        addConversion(p[2], p[1] - u'0', 3);
        continue;
      }
      if (local_IsConversionLetter(p[1])) {
        addConversion(p[1], conversions + 1, 2);
        continue;
      }
      if (p[1] == u'%') {
        pieces[count++] = {LOCAL_LITERAL, p, 1, 0, false};
        literalOpen = false;
        p += 2;
        continue;
      }
    }
    // Literal text; after the last conversion slot the rest of the pattern
    // stays in one trailing literal piece.
    if (literalOpen) {
      ++pieces[count - 1].length;
    } else if (count <= kMaxPieces) {
      pieces[count++] = {LOCAL_LITERAL, p, 1, 0, false};
      literalOpen = true;
    }
    ++p;
  }
  return count;
}

int local_Decimal(int value, WCHAR* out) {
  WCHAR digits[12];
  int n = 0;
  long long v = value;
  bool negative = v < 0;
  if (negative) v = -v;
  do {
    digits[n++] = static_cast<WCHAR>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  int length = 0;
  if (negative) out[length++] = u'-';
  while (n > 0) out[length++] = digits[--n];
  return length;
}

}  // namespace

// cmn_FormatPositional: formats pattern with the arguments of args.
// out: outSize characters; a piece that would reach outSize is left out.
// Returns the output length; 0 (nothing written) for null or outSize <= 0.
int cmn_FormatPositional(WCHAR* out, int outSize, const WCHAR* pattern, va_list args) {
  return cmn_FormatPositionalChecked(out, outSize, pattern, args, nullptr);
}

// cmn_FormatPositionalChecked: cmn_FormatPositional that also tells whether
// every piece went in. complete (may be null): 1 when nothing was left out.
int cmn_FormatPositionalChecked(WCHAR* out, int outSize, const WCHAR* pattern, va_list args, BOOL* complete) {
  if (complete) *complete = FALSE;
  if (out == nullptr || pattern == nullptr || outSize <= 0) return 0;
  BOOL whole = TRUE;
  std::array<LocalPiece, kMaxPieces + 1> pieces{};
  int count = local_Cut(pattern, pieces);

  int conversions = 0;
  std::array<int, kMaxPieces> order{};
  for (int i = 0; i < count; ++i) {
    if (pieces[i].kind != LOCAL_LITERAL) order[conversions++] = i;
  }
  // Arguments come in ascending argument number, one per conversion; numbers
  // above the conversion count have no argument.
  std::stable_sort(order.begin(), order.begin() + conversions,
                   [&](int a, int b) { return pieces[a].argument < pieces[b].argument; });
  // Implicit numbers run up to the conversion count (at most 19).
  std::array<LocalArgument, kMaxPieces + 1> values{};
  for (int k = 0; k < conversions; ++k) {
    const LocalPiece& piece = pieces[order[k]];
    if (piece.argument > conversions) continue;
    LocalArgument& value = values[piece.argument];
    if (piece.kind == LOCAL_TEXT) {
      value = {true, va_arg(args, const WCHAR*), 0};
    } else {
      value = {false, nullptr, va_arg(args, int)};
    }
  }

  int length = 0;
  for (int i = 0; i < count; ++i) {
    const LocalPiece& piece = pieces[i];
    WCHAR number[12];
    const WCHAR* text = piece.start;
    int n = piece.length;
    if (piece.kind != LOCAL_LITERAL && piece.argument <= conversions) {
      const LocalArgument& value = values[piece.argument];
      if (piece.silent) {
        n = 0;
      } else if (value.isText) {
        text = value.text;
        n = text == nullptr ? 0 : cmn_WideLengthMax(text, outSize);
      } else {
        text = number;
        n = local_Decimal(value.number, number);
      }
    }
    // A text argument is read at most outSize characters far: reaching that
    // bound means it did not fit either.
    if (length + n >= outSize) {
      whole = FALSE;
      continue;
    }
    std::copy(text, text + n, out + length);
    length += n;
  }
  out[length] = 0;
  if (complete) *complete = whole;
  return length;
}

// cmn_FormatPositionalV: cmn_FormatPositional with inline arguments.
// Same arguments and result.
int cmn_FormatPositionalV(WCHAR* out, int outSize, const WCHAR* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  int length = cmn_FormatPositional(out, outSize, pattern, args);
  va_end(args);
  return length;
}
