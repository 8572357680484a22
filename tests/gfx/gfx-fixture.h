// A machine with the graphics module installed: gfxcore, the field map, the
// resource module and the sample model in c:\drv, a printer of the sample
// model, and gfxcore's entry points found by name.
#pragma once

#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"

struct GfxEntry {
  BOOL(APIENTRY* enableDriver)(ULONG, ULONG, DRVENABLEDATA*);
  VOID(APIENTRY* disableDriver)(VOID);
  BOOL(APIENTRY* queryDriverInfo)(DWORD, PVOID, DWORD, LPDWORD);
  DHPDEV(APIENTRY* enablePdev)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                               HANDLE);
  VOID(APIENTRY* completePdev)(DHPDEV, HDEV);
  BOOL(APIENTRY* resetPdev)(DHPDEV, DHPDEV);
  VOID(APIENTRY* disablePdev)(DHPDEV);
  HSURF(APIENTRY* enableSurface)(DHPDEV);
  VOID(APIENTRY* disableSurface)(DHPDEV);
  BOOL(APIENTRY* startDoc)(SURFOBJ*, LPWSTR, DWORD);
  BOOL(APIENTRY* startPage)(SURFOBJ*);
  BOOL(APIENTRY* sendPage)(SURFOBJ*);
  BOOL(APIENTRY* endDoc)(SURFOBJ*, FLONG);
};

class GfxTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes prnkit.cfg with the trace mask into the driver folder.
  void setTrace(DWORD mask);
  // Loads gfxcore from the driver folder and finds its entry points.
  bool load();
  FARPROC proc(const char* name) const { return GetProcAddress(module_, name); }
  // Enables the driver (table registered with the engine).
  bool enableDriver();
  // A device context of the sample printer; devmode may be null.
  DHPDEV enable(DEVMODEW* devmode, GDIINFO* gdi = nullptr, DEVINFO* dev = nullptr);
  // Disables a context and its engine device.
  void disable(DHPDEV pdev);
  std::string engineLog() const;
  std::string traceLog() const;

  // The driver's document entry points inside a spooler job.
  static BOOL APIENTRY startDocWithJob(SURFOBJ* surface, LPWSTR name, DWORD jobId);
  static BOOL APIENTRY endDocWithJob(SURFOBJ* surface, FLONG flags);
  bool wrapDocument();

  HMODULE module_ = nullptr;
  HANDLE printer_ = nullptr;
  std::vector<DWORD> jobs_;  // the spooler jobs the document entry points started
  bool jobOpen_ = false;
  GfxEntry fn_{};
  std::vector<HDEV> devices_;
  bool driverEnabled_ = false;
};
