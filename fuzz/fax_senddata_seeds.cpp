// Writes the seeds of the fax send-data fuzz target into a folder: send data
// as the user-interface module stores it, with 0 to 3 destinations, each
// once empty and once filled in. A seed is the bytes after the tag, as the
// target takes its input.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/fax.h"
#include "fax-senddata.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fax_senddata_seeds FOLDER\n");
    return 2;
  }
  for (size_t count = 0; count <= 3; ++count) {
    for (bool filled : {false, true}) {
      std::vector<TestRecipient> recipients(count);
      for (size_t i = 0; filled && i < count; ++i) {
        recipients[i].addressKind = static_cast<WORD>(i == 2 ? 1 : 0);
        recipients[i].number = u"0123-45678" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        recipients[i].name = u"Recipient " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        recipients[i].company = u"Company";
      }
      const std::vector<BYTE> data =
          test_SendData(recipients, filled ? u"Quarterly figures" : u"", filled ? u"Please find attached." : u"");
      const std::string path = std::string(argv[1]) + "/senddata-" + std::to_string(count) +
                               (filled ? "-filled" : "-empty") + ".bin";
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(data.data()) + FAX_COUNT_OFFSET,
                static_cast<std::streamsize>(data.size() - FAX_COUNT_OFFSET));
      if (!out) return 1;
    }
  }
  return 0;
}
