// The window journal: while it is on (plat_SetWindowJournal, or
// DRV_WINDOW_JOURNAL=1 for a whole process), every top-level window that
// is created, shown, hidden or destroyed adds one line to
// <root>/log/windows.log, so a test can follow the windows of a program
// it started:
//   <event> pid=<process> template=<id> language=<id> class="<class>" caption="<caption>"
// template and language are a dialog's (0 for other windows); '"', '\' and
// line ends inside the quotes are written \", \\, \n and \r.
#include "../kernel/kernel-objects.h"
#include "user-private.h"

namespace {

KernSwitch g_journal{"DRV_WINDOW_JOURNAL"};

void local_Forget() { kern_SwitchForget(&g_journal); }

std::string local_Quoted(std::u16string_view text) {
  std::string out = "\"";
  for (char ch : kern_Utf16ToUtf8(text)) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

struct PendingTemplate {
  bool set = false;
  DWORD id = 0;
  WORD language = 0;
};

thread_local PendingTemplate t_next;

}  // namespace

PLATAPI void plat_SetWindowJournal(BOOL on) {
  // A machine reset lets the environment decide again.
  plat_AddResetHook(local_Forget);
  kern_SwitchSet(&g_journal, on != FALSE);
}

void usr_SetNextTemplate(DWORD id, WORD language) { t_next = PendingTemplate{true, id, language}; }

bool usr_TakeNextTemplate(DWORD* id, WORD* language) {
  if (!t_next.set) return false;
  *id = t_next.id;
  *language = t_next.language;
  t_next = PendingTemplate{};
  return true;
}

void usr_Journal(HWND window, const char* event) {
  if (!kern_SwitchOn(&g_journal)) return;
  std::string line;
  {
    std::lock_guard<std::recursive_mutex> guard(usr_Lock());
    UsrWindow* record = usr_Find(window);
    if (record == nullptr || record->parent != nullptr || (static_cast<DWORD>(record->style) & WS_CHILD) != 0) return;
    line = std::string(event) + " pid=" + std::to_string(GetCurrentProcessId()) +
           " template=" + std::to_string(record->templateId) + " language=" + std::to_string(record->templateLanguage) +
           " class=" + local_Quoted(record->className) + " caption=" + local_Quoted(record->text);
  }
  kern_AppendLogLine("windows.log", line);
}
