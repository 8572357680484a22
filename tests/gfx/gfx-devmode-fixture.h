// Own devmodes of the sample model: the settings bytes of a device context
// made without a devmode, and numeric settings written into copies of them
// through the field map loaded by name.
#pragma once

#include <vector>

#include "gfx-fixture.h"
#include "pdev.h"

class GfxDevmodeTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ASSERT_TRUE(enableDriver());
    DHPDEV base = enable(nullptr);
    ASSERT_NE(base, nullptr);
    const PdevContext* c = reinterpret_cast<const PdevContext*>(base);
    own_.assign(c->settings, c->settings + PDEV_SETTINGS_BYTES);
    disable(base);
    fieldMap_ = LoadLibraryW(u"c:\\drv\\fieldmap64.dll");
    ASSERT_NE(fieldMap_, nullptr);
  }
  void TearDown() override {
    if (fieldMap_) FreeLibrary(fieldMap_);
    GfxTest::TearDown();
  }

 public:
  // Writes a numeric setting into a devmode through the field map.
  bool set(std::vector<BYTE>& devmode, WORD id, DWORD value) {
    using DmaGet = WORD (*)(WORD, void*, void*, WORD*, DWORD*, void*, WORD*);
    using DmaSet = WORD (*)(WORD, void*, void*, WORD, DWORD, const void*);
    auto get = reinterpret_cast<DmaGet>(reinterpret_cast<void*>(GetProcAddress(fieldMap_, "dma_GetValue")));
    auto put = reinterpret_cast<DmaSet>(reinterpret_cast<void*>(GetProcAddress(fieldMap_, "dma_SetValue")));
    WORD type = 0, area = 0;
    DWORD size = 0;
    BYTE current[8] = {};
    if (!get || !put || get(id, devmode.data(), nullptr, &type, &size, current, &area) != 0) return false;
    return put(id, devmode.data(), nullptr, type, size, &value) == 0;
  }

 protected:
  std::vector<BYTE> own_;
  HMODULE fieldMap_ = nullptr;
};
