// Writing a window's pixels as a PNG file with libpng.
#include "pngw.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Copies the visible part of a window from its surface into a packed RGB buffer, then has libpng
// encode that buffer to a file. The pixels are gathered before the file is opened, so a bad window
// or an empty rectangle leaves an existing file untouched. libpng's failures go through
// local_Error, which stores the message in the caller's string and jumps to the setjmp in
// pngw_WriteWindow.
struct FileCloser {
  void operator()(FILE* file) const {
    if (file != nullptr) fclose(file);
  }
};

// libpng reports errors through longjmp; the writer gives them back as text.
void local_Error(png_structp png, png_const_charp message) {
  // The error pointer is the why handed to png_create_write_struct. libpng requires that this
  // handler does not return, hence the jump.
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  if (why != nullptr) *why = message;
  png_longjmp(png, 1);
}

void local_Warning(png_structp, png_const_charp) {}

}  // namespace

bool pngw_WriteWindow(HWND window, const std::string& path, std::string* why) {
  std::string scratch;
  if (why == nullptr) why = &scratch;
  PlatSurfaceInfo surface{};
  if (!plat_WindowSurface(window, &surface)) {
    *why = "not a window";
    return false;
  }
  // The window's part of the surface, cut to the surface.
  const LONG left = std::max<LONG>(0, surface.window.left), top = std::max<LONG>(0, surface.window.top);
  // A window from -10 to 300 on a surface 800 wide gives left 0 and right 300, so 300 columns are
  // copied.
  const LONG right = std::min<LONG>(static_cast<LONG>(surface.width), surface.window.right);
  const LONG bottom = std::min<LONG>(static_cast<LONG>(surface.height), surface.window.bottom);
  if (right <= left || bottom <= top) {
    *why = "the window shows nothing";
    return false;
  }
  const size_t width = static_cast<size_t>(right - left), height = static_cast<size_t>(bottom - top);
  std::vector<png_byte> rows(width * height * 3);
  for (size_t y = 0; y < height; ++y) {
    const BYTE* from = surface.bits + (static_cast<size_t>(top) + y) * static_cast<size_t>(surface.rowBytes) +
                       static_cast<size_t>(left) * 4;
    png_byte* to = rows.data() + y * width * 3;
    for (size_t x = 0; x < width; ++x) {
      // The surface holds blue, green, red and a fourth byte that is dropped; the PNG rows want
      // red first.
      to[3 * x] = from[4 * x + 2];
      to[3 * x + 1] = from[4 * x + 1];
      to[3 * x + 2] = from[4 * x];
    }
  }
  std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "wb"));
  if (file == nullptr) {
    *why = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, why, local_Error, local_Warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *why = "out of memory";
    return false;
  }
  // Made before setjmp, as rows and file are, so the jump skips no destructor. A container created
  // after setjmp would break that.
  std::vector<png_bytep> pointers(height);
  for (size_t y = 0; y < height; ++y) pointers[y] = rows.data() + y * width * 3;
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
