// The print host's lifecycle through a printer device context of the
// installed printer, as an application prints: the system makes the
// graphics module's context and surface and tells the configuration module
// each step. After each call the player takes the context's surface and the
// entry points the system registered, for the drawing lines.
#include "common/fmap.h"
#include "common/module.h"
#include "hst.h"

namespace {

void local_TakeDcState(HostPlayer* player) {
  PlatPrinterDcInfo info{};
  if (!player->dc || !plat_GdiPrinterDcInfo(player->dc, &info)) info = PlatPrinterDcInfo{};
  player->pdev = info.pdev;
  player->device = info.device;
  player->surface = info.surface;
  player->target = info.target;
  player->fn.clear();
  if (!player->dc) return;
  for (ULONG index = 0; index < INDEX_LAST; ++index)
    if (PFN pfn = plat_EngDriverFunction(index)) player->fn[index] = pfn;
}

// What the spooler-style answers mean: a job id, or SP_ERROR.
std::string local_JobResult(int result) {
  return result > 0 ? std::to_string(result) : std::to_string(result) + " (failed)";
}

// The system unloads the graphics module after the last context's
// DrvDisableDriver, so that a context made after it finds the module
// started afresh. Before a DeleteDC the host lets go of the module it read
// the field map's name from, keeping the field map for its setting lines.
void local_LetGoOfTheDriver(HostPlayer* player) {
  if (!player->driver.module) return;
  if (!player->fieldMapHeld) {
    player->fieldMapHeld = fmap_Load(mod_GetInstance()) != FALSE;
    if (!player->fieldMapHeld) fmap_Release();  // a failed first load leaves its reference
  }
  mod_Shutdown();
  FreeLibrary(player->driver.module);
  player->driver.module = nullptr;
}

HostStep local_PageCall(HostPlayer* player, int (*call)(HDC), const char* name) {
  const int result = call(player->dc);
  hst_Result(player, name, result > 0 ? "1" : "0 (failed)");
  // After a failed one the application gives the document up: the close
  // deletes the context, which abandons it.
  if (result <= 0) player->state = HST_IN_DOCUMENT;
  return result > 0 ? HST_GO : HST_STOPPED;
}

}  // namespace

HostStep hst_PlayDcEnable(HostPlayer* player, const HostLine&) {
  player->dc = CreateDCW(nullptr, player->printerName.c_str(), nullptr, player->devmode.data());
  local_TakeDcState(player);
  hst_Result(player, "CreateDCW", player->dc ? "1" : "0 (no context, error " + std::to_string(GetLastError()) + ")");
  return player->dc ? HST_GO : HST_STOPPED;
}

// The context has had its surface since CreateDCW.
HostStep hst_PlayDcSurface(HostPlayer*, const HostLine&) { return HST_GO; }

HostStep hst_PlayDcStartDoc(HostPlayer* player, const HostLine& line) {
  const std::string& name = line.values[0].text;
  std::u16string wide;
  for (unsigned char c : name) wide.push_back(static_cast<char16_t>(c));
  player->documentName = wide;
  DOCINFOW info{sizeof(DOCINFOW), wide.c_str(), nullptr, nullptr, 0};
  const int job = StartDocW(player->dc, &info);
  if (job > 0) player->jobs.push_back(static_cast<DWORD>(job));
  local_TakeDcState(player);
  hst_Result(player, "StartDocW", local_JobResult(job));
  return job > 0 ? HST_GO : HST_STOPPED;
}

HostStep hst_PlayDcStartPage(HostPlayer* player, const HostLine&) {
  return local_PageCall(player, StartPage, "StartPage");
}

HostStep hst_PlayDcEndPage(HostPlayer* player, const HostLine&) { return local_PageCall(player, EndPage, "EndPage"); }

// The document ends even when the call fails.
HostStep hst_PlayDcEndDoc(HostPlayer* player, const HostLine&) {
  const int result = EndDoc(player->dc);
  local_TakeDcState(player);
  hst_Result(player, "EndDoc", result > 0 ? "1" : local_JobResult(result));
  if (result <= 0) hst_CallFailed(player, "EndDoc");
  return HST_GO;
}

HostStep hst_PlayDcAbortDoc(HostPlayer* player, const HostLine&) {
  const int result = AbortDoc(player->dc);
  local_TakeDcState(player);
  hst_Result(player, "AbortDoc", result > 0 ? "1" : local_JobResult(result));
  if (result <= 0) hst_CallFailed(player, "AbortDoc");
  return HST_GO;
}

// A reset inside a document goes on with it in the new context. When the
// reset fails the application gives the context up.
HostStep hst_PlayDcReset(HostPlayer* player, const HostLine&) {
  const HDC dc = ResetDCW(player->dc, reinterpret_cast<const DEVMODEW*>(player->devmode.data()));
  local_TakeDcState(player);
  hst_Result(player, "ResetDCW", dc ? "1" : "0 (failed)");
  return dc ? HST_GO : HST_STOPPED;
}

HostStep hst_PlayDcDelete(HostPlayer* player, const HostLine&) {
  local_LetGoOfTheDriver(player);
  const BOOL deleted = DeleteDC(player->dc);
  player->dc = nullptr;
  local_TakeDcState(player);
  hst_CallResult(player, "DeleteDC", deleted);
  return HST_GO;
}

void hst_CloseDc(HostPlayer* player) {
  if (!player->dc) return;
  const bool open = (player->state & (HST_IN_DOCUMENT | HST_IN_PAGE)) != 0;
  local_LetGoOfTheDriver(player);
  const BOOL deleted = DeleteDC(player->dc);
  player->dc = nullptr;
  local_TakeDcState(player);
  hst_CallResult(player, open ? "DeleteDC (the script left it in a document)" : "DeleteDC (the script left it)",
                 deleted);
}
