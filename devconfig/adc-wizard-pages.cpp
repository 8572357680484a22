// The wizard's pages: the search method with the community (and its
// search details dialog), the printers a search found, and an address
// typed by the user. A printer is selected only by a retrieve that worked.
#include <cstring>
#include <initializer_list>

#include "adc-local.h"

namespace {

// Controls of the pages and of the search details dialog.
enum : int {
  // These ids must match the dialog templates. kIdBroadcast to kIdSpecify and kIdTcpIp to kIdIpx
  // are also used as ranges by CheckRadioButton, so no other control may be numbered in between.
  kIdDetails = 3201,
  kIdBroadcast = 3202,
  kIdSpecify = 3203,
  kIdTcpIp = 3204,
  kIdIpx = 3205,
  kIdOwnBroadcast = 3206,
  kIdIpv4 = 3301,
  kIdIpxNetwork = 3305,
  kIdCommunityText = 3307,
  kIdCommunityLabel = 3308,
  kIdCommunity = 3309,
  kIdFound = 3401,
};

// The limited broadcast address, searched when the user has given no broadcast address of his own.
constexpr char kAnyIpv4[] = "255.255.255.255";
// The IPX counterpart: network 0 is the local network, and a node of all F addresses every station
// on it.
constexpr char kAnyIpx[] = "00000000:FFFFFFFFFFFF";
// In dialog units, not pixels, as LB_SETTABSTOPS expects.
constexpr int kFoundTabStop = 60;
constexpr int kLineBytes = 1024;

AdcDevice* local_Device(const AdcWizardPage* page) { return page->wizard->device; }

void local_Warning(const AdcWizardPage* page, UINT textId) {
  AdcResourceSet_Warning(&page->resources, page->window, textId, MB_SETFOREGROUND | MB_ICONWARNING);
}

void local_Enable(HWND window, int id, bool enable) { EnableWindow(GetDlgItem(window, id), enable ? TRUE : FALSE); }

bool local_Checked(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }

// Takes a protocol away that the machine does not have: its button is
// disabled and cleared.
void local_Unavailable(HWND window, const AdcWizard* wizard) {
  if (!wizard->ipAvailable) {
    local_Enable(window, kIdTcpIp, false);
    CheckDlgButton(window, kIdTcpIp, BST_UNCHECKED);
  }
  if (!wizard->ipxAvailable) {
    local_Enable(window, kIdIpx, false);
    CheckDlgButton(window, kIdIpx, BST_UNCHECKED);
  }
}

// ---------------------------------------------------------------- details

struct AdcDetailsDialog {
  AdcDialog dialog;  // first: the dialog procedure's object
  AdcWizard* wizard;
  AdcIpv4Edit ipv4;
};

AdcDetailsDialog* local_Details(AdcDialog* dialog) { return reinterpret_cast<AdcDetailsDialog*>(dialog); }

// The broadcast address is the user's only for TCP/IP with the box ticked.
void local_DetailsRule(AdcDetailsDialog* details) {
  HWND window = details->dialog.window;
  const bool ip = local_Checked(window, kIdTcpIp);
  // Only the enabling changes, the tick stays. A user who switches to IPX and back finds the box
  // as it was.
  local_Enable(window, kIdOwnBroadcast, ip);
  AdcIpv4Edit_Enable(&details->ipv4, ip && local_Checked(window, kIdOwnBroadcast));
}

INT_PTR local_DetailsInit(AdcDialog* dialog) {
  AdcDetailsDialog* details = local_Details(dialog);
  const AdcDevice* device = details->wizard->device;
  HWND window = dialog->window;
  CheckDlgButton(window, device->searchProtocol == DVQ_PROTOCOL_IP ? kIdTcpIp : kIdIpx, BST_CHECKED);
  CheckDlgButton(window, kIdOwnBroadcast, device->broadcastSpecified ? BST_CHECKED : BST_UNCHECKED);
  AdcIpv4Edit_Setup(&details->ipv4, window, kIdIpv4, device->broadcastAddress);
  // Comes after the buttons are set from the device and before the rule, so that the rule reads
  // the final state of the buttons.
  local_Unavailable(window, details->wizard);
  local_DetailsRule(details);
  return TRUE;
}

INT_PTR local_DetailsCommand(AdcDialog* dialog, int id, int code) {
  AdcDetailsDialog* details = local_Details(dialog);
  HWND window = dialog->window;
  // Updates of edit controls go to the address edit, which tells by the id whether the control is
  // one of its own.
  if (code == EN_UPDATE) return AdcIpv4Edit_Update(&details->ipv4, id) ? TRUE : FALSE;
  switch (id) {
    case kIdTcpIp:
    case kIdIpx:
    case kIdOwnBroadcast:
      if (code == BN_CLICKED) local_DetailsRule(details);
      return TRUE;
    case IDOK: {
      AdcDevice* device = details->wizard->device;
      // The device is changed only on OK; Cancel leaves the earlier search settings. Anything but
      // a checked TCP/IP button counts as IPX.
      device->searchProtocol = local_Checked(window, kIdTcpIp) ? DVQ_PROTOCOL_IP : DVQ_PROTOCOL_IPX;
      char address[32];
      // An address that cannot be read leaves the stored one in place.
      if (AdcIpv4Edit_Read(&details->ipv4, address, sizeof address))
        adc_CopyText(device->broadcastAddress, sizeof device->broadcastAddress, address);
      device->broadcastSpecified = local_Checked(window, kIdOwnBroadcast) ? TRUE : FALSE;
      EndDialog(window, IDOK);
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(window, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

constexpr AdcDialogHandlers kDetailsHandlers = {nullptr, local_DetailsInit, local_DetailsCommand, nullptr, nullptr};

void local_ShowDetails(AdcWizardPage* page) {
  AdcDetailsDialog* details = adc_New<AdcDetailsDialog>();
  if (details == nullptr) {
    AdcDevice_Error(local_Device(page), page->window, ADC_IDS_NO_MEMORY, 0);
    return;
  }
  details->dialog.handlers = &kDetailsHandlers;
  details->wizard = page->wizard;
  // The call is modal, so the object can be freed right after it. -1 cannot be confused with IDOK
  // or IDCANCEL, and both of those need nothing more here.
  if (AdcResourceSet_ShowDialog(&page->resources, ADC_IDD_DETAILS, page->window, &details->dialog) == -1)
    AdcDevice_Error(local_Device(page), page->window, ADC_IDS_INTERNAL, AdcResourceSet_RtlFlags(&page->resources));
  adc_Free(details);
}

// ---------------------------------------------------------------- method

void local_MethodInit(AdcWizardPage* page) {
  const AdcDevice* device = local_Device(page);
  HWND window = page->window;
  // The community edit is set up only under this condition. local_MethodNext tests the same flag
  // before it reads the edit, so the two must stay in step.
  if (device->communityGiven) {
    AdcCommunityEdit_Setup(&page->community, window, kIdCommunity, device->communityInUse);
  } else {
    for (int id : {kIdCommunity, kIdCommunityText, kIdCommunityLabel}) ShowWindow(GetDlgItem(window, id), SW_HIDE);
  }
  // The button checked here and the nextId set below belong together: Next follows nextId and does
  // not look at the buttons.
  CheckRadioButton(window, kIdBroadcast, kIdSpecify, kIdBroadcast);
  page->nextId = ADC_IDD_FOUND;
}

// A click on a radio button only records the page to go to. The move is made when the sheet sends
// PSN_WIZNEXT and local_Notify passes nextId to AdcWizard_GoTo.
INT_PTR local_MethodCommand(AdcWizardPage* page, int id, int code) {
  if (code == EN_UPDATE) return AdcCommunityEdit_Update(&page->community, id) ? TRUE : FALSE;
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kIdBroadcast: page->nextId = ADC_IDD_FOUND; return TRUE;
    case kIdSpecify: page->nextId = ADC_IDD_ADDRESS; return TRUE;
    case kIdDetails: local_ShowDetails(page); return TRUE;
    default: return FALSE;
  }
}

// False makes local_Notify answer -1, which keeps the wizard on this page.
bool local_MethodNext(AdcWizardPage* page) {
  AdcDevice* device = local_Device(page);
  if (!device->communityGiven) return true;
  // Room for 32 characters and the terminator.
  char community[33];
  if (!AdcCommunityEdit_Read(&page->community, community)) {
    local_Warning(page, ADC_IDS_BAD_COMMUNITY);
    SetFocus(GetDlgItem(page->window, kIdCommunity));
    return false;
  }
  // AdcProgress_Create copies this field into each new progress, so the searches and retrieves
  // that follow use the community typed here.
  adc_CopyText(device->communityInUse, sizeof device->communityInUse, community);
  return true;
}

// ---------------------------------------------------------------- found

LRESULT local_FoundActivate(AdcWizardPage* page) {
  // Runs on every PSN_SETACTIVE, so going back and then Next again searches anew. The search is
  // modal and fills the list while this notification is still being handled.
  const AdcDevice* device = local_Device(page);
  HWND list = GetDlgItem(page->window, kIdFound);
  // The list may still hold the printers of an earlier search.
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  int stop = kFoundTabStop;
  SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  const int protocol = device->searchProtocol;
  // IPX has a single address to search. For TCP/IP the user's broadcast address counts only if it
  // was switched on in the details, else the general one is taken.
  const char* address = protocol != DVQ_PROTOCOL_IP ? kAnyIpx : device->broadcastSpecified ? device->broadcastAddress
                                                                                            : kAnyIpv4;
  char copy[32];
  adc_CopyText(copy, sizeof copy, address);
  // False covers a cancel and a time-out as well as a search that found nothing.
  if (!AdcDevice_RunSearch(local_Device(page), page->window, copy, protocol, list)) {
    // Back to the method: the user may search otherwise.
    return AdcWizard_GoTo(page->wizard, page->previousId);
  }
  // The first printer is preselected, so Finish has a choice without a click.
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  return 0;
}

bool local_FoundFinish(AdcWizardPage* page) {
  HWND list = GetDlgItem(page->window, kIdFound);
  const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // LB_ERR is negative, so the one length test below catches a missing selection as well as a
  // failed query.
  const LRESULT length = selected == LB_ERR ? LB_ERR : SendMessageA(list, LB_GETTEXTLEN, selected, 0);
  // Half the buffer is the limit, so a text fits even if every character takes two bytes: 511
  // characters need at most 1022 bytes and a terminator, and 512 are refused.
  if (length < 0 || length >= kLineBytes / 2) {
    local_Warning(page, ADC_IDS_NO_SELECTION);
    return false;
  }
  char line[kLineBytes] = {};
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(line));
  // The address is the part before the first tab; a line without a tab is taken whole.
  if (char* tab = std::strchr(line, '\t')) *tab = 0;
  // The protocol comes from the entry itself, not from the device's present search setting.
  const int protocol = static_cast<int>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
  char address[ADC_PORT_ADDRESS_BYTES];
  adc_CopyText(address, sizeof address, line);
  // A positive message id is the text warned with when the printer does not answer. The false that
  // results keeps the wizard open for another choice.
  return AdcDevice_RunRetrieve(local_Device(page), page->window, address, protocol, ADC_IDS_LIST_FAILED);
}

// ---------------------------------------------------------------- address

// The chosen protocol's edits take the address, the other's rest.
void local_AddressRule(AdcWizardPage* page) {
  // Both the initialisation and a click end here, so the radio buttons and the enabled edits
  // always follow page->protocol, which local_AddressFinish reads too.
  const bool ip = page->protocol == DVQ_PROTOCOL_IP;
  CheckRadioButton(page->window, kIdTcpIp, kIdIpx, ip ? kIdTcpIp : kIdIpx);
  AdcIpv4Edit_Enable(&page->ipv4, ip);
  AdcIpxEdit_Enable(&page->ipx, !ip);
}

void local_AddressInit(AdcWizardPage* page) {
  const AdcWizard* wizard = page->wizard;
  HWND window = page->window;
  page->protocol = wizard->ipAvailable ? DVQ_PROTOCOL_IP : DVQ_PROTOCOL_IPX;
  AdcIpv4Edit_Setup(&page->ipv4, window, kIdIpv4, nullptr);
  AdcIpxEdit_Setup(&page->ipx, window, kIdIpxNetwork);
  // The edits are set up by now, which the rule below needs, since it enables one and disables the
  // other.
  local_Unavailable(window, wizard);
  local_AddressRule(page);
}

INT_PTR local_AddressCommand(AdcWizardPage* page, int id, int code) {
  // Both address edits are on the page, so the id is offered to the IPv4 edit first and to the IPX
  // edit only if that one does not take it.
  if (code == EN_UPDATE) return AdcIpv4Edit_Update(&page->ipv4, id) || AdcIpxEdit_Update(&page->ipx, id);
  if (code != BN_CLICKED || (id != kIdTcpIp && id != kIdIpx)) return FALSE;
  page->protocol = id == kIdTcpIp ? DVQ_PROTOCOL_IP : DVQ_PROTOCOL_IPX;
  local_AddressRule(page);
  return TRUE;
}

bool local_AddressFinish(AdcWizardPage* page) {
  char address[ADC_PORT_ADDRESS_BYTES];
  const bool ip = page->protocol == DVQ_PROTOCOL_IP;
  // Only the edit of the chosen protocol is read; what stands in the other does not matter.
  const bool read = ip ? AdcIpv4Edit_Read(&page->ipv4, address, sizeof address)
                       : AdcIpxEdit_Read(&page->ipx, address, sizeof address);
  if (!read) {
    // A bad address and a failed retrieve both go on to the focus move below. Only success returns
    // before it.
    local_Warning(page, ADC_IDS_BAD_ADDRESS);
  } else if (AdcDevice_RunRetrieve(local_Device(page), page->window, address, page->protocol,
                                   ADC_IDS_ADDRESS_FAILED)) {
    return true;
  }
  // The focus leaves the Finish button, as a TAB key would move it.
  HWND sheet = GetParent(page->window);
  // The keys are posted, not sent, so the sheet handles them after this notification has been
  // answered.
  PostMessageW(sheet, WM_KEYDOWN, VK_TAB, 1);
  // A key-up message carries repeat count 1 with bits 30 and 31 set, for a key that was down and
  // is now released.
  PostMessageW(sheet, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC0000001u));
  return false;
}

}  // namespace

// AdcWizard_Run builds the pages in this order and starts with the first. Found and address are
// alternatives, so both are last pages with a Finish button and lead back to the method. The
// method's next page is only a start value that its radio buttons replace. An id of 0 means no
// page that way, and a null handler leaves local_Notify and the others to their default. If one
// template is missing, the wizard is not shown at all.
const AdcPageKind kAdcPageKinds[3] = {
    {ADC_IDD_METHOD, ADC_PAGE_FIRST, 0, ADC_IDD_FOUND, local_MethodInit, local_MethodCommand, nullptr, local_MethodNext,
     nullptr},
    {ADC_IDD_FOUND, ADC_PAGE_LAST, ADC_IDD_METHOD, 0, nullptr, nullptr, local_FoundActivate, nullptr, local_FoundFinish},
    {ADC_IDD_ADDRESS, ADC_PAGE_LAST, ADC_IDD_METHOD, 0, local_AddressInit, local_AddressCommand, nullptr, nullptr,
     local_AddressFinish},
};
