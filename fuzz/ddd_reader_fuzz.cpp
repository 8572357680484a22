// Fuzz target of the settings-database reader: the input is written as a
// main database (and, under the name its header gives, as its linked file)
// and opened; then every table, every record in both parse modes, every
// accessor, option matching and the default values are walked.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ddd.h"
#include "common/module.h"
#include "platform/platform.h"

namespace {

// Writes the input as c:\fuzz\<name> through the platform's files.
void local_Write(const std::string& name, const uint8_t* data, size_t size) {
  std::u16string path = u"c:\\fuzz\\";
  // Going through unsigned char keeps bytes from 0x80 up in the range 0x80 to 0xFF; a signed char
  // would widen to 0xFF80 and above.
  for (char ch : name) path.push_back(static_cast<char16_t>(static_cast<unsigned char>(ch)));
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  if (size) WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(h);
}

// Runs the accessors on one record whatever its type, so they also meet records of kinds they do
// not serve. Their results are mostly ignored, but what they allocate is freed. The casts to
// constraint and item records further down are guarded by r->type.
void local_Accessors(DddFile* main, DddFile* linked, DddRecord* r) {
  const WCHAR* text = nullptr;
  DddSizePair a{}, b{};
  WORD w = 0, type = 0;
  DWORD count = 0, size = 0;
  BYTE byte = 0;
  const void* value = nullptr;
  const BYTE* bytes = nullptr;
  ddd_GetRecordText(r, &text);
  ddd_GetTrayMinSizeField(r, &a);
  ddd_GetTrayMaxSizeField(r, &a);
  // Four fixed indexes, not bounded by the record's own count, so short lists are also asked
  // beyond their end.
  for (DWORD i = 0; i < 4; ++i) {
    ddd_GetTrayPaperEntry(r, i, &w);
    ddd_GetTrayPaperFeed(r, i, &w);
    ddd_GetFontNameEntry(r, i, &text);
    ddd_GetValueListEntry(r, i, &type, &size, &value);
    ddd_GetPresetEntry(r, i, &w, &type, &size, &value);
    ddd_GetOptionAttrName(r, i, &text);
  }
  ddd_GetPaperSizeField(r, &a);
  ddd_GetPaperMaxSizeField(r, &a);
  ddd_GetPaperMarginFields(r, &a, &b);
  ddd_GetPaperImageSizeField(r, &a);
  ddd_GetPaperMaxImageSizeField(r, &a);
  ddd_GetRecordFlags(r, &w);
  ddd_GetFontMetrics(r, &bytes, &size);
  ddd_GetValueListCount(r, &count);
  ddd_GetPjlCommandText(r, &text);
  ddd_GetPjlSecondText(r, &text);
  ddd_GetMediaFlag(r, &byte);
  ddd_GetPresetCount(r, &count);
  DddRecord* sub = nullptr;
  int subType = 0;
  ddd_GetSubRecord(DDD_PARSE_SHORT, main, linked, r, &sub, &subType);
  ddd_FreeRecord(&sub, -1);
  DddBlobRecord* blob = nullptr;
  ddd_GetRecordPicture(main, linked, r, &blob);
  // ddd_FreeRecord takes the address of a DddRecord pointer, and a DddBlobRecord** does not
  // convert to that, hence the base-class copy.
  DddRecord* br = blob;
  ddd_FreeRecord(&br, -1);
  std::vector<BYTE> bitmap;
  SHORT x = 0, y = 0;
  ddd_GetLayerPicture(main, linked, r, &x, &y, &bitmap);
  // static_cast checks nothing at run time, so the type number must be tested before the record is
  // treated as a constraint.
  if (r->type == 7 || r->type == 8) {
    DddConstraintRecord* c = static_cast<DddConstraintRecord*>(r);
    ddd_ExpandValueTable(r->source, &c->attr.value);
    for (DddCondition& cond : c->conditions) ddd_ExpandValueTable(r->source, &cond.attr.value);
  }
  if (r->type == 3 || r->type == 4) {
    DddItemRecord* item = static_cast<DddItemRecord*>(r);
    DddRecord* option = nullptr;
    // Callers hold values of the item's type: the first option's.
    ddd_GetItemOption(DDD_PARSE_SHORT, FALSE, main, linked, r, 1, &option);
    if (option) {
      // The option's own value must find an option again.
      DddOptionRecord* o = static_cast<DddOptionRecord*>(option);
      BYTE holder[16] = {};
      if (o->value.count && o->value.data) {
        // For type 6 the holder carries the address of the data, otherwise the bytes themselves,
        // cut at 16: a 2-byte value fills holder[0] and holder[1] and leaves the rest zero.
        if (o->value.type == 6) {
          const void* p = o->value.data;
          memcpy(holder, &p, sizeof p);
        } else {
          memcpy(holder, o->value.data, o->value.size < sizeof holder ? o->value.size : sizeof holder);
        }
        DddRecord* match = nullptr;
        ddd_MatchOptionByValue(DDD_PARSE_SHORT, main, linked, r, holder, &match);
        ddd_FreeRecord(&match, -1);
      }
      // Freed only after the match, because a type 6 holder points at this option's value data.
      ddd_FreeRecord(&option, -1);
    }
    DDMID id = item->key;
    void* def = nullptr;
    WORD defType = 0;
    ddd_GetDefaultValue(main, linked, id, &def, &defType);
    ddd_FreeMemory(def);
    WCHAR* t = nullptr;
    ddd_GetItemText(main, linked, id, nullptr, &t);
    ddd_FreeMemory(t);
    for (DWORD n = 0; n < 3; ++n) {
      DddOptionValueRecord* ov = nullptr;
      ddd_BuildOptionValue(main, linked, id, n, &ov);
      DddRecord* ovr = ov;
      ddd_FreeRecord(&ovr, -1);
      ddd_GetOptionText(main, linked, r->type, r->key, n, &t);
      ddd_FreeMemory(t);
    }
    ddd_CheckOptionMask(main, linked, id);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A machine root of this run's own; the database lies in c:\fuzz.
  const char* tmp = getenv("TMPDIR");
  // The process id keeps runs side by side apart; an unset or empty TMPDIR falls back to /tmp.
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/ddd-fuzz-" + std::to_string(GetCurrentProcessId());
  if (!plat_SetMachineRoot(root.c_str())) abort();
  // CreateFileW makes no folders, so this one must exist before the first input is written.
  CreateDirectoryW(u"c:\\fuzz", nullptr);
  mod_InitPaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7770)), u"c:\\fuzz\\prnui.dll");
  return 0;
}

// One round: write the input, open it, walk tables, texts, pictures and records, look up a fixed
// set of ids, close. Input the reader rejects also returns 0, which libFuzzer takes as a normal
// run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  local_Write("F.DDD", data, size);
  // The linked file gets the same bytes, under the name the header gives.
  if (size >= DDD_LINKED_NAME_OFFSET + DDD_LINKED_NAME_SIZE) {
    // The name field need not hold a NUL, so strnlen stops at its size; the size test above makes
    // the whole field readable.
    std::string name(reinterpret_cast<const char*>(data) + DDD_LINKED_NAME_OFFSET,
                     strnlen(reinterpret_cast<const char*>(data) + DDD_LINKED_NAME_OFFSET, DDD_LINKED_NAME_SIZE));
    // The name comes from the input: barring separators, colons and the dot names keeps the file
    // directly in c:\fuzz, and barring F.DDD leaves the main database just written alone.
    bool plain = !name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." && name != ".." &&
                 name != "F.DDD";
    if (plain) local_Write(name, data, size);
  }
  DddFile main{}, linked{};
  if (ddd_OpenFile(u"c:\\fuzz\\F.DDD", &main, &linked) != DDD_OK) return 0;
  for (int id = 0; id < DDD_TABLE_COUNT; ++id) {
    DWORD count = ddd_GetTableCount(&main, id);
    // The count comes from the opened input, so the cap keeps a huge one from stalling the run.
    for (DWORD n = 0; n < count && n < 64; ++n) {
      ddd_GetTableValue(&main, id, 4, n);
      if (ddd_IsTextTable(id)) ddd_FreeMemory(ddd_GetString(&main, id, n));
    }
    BYTE* array = nullptr;
    DWORD elements = 0;
    ddd_ReadTableArray(&main, id, 1, &array, &elements);
    ddd_FreeMemory(array);
  }
  for (int kind = 0; kind <= 15; ++kind) {
    WCHAR* t = nullptr;
    ddd_GetTextByKind(&main, kind, &t);
    ddd_FreeMemory(t);
  }
  DWORD words[2];
  cmn_GetFeatureBits(&main, words);
  std::vector<BYTE> bitmap;
  ddd_GetBasePicture(&main, &linked, &bitmap, nullptr, nullptr);
  for (uint16_t type : ddd_kDirectoryTypes) {
    DWORD count = ddd_GetTypeCount(&main, type);
    // Records are numbered from 1, so the last is count itself; at the cap of 256 a type costs 512
    // parses, one per mode.
    for (DWORD i = 1; i <= count && i <= 256; ++i) {
      for (int mode : {DDD_PARSE_SHORT, DDD_PARSE_FULL}) {
        DddRecord* r = nullptr;
        if (ddd_GetNthRecord(mode, &main, &linked, type, i, &r) == DDD_OK) {
          local_Accessors(&main, &linked, r);
          ddd_FreeRecord(&r, -1);
        }
      }
    }
  }
  for (DDMID id : {1, 8, 16, 280, 0x1005, 0x8001, 0x8002, 0x8003, 0x800B}) {
    // Values are given as the caller's holders are: eight bytes, a number or,
    // where the item's options hold texts, a text pointer.
    BYTE holder[8] = {7, 0, 0, 0, 0, 0, 0, 0};
    static const WCHAR kEmpty[] = u"";
    DddRecord* r = nullptr;
    // Order matters: r must be known non-null and of type 13 or 14 before the cast to
    // DddOptionRecord reads its value.
    if (ddd_GetOptionRecord(DDD_PARSE_SHORT, &main, &linked, id, 1, &r) == DDD_OK && r &&
        (r->type == 13 || r->type == 14) &&
        static_cast<const DddOptionRecord*>(r)->value.type == DDD_VT_WSTRING) {
      const WCHAR* text = kEmpty;
      memcpy(holder, &text, sizeof text);
    }
    ddd_FreeRecord(&r, -1);
    WCHAR* name = nullptr;
    ddd_GetItemRecord(DDD_PARSE_FULL, &main, &linked, id, holder, &r, nullptr, &name);
    ddd_FreeRecord(&r, -1);
    ddd_FreeMemory(name);
    ddd_GetOptionRecord(DDD_PARSE_SHORT, &main, &linked, id, 1, &r);
    ddd_FreeRecord(&r, -1);
  }
  // Comes last, since the lookups above still work on both files.
  ddd_CloseFiles(&main, &linked);
  return 0;
}
