// Fuzz target of the reader of the favourites' export file: each input is
// written as the file and read and checked the way an import reads it,
// against the sample model's default settings. Nothing of it is applied.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fav.h"
#include "fuzz-sample.h"

namespace {

constexpr const char16_t* kPrinter = u"Fuzz Favourites";
constexpr const char16_t* kFile = u"c:\\favourite.ini";
constexpr DDMID kModelName = 259;

FuzzSample g_sample;
std::u16string g_model;

void local_Stop() { fuzz_CloseSample(&g_sample); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_OpenSample("favourite-file-fuzz", kPrinter, &g_sample);
  atexit(local_Stop);
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  if (fmap_GetValue(kModelName, reinterpret_cast<DriverDevmode*>(g_sample.devmode.data()),
                    reinterpret_cast<PrinterDataBuffer*>(g_sample.printerData.data()), &type, &size, &holder) != 0 ||
      type != 6 || !holder.text)
    abort();
  g_model = holder.text;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HANDLE file = CreateFileW(kFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) abort();
  DWORD wrote = 0;
  if (size && !WriteFile(file, data, static_cast<DWORD>(size), &wrote, nullptr)) abort();
  CloseHandle(file);
  FavoriteImport read{};
  if (fav_ReadImport(kFile, g_model.c_str(), reinterpret_cast<DriverDevmode*>(g_sample.devmode.data()),
                     reinterpret_cast<PrinterDataBuffer*>(g_sample.printerData.data()), &read)) {
    // What passed holds only what its buffers hold.
    if (lstrlenW(read.name) >= FAV_NAME_CHARS || lstrlenW(read.comment) >= FAV_COMMENT_CHARS) abort();
    for (LONG i = 0; i < read.settingCount; ++i)
      if (read.settings[i].type == 6 && !read.settings[i].text) abort();
  }
  fav_FreeImport(&read);
  return 0;
}
