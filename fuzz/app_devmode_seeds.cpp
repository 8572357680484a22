// Writes the seeds of the application-devmode fuzz target into a folder:
// the sample model's devmodes as an application would hand them over (the
// defaults, landscape, monochrome requests, a public part alone, one with
// a margin block behind it).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/ddd.h"
#include "common/defaults.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/session.h"
#include "platform/platform.h"

namespace {

// Saves one seed byte for byte, replacing a file of the same name; the folder must already exist,
// since ofstream creates none. main calls it once per seed, mostly after laying a changed public
// part over the default devmode.
void local_Write(const std::string& folder, const char* name, const std::vector<BYTE>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: app_devmode_seeds MODEL.DDD FOLDER\n");
    return 2;
  }
  WCHAR model[1024] = {};
  if (!plat_FromHostPath(argv[1], model, 1024)) return 1;
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  if (!fmap_Load(GetModuleHandleW(nullptr))) return 1;
  DdmSession* session = ddm_AllocSession();
  if (!session || ddd_OpenFile(model, &session->main, &session->linked) != DDD_OK) return 1;
  std::vector<BYTE> settings(5456, 0);
  // The result is kept rather than tested at once, so the files, the session and the field map are
  // released before a failure returns.
  const bool built =
      ddm_BuildDefaults(session, reinterpret_cast<DriverDevmode*>(settings.data()), nullptr, u"Fuzz Orim") != FALSE;
  ddd_CloseFiles(&session->main, &session->linked);
  ddm_FreeSession(session);
  fmap_Release();
  if (!built) return 1;
  const std::string folder = argv[2];
  std::vector<BYTE> devmode(settings.begin(), settings.begin() + 1568);
  local_Write(folder, "defaults", devmode);
  DEVMODEW pub;
  std::memcpy(&pub, devmode.data(), sizeof pub);
  DEVMODEW landscape = pub;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  landscape.dmFields = DM_ORIENTATION;
  std::vector<BYTE> bytes = devmode;
  std::memcpy(bytes.data(), &landscape, sizeof landscape);
  local_Write(folder, "landscape", bytes);
  DEVMODEW gray = pub;
  gray.dmFields = DM_COLOR;
  gray.dmColor = DMCOLOR_MONOCHROME;
  // bytes still holds the landscape seed; copying the whole public part over it undoes that
  // orientation change.
  std::memcpy(bytes.data(), &gray, sizeof gray);
  local_Write(folder, "monochrome", bytes);
  // dmSize and dmDriverExtra add up to the 212 bytes written, so the fuzz target's own fitting of
  // the two sizes leaves them as they are.
  gray.dmSize = 212;
  gray.dmDriverExtra = 0;
  std::vector<BYTE> small(212);
  std::memcpy(small.data(), &gray, 212);
  local_Write(folder, "monochrome-212", small);
  DEVMODEW bare = pub;
  bare.dmDriverExtra = 0;
  std::vector<BYTE> publicPart(sizeof bare);
  std::memcpy(publicPart.data(), &bare, sizeof bare);
  local_Write(folder, "public-part", publicPart);
  std::vector<BYTE> withBlock = devmode;
  // Ten more bytes: one word for the paper and four for the margins, 2 + 4 * 2, which is also what
  // dmDriverExtra grows by.
  withBlock.resize(1578, 0);
  DEVMODEW block = pub;
  block.dmDriverExtra = static_cast<WORD>(block.dmDriverExtra + 10);
  std::memcpy(withBlock.data(), &block, sizeof block);
  withBlock[1568] = static_cast<BYTE>(pub.dmPaperSize);
  withBlock[1569] = static_cast<BYTE>(pub.dmPaperSize >> 8);
  // Only the low bytes at 1570, 1572, 1574 and 1576 are set; resize left the high ones zero, so
  // each margin reads as the little-endian word 46.
  for (int i = 0; i < 4; ++i) withBlock[1570 + 2 * i] = 46;
  local_Write(folder, "margin-block", withBlock);
  return 0;
}
