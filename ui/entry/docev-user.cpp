// The user name of a print job: the system's name of the user, the
// machine's default user when the job runs as SYSTEM, never a blank name.
#include "common/text.h"
#include "docev.h"

namespace {

constexpr WCHAR kSystem[] = u"SYSTEM";
constexpr WCHAR kUnknownUser[] = u"UnknownUser";

bool local_Same(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (*a == 0) return true;
  }
}

bool local_Blank(const WCHAR* text) {
  for (; *text; ++text)
    if (*text != 0x0020 && *text != 0x3000) return false;
  return true;
}

}  // namespace

// docev_GetUserName: GetUserNameW; for a failure or exactly "SYSTEM" the
// Winlogon default user (only a value that fits). An empty or blank name
// becomes "UnknownUser". buffer: *length characters; *length becomes the
// name's length. Returns 1 when a source gave the name, 0 when none did.
int docev_GetUserName(WCHAR* buffer, DWORD* length) {
  if (!buffer || !length || *length == 0) return 0;
  const DWORD chars = *length;
  DWORD got = chars;
  int fromSystem = GetUserNameW(buffer, &got) ? 1 : 0;
  if (!fromSystem || local_Same(buffer, kSystem)) {
    buffer[0] = 0;
    fromSystem = cmn_ReadDefaultUserName(buffer, chars) ? 1 : 0;
    if (!fromSystem) buffer[0] = 0;
  }
  if (local_Blank(buffer)) {
    DWORD i = 0;
    for (; kUnknownUser[i] && i + 1 < chars; ++i) buffer[i] = kUnknownUser[i];
    buffer[i] = 0;
  }
  *length = static_cast<DWORD>(cmn_WideLengthMax(buffer, static_cast<int>(chars)));
  return fromSystem;
}
