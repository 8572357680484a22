/*
 * Turns what the spooler and the module's log hold into plain strings and records that tests can
 * compare. The printer data comes as one text dump, from which the value names are cut, and the
 * forms come from their own enumeration. Nothing is cached, so each call shows the state at that
 * moment.
 */
#include "entry-fixture.h"

#include <ostream>
#include <sstream>

std::ostream& operator<<(std::ostream& out, const FormRecord& form) {
  std::string name;
  // Characters outside ASCII print as a question mark, so two names that differ there look alike
  // in a failure message.
  for (char16_t c : form.name) name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out << name << " flags " << form.flags << " " << form.cx << "x" << form.cy << " [" << form.left << ","
             << form.top << "," << form.right << "," << form.bottom << "]";
}

std::string UiEntryTest::printerData(const char16_t* printer) const {
  const DWORD size = plat_SpoolerDumpPrinterData(printer, nullptr, 0);
  std::string text(size, '\0');
  plat_SpoolerDumpPrinterData(printer, text.data(), size);
  // The reported size counts the terminating null, which must not stay in the string.
  if (!text.empty()) text.pop_back();
  return text;
}

std::vector<std::string> UiEntryTest::valueNames(const char16_t* printer) const {
  std::vector<std::string> names;
  std::istringstream in(printerData(printer));
  for (std::string line; std::getline(in, line);) names.push_back(line.substr(0, line.find(' ')));
  return names;
}

std::vector<FormRecord> UiEntryTest::userForms() const {
  std::vector<FormRecord> out;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, nullptr)) return out;
  DWORD needed = 0, count = 0;
  EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count)) {
    for (DWORD i = 0; i < count; ++i) {
      FORM_INFO_1W form;
      // The copied pName still points into buffer, so the record has to take its own copy of the
      // name before buffer goes.
      memcpy(&form, buffer.data() + i * sizeof form, sizeof form);
      if (form.Flags & FORM_BUILTIN) continue;
      out.push_back(FormRecord{form.pName, form.Flags, form.Size.cx, form.Size.cy, form.ImageableArea.left,
                               form.ImageableArea.top, form.ImageableArea.right, form.ImageableArea.bottom});
    }
  }
  ClosePrinter(printer);
  return out;
}

std::string UiEntryTest::trace() const {
  return test_ReadHostFile(rootPath("c/DEBUG_LOG/WIN2000/DDI_PRNUI_TRACE_LOG.txt"));
}

void UiEntryTest::clearTrace() const { std::remove(rootPath("c/DEBUG_LOG/WIN2000/DDI_PRNUI_TRACE_LOG.txt").c_str()); }
