// The job devmode of a script without devmode lines is the printer's
// default devmode as the spooler keeps it: the install step stores it with
// the configuration file's defaults (the banner page 332 = 2), and a default
// changed in the spooler afterwards, for the printer or for the user, is
// what the next job prints with: the same job as a script that sets the
// change itself on the devmode as installed.
#include <cstring>
#include <string>
#include <vector>

#include "host-print.h"
#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

using PrnhostDefaultDevmodeTest = MachineTest;

constexpr const char16_t* kPrinter = u"Orim Office";

// The sample document of one page, after the devmode lines given.
std::string local_Script(const std::string& devmodeLines) {
  return devmodeLines +
         "enable\nsurface\nstartdoc Defaults\nstartpage\nfill rect 100 100 600 600 black\nsendpage\n"
         "enddoc\ndisablesurface\ndisable\n";
}

// Prints the script directly on the machine; the host's output and the job.
void local_Print(const std::string& machine, const std::string& script, std::string* out, std::string* job) {
  const std::string path = machine + "/script.txt";
  ASSERT_TRUE(test_WriteHostFile(path, script));
  std::error_code ec;
  std::filesystem::remove_all(machine + "/out", ec);
  const int exit = test_RunHost("print --direct --root " + machine + " " + path, machine + "/print.txt");
  *out = test_ReadHostFile(machine + "/print.txt");
  ASSERT_EQ(exit, 0) << *out;
  const auto jobs = test_HostJobFiles(machine, ".prn");
  ASSERT_EQ(jobs.size(), 1u) << *out;
  *job = test_ReadHostFile(jobs[0].string());
}

// The pages of a job, from each "HBP BEGIN" line to its "HBP END" line.
std::vector<std::string> local_Pages(const std::string& job) {
  std::vector<std::string> pages;
  for (size_t at = job.find("HBP BEGIN "); at != std::string::npos; at = job.find("HBP BEGIN ", at + 1)) {
    const size_t end = job.find("HBP END\n", at);
    if (end == std::string::npos) break;
    pages.push_back(job.substr(at, end + 8 - at));
  }
  return pages;
}

// The spooler's default devmode of the printer at level 2 (the printer's)
// or 9 (the user's) with dmOrientation set to landscape, stored back at
// that level. False when a call fails.
bool local_StoreLandscapeDefault(const std::string& machine, DWORD level) {
  if (!plat_SetMachineRoot(machine.c_str())) return false;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  bool ok = OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &access) != FALSE;
  DWORD needed = 0;
  if (ok) GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed + 1);
  ok = ok && needed >= sizeof(PRINTER_INFO_2W) && GetPrinterW(printer, 2, buffer.data(), needed, &needed);
  PRINTER_INFO_2W info{};
  if (ok) memcpy(&info, buffer.data(), sizeof info);
  ok = ok && info.pDevMode && info.pDevMode->dmDriverExtra > 0;
  std::vector<BYTE> devmode;
  if (ok) {
    const BYTE* from = reinterpret_cast<const BYTE*>(info.pDevMode);
    devmode.assign(from, from + info.pDevMode->dmSize + info.pDevMode->dmDriverExtra);
    DEVMODEW head;
    memcpy(&head, devmode.data(), sizeof head);
    head.dmOrientation = DMORIENT_LANDSCAPE;
    head.dmFields |= DM_ORIENTATION;
    memcpy(devmode.data(), &head, sizeof head);
    if (level == 2) {
      info.pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
      ok = SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
    } else {
      PRINTER_INFO_9W user{reinterpret_cast<DEVMODEW*>(devmode.data())};
      ok = SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&user), 0) != FALSE;
    }
  }
  if (printer) ClosePrinter(printer);
  return ok;
}

TEST_F(PrnhostDefaultDevmodeTest, AScriptWithoutADevmodePrintsWithThePrintersDefault) {
  // As installed: the configuration file's banner default puts a banner
  // page (nothing drawn) before the document's page.
  const std::string installed = rootPath("installed");
  ASSERT_EQ(test_InstallDriver(installed), 0);
  std::string out, portrait;
  local_Print(installed, local_Script(""), &out, &portrait);
  if (HasFatalFailure()) return;
  EXPECT_NE(out.find("job devmode: the printer's default devmode (220 bytes, and 1348 bytes of the driver's own "
                     "settings)\n"),
            std::string::npos)
      << out;
  const std::vector<std::string> pages = local_Pages(portrait);
  ASSERT_EQ(pages.size(), 2u) << portrait;
  EXPECT_EQ(pages[0].find("HBP HB_Draw"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("HBP HB_DrawRectangle "), std::string::npos) << pages[1];
  EXPECT_NE(portrait.find("PAGEINFO=SIZE[215.9X279.4]:MODE[EMPTY]:INTRAY[32768]\n"), std::string::npos) << portrait;

  // The same change made by the script on the installed default ...
  std::string told;
  local_Print(installed, local_Script("devmode orientation=2\n"), &out, &told);
  if (HasFatalFailure()) return;
  ASSERT_NE(told, portrait) << "landscape must change the job";

  // ... and made in the spooler's default devmode, the printer's or the
  // user's, give the same job to a script without it.
  const struct {
    const char* name;
    DWORD level;
    const char* source;  // as the job's devmode line names it
  } kStores[] = {{"the printer's default", 2, "the printer's default devmode (220 bytes"},
                 {"the user's default", 9, "the user's default devmode (220 bytes"}};
  for (const auto& store : kStores) {
    SCOPED_TRACE(store.name);
    const std::string machine = rootPath(std::string("level") + std::to_string(store.level));
    ASSERT_EQ(test_InstallDriver(machine), 0);
    ASSERT_TRUE(local_StoreLandscapeDefault(machine, store.level));
    ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
    std::string stored;
    local_Print(machine, local_Script(""), &out, &stored);
    if (HasFatalFailure()) return;
    EXPECT_NE(out.find(std::string("job devmode: ") + store.source), std::string::npos) << out;
    EXPECT_TRUE(stored == told) << "the job differs from the script's own landscape job";
  }
}

// An application whose devmode asks for what the administrator's file
// locks (duplex off and colour, where the sample's file enforces duplex and
// gray) prints with the locked values: its document events hand the
// graphics module the merged settings.
TEST_F(PrnhostDefaultDevmodeTest, AnApplicationsDevmodePrintsWithTheLockedSettings) {
  const std::string machine = rootPath("locked");
  ASSERT_EQ(test_InstallDriver(machine), 0);
  ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
  const std::string path = machine + "/asking.txt";
  ASSERT_TRUE(test_WriteHostFile(path, local_Script("devmode duplex=1 color=2\nsetting 270=2\n")));
  const int exit = test_RunHost("print --root " + machine + " " + path, machine + "/print.txt");
  ASSERT_EQ(exit, 0) << test_ReadHostFile(machine + "/print.txt");
  const auto jobs = test_HostJobFiles(machine, ".prn");
  ASSERT_EQ(jobs.size(), 1u);
  const std::string job = test_ReadHostFile(jobs[0].string());
  EXPECT_NE(job.find("@PJL SET DUPLEX=ON\n"), std::string::npos) << job.substr(0, 600);
  const std::vector<std::string> pages = local_Pages(job);
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages[0].find(" colour=1 "), std::string::npos) << pages[0].substr(0, 200);
}

}  // namespace
