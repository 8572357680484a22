// ddmdrive: one driver-data session of an installed machine, driven from
// the command line by another process's test. ddmbridge.dll is loaded from
// c:\drv by file name and its exports bound by name, as an application
// does. Each argument is one step; each step prints one line
// "<step> -> <result>" and the program ends with 0 when every step ran
// (whatever the library answered), 2 for a wrong step or a wait that timed
// out.
//
//   open admin|user    DdmDLL_InitializeEx on the printer (--printer, default
//                      "Orim Office")
//   get ID | set ID VALUE
//   save | saveuser    DdmDLL_SaveData, DdmDLL_SaveDataForUser
//   names KIND         DdmDLL_GetSupportNameList, names joined by '|'
//   apply KIND NAME | delete KIND NAME
//   close              DdmDLL_Termination
//   touch FILE         a host file made, to tell the test a point is reached
//   waitfor FILE       waits (at most 60 s) until a host file exists
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ddmbridge/ddmbridge.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace {

template <typename F>
F local_Bind(HMODULE library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

bool local_Number(const std::string& text, unsigned long* out) {
  char* end = nullptr;
  *out = std::strtoul(text.c_str(), &end, 0);
  return !text.empty() && end && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, printer = "Orim Office";
  int first = 1;
  for (; first + 1 < argc; first += 2) {
    const std::string option = argv[first];
    if (option == "--root") root = argv[first + 1];
    else if (option == "--printer") printer = argv[first + 1];
    else break;
  }
  if (root.empty() || !plat_SetMachineRoot(root.c_str())) {
    std::fprintf(stderr, "ddmdrive: --root MACHINE is needed\n");
    return 2;
  }
  HMODULE library = LoadLibraryW(u"c:\\drv\\ddmbridge.dll");
  if (!library) {
    std::printf("load -> failed\n");
    return 1;
  }
  auto initializeEx = local_Bind<PFN_DdmDLL_InitializeEx>(library, "DdmDLL_InitializeEx");
  auto termination = local_Bind<PFN_DdmDLL_Handle>(library, "DdmDLL_Termination");
  auto saveData = local_Bind<PFN_DdmDLL_Handle>(library, "DdmDLL_SaveData");
  auto saveDataForUser = local_Bind<PFN_DdmDLL_Handle>(library, "DdmDLL_SaveDataForUser");
  auto getValue = local_Bind<PFN_DdmDLL_GetValue>(library, "DdmDLL_GetValue");
  auto setValue = local_Bind<PFN_DdmDLL_SetValue>(library, "DdmDLL_SetValue");
  auto nameList = local_Bind<PFN_DdmDLL_GetSupportNameList>(library, "DdmDLL_GetSupportNameList");
  auto applyData = local_Bind<PFN_DdmDLL_Item>(library, "DdmDLL_ApplyData");
  auto deleteData = local_Bind<PFN_DdmDLL_Item>(library, "DdmDLL_DeleteData");
  if (!initializeEx || !termination || !saveData || !saveDataForUser || !getValue || !setValue || !nameList ||
      !applyData || !deleteData) {
    std::printf("bind -> failed\n");
    return 1;
  }
  DDMHANDLE session = nullptr;
  for (int i = first; i < argc; ++i) {
    const std::string step = argv[i];
    auto arg = [&](int n) -> std::string { return i + n < argc ? argv[i + n] : ""; };
    unsigned long a = 0, b = 0;
    if (step == "open" && (arg(1) == "admin" || arg(1) == "user")) {
      session = initializeEx(printer.c_str(), arg(1) == "admin" ? DDM_MODE_ADMINISTRATOR : DDM_MODE_CURRENT_USER);
      std::printf("open %s -> %s\n", arg(1).c_str(), session ? "ok" : "failed");
      ++i;
    } else if (step == "close") {
      std::printf("close -> %d\n", termination(session));
      session = nullptr;
    } else if (step == "save" || step == "saveuser") {
      std::printf("%s -> %d\n", step.c_str(), step == "save" ? saveData(session) : saveDataForUser(session));
    } else if (step == "get" && local_Number(arg(1), &a)) {
      DWORD value = 0;
      const INT rc = getValue(session, static_cast<WORD>(a), &value);
      std::printf("get %lu -> %d %lu\n", a, rc, static_cast<unsigned long>(value));
      ++i;
    } else if (step == "set" && local_Number(arg(1), &a) && local_Number(arg(2), &b)) {
      std::printf("set %lu %lu -> %d\n", a, b, setValue(session, static_cast<WORD>(a), static_cast<DWORD>(b)));
      i += 2;
    } else if (step == "names" && local_Number(arg(1), &a)) {
      DWORD size = 0;
      INT rc = nameList(session, static_cast<DWORD>(a), &size, nullptr);
      std::string names;
      if (rc == DDM_ERR_MORE_DATA && size > 0) {
        std::vector<CHAR> buffer(size);
        rc = nameList(session, static_cast<DWORD>(a), &size, buffer.data());
        for (DWORD k = 0; rc == DDM_OK && k < size && k < buffer.size(); ++k)
          names += buffer[k] ? buffer[k] : '|';
      }
      std::printf("names %lu -> %d %s\n", a, rc, names.c_str());
      ++i;
    } else if ((step == "apply" || step == "delete") && local_Number(arg(1), &a) && !arg(2).empty()) {
      const INT rc = (step == "apply" ? applyData : deleteData)(session, static_cast<DWORD>(a), arg(2).c_str(), 0);
      std::printf("%s %lu %s -> %d\n", step.c_str(), a, arg(2).c_str(), rc);
      i += 2;
    } else if (step == "touch" && !arg(1).empty()) {
      std::ofstream(arg(1)) << "reached\n";
      std::printf("touch -> ok\n");
      ++i;
    } else if (step == "waitfor" && !arg(1).empty()) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!std::filesystem::exists(arg(1)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!std::filesystem::exists(arg(1))) {
        std::printf("waitfor -> timed out\n");
        return 2;
      }
      std::printf("waitfor -> ok\n");
      ++i;
    } else {
      std::fprintf(stderr, "ddmdrive: unknown step %s\n", step.c_str());
      return 2;
    }
    std::fflush(stdout);
  }
  if (session) termination(session);
  return 0;
}
