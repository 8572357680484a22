// A device context of the sample model with its job objects made by the
// module's own code and a page body open; its output stream records the
// page commands into a real output file under the machine root. Bitmaps,
// translations, brushes and clips come from the engine stand-in.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "hbif.h"
#include "machine-fixture.h"
#include "pdev.h"
#include "platform/gdi-builders.h"
#include "sample-context.h"

struct BitmapDeleter {
  void operator()(SURFOBJ* s) const { plat_FreeBitmap(s); }
};
struct XlateDeleter {
  void operator()(XLATEOBJ* x) const { plat_FreeXlate(x); }
};
struct BrushDeleter {
  void operator()(BRUSHOBJ* b) const { plat_FreeBrush(b); }
};
struct ClipDeleter {
  void operator()(CLIPOBJ* c) const { plat_FreeClip(c); }
};
using BitmapPtr = std::unique_ptr<SURFOBJ, BitmapDeleter>;
using XlatePtr = std::unique_ptr<XLATEOBJ, XlateDeleter>;
using BrushPtr = std::unique_ptr<BRUSHOBJ, BrushDeleter>;
using ClipPtr = std::unique_ptr<CLIPOBJ, ClipDeleter>;

// A top-down bitmap whose rows start with the given bytes (the rest 0).
BitmapPtr img_Bitmap(ULONG format, LONG width, LONG height, const std::vector<std::vector<BYTE>>& rows);
XlatePtr img_Table(std::initializer_list<ULONG> entries);
XlatePtr img_Xlate(ULONG kind);

class ImageTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a setting in its own type; false when it cannot.
  bool set(DDMID id, long value);
  // The command bytes recorded since the last call.
  std::string taken();
  // A source copy of the whole source to dest, with a trivial clip.
  BOOL copy(SURFOBJ* source, XLATEOBJ* xlate, RECTL dest, POINTL origin = {0, 0}, CLIPOBJ* clip = nullptr,
            DWORD operation = 0xCC);

  PdevContext* context_ = nullptr;
  HANDLE printer_ = nullptr;
  HDEV device_ = nullptr;
  BackendJobBlock backend_{};

 private:
  size_t seen_ = 0;
};

// Big-endian operands of the page command stream.
inline std::string img_U16(unsigned v) { return test_U16(v); }
inline std::string img_U32(DWORD v) { return test_U32(v); }
inline std::string img_F(float f) { return test_F(f); }
inline std::string img_B(unsigned v) { return test_B(v); }
std::string img_Bytes(std::initializer_list<unsigned> bytes);
std::string img_Transform(float sx, float sy);
// The image command of an image without mask: the operands up to the data kind.
std::string img_Cq(float x, float y, const std::string& transform, unsigned width, unsigned height,
                   unsigned format, const std::string& palette, unsigned entries, unsigned bits, DWORD imageBytes);
// Readable form of command bytes for failure messages.
std::string img_Hex(const std::string& bytes);
