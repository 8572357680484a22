// A device context of the sample model (or one of its variants) made by the
// module's own code, and the escape entry point called as the engine calls
// it, with byte buffers built and read little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "esc.h"
#include "gfx-bodies.h"
#include "machine-fixture.h"

using Bytes = std::vector<BYTE>;

void put16(Bytes& b, size_t at, uint32_t v);
void put32(Bytes& b, size_t at, uint32_t v);
uint32_t get16(const Bytes& b, size_t at);
uint32_t get32(const Bytes& b, size_t at);
// A buffer of size bytes with 16-bit values from offset 0 on.
Bytes words(std::initializer_list<uint32_t> values, size_t size = 0);
// A buffer of 32-bit values.
Bytes dwords(std::initializer_list<uint32_t> values, size_t size = 0);

constexpr ULONG kFail = 0xFFFFFFFFu;
constexpr ULONG neg(int v) { return static_cast<ULONG>(v); }

class EscapeTest : public MachineTest {
 protected:
  void SetUp() override { open(""); }
  void TearDown() override;
  // Makes the context on the sample model, or on the variant of that name.
  void open(const std::string& variant);
  void close();

  PdevContext* ctx() { return reinterpret_cast<PdevContext*>(pdev_); }
  // The escape with an input (empty: none) and an output of out.size()
  // bytes (empty: none).
  ULONG esc(ULONG code, const Bytes& in, Bytes& out);
  ULONG esc(ULONG code, const Bytes& in) {
    Bytes none;
    return esc(code, in, none);
  }
  // The settings as escape 0x5002 gives them.
  Bytes settings();
  void startDocument();
  BOOL endDocument();
  // A setting written through the field map in its own type.
  bool set(DDMID id, long value);
  bool setText(DDMID id, const char16_t* text);
  void enableProtocol();

  HANDLE printer_ = nullptr;
  HDEV device_ = nullptr;
  DHPDEV pdev_ = nullptr;
  SURFOBJ surface_{};
  bool started_ = false;
  DWORD job_ = 0;
};
