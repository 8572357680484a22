// Shared by the field-map tests: the library loaded by file name through the
// platform loader (as the driver loads it), its exports, and zeroed buffers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "fieldmap/fieldmap.h"
#include "machine-fixture.h"
#include "platform/platform.h"

#ifndef DRV_FIELDMAP_FILE
#error "DRV_FIELDMAP_FILE must name the field-map file"
#endif

// Gives each field-map test a freshly loaded library, its ten exports as typed pointers, and
// zeroed buffers to work on. SetUp fills this table, then points record_ at the two buffers, so
// calls that take the record and calls that take raw pointers see the same bytes. Tests prepare
// the buffers with putLe and putWide, call through fm_ or the short wrappers, and check the bytes
// with le and wideAt. A derived fixture that overrides SetUp must call this one first.
struct FieldMapExports {
  HMODULE module = nullptr;
  PFN_dma_GetValue dmaGetValue = nullptr;
  PFN_dma_SetValue dmaSetValue = nullptr;
  PFN_DMA_GetValue getValue = nullptr;
  PFN_DMA_SetValue setValue = nullptr;
  PFN_DMA_GetStringData getString = nullptr;
  PFN_DMA_SetStringData setString = nullptr;
  PFN_DMA_GetLogFontData getFont = nullptr;
  PFN_DMA_SetLogFontData setFont = nullptr;
  PFN_DMA_GetUserSettingInfo getUser = nullptr;
  PFN_DMA_SetUserSettingInfo setUser = nullptr;
};

// One read through dma_GetValue.
struct FmRead {
  // Starts at 0xFFFF, as area does, so a field the call never set stands out.
  WORD rc = 0xFFFF;
  WORD type = 0;
  DWORD size = 0;
  uint64_t value = 0;  // the bytes the call wrote, little-endian
  WORD area = 0xFFFF;
};

class FieldMapTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The empty u"" literal joins with the macro's text to make it UTF-16, so the macro must
    // expand to a plain string literal.
    fm_.module = LoadLibraryW(u"" DRV_FIELDMAP_FILE);
    ASSERT_NE(fm_.module, nullptr) << "cannot load " << DRV_FIELDMAP_FILE;
    bind(fm_.dmaGetValue, "dma_GetValue");
    bind(fm_.dmaSetValue, "dma_SetValue");
    bind(fm_.getValue, "DMA_GetValue");
    bind(fm_.setValue, "DMA_SetValue");
    bind(fm_.getString, "DMA_GetStringData");
    bind(fm_.setString, "DMA_SetStringData");
    bind(fm_.getFont, "DMA_GetLogFontData");
    bind(fm_.setFont, "DMA_SetLogFontData");
    bind(fm_.getUser, "DMA_GetUserSettingInfo");
    bind(fm_.setUser, "DMA_SetUserSettingInfo");
    devmode_.assign(DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES, 0);
    printerData_.assign(DMA_PRINTERDATA_BYTES, 0);
    std::memset(&record_, 0, sizeof record_);
    // These pointers lead into the vectors' storage. A test that resizes either vector must set
    // them again.
    record_.devmode = devmode_.data();
    record_.printerData = printerData_.data();
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed to load the library, hence the null check.
    if (fm_.module != nullptr) FreeLibrary(fm_.module);
    MachineTest::TearDown();
  }

  template <typename F>
  void bind(F& slot, const char* name) {
    slot = fieldmap_ProcAs<F>(GetProcAddress(fm_.module, name));
    // A fatal failure here leaves only bind, so SetUp carries on with the other names; GoogleTest
    // then skips the test body.
    ASSERT_NE(slot, nullptr) << name;
  }

  FmRead read(WORD ddmid, bool withDevmode = true, bool withPrinterData = true) {
    FmRead r;
    std::array<BYTE, 8> buffer{};
    r.rc = fm_.dmaGetValue(ddmid, withDevmode ? devmode_.data() : nullptr,
                           withPrinterData ? printerData_.data() : nullptr, &r.type, &r.size,
                           buffer.data(), &r.area);
    // The buffer starts zeroed, so a value narrower than eight bytes comes out zero-extended:
    // bytes 02 01 read as 0x0102.
    std::memcpy(&r.value, buffer.data(), sizeof r.value);
    return r;
  }
  WORD write(WORD ddmid, WORD type, DWORD size, uint64_t value) {
    return fm_.dmaSetValue(ddmid, devmode_.data(), printerData_.data(), type, size, &value);
  }
  WORD writeText(WORD ddmid, const std::u16string& text, DWORD size) {
    const WCHAR* pointer = text.c_str();
    // Type 6 takes the address of a pointer to the text, not the text itself. The size is passed
    // as given, so it may disagree with the text's length.
    return fm_.dmaSetValue(ddmid, devmode_.data(), printerData_.data(), 6, size, &pointer);
  }

  // Little-endian access to the test's own buffers.
  static DWORD le(const std::vector<BYTE>& b, size_t at, size_t width) {
    DWORD v = 0;
    // Width must be at most 4, since v has 32 bits. An offset outside the buffer throws from at()
    // instead of reading past it.
    for (size_t i = 0; i < width; ++i) v |= static_cast<DWORD>(b.at(at + i)) << (8 * i);
    return v;
  }
  static void putLe(std::vector<BYTE>& b, size_t at, size_t width, DWORD v) {
    for (size_t i = 0; i < width; ++i) b.at(at + i) = static_cast<BYTE>(v >> (8 * i));
  }
  static void putWide(std::vector<BYTE>& b, size_t at, const std::u16string& text, bool nul = true) {
    for (size_t i = 0; i < text.size(); ++i) putLe(b, at + 2 * i, 2, text[i]);
    // Without the NUL, the bytes behind the text keep their old content, which is how tests build
    // unterminated fields.
    if (nul) putLe(b, at + 2 * text.size(), 2, 0);
  }
  static std::u16string wideAt(const std::vector<BYTE>& b, size_t at, size_t maxChars) {
    std::u16string out;
    for (size_t i = 0; i < maxChars; ++i) {
      const auto c = static_cast<char16_t>(le(b, at + 2 * i, 2));
      // Text with no NUL within maxChars comes back at full length, without an error.
      if (c == 0) break;
      out.push_back(c);
    }
    return out;
  }

  FieldMapExports fm_;
  std::vector<BYTE> devmode_;      // DriverDevmode + NonDevBlock
  std::vector<BYTE> printerData_;  // PrinterDataBuffer
  DdmAccessRecord record_{};
};

// NonDevBlock offsets count from the end of the 1568-byte devmode.
constexpr size_t kNonDev = DMA_DEVMODE_BYTES;
