// The escape lines of the print host's scripts: DrvEscape with an input
// made of the line's items, the query escape and one chunk of a picture.
#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/pjl.h"
#include "common/session.h"
#include "common/text.h"
#include "hst.h"

namespace {

enum EscapeItemKind { ESC_BYTES, ESC_ZEROS, ESC_LAST, ESC_PRINTERDATA, ESC_SETTINGS, ESC_HEADERS, ESC_OUT };

constexpr long long kItemBytesMax = 1 << 20;
// Items of one line: the input stays far inside what ExtEscape's int sizes hold.
constexpr size_t kItemsMax = 64;
constexpr size_t kSettingsBytes = 5456;
constexpr DWORD kDefaultOutput = 64;

using EscapeFn = ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

int local_HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One prepared job header for the document, as the user-interface module
// builds it for escape 0x5025; empty when it cannot be built.
std::vector<BYTE> local_HeaderBlock(const HostPlayer* player) {
  std::vector<BYTE> out;
  if (!fmap_Load(mod_GetInstance())) {
    fmap_Release();  // a failed first load leaves its reference
    return out;
  }
  DdmSession* session = ddm_OpenSession(player->printer);
  if (!session) {
    fmap_Release();
    return out;
  }
  // The full settings the context gave through escape 0x5002, else the job
  // devmode in a buffer of the full settings' size.
  std::vector<BYTE> devmode(kSettingsBytes, 0);
  if (player->lastOutput.size() == kSettingsBytes) devmode = player->lastOutput;
  else std::copy_n(player->devmode.begin(), std::min(player->devmode.size(), kSettingsBytes), devmode.begin());
  std::vector<BYTE> printerData(player->printerData);
  PjlJobContext job{};
  job.devmode = reinterpret_cast<DriverDevmode*>(devmode.data());
  job.printerData = reinterpret_cast<PrinterDataBuffer*>(printerData.data());
  job.documentName = player->documentName.c_str();
  job.printer = player->printer;
  job.ownerLines = 1;
  DWORD size = 0;
  int result = 0;
  BYTE* block = pjl_BuildHeaderBlock(&session->main, &session->linked, &job, 1, nullptr, &size, &result);
  if (block) {
    out.assign(block, block + size);
    cmn_SafeGlobalFree(reinterpret_cast<HGLOBAL>(block));
  } else {
    std::fprintf(stderr, "prnhost: the job header block could not be built (%d)\n", result);
  }
  ddm_CloseSession(session);
  fmap_Release();
  return out;
}

// What an escape's answer means: 0 and -1 are the failures.
std::string local_EscapeResult(LONG result) {
  if (result == 0) return "0 (not supported or failed)";
  if (result < 0) return std::to_string(result) + " (error)";
  return std::to_string(result);
}

// The escape on the surface, or through the device context as an
// application sends it (the system tells the configuration module first).
HostStep local_Escape(HostPlayer* player, const std::string& code, ULONG value, const std::vector<BYTE>& input,
                      DWORD outputSize) {
  std::vector<BYTE> in(input);
  std::vector<BYTE> output(outputSize, 0);
  LONG result = 0;
  if (!player->direct) {
    result = ExtEscape(player->dc, static_cast<int>(value), static_cast<int>(in.size()),
                       in.empty() ? nullptr : reinterpret_cast<LPCSTR>(in.data()), static_cast<int>(output.size()),
                       output.empty() ? nullptr : reinterpret_cast<LPSTR>(output.data()));
  } else if (auto f = hst_Fn<EscapeFn>(player, INDEX_DrvEscape)) {
    result = static_cast<LONG>(f(player->target, value, static_cast<ULONG>(in.size()), in.empty() ? nullptr : in.data(),
                                 static_cast<ULONG>(output.size()), output.empty() ? nullptr : output.data()));
  }
  if (!output.empty()) player->lastOutput = output;
  hst_Result(player, (player->direct ? "DrvEscape " : "ExtEscape ") + code, local_EscapeResult(result));
  return HST_GO;
}

}  // namespace

bool hst_ReadEscapeItems(std::span<const std::string> words, std::vector<HostItem>* items, std::string* why) {
  if (words.size() > kItemsMax) {
    *why = "more than " + std::to_string(kItemsMax) + " items";
    return false;
  }
  for (const std::string& word : words) {
    HostItem item;
    if (word == "last") {
      item.kind = ESC_LAST;
    } else if (word == "printerdata") {
      item.kind = ESC_PRINTERDATA;
    } else if (word == "settings") {
      item.kind = ESC_SETTINGS;
    } else if (word == "headers") {
      item.kind = ESC_HEADERS;
    } else if (word.rfind("zeros=", 0) == 0 || word.rfind("out=", 0) == 0) {
      const bool zeros = word[0] == 'z';
      item.kind = zeros ? ESC_ZEROS : ESC_OUT;
      if (!hst_ParseNumber(word.substr(zeros ? 6 : 4), 0, kItemBytesMax, true, &item.value)) {
        *why = "\"" + word + "\" needs a count in 0.." + std::to_string(kItemBytesMax);
        return false;
      }
    } else {
      item.kind = ESC_BYTES;
      bool hex = word.size() % 2 == 0;
      for (size_t i = 0; hex && i < word.size(); i += 2) {
        const int high = local_HexDigit(word[i]), low = local_HexDigit(word[i + 1]);
        hex = high >= 0 && low >= 0;
        item.bytes.push_back(static_cast<BYTE>(high << 4 | low));
      }
      if (!hex) {
        *why = "\"" + word + "\" is neither bytes in hex (two digits each) nor a known item";
        return false;
      }
    }
    items->push_back(std::move(item));
  }
  return true;
}

HostStep hst_PlayEscape(HostPlayer* player, const HostLine& line) {
  std::vector<BYTE> input;
  DWORD outputSize = kDefaultOutput;
  for (const HostItem& item : line.items) {
    switch (item.kind) {
      case ESC_BYTES: input.insert(input.end(), item.bytes.begin(), item.bytes.end()); break;
      case ESC_ZEROS: input.resize(input.size() + static_cast<size_t>(item.value), 0); break;
      case ESC_LAST: input.insert(input.end(), player->lastOutput.begin(), player->lastOutput.end()); break;
      case ESC_PRINTERDATA: input.insert(input.end(), player->printerData.begin(), player->printerData.end()); break;
      case ESC_SETTINGS: {
        // The devmode lines changed the public part in the devmode only.
        std::vector<BYTE> full(player->settings);
        full.resize(kSettingsBytes, 0);
        std::copy(player->devmode.begin(), player->devmode.end(), full.begin());
        input.insert(input.end(), full.begin(), full.end());
        break;
      }
      case ESC_HEADERS: {
        // The prepared job header the user-interface module sends: one
        // header for this document, written by the common header writer.
        const std::vector<BYTE> block = local_HeaderBlock(player);
        input.insert(input.end(), block.begin(), block.end());
        break;
      }
      case ESC_OUT: outputSize = static_cast<DWORD>(item.value); break;
    }
  }
  // The code as the script wrote it (0x5020 stays 0x5020).
  return local_Escape(player, line.values[0].text, static_cast<ULONG>(line.values[0].number), input, outputSize);
}

HostStep hst_PlayEscape4209(HostPlayer* player, const HostLine& line) {
  std::vector<BYTE> input(8, 0);
  cmn_PutLE32(input, 0, 8);
  cmn_PutLE16(input, 4, static_cast<WORD>(line.values[0].number));
  cmn_PutLE16(input, 6, static_cast<WORD>(line.values[1].number));
  return local_Escape(player, "4209", 4209, input, kDefaultOutput);
}

// One chunk of a JPEG picture: TOTAL bytes in all, this chunk at OFFSET with
// LENGTH bytes, sequence id SEQ. The buffer: the chunk header (32 bytes), the
// picture description (32), its bitmap header (40), then the chunk's bytes.
HostStep hst_PlayEscape4210(HostPlayer* player, const HostLine& line) {
  const DWORD total = static_cast<DWORD>(line.values[0].number);
  const DWORD offset = static_cast<DWORD>(line.values[1].number);
  const DWORD length = static_cast<DWORD>(line.values[2].number);  // at most 1 MiB: the reader checked it
  const WORD sequence = static_cast<WORD>(line.values[3].number);
  constexpr DWORD kDescription = 32, kBitmapInfo = 64, kData = 104;
  std::vector<BYTE> input(size_t{kData} + length, 0);
  cmn_PutLE32(input, 0, static_cast<DWORD>(input.size()));
  cmn_PutLE32(input, 8, kDescription);
  cmn_PutLE32(input, 12, total);
  cmn_PutLE32(input, 16, offset);
  cmn_PutLE32(input, 20, length);
  cmn_PutLE16(input, 24, sequence);
  cmn_PutLE16(input, 26, 0);  // rotation
  cmn_PutLE32(input, 28, 0);  // no clip of its own
  cmn_PutLE16(input, kDescription + 4, 300);  // destination x, y
  cmn_PutLE16(input, kDescription + 6, 2000);
  cmn_PutLE16(input, kDescription + 16, 64);  // image width, height
  cmn_PutLE16(input, kDescription + 18, 48);
  cmn_PutLE32(input, kDescription + 20, kData);
  cmn_PutLE32(input, kDescription + 24, kBitmapInfo);
  cmn_PutLE32(input, kDescription + 28, 0x00CC0020);
  cmn_PutLE32(input, kBitmapInfo, 40);
  cmn_PutLE32(input, kBitmapInfo + 4, 64);
  cmn_PutLE32(input, kBitmapInfo + 8, 48);
  cmn_PutLE16(input, kBitmapInfo + 12, 1);
  cmn_PutLE16(input, kBitmapInfo + 14, 24);
  cmn_PutLE32(input, kBitmapInfo + 16, 4);  // JPEG
  for (DWORD i = 0; i < length; ++i) input[kData + i] = static_cast<BYTE>(offset + i);
  if (offset == 0 && length >= 2) {
    input[kData] = 0xFF;
    input[kData + 1] = 0xD8;
  }
  return local_Escape(player, "4210", 4210, input, kDefaultOutput);
}
