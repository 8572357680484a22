// The body of every record type as a list of named fields in file order.
// The compiler writes these fields and the dumper reads them back, so one
// table serves both directions.
#include <iconv.h>

#include <cstring>

#include "dddc.h"

namespace {

// Describes each record type as a table of fields, gathers the tables into one list of types, and
// converts text between UTF-8 and a code page. The list is built on first use and shared by the
// lookups by number and by name and by the field name check. Row order is the layout in the file,
// so moving a row changes what is written and how existing databases are read. Encoding and
// decoding both go through one iconv helper, and decoding also encodes its result again to prove
// that nothing was lost.
const FieldDef kItem[] = {
    {"text", FK_TEXT, 0, RM_KEY},        {"vtype", FK_U8, 0, RM_KEY},
    {"default", FK_U16, 0, RM_KEY},      {"sizes", FK_U16, 0, RM_KEY},
    {"options", FK_KEYS, 0, RM_KEY},     {"list2", FK_KEYS, 0, RM_INDEX7},
    {"list3", FK_KEYS, 0, RM_INDEX8},    {"icon", FK_U16, 0, RM_KEY},
    {"text2", FK_TEXT, DDD_GATE_1024, RM_KEY},
};
// Serves both option13 and option14, so a row changed here changes both types; the item, tray and
// constraint tables are shared by two types in the same way.
const FieldDef kOption[] = {
    {"text", FK_TEXT, 0, RM_KEY},     {"ref", FK_REFPAIR, 0, RM_KEY},
    {"sizes", FK_U16, 0, RM_KEY},     {"list1", FK_KEYS, 0, RM_INDEX7},
    {"list2", FK_KEYS, 0, RM_INDEX8}, {"value", FK_TYPED, 0, RM_KEY},
    {"icon", FK_U16, 0, RM_KEY},
};
const FieldDef kTray[] = {
    {"text", FK_TEXT, 0, RM_KEY},   {"sizes", FK_U16, 0, RM_KEY},
    {"word", FK_U16, 0, RM_KEY},    {"papers", FK_KEYS, 0, RM_KEY},
    {"feeds", FK_KEYS, 0, RM_KEY},  {"byte", FK_U8, DDD_GATE_512, RM_KEY},
    {"text2", FK_TEXT, DDD_GATE_1024, RM_KEY},
};
const FieldDef kConstraint[] = {
    {"attr", FK_ATTR, 0, RM_KEY},  {"word", FK_U16, 0, RM_KEY}, {"text", FK_TEXT, 0, RM_KEY},
    {"cond", FK_CONDS, 0, RM_KEY}, {"action", FK_ATTRS, 0, RM_KEY},
};
const FieldDef kLayer[] = {
    {"cond", FK_CONDS, 0, RM_KEY},
    {"place", FK_PLACE, 0, RM_KEY},
};
const FieldDef kPaper[] = {
    {"text", FK_TEXT, 0, RM_KEY},     {"byte", FK_U8, 0, RM_KEY},
    {"size", FK_U16, 0, RM_KEY},      {"image", FK_U16, 0, RM_KEY},
    {"margins", FK_U16, 0, RM_KEY},   {"word1", FK_U16, 0, RM_KEY},
    {"word2", FK_U16, 0, RM_KEY},     {"byte2", FK_U8, DDD_GATE_512, RM_KEY},
    {"sizes4", FK_U16, DDD_GATE_512, RM_KEY}, {"flags", FK_U16, DDD_GATE_1280, RM_KEY},
};
const FieldDef kFont[] = {
    {"text", FK_TEXT, 0, RM_KEY},        {"text2", FK_TEXT, 0, RM_KEY},
    {"name1", FK_NAMES, 0, RM_KEY},      {"name2", FK_NAMES, 0, RM_KEY},
    {"skip", FK_BYTES16, 0, RM_KEY},     {"metrics", FK_BYTES32, 0, RM_KEY},
    {"flags", FK_U16, 0, RM_KEY},        {"value", FK_FONTVALS, DDD_GATE_1024, RM_KEY},
};
const FieldDef kPicture[] = {
    {"kind", FK_U8, 0, RM_KEY},       {"dim1", FK_S16, 0, RM_KEY},
    {"dim2", FK_S16, 0, RM_KEY},      {"skip", FK_BYTES16, 0, RM_KEY},
    {"bitmap", FK_BYTES32, 0, RM_KEY},
};
const FieldDef kPjl[] = {
    {"word", FK_U16, 0, RM_KEY},  {"cond", FK_CONDS, 0, RM_KEY},
    {"text", FK_TEXT, 0, RM_KEY}, {"text2", FK_TEXT, 0, RM_KEY},
    {"flags", FK_U16, DDD_GATE_1280, RM_KEY},
};
const FieldDef kData[] = {
    {"cond", FK_CONDS, 0, RM_KEY}, {"byte1", FK_U8, 0, RM_KEY},
    {"byte2", FK_U8, 0, RM_KEY},   {"data", FK_BYTES16, 0, RM_KEY},
};
// The type made from this table is named "sizes", which is also the name of a plain FK_U16 field
// in items, options and trays. Type names and field names are looked up separately, so the two do
// not clash; "icon" and "data" are used both ways too.
const FieldDef kSizes[] = {
    {"a", FK_PAIR, 0, RM_KEY},
    {"b", FK_PAIR, 0, RM_KEY},
};
const FieldDef kIcon[] = {
    {"data", FK_BYTES16, 0, RM_KEY},
};
const FieldDef kMedia[] = {
    {"text", FK_TEXT, 0, RM_KEY},
    {"flag", FK_U8, 0, RM_KEY},
    {"text2", FK_TEXT, DDD_GATE_1024, RM_KEY},
};
const FieldDef kValueTable[] = {
    {"word", FK_S16, 0, RM_KEY},    {"vtype", FK_U8, 0, RM_KEY},
    {"stride", FK_S16, 0, RM_KEY},  {"unread", FK_SKIP4, 0, RM_KEY},
    {"values", FK_VTVALUES, 0, RM_KEY},
};
const FieldDef kPreset[] = {
    {"text", FK_TEXT, 0, RM_KEY},
    {"entry", FK_PRESETS, 0, RM_KEY},
};
// A field name does not fix its kind: "flags" is FK_S16 here but FK_U16 in papers, fonts and pjl
// records, and "value" has a different kind in options, fonts and here. The kind must be taken
// from the record's own type.
const FieldDef kInstalled[] = {
    {"word1", FK_S16, 0, RM_KEY},     {"word2", FK_S16, 0, RM_KEY},
    {"vtype", FK_U8, 0, RM_KEY},      {"vsize", FK_S16, 0, RM_KEY},
    {"obyte", FK_U8, 0, RM_KEY},      {"flags", FK_S16, 0, RM_KEY},
    {"word3", FK_S16, 0, RM_KEY},     {"attrname", FK_TEXTS, 0, RM_KEY},
    {"value", FK_TVALUES, 0, RM_KEY},
};
const FieldDef kTrayCond[] = {
    {"cond", FK_CONDS, 0, RM_KEY},
    {"triple", FK_TRIPLES, 0, RM_KEY},
};

// N is deduced from the array, so a row added to a table is picked up without a count to update.
template <size_t N>
std::vector<FieldDef> local_Fields(const FieldDef (&defs)[N]) {
  return std::vector<FieldDef>(defs, defs + N);
}

const std::vector<TypeDef>& local_Types() {
  // Built once and never changed afterwards, so the TypeDef pointers handed out by the lookups
  // stay good while the program runs.
  static const std::vector<TypeDef> types = {
      {3, "item3", local_Fields(kItem)},        {4, "item4", local_Fields(kItem)},
      {5, "intray", local_Fields(kTray)},       {6, "outtray", local_Fields(kTray)},
      {7, "constraint7", local_Fields(kConstraint)},
      {8, "constraint8", local_Fields(kConstraint)},
      {9, "layer", local_Fields(kLayer)},       {10, "paper", local_Fields(kPaper)},
      {11, "font", local_Fields(kFont)},        {12, "picture", local_Fields(kPicture)},
      {13, "option13", local_Fields(kOption)},  {14, "option14", local_Fields(kOption)},
      {15, "pjl", local_Fields(kPjl)},          {16, "data", local_Fields(kData)},
      {17, "sizes", local_Fields(kSizes)},      {18, "icon", local_Fields(kIcon)},
      {19, "media", local_Fields(kMedia)},      {20, "valuetable", local_Fields(kValueTable)},
      {21, "preset", local_Fields(kPreset)},    {22, "instopt", local_Fields(kInstalled)},
      {23, "traycond", local_Fields(kTrayCond)},
  };
  return types;
}

// A null result makes dddc_Encode and dddc_Decode return false; a new code page needs a case here
// and, for dumps, a place in the --codepage check of main.
const char* local_IconvName(int codePage) {
  switch (codePage) {
    case 1252: return "CP1252";
    case 932: return "CP932";
    case 65001: return "UTF-8";
    default: return nullptr;
  }
}

// Converts the whole input or fails. On failure out may hold padding or a partial result, so it is
// to be used only after true.
bool local_Convert(const char* to, const char* from, const char* in, size_t inSize, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four output bytes for each input byte, plus 16, leaves room for the longest UTF-8 form. An
  // input of 3 bytes gets 28; if 3 are written, room ends at 25 and the final resize cuts out to
  // 3.
  out.assign(inSize * 4 + 16, '\0');
  char* src = const_cast<char*>(in);
  char* dst = out.data();
  size_t left = inSize, room = out.size();
  size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  // Input left over counts as failure too, so a text cut short is never passed on as complete.
  if (r == static_cast<size_t>(-1) || left != 0) return false;
  out.resize(out.size() - room);
  return true;
}

}  // namespace

const TypeDef* dddc_TypeByNumber(uint16_t type) {
  for (const TypeDef& t : local_Types()) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

const TypeDef* dddc_TypeByName(const std::string& name) {
  for (const TypeDef& t : local_Types()) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

// Asks whether any type has the field, not whether a given one does: "stride" passes although only
// valuetable has it. "raw" stands in no table and is accepted on its own.
bool dddc_IsFieldName(const std::string& name) {
  for (const TypeDef& t : local_Types())
    for (const FieldDef& f : t.fields)
      if (name == f.name) return true;
  return name == "raw";
}

// Depends on the order of the FieldKind values: FK_CONDS and those after it count as repeated, so
// a new kind must be placed on the right side of it.
bool dddc_IsRepeated(FieldKind kind) { return kind >= FK_CONDS; }

bool dddc_Encode(int codePage, const std::string& utf8, Bytes& out) {
  const char* name = local_IconvName(codePage);
  if (!name) return false;
  // Converting into a local string leaves out untouched when the conversion fails.
  std::string converted;
  if (!local_Convert(name, "UTF-8", utf8.data(), utf8.size(), converted)) return false;
  out.assign(converted.begin(), converted.end());
  return true;
}

bool dddc_Decode(int codePage, const Bytes& in, std::string& utf8) {
  const char* name = local_IconvName(codePage);
  if (!name) return false;
  if (!local_Convert("UTF-8", name, reinterpret_cast<const char*>(in.data()), in.size(), utf8)) return false;
  // Only a reversible reading may stand in the source.
  Bytes back;
  // CP932 has characters with two byte forms; both decode to the same character but only one comes
  // back from encoding, so the other form is refused here. In that case utf8 already holds the
  // decoded text although the result is false.
  return dddc_Encode(codePage, utf8, back) && back == in;
}
