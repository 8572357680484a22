// Which window hosts a sheet: an application's print dialog, the user's
// Printing Preferences (by the sheet's title: the module's own text, the
// system's titles in many languages, the title the system's print dialogs
// library holds) or another shell window, whose sheet sets the printer's
// defaults.
#include <array>
#include <string_view>

#include "common/devmode.h"
#include "common/module.h"
#include "ui.h"

namespace {

constexpr int kTitleChars = 260;
constexpr UINT kOwnTitle = 751;
constexpr UINT kPrintUiTitle = 15380;
constexpr SHORT kModeUserBit = 0x10;
constexpr const WCHAR* kPrintUi = u"printui.dll";
constexpr const WCHAR* kShellModule = u"SHELL32";

}  // namespace

// The titles of the system's Printing Preferences window, in the order they
// are compared.
constexpr std::array<const WCHAR*, UI_PREFERENCES_TITLES> PrintingPreferencesTitles = {
    u"\u5370\u5237\u8A2D\u5B9A",  // 印刷設定
    u"Printing Preferences",  // Printing Preferences
    u"\u6253\u5370\u9996\u9009\u9879",  // 打印首选项
    u"\u5217\u5370\u559C\u597D\u8A2D\u5B9A",  // 列印喜好設定
    u"\uC778\uC1C4 \uAE30\uBCF8 \uC124\uC815",  // 인쇄 기본 설정
    u"Voorkeursinstellingen",  // Voorkeursinstellingen
    u"Options d'impression",  // Options d'impression
    u"Druckeinstellungen",  // Druckeinstellungen
    u"Preferenze stampa",  // Preferenze stampa
    u"Prefer\u00EAncias de impress\u00E3o",  // Preferências de impressão
    u"Preferencias de impresi\u00F3n",  // Preferencias de impresión
    u"utskriftsinst\u00E4llningar",  // utskriftsinställningar
    u"Utskriftsinnstillinger",  // Utskriftsinnstillinger
    u"Udskriftsindstillinger",  // Udskriftsindstillinger
    u"Tulostusm\u00E4\u00E4ritykset",  // Tulostusmääritykset
    u"\u041D\u0430\u0441\u0442\u0440\u043E\u0439\u043A\u0430 \u043F\u0435\u0447\u0430\u0442\u0438",  // Настройка печати
    u"Preferencje drukowania",  // Preferencje drukowania
    u"nyomtat\u00E1si be\u00E1ll\u00EDt\u00E1sai",  // nyomtatási beállításai
    u"Preferin\u0163e imprimare",  // Preferinţe imprimare
    u"P\u0159edvolby tisku",  // Předvolby tisku
    u"\u03A0\u03C1\u03BF\u03C4\u03B9\u03BC\u03AE\u03C3\u03B5\u03B9\u03C2 \u03B5\u03BA\u03C4\u03CD\u03C0\u03C9\u03C3\u03B7\u03C2",  // Προτιμήσεις εκτύπωσης
    u"Yazd\u0131rma Tercihleri",  // Yazdırma Tercihleri
    u"\u062A\u0641\u0636\u064A\u0644\u0627\u062A \u0627\u0644\u0637\u0628\u0627\u0639\u0629",  // تفضيلات الطباعة
    u"\u05D4\u05E2\u05D3\u05E4\u05D5\u05EA \u05D4\u05D3\u05E4\u05E1\u05D4",  // העדפות הדפסה
    u"Nyomtat\u00E1si be\u00E1ll\u00EDt\u00E1sok",  // Nyomtatási beállítások
    u"\u200F\u200F\u0627\u0646\u062E\u0641\u0627\u0636 \u0645\u0633\u062D\u0648\u0642 \u0627\u0644\u062D\u0628\u0631",  // <RLM><RLM>انخفاض مسحوق الحبر
    u"Pr\u00E9f\u00E9rences de l'impression",  // Préférences de l'impression
    u"Utskriftsinst\u00E4llningar f\u00F6r",  // Utskriftsinställningar för
    u"utskriftsinnstillinger",  // utskriftsinnstillinger
    u"\u041D\u0430\u0441\u0442\u0440\u043E\u0439\u043A\u0438 \u0434\u0440\u0443\u043A\u0443",  // Настройки друку
};

BOOL ui_TitleContains(const WCHAR* title, const WCHAR* pattern, const WCHAR* printerName) {
  if (!title || !pattern || !pattern[0]) return FALSE;
  const std::u16string_view text(title), key(pattern);
  const size_t first = text.find(key);
  if (first == std::u16string_view::npos) return FALSE;
  // A printer named like the title's phrase puts the phrase there once itself.
  if (printerName && std::u16string_view(printerName).find(key) != std::u16string_view::npos)
    return text.find(key, first + key.size()) != std::u16string_view::npos;
  return TRUE;
}

int ui_LoadPrintUiTitle(WCHAR* buffer, int length) {
  if (!buffer || length <= 0) return 0;
  buffer[0] = 0;
  WCHAR path[2 * MAX_PATH] = {};
  WCHAR language[16] = {};
  DWORD bytes = sizeof language - sizeof(WCHAR);
  DWORD type = 0;
  HKEY key = nullptr;
  bool mui = false;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    if (RegQueryValueExW(key, u"MultiUILanguageID", nullptr, &type, reinterpret_cast<BYTE*>(language), &bytes) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      // Up to four hexadecimal digits name the language folder.
      unsigned id = 0;
      int digits = 0;
      for (const WCHAR* c = language; *c && digits <= 4; ++c, ++digits) {
        const int d = (*c >= u'0' && *c <= u'9')   ? *c - u'0'
                      : (*c >= u'a' && *c <= u'f') ? *c - u'a' + 10
                      : (*c >= u'A' && *c <= u'F') ? *c - u'A' + 10
                                                   : -1;
        if (d < 0) {
          digits = 5;
          break;
        }
        id = id * 16 + static_cast<unsigned>(d);
      }
      mui = digits >= 1 && digits <= 4;
      if (mui) {
        WCHAR windows[MAX_PATH] = {};
        WCHAR name[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        wsprintfW(name, u"%s.mui", kPrintUi);
        wsprintfW(path, u"%s\\MUI\\Fallback\\%04x\\%s", windows, id, name);
      }
    }
    RegCloseKey(key);
  }
  if (!mui) {
    WCHAR system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    wsprintfW(path, u"%s\\%s", system, kPrintUi);
  }
  HMODULE library = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!library) return 0;
  const int copied = LoadStringW(library, kPrintUiTitle, buffer, length);
  FreeLibrary(library);
  return copied > 0 ? 1 : 0;
}

SHORT ui_IsPrintingPreferencesHost(HWND window, const WCHAR* printerName, SHORT sheetMode) {
  if (!window) return UI_HOST_APPLICATION;
  // The title of the highest window below the top-level one.
  WCHAR title[kTitleChars + 1] = {};
  HWND top = window;
  for (HWND parent = GetParent(top); parent; parent = GetParent(top)) {
    GetWindowTextW(top, title, kTitleChars);
    top = parent;
  }
  if (dm_IsWinXPOrLater()) {
    if (!(sheetMode & kModeUserBit)) return UI_HOST_APPLICATION;
  } else {
    // Before XP only the shell's own windows host the preferences.
    WCHAR file[MAX_PATH] = {};
    auto instance = reinterpret_cast<HMODULE>(GetWindowLongPtrW(top, GWLP_HINSTANCE));
    if (!instance || !GetModuleFileNameW(instance, file, MAX_PATH)) return UI_HOST_APPLICATION;
    std::u16string_view name(file);
    const size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos) name.remove_prefix(slash + 1);
    const size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string_view::npos) name = name.substr(0, dot);
    if (name != kShellModule) return UI_HOST_APPLICATION;
  }
  WCHAR pattern[kTitleChars + 1] = {};
  HMODULE resources = cmn_GetResourceModule();
  if (resources && LoadStringW(resources, kOwnTitle, pattern, kTitleChars) > 0 &&
      ui_TitleContains(title, pattern, printerName))
    return UI_HOST_OWN_TITLE;
  for (const WCHAR* known : PrintingPreferencesTitles) {
    if (ui_TitleContains(title, known, printerName)) return UI_HOST_KNOWN_TITLE;
  }
  if (ui_LoadPrintUiTitle(pattern, kTitleChars) && ui_TitleContains(title, pattern, printerName))
    return UI_HOST_SYSTEM_TITLE;
  return UI_HOST_SHELL;
}
