// Jobs printed with a default devmode the spooler keeps for the user that
// did not come from this driver as it is: another driver version, a
// devmode without its private part or cut inside it, private bytes
// garbled. Each job prints whole with the driver's own settings in their
// place, or fails with a clear error; never a crash or a job reported
// done that is not whole.
#include <cstring>
#include <string>
#include <vector>

#include "host-print.h"
#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

using PrnhostOddDevmodeTest = MachineTest;

constexpr const char16_t* kPrinter = u"Orim Office";

// The printer's default devmode as the spooler keeps it (public and
// private part), empty when it cannot be read.
std::vector<BYTE> local_PrinterDevmode(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed + 1);
  if (needed < sizeof(PRINTER_INFO_2W) || !GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  PRINTER_INFO_2W info{};
  memcpy(&info, buffer.data(), sizeof info);
  if (!info.pDevMode) return {};
  const BYTE* from = reinterpret_cast<const BYTE*>(info.pDevMode);
  return std::vector<BYTE>(from, from + info.pDevMode->dmSize + info.pDevMode->dmDriverExtra);
}

// Stores the printer's default devmode, changed by change, as the user's
// default devmode. False when a call fails.
template <typename Change>
bool local_StoreUserDevmode(const std::string& machine, Change change) {
  if (!plat_SetMachineRoot(machine.c_str())) return false;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  bool ok = OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &access) != FALSE;
  std::vector<BYTE> devmode;
  if (ok) devmode = local_PrinterDevmode(printer);
  ok = ok && devmode.size() > sizeof(DEVMODEW);
  if (ok) {
    change(&devmode);
    PRINTER_INFO_9W user{reinterpret_cast<DEVMODEW*>(devmode.data())};
    ok = SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&user), 0) != FALSE;
  }
  if (printer) ClosePrinter(printer);
  return ok;
}

DEVMODEW local_Head(const std::vector<BYTE>& devmode) {
  DEVMODEW head;
  memcpy(&head, devmode.data(), sizeof head);
  return head;
}

void local_PutHead(std::vector<BYTE>* devmode, const DEVMODEW& head) { memcpy(devmode->data(), &head, sizeof head); }

// The job of each odd devmode is the job of the devmode as the spooler
// keeps it: a devmode this driver cannot take whole is replaced by the
// model's defaults with the configuration file's, which are what the
// printer keeps; one it can take prints as kept.
TEST_F(PrnhostOddDevmodeTest, EachPrintsWholeWithTheDriversOwnSettings) {
  const struct {
    const char* name;
    void (*change)(std::vector<BYTE>*);
  } kCases[] = {
      {"as kept", [](std::vector<BYTE>*) {}},
      {"public part only",
       [](std::vector<BYTE>* d) {
         DEVMODEW h = local_Head(*d);
         h.dmDriverExtra = 0;
         local_PutHead(d, h);
         d->resize(h.dmSize);
       }},
      {"private part cut to 100",
       [](std::vector<BYTE>* d) {
         DEVMODEW h = local_Head(*d);
         h.dmDriverExtra = 100;
         local_PutHead(d, h);
         d->resize(h.dmSize + 100u);
       }},
      {"another driver version",
       [](std::vector<BYTE>* d) {
         DEVMODEW h = local_Head(*d);
         h.dmDriverVersion = static_cast<WORD>(h.dmDriverVersion + 0x100);
         local_PutHead(d, h);
       }},
      {"private bytes garbled",
       [](std::vector<BYTE>* d) {
         DEVMODEW h = local_Head(*d);
         for (size_t i = h.dmSize; i < d->size(); ++i) (*d)[i] = static_cast<BYTE>(0xA5 ^ i);
       }},
      {"private bytes all 0xFF",
       [](std::vector<BYTE>* d) {
         DEVMODEW h = local_Head(*d);
         for (size_t i = h.dmSize; i < d->size(); ++i) (*d)[i] = 0xFF;
       }},
      {"old public size 156",
       [](std::vector<BYTE>* d) {
         DEVMODEW h = local_Head(*d);
         const WORD extra = h.dmDriverExtra;
         std::vector<BYTE> cut(d->begin(), d->begin() + 156);
         cut.insert(cut.end(), d->begin() + h.dmSize, d->begin() + h.dmSize + extra);
         h.dmSize = 156;
         memcpy(cut.data(), &h, 156);
         *d = cut;
       }},
      {"private part longer",
       [](std::vector<BYTE>* d) {
         DEVMODEW h = local_Head(*d);
         h.dmDriverExtra = static_cast<WORD>(h.dmDriverExtra + 4000);
         local_PutHead(d, h);
         d->resize(d->size() + 4000, 0x5A);
       }},
  };
  const std::string script = rootPath("doc.txt");
  ASSERT_TRUE(test_WriteHostFile(script, "enable\nstartdoc Odd\nstartpage\nfill rect 100 100 600 600 black\nsendpage\n"
                                         "startpage\nfill rect 100 100 700 700 red\nsendpage\nenddoc\ndisable\n"));
  std::string kept;
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string machine = rootPath("m" + std::to_string(n++));
    ASSERT_EQ(test_InstallDriver(machine), 0);
    ASSERT_TRUE(local_StoreUserDevmode(machine, c.change));
    ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
    const int exit = test_RunHost("print --root " + machine + " " + script, machine + "/print.txt");
    const std::string out = test_ReadHostFile(machine + "/print.txt");
    EXPECT_EQ(exit, 0) << out;
    EXPECT_NE(out.find("job devmode: the user's default devmode (220 bytes, and 1348 bytes of the driver's own "
                       "settings)\n"),
              std::string::npos)
        << out;
    const auto jobs = test_HostJobFiles(machine, ".prn");
    ASSERT_EQ(jobs.size(), 1u) << out;
    const std::string job = test_ReadHostFile(jobs[0].string());
    // The banner page the configuration file asks for, then both pages.
    EXPECT_EQ(test_Count(job, "HBP BEGIN "), 3u) << job;
    EXPECT_NE(job.find("@PJL COMMENT VTJOBINFO LOGICALPAGES=2\n@PJL COMMENT VTJOBINFO PAGEINFOBEGIN"),
              std::string::npos)
        << job;
    EXPECT_EQ(job.size() >= 9 ? job.substr(job.size() - 9) : job, "@PJL EOJ\n");
    if (kept.empty()) {
      kept = job;
    } else {
      EXPECT_TRUE(job == kept) << "the job differs from the job of the devmode as kept";
    }
  }
}

}  // namespace
