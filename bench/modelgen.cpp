// modelgen: grows a model source for the benchmarks and writes a PPD of the
// same size for the peer engine.
//
//   modelgen --options N --rules M [--sample FILE] [--touch K] --source OUT
//            [--ppd OUT] --info OUT
//
// With --sample the sample model's source is copied and grown to N items and
// M constraint records; without it a bare model of N items and M records is
// written. The added items take DDMIDs of the item table that the sample
// does not use, stored by the field map as numbers; each has three
// options (values 1, 2, 3). Added record j triggers on its item at value 2,
// conflicts when its partner item holds 3, and resolves by writing 1 to the
// partner. The last added item (the "late" setting) is touched by exactly K
// records, the last ones of the file (default: an even share); the other
// items share the rest. The added records and options take keys after the
// sample's highest of their type.
//
// The PPD has one option per item (PageSize first, then Opt<k> with choices
// C1 to C3) and one UIConstraints line per record, mirroring the same
// trigger and partner where the record was added. The info file names the
// settings the benchmark changes, one per line:
//   early|late DDMID TYPE VALUE PPDOPTION PPDCHOICE
//   conflict DDMID TYPE VALUE PARTNER PTYPE PVALUE OPTION CHOICE POPTION PCHOICE
// (the sample's own lines are left to the benchmark).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/items.h"
#include "fieldmap/fieldmap.h"
#include "platform/platform.h"

namespace {

struct Options {
  int items = 0;
  int rules = 0;
  int touch = -1;
  std::string sample, source, ppd, info;
};

struct Item {
  WORD id;
  WORD type;           // the field's own number type
  std::string option;  // the PPD option
  std::vector<int> rules;
};

struct Rule {
  int trigger;  // index into the items
  int partner;
};

// The first free key of each record type the generator adds: after the
// sample's highest, so that the grown source compiles.
struct Keys {
  long option = 20001;
  long rule = 1000;
};

// DDMIDs the sample's built-in checks, paper context, job header or
// coupled fields read: an added rule on them would change more than itself.
bool local_Reserved(WORD id) {
  static const WORD kIds[] = {262, 263, 265, 266, 270, 272, 293, 296, 297, 298, 299, 300, 301, 303, 321,
                              329, 332, 333, 334, 389, 407, 408, 409, 410, 411, 412, 435, 1281, 1284, 1286,
                              1288, 1289, 1313, 1314, 1333, 1831, 1834, 5121, 5127, 5138, 8193, 8201};
  for (WORD r : kIds)
    if (r == id) return true;
  // Coupled fields and byte-addressed fields write more than themselves.
  if (id == 0x010B || id == 0x0137 || id == 0x0140 || id == 0x0155 || id == 0x016C) return true;
  return id < 0x0101 || (id >= 0x0188 && id <= 0x0193) || (id >= 0x0501 && id <= 0x0560) ||
         (id >= 0x1001 && id <= 0x1040) || (id >= 0x1201 && id <= 0x1220);
}

// The DDMIDs of the sample's items, the counts of its records and the
// highest keys of the record types the generator adds.
void local_ScanSample(const std::string& text, std::set<WORD>* used, int* items, int* rules, Keys* keys) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string record, type, name;
    long key = 0;
    if (!(words >> record >> type) || record != "record" || !(words >> name >> key)) continue;
    if (type == "item3" || type == "item4") {
      used->insert(static_cast<WORD>(key));
      ++*items;
    } else if (type == "constraint7" || type == "constraint8") {
      ++*rules;
    }
    if (type == "option14" && key >= keys->option) keys->option = key + 1;
    if (type == "constraint7" && key >= keys->rule) keys->rule = key + 1;
  }
}

// Item-table DDMIDs the field map stores as numbers, in table order.
std::vector<Item> local_Candidates(const std::set<WORD>& used) {
  std::vector<Item> out;
  HMODULE fieldmap = LoadLibraryW(u"fieldmap64.dll");
  auto get = fieldmap ? fieldmap_ProcAs<PFN_dma_GetValue>(GetProcAddress(fieldmap, "dma_GetValue")) : nullptr;
  if (!get) return out;
  std::vector<BYTE> devmode(DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES, 0);
  std::vector<BYTE> printerData(DMA_PRINTERDATA_BYTES, 0);
  for (DWORD g = 0; g < ITEM_GROUP_END; ++g) {
    const ItemDescriptor* items = nullptr;
    WORD count = 0;
    if (!ddm_GetItemGroup(g, &items, &count, nullptr)) continue;
    for (WORD i = 0; i < count; ++i) {
      const WORD id = items[i].id;
      if (items[i].ops || used.count(id) || local_Reserved(id)) continue;
      WORD type = 0;
      DWORD size = 0;
      BYTE value[8] = {};
      if (get(id, devmode.data(), printerData.data(), &type, &size, value, nullptr) != DMA_RC_OK) continue;
      const bool number = type == 2 || type == 3 || type == 4 || type == 5 || type == 8 || type == 10;
      if (number) out.push_back({id, type, {}, {}});
    }
  }
  return out;
}

const char* kBareHeader =
    "# Generated benchmark model.\n"
    "codepage 1252\n"
    "file main\n"
    "header.text \"Generated settings database\"\n"
    "header.version \":1:0:1\"\n"
    "header.format 0x1600\n"
    "header.model \"Generated Model\"\n"
    "table 4 999\n"
    "table 5 2\n"
    "table 35 [\"generated.rsb\"]\n";

void local_Items(std::ostream& out, const std::vector<Item>& items, long firstKey) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    std::string list = "[";
    for (size_t k = 0; k < it.rules.size(); ++k) list += (k ? ", @rg" : "@rg") + std::to_string(it.rules[k]);
    list += "]";
    // The records name value 2: they are listed on that option for a
    // change and on the item for a check of the current value.
    for (int v = 1; v <= 3; ++v) {
      out << "record option14 og" << it.id << "_" << v << " " << firstKey + static_cast<long>(3 * i) + v - 1 << "\n"
          << "  text \"Choice " << v << "\"\n  value " << it.type << ":" << v << "\n";
      if (v == 2 && !it.rules.empty()) out << "  list1 " << list << "\n";
      out << "end\n\n";
    }
    out << "record item4 ig" << it.id << " " << it.id << "\n  text \"Setting " << it.id << "\"\n  vtype " << it.type
        << "\n  default 1\n  options [@og" << it.id << "_1, @og" << it.id << "_2, @og" << it.id << "_3]\n";
    if (!it.rules.empty()) out << "  list2 " << list << "\n";
    out << "end\n\n";
  }
}

void local_Rules(std::ostream& out, const std::vector<Item>& items, const std::vector<Rule>& rules,
                 long firstKey) {
  for (size_t j = 0; j < rules.size(); ++j) {
    const Item& a = items[static_cast<size_t>(rules[j].trigger)];
    const Item& b = items[static_cast<size_t>(rules[j].partner)];
    out << "record constraint7 rg" << j << " " << firstKey + static_cast<long>(j) << "\n"
        << "  attr " << a.id << " 1 " << a.id << " " << a.type << ":2\n"
        << "  word 0x0002\n"
        << "  cond 1 1 " << b.id << " " << b.type << ":3 3\n"
        << "  action " << b.id << " 1 " << b.id << " " << b.type << ":1\n"
        << "end\n\n";
  }
}

// The PPD: PageSize, then the sample's other options as Opt<k>, then one
// option per added item; the sample's records pair neighbouring options.
std::string local_Ppd(int sampleItems, int sampleRules, const std::vector<Item>& items,
                      const std::vector<Rule>& rules) {
  std::ostringstream p;
  p << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
       "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Orim\"\n*Product: \"(Bench)\"\n"
       "*ModelName: \"Orim Bench\"\n*ShortNickName: \"Orim Bench\"\n*NickName: \"Orim Bench\"\n"
       "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n"
       "*TTRasterizer: Type42\n\n";
  static const char* kSizes[][3] = {{"A4", "595 842", "18 18 577 824"},
                                    {"Letter", "612 792", "18 18 594 774"},
                                    {"A5", "420 595", "18 18 402 577"},
                                    {"Custom1", "255 360", "18 18 237 342"},
                                    {"Postcard", "283 420", "18 18 265 402"}};
  p << "*OpenUI *PageSize/Paper Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n";
  for (auto& s : kSizes)
    p << "*PageSize " << s[0] << ": \"<</PageSize[" << s[1] << "]>>setpagedevice\"\n";
  p << "*CloseUI: *PageSize\n*DefaultImageableArea: A4\n";
  for (auto& s : kSizes) p << "*ImageableArea " << s[0] << ": \"" << s[2] << "\"\n";
  p << "*DefaultPaperDimension: A4\n";
  for (auto& s : kSizes) p << "*PaperDimension " << s[0] << ": \"" << s[1] << "\"\n";
  auto option = [&](const std::string& name) {
    p << "\n*OpenUI *" << name << "/" << name << ": PickOne\n*OrderDependency: 20 AnySetup *" << name
      << "\n*Default" << name << ": C1\n";
    for (int v = 1; v <= 3; ++v) p << "*" << name << " C" << v << "/Choice " << v << ": \"\"\n";
    p << "*CloseUI: *" << name << "\n";
  };
  for (int k = 2; k <= sampleItems; ++k) option("Opt" + std::to_string(k));
  for (const Item& it : items) option(it.option);
  p << "\n";
  for (int j = 0; j < sampleRules; ++j) {
    int a = 2 + j % (sampleItems > 2 ? sampleItems - 2 : 1);
    p << "*UIConstraints: *Opt" << a << " C2 *Opt" << a + 1 << " C3\n";
  }
  for (const Rule& r : rules)
    p << "*UIConstraints: *" << items[static_cast<size_t>(r.trigger)].option << " C2 *"
      << items[static_cast<size_t>(r.partner)].option << " C3\n";
  return p.str();
}

// Writes the whole file beside path, then renames it into place: a failed
// run leaves the old file (or none).
bool local_Write(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".modelgen-" + std::to_string(getpid()) + ".tmp";
  bool ok = false;
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    out.flush();
    ok = static_cast<bool>(out);
  }
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int error = errno;
    std::remove(temporary.c_str());
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::string why = std::filesystem::is_directory(path, ec)                           ? "it is a folder"
                            : !folder.empty() && !std::filesystem::exists(folder, ec) ? "no such folder"
                            : !folder.empty() && !std::filesystem::is_directory(folder, ec)
                                ? folder.string() + " is not a folder"
                                : std::string(std::strerror(error));
    fprintf(stderr, "modelgen: cannot write %s: %s\n", path.c_str(), why.c_str());
  }
  return ok;
}

constexpr int kSampleCount = -1;

constexpr const char* kUsage =
    "usage: modelgen --options N --rules M [--sample FILE] [--touch K] --source OUT [--ppd OUT] --info OUT\n"
    "       modelgen --help\n";

int local_Usage(const std::string& why) {
  fprintf(stderr, "modelgen: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// A count: a whole number of at least least, or "sample" where allowed.
bool local_Count(const std::string& text, bool sampleAllowed, int least, int* out) {
  if (sampleAllowed && text == "sample") {
    *out = kSampleCount;
    return true;
  }
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != 0 || errno != 0 || value < least || value > 1000000) return false;
  *out = static_cast<int>(value);
  return true;
}

// The command line into *o; 0, or the exit code of a wrong one.
int local_Args(int argc, char** argv, Options* o) {
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    const bool known = key == "--options" || key == "--rules" || key == "--touch" || key == "--sample" ||
                       key == "--source" || key == "--ppd" || key == "--info";
    if (!known) return local_Usage(key.rfind("-", 0) == 0 ? "unknown option \"" + key + "\"" : "no option before \"" + key + "\"");
    if (!given.insert(key).second) return local_Usage("\"" + key + "\" is given twice");
    if (i + 1 >= argc || argv[i + 1][0] == '\0') return local_Usage("\"" + key + "\" needs a value");
    const std::string value = argv[++i];
    // "sample" keeps the sample's own count, which grows with the sample.
    bool ok = true;
    if (key == "--options") ok = local_Count(value, true, 1, &o->items);
    else if (key == "--rules") ok = local_Count(value, true, 0, &o->rules);
    else if (key == "--touch") ok = local_Count(value, false, -1, &o->touch);
    else if (key == "--sample") o->sample = value;
    else if (key == "--source") o->source = value;
    else if (key == "--ppd") o->ppd = value;
    else o->info = value;
    if (!ok) return local_Usage(key + " takes a count" + (key == "--touch" ? "" : " or sample") + ", not \"" + value + "\"");
  }
  for (const char* required : {"--options", "--rules", "--source", "--info"})
    if (!given.count(required)) return local_Usage(std::string(required) + " is required");
  if ((o->items == kSampleCount || o->rules == kSampleCount) && o->sample.empty())
    return local_Usage("a count of sample needs --sample FILE");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      fputs(kUsage, stdout);
      fputs("\n"
            "Grows a model source for the benchmarks: the sample model's source (--sample) grown to N\n"
            "items and M constraint records, or a bare model of N items and M records, written to\n"
            "--source; with --ppd a PPD of the same size for the peer engine; --info the settings the\n"
            "benchmark changes. --touch K: the records that touch the last added item (default, or -1:\n"
            "an even share). N and M may be \"sample\": the sample's own counts. Outputs are replaced\n"
            "whole: a failed run leaves the old files.\n"
            "Exit codes: 0 done, 1 a file that cannot be read or written or counts that cannot be\n"
            "grown, 2 usage.\n",
            stdout);
      return 0;
    }
  }
  Options o;
  if (argc < 2) return local_Usage("nothing to do");
  if (const int rc = local_Args(argc, argv, &o)) return rc;
  std::string base = kBareHeader;
  std::set<WORD> used;
  int sampleItems = 0;
  int sampleRules = 0;
  Keys keys;
  if (!o.sample.empty()) {
    std::error_code ec;
    std::ifstream in(o.sample, std::ios::binary);
    std::stringstream text;
    if (in && !std::filesystem::is_directory(o.sample, ec)) text << in.rdbuf();
    if (!in || std::filesystem::is_directory(o.sample, ec)) {
      fprintf(stderr, "modelgen: cannot read %s: %s\n", o.sample.c_str(),
              std::filesystem::is_directory(o.sample, ec) ? "it is a folder" : "no such file or not readable");
      return 1;
    }
    base = text.str();
    local_ScanSample(base, &used, &sampleItems, &sampleRules, &keys);
  }
  if (o.items == kSampleCount) o.items = sampleItems;
  if (o.rules == kSampleCount) o.rules = sampleRules;
  const int addItems = o.items - sampleItems;
  const int addRules = o.rules - sampleRules;
  std::vector<Item> candidates = local_Candidates(used);
  if (candidates.empty() && addItems > 0) {
    fprintf(stderr, "modelgen: the field map fieldmap64.dll beside modelgen could not be loaded\n");
    return 1;
  }
  if (addItems < 0 || addRules < 0 || (addRules > 0 && addItems < 2) ||
      candidates.size() < static_cast<size_t>(addItems)) {
    fprintf(stderr, "modelgen: cannot grow %d items / %d records to %d / %d (%zu free DDMIDs)\n", sampleItems,
            sampleRules, o.items, o.rules, candidates.size());
    return 1;
  }
  std::vector<Item> items(candidates.begin(), candidates.begin() + addItems);
  for (size_t i = 0; i < items.size(); ++i) items[i].option = "Gen" + std::to_string(items[i].id);
  // The late setting (the last item) gets `touch` records; the rest go
  // round the other items, each with the next item as partner.
  std::vector<Rule> rules;
  const int late = addItems - 1;
  const int touch = o.touch >= 0 ? (o.touch < addRules ? o.touch : addRules) : (addItems ? addRules / addItems : 0);
  // The late setting's records are the last ones of the file.
  for (int j = 0; j < addRules; ++j) {
    int trigger = j >= addRules - touch ? late : (late > 0 ? j % late : 0);
    int partner = trigger == late ? 0 : trigger + 1;
    if (partner == trigger) partner = (trigger + 1) % addItems;
    rules.push_back({trigger, partner});
    items[static_cast<size_t>(trigger)].rules.push_back(j);
  }
  std::ostringstream source;
  source << base << "\n# ---- grown for the benchmarks: " << addItems << " items, " << addRules << " records\n";
  source << "codepage 1252\n\n";
  local_Rules(source, items, rules, keys.rule);
  local_Items(source, items, keys.option);
  if (!local_Write(o.source, source.str())) return 1;
  if (!o.ppd.empty() && !local_Write(o.ppd, local_Ppd(sampleItems ? sampleItems : 1, sampleRules, items, rules)))
    return 1;
  std::ostringstream info;
  if (addItems > 0) {
    const Item& l = items[static_cast<size_t>(late)];
    info << "late " << l.id << " " << l.type << " 2 " << l.option << " C2\n";
    if (touch > 0) {
      const Item& p = items[static_cast<size_t>(rules.back().partner)];
      info << "conflict " << l.id << " " << l.type << " 2 " << p.id << " " << p.type << " 3 " << l.option << " C2 "
           << p.option << " C3\n";
    }
  }
  return local_Write(o.info, info.str()) ? 0 : 1;
}
