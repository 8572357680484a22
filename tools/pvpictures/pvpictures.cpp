// pvpictures: paints every preview picture of the pages in a table of
// states and writes each as a PNG, for a person to look at.
//
//   pvpictures OUTDIR
//
// On a machine root of its own with a printer on the tests' picture-layer
// model when it lies beside the program (the sample model with picture
// layers and the items the page-layout preview reads), else on the sample
// model, the program opens a page of every preview control
// with the real resource module, sets the settings of each row over the
// printer's defaults, paints the row's control and writes it to
// OUTDIR/<rule>-<state>.png. It prints one line per row with the rule's
// result (0 drawn; a blank picture shows its code) and ends with 1 when a
// picture could not be written.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench-machine.h"
#include "pngw.h"
#include "pv-pictures.h"
#include "pvp-page.h"

namespace fs = std::filesystem;

namespace {

struct Setting {
  DDMID id;
  LONG value;
};

struct StateRow {
  const char* rule;
  std::string state;
  LONG control;
  std::vector<Setting> settings;
  DWORD templateId = PVP_TEMPLATE;
};

// Pages per sheet with the page order its arrangement reads.
std::vector<Setting> local_Pages(LONG pages, LONG orientation) {
  return {{321, 0}, {295, pages}, {264, pages == 2 ? 1 : 3}, {7, orientation}};
}

std::vector<StateRow> local_Rows() {
  std::vector<StateRow> rows;
  // Every pages per sheet in both orientations, in colour, in gray and in
  // colour bound on the other edge (the colour mark at the first page's
  // foot).
  for (LONG pages : {1, 2, 4, 8, 16, 32}) {
    for (LONG orientation : {1, 2}) {
      std::string state = "family0-pages" + std::to_string(pages) + (orientation == 1 ? "-portrait" : "-landscape");
      rows.push_back({"layout", state, 1186, local_Pages(pages, orientation)});
      std::vector<Setting> gray = local_Pages(pages, orientation);
      gray.push_back({270, 1});
      rows.push_back({"layout", state + "-gray", 1186, gray});
      std::vector<Setting> bound = local_Pages(pages, orientation);
      bound.push_back({437, 3});
      rows.push_back({"layout", state + "-bound-3", 1186, bound});
    }
  }
  auto with = [](std::vector<Setting> a, std::initializer_list<Setting> b) {
    a.insert(a.end(), b);
    return a;
  };
  rows.push_back({"layout", "family0-two-sided-long-staple-punch", 1186,
                  with(local_Pages(1, 1), {{16, 2}, {320, 1}, {341, 1}})});
  rows.push_back({"layout", "family0-two-sided-short-staples-punch", 1186,
                  with(local_Pages(2, 2), {{16, 3}, {320, 5}, {341, 3}})});
  // Each staple and punch position on an upright and a turned sheet, and
  // two-sided printing bound on each edge in both orientations.
  for (LONG staple = 1; staple <= 11; ++staple) {
    for (LONG orientation : {1, 2}) {
      std::string state = "family0-staple-" + std::to_string(staple) + (orientation == 1 ? "-portrait" : "-landscape");
      rows.push_back({"layout", state, 1186, with(local_Pages(1, orientation), {{320, staple}})});
    }
  }
  for (LONG punch = 1; punch <= 5; ++punch) {
    for (LONG orientation : {1, 2}) {
      std::string state = "family0-punch-" + std::to_string(punch) + (orientation == 1 ? "-portrait" : "-landscape");
      rows.push_back({"layout", state, 1186, with(local_Pages(1, orientation), {{341, punch}})});
    }
  }
  for (LONG duplex : {2, 3}) {
    for (LONG orientation : {1, 2}) {
      std::string state = std::string("family0-two-sided-") + (duplex == 2 ? "long" : "short") +
                          (orientation == 1 ? "-portrait" : "-landscape");
      rows.push_back({"layout", state, 1186, with(local_Pages(1, orientation), {{16, duplex}})});
    }
  }
  for (LONG booklet : {0, 1}) {
    for (LONG orientation : {1, 2}) {
      std::string state = "family2-322-" + std::to_string(booklet) + (orientation == 1 ? "-portrait" : "-landscape");
      rows.push_back({"layout", state, 1186, {{321, 2}, {7, orientation}, {446, 1}, {322, booklet}}});
    }
  }
  rows.push_back({"layout", "family0-colour-mode-1", 1186, with(local_Pages(4, 1), {{270, 1}})});
  rows.push_back({"layout", "family0-state-icons", 1186,
                  with(local_Pages(1, 1), {{18, 1}, {1313, 1}, {332, 1}, {1296, 1}, {448, 1}})});
  for (LONG poster : {514, 771, 1028}) {
    std::string state = "family1-poster-" + std::to_string(poster);
    rows.push_back({"layout", state, 1186, {{321, 1}, {296, poster}, {7, 1}}});
  }
  // A booklet without a cover, and with both covers and the repeat text.
  rows.push_back({"layout", "family2-no-cover", 1186, {{321, 2}, {7, 1}, {446, 0}}});
  rows.push_back({"layout", "family2-covers-and-repeat", 1186, {{321, 2}, {7, 1}, {446, 2}, {1328, 1}}});
  rows.push_back({"layout", "family0-pages-invalid", 1186, with(local_Pages(3, 1), {})});
  rows.push_back({"layout", "family0-pages4-right-to-left", 1186, local_Pages(4, 2), PVP_TEMPLATE_RTL});
  // Every drawn layout state again as the paper page's smaller preview
  // shows it, reduced.
  const size_t layouts = rows.size();
  for (size_t i = 0; i < layouts; ++i) {
    if (rows[i].templateId != PVP_TEMPLATE || rows[i].state == "family0-pages-invalid") continue;
    StateRow reduced = rows[i];
    reduced.rule = "paperpage";
    reduced.templateId = PVP_TEMPLATE_PAPER;
    rows.push_back(reduced);
  }

  // The printer alone, then each of its units and document settings, then
  // all (the sample's duplex unit 4101 and finisher 4103; the test model's
  // option layers 4097, 5123 and 4114).
  const std::vector<Setting> bare = {{16, 1}, {320, 0}, {4101, 0}, {4103, 0}};
  rows.push_back({"model", "document-options-off", 1187, bare});
  rows.push_back({"model", "document-two-sided", 1187, with(bare, {{16, 2}})});
  rows.push_back({"model", "document-stapled", 1187, with(bare, {{320, 1}})});
  rows.push_back({"model", "document-options-on", 1187,
                  with(bare, {{16, 2}, {320, 1}, {4101, 1}, {4103, 1}, {4097, 1}, {5123, 2}})});
  rows.push_back({"model", "installed-options-off", 1310, bare});
  rows.push_back({"model", "installed-duplex-unit", 1310, with(bare, {{4101, 1}})});
  rows.push_back({"model", "installed-finisher", 1310, with(bare, {{4103, 1}})});
  rows.push_back({"model", "installed-options-on", 1310,
                  with(bare, {{4101, 1}, {4103, 1}, {4097, 1}, {5123, 2}, {4114, 1}})});
  rows.push_back({"model", "base", 1217, {}});

  rows.push_back({"colourmode", "mono-1", 1285, {{270, 1}, {271, 1}}});
  rows.push_back({"colourmode", "colour-293-1", 1285, {{270, 0}, {293, 1}}});
  rows.push_back({"colourmode", "colour2-293-3", 1285, {{270, 2}, {293, 3}}});
  rows.push_back({"colourmode", "colour-293-2-271-1-390-0", 1285, {{270, 0}, {293, 2}, {271, 1}, {390, 0}}});
  rows.push_back({"colourmode", "colour2-293-2-271-8-390-4", 1285, {{270, 2}, {293, 2}, {271, 8}, {390, 4}}});

  rows.push_back({"colouradjust", "unchanged", 1282, {{1314, 0}, {270, 0}}});
  rows.push_back({"colouradjust", "whole-range", 1282, {{1314, 0}, {270, 0}, {274, 20}, {278, 30}, {282, 10}}});
  rows.push_back({"colouradjust", "three-ranges", 1282,
                  {{1314, 1}, {270, 0}, {275, 25}, {280, 40}, {277, -30}, {281, 20}, {285, 50}}});
  rows.push_back({"colouradjust", "colour-mode-1", 1282, {{1314, 0}, {270, 1}, {274, 15}, {278, 90}, {282, 5}}});

  const std::pair<const char*, LONG> papers[] = {{"a4", 9}, {"a3", 8}, {"letter", 1}, {"b4", 12}};
  for (const auto& [name, paper] : papers) {
    for (LONG orientation : {1, 2}) {
      std::string state = std::string(name) + (orientation == 1 ? "-portrait" : "-landscape");
      rows.push_back({"finishing", state, 1527, {{8, paper}, {7, orientation}, {342, 1}, {343, 1}}});
    }
  }

  rows.push_back({"icons", "1199-267-0", 1199, {{267, 0}, {437, 0}}});
  rows.push_back({"icons", "1199-267-2-437-3", 1199, {{267, 2}, {437, 3}}});
  rows.push_back({"icons", "1205-267-4-437-1", 1205, {{267, 4}, {437, 1}}});
  rows.push_back({"icons", "1508-1291-on-322-on", 1508, {{1291, 1}, {322, 1}}});
  rows.push_back({"icons", "1531-1291-off-322-off", 1531, {{1291, 0}, {322, 0}}});

  rows.push_back({"control", "1105", 1105, {}});
  rows.push_back({"control", "1761", 1761, {}});
  rows.push_back({"control", "1762", 1762, {}});
  return rows;
}

// A printer on the tests' picture-layer model, when it lies beside the
// program; null otherwise.
DdmSession* local_LayerPrinter(HANDLE* printer) {
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec).parent_path();
  fs::path folder = program / "sheet-models" / "pictures";
  std::string root = plat_GetMachineRoot();
  fs::create_directories(root + "/c/driver/pictures", ec);
  for (const char* file : {"ORIMC5.DDD", "ORIMC5L.DDD"}) {
    fs::copy_file(folder / file, root + "/c/driver/pictures/" + file, fs::copy_options::overwrite_existing, ec);
    if (ec) return nullptr;
  }
  if (!plat_SpoolerAddPrinter(u"Orim Layers", u"Orim C5 Driver", u"LPT1:", u"c:\\driver\\prnui.dll",
                              u"c:\\driver\\pictures\\ORIMC5.DDD"))
    return nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(u"Orim Layers"), printer, &defaults)) return nullptr;
  return ddm_OpenSession(*printer);
}

// Paints one row's control from a cleared face and writes it.
bool local_Picture(PvpPage* page, const StateRow& row, const std::string& dir) {
  pvp_ResetSettings(page);
  for (const Setting& s : row.settings) {
    if (!pvp_SetNumber(page, s.id, s.value)) {
      std::fprintf(stderr, "pvpictures: %s-%s: setting %u not set\n", row.rule, row.state.c_str(), s.id);
    }
  }
  HWND control = GetDlgItem(page->page, row.control);
  // The pictures and icons follow the new settings as on activation.
  pvp_Notify(page, PSN_SETACTIVE);
  RECT client{};
  GetClientRect(control, &client);
  HDC dc = GetDC(control);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  ReleaseDC(control, dc);
  plat_PaintTree(page->page);
  LONG result = 0;
  bool icon = row.control == 1199 || row.control == 1205 || row.control == 1508 || row.control == 1531;
  if (!icon) result = pv_PaintPicture(control);
  std::string name = std::string(row.rule) + "-" + row.state + ".png";
  std::string why;
  if (!pngw_WriteWindow(control, dir + "/" + name, &why)) {
    std::fprintf(stderr, "pvpictures: %s: %s\n", name.c_str(), why.c_str());
    return false;
  }
  std::printf("%-48s %ld\n", name.c_str(), static_cast<long>(result));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("usage: pvpictures OUTDIR\n  paints every preview picture in a table of states and writes each as\n"
                  "  OUTDIR/<rule>-<state>.png\n");
      return 0;
    }
    if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "pvpictures: unknown option \"%s\"\nusage: pvpictures OUTDIR\n", arg.c_str());
      return 2;
    }
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: pvpictures OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];
  std::error_code ec;
  fs::create_directories(dir, ec);
  BenchMachine& machine = bench_SampleMachine("pvpictures-machine");
  if (!machine.ready) {
    std::fprintf(stderr, "pvpictures: the machine with the sample printer cannot be made\n");
    return 1;
  }
  HANDLE layerPrinter = nullptr;
  DdmSession* layerSession = local_LayerPrinter(&layerPrinter);
  if (!layerSession) std::fprintf(stderr, "pvpictures: no picture-layer model: the pictures use the sample\n");
  bool ok = true;
  int written = 0;
  std::vector<StateRow> rows = local_Rows();
  for (const StateRow& row : rows) {
    bool layers = layerSession != nullptr;
    PvpPage page{};
    if (!pvp_OpenPage(&page, layers ? layerPrinter : machine.printer, layers ? layerSession : machine.session,
                      layers ? u"Orim Layers" : u"Orim Office", row.templateId)) {
      std::fprintf(stderr, "pvpictures: %s-%s: the page cannot be opened\n", row.rule, row.state.c_str());
      ok = false;
      continue;
    }
    if (local_Picture(&page, row, dir)) {
      ++written;
    } else {
      ok = false;
    }
    pvp_ClosePage(&page);
  }
  if (layerSession) ddm_CloseSession(layerSession);
  if (layerPrinter) ClosePrinter(layerPrinter);
  if (machine.session) ddm_CloseSession(machine.session);
  if (machine.printer) ClosePrinter(machine.printer);
  std::printf("pvpictures: %d of %zu pictures written to %s\n", written, rows.size(), dir.c_str());
  return ok ? 0 : 1;
}
