// Pictures of windows: a dialog of every control class painted into its
// surface and written as a PNG (read back with libpng), the display list
// naming the resource pictures it drew, and damaged DIBs refused.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "pngw.h"
#include "user-test-support.h"

namespace {

class UserPicturesTest : public WindowSystemTest {};

// The dialog of every class: fills its lists and draws the owner-drawn
// ones as a colour swatch and the item's text.
INT_PTR CALLBACK test_EveryClassProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  // Both tables are indexed by itemID in WM_DRAWITEM, so their order must match the order in which
  // the strings are added.
  static const char16_t* const kNames[] = {u"Red", u"Green", u"Blue"};
  static const COLORREF kColours[] = {RGB(220, 40, 40), RGB(40, 180, 40), RGB(40, 40, 220)};
  switch (message) {
    case WM_INITDIALOG:
      for (int i = 0; i < 3; ++i) {
        SendDlgItemMessageW(dialog, 40, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNames[i]));
        SendDlgItemMessageW(dialog, 41, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNames[i]));
        SendDlgItemMessageW(dialog, 42, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNames[i]));
      }
      // Green is highlighted, yet its swatch keeps its own colour, which the picture test counts.
      // Combo box 42 is left without a selection.
      SendDlgItemMessageW(dialog, 40, LB_SETCURSEL, 1, 0);
      SendDlgItemMessageW(dialog, 41, CB_SETCURSEL, 2, 0);
      for (const char16_t* name : {u"General", u"Paper"}) {
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<LPWSTR>(name);
        SendDlgItemMessageW(dialog, 63, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&tab));
      }
      {
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<LPWSTR>(u"Printer");
        auto root = reinterpret_cast<HTREEITEM>(SendDlgItemMessageW(dialog, 62, TVM_INSERTITEMW, 0,
                                                                    reinterpret_cast<LPARAM>(&insert)));
        insert.hParent = root;
        for (const char16_t* name : {u"Trays", u"Fonts"}) {
          insert.item.pszText = const_cast<LPWSTR>(name);
          SendDlgItemMessageW(dialog, 62, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
        }
        SendDlgItemMessageW(dialog, 62, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
      }
      CheckDlgButton(dialog, 10, BST_CHECKED);
      CheckRadioButton(dialog, 11, 12, 11);
      return TRUE;
    case WM_MEASUREITEM:
      // Fourteen pixels leave a swatch 10 high after the margins of 2 above and below.
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 14;
      return TRUE;
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const bool selected = (draw->itemState & ODS_SELECTED) != 0;
      FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      // An item number of -1, sent for an empty list or a combo box with nothing selected, is huge
      // as an unsigned value. Such a row gets its background and the tables are not read.
      if (draw->itemID >= 3) return TRUE;
      // For a row with left 0, top 14 and bottom 28 this spans x 2 to 12 and y 16 to 26, which is
      // 10 by 10 pixels because FillRect leaves out the right and bottom edges. The text starts 4
      // pixels further on, at 16.
      RECT swatch{draw->rcItem.left + 2, draw->rcItem.top + 2, draw->rcItem.left + 12, draw->rcItem.bottom - 2};
      HBRUSH brush = CreateSolidBrush(kColours[draw->itemID]);
      FillRect(draw->hDC, &swatch, brush);
      DeleteObject(brush);
      RECT text = draw->rcItem;
      text.left += 16;
      SetBkMode(draw->hDC, TRANSPARENT);
      SetTextColor(draw->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      DrawTextW(draw->hDC, kNames[draw->itemID], -1, &text, DT_SINGLELINE | DT_VCENTER);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The items of a window's display list.
std::vector<PlatDrawItem> test_Items(HANDLE owner) {
  // A count of 0 gives an empty vector, so a caller looking for an item finds nothing rather than
  // failing here.
  std::vector<PlatDrawItem> items(plat_DrawCount(owner));
  for (DWORD i = 0; i < items.size(); ++i) plat_DrawGet(owner, i, &items[i]);
  return items;
}

// A PNG read back: width, height and RGB rows; empty on failure.
struct Picture {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<png_byte> rgb;
};

// Uses libpng's simplified reader: the begin call reads the header, the finish call the pixels.
// The size is filled in only after both succeed, so a failure leaves 0 by 0.
Picture test_ReadPng(const std::string& path) {
  Picture picture;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return picture;
  // Has to be set between the two calls: it asks for 3 bytes a pixel whatever the file holds, and
  // PNG_IMAGE_SIZE depends on it. A 4 by 3 picture takes 36 bytes.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, which the pixel arithmetic of the picture
  // test relies on.
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return picture;
  }
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb = std::move(rgb);
  return picture;
}

TEST_F(UserPicturesTest, EveryClassIsWrittenAsAPictureOfTheWindow) {
  HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(100), nullptr, test_EveryClassProc, 0);
  ASSERT_NE(dialog, nullptr) << GetLastError();
  EnableWindow(GetDlgItem(dialog, 2), FALSE);  // Cancel drawn grey
  ASSERT_TRUE(plat_PaintTree(dialog));
  // The owner-drawn list drew its items through the dialog.
  bool listed = false;
  for (const PlatDrawItem& item : test_Items(GetDlgItem(dialog, 40)))
    if (item.kind == PLAT_DRAW_TEXT && std::u16string(item.text) == u"Green") listed = true;
  EXPECT_TRUE(listed);
  bool grey = false;
  for (const PlatDrawItem& item : test_Items(GetDlgItem(dialog, 2)))
    if (item.kind == PLAT_DRAW_TEXT && std::u16string(item.text) == u"Cancel")
      grey = item.colour == GetSysColor(COLOR_GRAYTEXT);
  EXPECT_TRUE(grey);

  // Kept beside the test program for a person to look at.
  const std::string folder = test_PictureFolder("controls");
  // The folder must exist before the writer runs, as it fails for a path into a missing one.
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/every-class.png";
  std::string why;
  ASSERT_TRUE(pngw_WriteWindow(dialog, path, &why)) << why;
  PlatSurfaceInfo surface{};
  ASSERT_TRUE(plat_WindowSurface(dialog, &surface));
  RECT window{};
  GetWindowRect(dialog, &window);
  const Picture picture = test_ReadPng(path);
  // The sizes must agree before the loop, which takes its bounds from the picture and uses them to
  // address the surface.
  ASSERT_EQ(picture.width, static_cast<png_uint_32>(window.right - window.left));
  ASSERT_EQ(picture.height, static_cast<png_uint_32>(window.bottom - window.top));
  size_t differ = 0;
  for (png_uint_32 y = 0; y < picture.height; ++y) {
    const BYTE* row = surface.bits + (static_cast<size_t>(surface.window.top) + y) * static_cast<size_t>(surface.rowBytes);
    for (png_uint_32 x = 0; x < picture.width; ++x) {
      const BYTE* from = row + (static_cast<size_t>(surface.window.left) + x) * 4;
      const png_byte* to = picture.rgb.data() + (static_cast<size_t>(y) * picture.width + x) * 3;
      // The surface stores blue, green, red and a fourth byte, the picture red, green, blue:
      // RGB(220, 40, 40) is 40, 40, 220 in the one and 220, 40, 40 in the other.
      if (to[0] != from[2] || to[1] != from[1] || to[2] != from[0]) ++differ;
    }
  }
  EXPECT_EQ(differ, 0u);
  // Not a blank picture: the face colour and the list's green swatch are there.
  size_t face = 0, swatch = 0;
  for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
    const COLORREF c = RGB(picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]);
    if (c == GetSysColor(COLOR_BTNFACE)) ++face;
    if (c == RGB(40, 180, 40)) ++swatch;
  }
  // Bytes over 3 are pixels, and over 4 a quarter of them: in a picture of 300 by 200, more than
  // 15000 pixels must show the face colour.
  EXPECT_GT(face, picture.rgb.size() / 3 / 4);
  EXPECT_GT(swatch, 20u);
  EXPECT_TRUE(DestroyWindow(dialog));
}

// Runs through the refusals around one success. Two of the reasons are compared as exact strings,
// so rewording them in the writer breaks this test.
TEST_F(UserPicturesTest, TheWriterRefusesWhatShowsNothing) {
  std::string why;
  EXPECT_FALSE(pngw_WriteWindow(nullptr, rootPath("none.png"), &why));
  EXPECT_EQ(why, "not a window");
  MessageRecorder recorder;
  HWND window = CreateWindowExW(0, MessageRecorder::ClassName(), nullptr, WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(pngw_WriteWindow(window, rootPath("empty.png"), &why));
  EXPECT_EQ(why, "the window shows nothing");
  SetWindowPos(window, nullptr, 0, 0, 4, 3, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_FALSE(pngw_WriteWindow(window, rootPath("no/such/folder/x.png"), &why));
  // A null reason pointer has to be accepted. The test has not called plat_PaintTree for this
  // window, and it checks only the picture's size.
  EXPECT_TRUE(pngw_WriteWindow(window, rootPath("small.png"), nullptr));
  const Picture picture = test_ReadPng(rootPath("small.png"));
  EXPECT_EQ(picture.width, 4u);
  EXPECT_EQ(picture.height, 3u);
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(UserPicturesTest, TheDisplayListNamesIconAndBitmapResources) {
  HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(100), nullptr, test_EveryClassProc, 0);
  ASSERT_NE(dialog, nullptr) << GetLastError();
  ASSERT_TRUE(plat_PaintTree(dialog));
  struct Row {
    int control;
    DWORD kind;
    DWORD resourceId;
  };
  const Row rows[] = {{21, PLAT_DRAW_ICON, 200}, {22, PLAT_DRAW_BLIT, 100}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    HWND control = GetDlgItem(dialog, row.control);
    bool found = false;
    for (const PlatDrawItem& item : test_Items(control)) {
      // Items of another kind or resource are passed over. Testing found after the loop keeps a
      // list without any match from passing.
      if (item.kind != row.kind || item.resourceId != row.resourceId) continue;
      found = true;
      EXPECT_EQ(item.module, module_);
      // Drawn at the control's corner, within it.
      RECT client{};
      GetClientRect(control, &client);
      EXPECT_EQ(item.rect.left, 0);
      EXPECT_EQ(item.rect.top, 0);
      EXPECT_GT(item.rect.right, 0);
      EXPECT_LE(item.rect.right, client.right);
      EXPECT_LE(item.rect.bottom, client.bottom);
    }
    EXPECT_TRUE(found);
  }
  // The list is forgotten on request and with the window.
  HWND icon = GetDlgItem(dialog, 21);
  plat_DrawClear(icon);
  EXPECT_EQ(plat_DrawCount(icon), 0u);
  EXPECT_TRUE(DestroyWindow(dialog));
  // Asks with the handle of a child window that went with its dialog, and expects a plain 0.
  EXPECT_EQ(plat_DrawCount(icon), 0u);
}

// A BMP file: the 14-byte file header and a packed DIB.
std::string test_Bmp(const std::vector<BYTE>& dib) {
  std::string file = "BM";
  // The size counts the file header too: a DIB of 56 bytes makes a file of 70. The number is
  // copied in the host's byte order, which suits the format on a little-endian machine.
  const uint32_t size = static_cast<uint32_t>(14 + dib.size());
  file.append(reinterpret_cast<const char*>(&size), 4);
  file.append(4, '\0');
  const uint32_t offset = 14 + 40;
  file.append(reinterpret_cast<const char*>(&offset), 4);
  file.append(reinterpret_cast<const char*>(dib.data()), dib.size());
  return file;
}

// A packed 2 × 2 DIB: a 40-byte header, a table of tableEntries and the rows.
std::vector<BYTE> test_PackedDib(DWORD headerSize, WORD bits, DWORD used, size_t tableEntries, size_t rowBytes) {
  // The real sizes follow from tableEntries and rowBytes, while headerSize, bits and used are only
  // written into the header, so a caller can make the two disagree. With 256 entries and rows of 4
  // bytes this is 40 + 1024 + 8 = 1072 bytes. Rows are padded to 4 bytes: two 24-bit pixels take 6
  // and need 8.
  std::vector<BYTE> dib(40 + 4 * tableEntries + 2 * rowBytes, 0x11);
  BITMAPINFOHEADER header{};
  header.biSize = headerSize;
  header.biWidth = 2;
  header.biHeight = 2;
  header.biPlanes = 1;
  header.biBitCount = bits;
  header.biClrUsed = used;
  std::memcpy(dib.data(), &header, sizeof(header));
  return dib;
}

TEST_F(UserPicturesTest, DamagedDibsAreRefusedWithoutAnOverrun) {
  struct Row {
    const char* name;
    std::vector<BYTE> dib;
    bool loads;
  };
  std::vector<BYTE> cutHeader = test_PackedDib(40, 8, 0, 256, 4);
  cutHeader.resize(30);
  std::vector<BYTE> cutTable = test_PackedDib(40, 8, 0, 256, 4);
  // Leaves 100 of the table's 1024 bytes, or 25 of its 256 entries.
  cutTable.resize(40 + 100);
  std::vector<BYTE> cutRows = test_PackedDib(40, 24, 0, 0, 8);
  // Leaves 12 of the 16 row bytes, so only the second row is short.
  cutRows.resize(40 + 12);
  std::vector<BYTE> bigHeader = test_PackedDib(40, 24, 0, 0, 8);
  std::memcpy(bigHeader.data(), "\x00\x01\x00\x00", 4);  // 256 bytes of header in 56
  // A biClrUsed of 300 at 1 bit a pixel still has to load: such pixels can name only 2 colours,
  // and a reader that trusted the 300 would look for a table of 1200 bytes in a DIB of 56.
  const Row rows[] = {
      {"sound 8 bits", test_PackedDib(40, 8, 0, 256, 4), true},
      {"sound 24 bits", test_PackedDib(40, 24, 0, 0, 8), true},
      {"used above the bits' count", test_PackedDib(40, 1, 300, 2, 4), true},
      {"header of 20 bytes", test_PackedDib(20, 8, 0, 256, 4), false},
      {"header of 0 bytes", test_PackedDib(0, 8, 0, 256, 4), false},
      {"header past the data", bigHeader, false},
      {"3 bits", test_PackedDib(40, 3, 0, 8, 4), false},
      {"64 bits", test_PackedDib(40, 64, 0, 0, 16), false},
      {"header cut short", cutHeader, false},
      {"table cut short", cutTable, false},
      {"rows cut short", cutRows, false},
      {"nothing but the size", {40, 0, 0, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Written on the host below the root's c folder and then loaded as a file of drive C:. Each
    // row replaces the file of the one before.
    ASSERT_TRUE(test_WriteHostFile(rootPath("c/picture.bmp"), test_Bmp(row.dib)));
    HANDLE loaded = LoadImageW(nullptr, u"C:\\picture.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    EXPECT_EQ(loaded != nullptr, row.loads);
    if (loaded != nullptr) {
      BITMAP shape{};
      EXPECT_EQ(GetObjectW(loaded, sizeof(shape), &shape), static_cast<int>(sizeof(shape)));
      EXPECT_EQ(shape.bmWidth, 2);
      EXPECT_EQ(shape.bmHeight, 2);
      EXPECT_TRUE(DeleteObject(loaded));
    } else {
      // The error code tells refused data from a file that was not found, which would give a null
      // handle as well.
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
  }
}

}  // namespace
