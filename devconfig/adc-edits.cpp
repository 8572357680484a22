// The wizard's edits: four IPv4 bytes, an IPX network and node, and the
// SNMP community. A change the edit cannot hold puts the last accepted
// text back where the caret was, with the system beep.
#include <cstdio>
#include <cstring>

#include "adc-local.h"

namespace {

constexpr int kIpv4Parts = 4;
constexpr int kIpv4Chars = 3;
// A longer address is not parsed at all and leaves the four edits empty.
constexpr size_t kIpv4AddressChars = 31;
// An IPX network is 4 bytes and a node 6, at two hexadecimal digits each.
constexpr int kIpxNetworkChars = 8;
constexpr int kIpxNodeChars = 12;
constexpr int kCommunityChars = 32;

void local_AddStyle(HWND control, LONG bits) {
  SetWindowLongW(control, GWL_STYLE, GetWindowLongW(control, GWL_STYLE) | bits);
}

// Sets up one edit: extra style, limit, enabled, empty.
void local_SetupEdit(HWND window, int id, LONG style, int limit, char* saved) {
  HWND control = GetDlgItem(window, id);
  local_AddStyle(control, style);
  SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
  EnableWindow(control, TRUE);
  // Cleared before the control's text, because SetWindowTextA raises EN_CHANGE: if the dialog
  // passes that on to an update function, local_Check finds both texts empty.
  saved[0] = 0;
  SetWindowTextA(control, "");
}

// The number of a text of digits alone; -1 for anything else.
int local_Number(const char* text) {
  // An empty text is no number; local_AcceptsByte lets it pass by a test of its own, while
  // AdcIpv4Edit_Read refuses it.
  if (text[0] == 0) return -1;
  int number = 0;
  for (const char* p = text; *p; ++p) {
    // The limit is tested before the next digit is added, so the result is at most 9999 and cannot
    // overflow. For "12345" the number is 1234 when the 5 is reached, and the answer is -1.
    if (*p < '0' || *p > '9' || number > 999) return -1;
    number = number * 10 + (*p - '0');
  }
  return number;
}

// True for an empty text as well, so an edit can be cleared; the length is checked only in
// AdcIpxEdit_Read.
bool local_IsHex(const char* text) {
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The edit's text is accepted (it becomes saved) or refused: the saved
// text comes back with the caret where it stood before the change.
void local_Check(HWND window, int id, char* saved, size_t savedBytes, bool (*accepts)(const char*)) {
  HWND control = GetDlgItem(window, id);
  char text[64];
  GetWindowTextA(control, text, sizeof text);
  if (accepts(text)) {
    adc_CopyText(saved, savedBytes, text);
    return;
  }
  // The selection must be read before the old text is put back, as setting the text moves the
  // caret.
  DWORD start = 0, end = 0;
  SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The caret moves back by what the text has grown. With "25" saved and a 6 typed at the end,
  // "256" is refused: end is 3, grown is 1, and the caret returns to 2. A change that did not
  // lengthen the text leaves it at end.
  const size_t grown = std::strlen(text) > std::strlen(saved) ? std::strlen(text) - std::strlen(saved) : 0;
  const DWORD caret = end > grown ? static_cast<DWORD>(end - grown) : 0;
  // Setting the text raises EN_CHANGE, which can enter this function again and write to saved, so
  // the control is given a copy. The nested call accepts the text, as it had been accepted before,
  // and the exchange ends there.
  char back[64];
  adc_CopyText(back, sizeof back, saved);
  SetWindowTextA(control, back);
  SendMessageW(control, EM_SETSEL, caret, caret);
  MessageBeep(MB_OK);
}

bool local_AcceptsByte(const char* text) {
  const int number = local_Number(text);
  return text[0] == 0 || (number >= 0 && number < 256);
}

bool local_AcceptsHex(const char* text) { return local_IsHex(text); }

// A part of an address: its digits as a number, a character other than a
// digit starting it again from 0; -1 when it exceeds 255.
int local_PartNumber(const char* begin, const char* end) {
  int number = 0;
  for (const char* p = begin; p < end; ++p) {
    if (*p < '0' || *p > '9') {
      // Only the digits after the last other character count: "1x23" gives 23. A part without
      // digits gives 0.
      number = 0;
      continue;
    }
    number = number * 10 + (*p - '0');
    // Tested after each digit, which also keeps a long run of digits from overflowing.
    if (number > 255) return -1;
  }
  return number;
}

// The controls must have consecutive ids starting at firstId.
void local_Enable(HWND window, int firstId, int count, bool enable) {
  for (int i = 0; i < count; ++i) EnableWindow(GetDlgItem(window, firstId + i), enable ? TRUE : FALSE);
}

}  // namespace

void AdcIpv4Edit_Setup(AdcIpv4Edit* edit, HWND window, int firstId, const char* address) {
  edit->window = window;
  edit->firstId = firstId;
  for (int i = 0; i < kIpv4Parts; ++i) local_SetupEdit(window, firstId + i, ES_NUMBER, kIpv4Chars, edit->saved[i]);
  if (address == nullptr || std::strlen(address) > kIpv4AddressChars) return;
  const char* dots[kIpv4Parts - 1];
  int found = 0;
  for (const char* p = address; *p; ++p) {
    if (*p != '.') continue;
    if (found == kIpv4Parts - 1) return;
    dots[found++] = p;
  }
  if (found != kIpv4Parts - 1) return;
  const char* begin = address;
  for (int i = 0; i < kIpv4Parts; ++i) {
    const char* end = i < kIpv4Parts - 1 ? dots[i] : address + std::strlen(address);
    const int number = local_PartNumber(begin, end);
    if (number >= 0) {
      char text[12];
      std::snprintf(text, sizeof text, "%d", number);
      SetDlgItemTextA(window, firstId + i, text);
      adc_CopyText(edit->saved[i], sizeof edit->saved[i], text);
    }
    begin = end + 1;
  }
}

// True means that the id is one of this edit's controls, not that the new text was accepted, so a
// caller can offer the id to several edits in turn.
bool AdcIpv4Edit_Update(AdcIpv4Edit* edit, int id) {
  const int part = id - edit->firstId;
  if (edit->window == nullptr || part < 0 || part >= kIpv4Parts) return false;
  local_Check(edit->window, id, edit->saved[part], sizeof edit->saved[part], local_AcceptsByte);
  return true;
}

// Reads the controls, not the saved texts, and writes address only when all four parts are valid.
// Printing the numbers drops leading zeros: "010" becomes "10". The longest result needs 16 bytes
// with its terminator.
bool AdcIpv4Edit_Read(const AdcIpv4Edit* edit, char* address, size_t bytes) {
  int numbers[kIpv4Parts];
  for (int i = 0; i < kIpv4Parts; ++i) {
    char text[8];
    GetDlgItemTextA(edit->window, edit->firstId + i, text, sizeof text);
    numbers[i] = local_Number(text);
    if (numbers[i] < 0 || numbers[i] > 255) return false;
  }
  std::snprintf(address, bytes, "%d.%d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
  return true;
}

void AdcIpv4Edit_Enable(const AdcIpv4Edit* edit, bool enable) {
  local_Enable(edit->window, edit->firstId, kIpv4Parts, enable);
}

void AdcIpxEdit_Setup(AdcIpxEdit* edit, HWND window, int firstId) {
  edit->window = window;
  edit->firstId = firstId;
  local_SetupEdit(window, firstId, ES_UPPERCASE, kIpxNetworkChars, edit->saved[0]);
  local_SetupEdit(window, firstId + 1, ES_UPPERCASE, kIpxNodeChars, edit->saved[1]);
}

// Part 0 is the network and part 1 the node. As in AdcIpv4Edit_Update, true only says that the id
// belongs here.
bool AdcIpxEdit_Update(AdcIpxEdit* edit, int id) {
  const int part = id - edit->firstId;
  if (edit->window == nullptr || part < 0 || part > 1) return false;
  local_Check(edit->window, id, edit->saved[part], sizeof edit->saved[part], local_AcceptsHex);
  return true;
}

// Checks the lengths alone, 8 and 12, and relies on AdcIpxEdit_Update having kept other characters
// out. The result takes 22 bytes with the colon and the terminator.
bool AdcIpxEdit_Read(const AdcIpxEdit* edit, char* address, size_t bytes) {
  char network[32], node[32];
  GetDlgItemTextA(edit->window, edit->firstId, network, sizeof network);
  GetDlgItemTextA(edit->window, edit->firstId + 1, node, sizeof node);
  if (std::strlen(network) != kIpxNetworkChars || std::strlen(node) != kIpxNodeChars) return false;
  std::snprintf(address, bytes, "%s:%s", network, node);
  return true;
}

void AdcIpxEdit_Enable(const AdcIpxEdit* edit, bool enable) { local_Enable(edit->window, edit->firstId, 2, enable); }

// The mask is set before the text, so the name does not appear in the clear. saved keeps this
// starting text, and AdcCommunityEdit_Read falls back on it.
void AdcCommunityEdit_Setup(AdcCommunityEdit* edit, HWND window, int id, const char* text) {
  edit->window = window;
  edit->id = id;
  adc_CopyText(edit->saved, sizeof edit->saved, text);
  HWND control = GetDlgItem(window, id);
  SendMessageW(control, EM_LIMITTEXT, kCommunityChars, 0);
  SendMessageW(control, EM_SETPASSWORDCHAR, '*', 0);
  SetWindowTextA(control, edit->saved);
}

bool AdcCommunityEdit_Update(AdcCommunityEdit* edit, int id) {
  if (edit->window == nullptr || id != edit->id) return false;
  // An emptied name is typed anew in the clear.
  HWND control = GetDlgItem(edit->window, id);
  if (GetWindowTextLengthW(control) == 0) SendMessageW(control, EM_SETPASSWORDCHAR, 0, 0);
  return true;
}

// False means that a character was refused and the starting text was put back; community is then
// not written. An empty edit is accepted and gives an empty community.
bool AdcCommunityEdit_Read(AdcCommunityEdit* edit, char community[33]) {
  char text[kCommunityChars + 2];  // one byte more than a community holds
  GetDlgItemTextA(edit->window, edit->id, text, sizeof text);
  for (const char* p = text; *p; ++p) {
    const auto byte = static_cast<BYTE>(*p);
    // Printable ASCII and the single-byte katakana range. Whether a byte of the upper range leads
    // a double-byte character depends on the system's ANSI code page: in 932 it does not, in 936
    // it does and is refused.
    const bool allowed = (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF);
    if (allowed && !IsDBCSLeadByte(byte)) continue;
    HWND control = GetDlgItem(edit->window, edit->id);
    SetWindowTextA(control, edit->saved);
    // Masks the restored name again, since AdcCommunityEdit_Update may have removed the mask; an
    // empty one stays in the clear for typing.
    if (edit->saved[0] != 0) SendMessageW(control, EM_SETPASSWORDCHAR, '*', 0);
    return false;
  }
  adc_CopyText(community, 33, text);
  return true;
}
