// A container back as source, with its bitmaps, icons and data as files.
#include "rescomp.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Writes a parsed container back as source text that the compiler can read, one statement per
// entry in the container's order. Text and dialogs go into the source itself, while bitmaps, icons
// and data become files beside it that the statements name. rc_Dump does the work with small
// helpers for hex numbers, text units and quoted file names. The first entry that cannot be
// decoded or written ends the dump with its kind and number in the error.
std::string local_Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}

// The payload has no terminator, so its length alone ends the text. An odd last byte is left out,
// and an empty payload gives an empty string.
std::u16string local_Units(std::span<const std::byte> payload) {
  std::u16string text;
  for (size_t at = 0; at + 1 < payload.size(); at += 2) {
    uint16_t unit = 0;
    rsb_ReadU16(payload, at, &unit);
    text.push_back(static_cast<char16_t>(unit));
  }
  return text;
}

// Only the last path part is written, because the compiler looks for a relative name beside the
// source and the side files are put there.
std::string local_FileLiteral(const fs::path& file) {
  std::u16string name;
  for (char c : file.filename().string()) name.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return rc_Quote(name);
}

}  // namespace

// The source text is handed over only on success, but side files written before a failure stay on
// disk.
bool rc_Dump(const std::vector<std::byte>& container, const fs::path& sourcePath, std::string* source, RcError* error) {
  RsbImage image;
  if (!rsb_ParseWhy(std::span<const std::byte>(container), &image, &error->text)) return false;
  const fs::path folder = sourcePath.parent_path();
  const std::string stem = sourcePath.stem().string();
  // For a source app.rc, bitmap 5 goes to app-bitmap-5.bmp in the same folder, so dumps with
  // different stems do not overwrite each other.
  auto sideFile = [&](const std::string& tail) { return folder / (stem + "-" + tail); };
  auto fail = [&](const RsbEntry& e, const std::string& text) {
    error->text = "resource " + std::to_string(e.kind) + "/" + std::to_string(e.id) + ": " + text;
    return false;
  };
  std::string out = "// Resource source dumped by rescomp.\n";
  // A version-2 container says so with its languages, the first one too.
  bool languageKnown = false;
  uint16_t language = 0;
  for (const RsbEntry& e : image.entries) {
    // The compiler chooses version 2 on any LANGUAGE statement, even LANGUAGE 0, so writing the
    // first one keeps the version on the way back. Entries in languages 0, 0, 7 give LANGUAGE 0
    // before the first and LANGUAGE 7 before the third.
    if (image.version == kRsbVersion2 && (!languageKnown || e.language != language)) {
      out += "LANGUAGE " + std::to_string(e.language) + "\n";
      language = e.language;
      languageKnown = true;
    }
    std::span<const std::byte> payload = rsb_Payload(image, e);
    const std::string id = std::to_string(e.id);
    // Side files of one id in several languages are told apart by the language.
    const std::string tag = id + (e.language != 0 ? "-" + std::to_string(e.language) : "");
    std::string why;
    switch (e.kind) {
      case RSB_KIND_STRING:
        out += "STRING " + id + " " + rc_Quote(local_Units(payload)) + "\n";
        break;
      case RSB_KIND_BITMAP: {
        RcDib dib;
        // The payload is written unchanged; the parse only checks it and supplies the two sizes
        // that the file header's pixel offset needs.
        if (!rc_DibInfo(payload, 1, &dib, &why)) return fail(e, why);
        const fs::path file = sideFile("bitmap-" + tag + ".bmp");
        if (!rc_WriteFile(file, rc_BmpFile(payload, dib.headerSize, dib.colourCount)))
          return fail(e, "cannot write " + file.string() + ": " + rc_WriteFault(file));
        out += "BITMAP " + id + " " + local_FileLiteral(file) + "\n";
        break;
      }
      case RSB_KIND_ICON: {
        RcDib dib;
        if (!rc_DibInfo(payload, 2, &dib, &why)) return fail(e, why);
        const int32_t rows = dib.height / 2;
        // rc_DibInfo has already halved the height for bitsSize, so this copy stops just before
        // the mask rows.
        std::vector<std::byte> colour(payload.begin(), payload.begin() + dib.bitsOffset + dib.bitsSize);
        // The colour file carries its own height; the compiler doubles it again.
        for (int i = 0; i < 4; ++i) colour[8 + i] = static_cast<std::byte>((static_cast<uint32_t>(rows) >> (8 * i)) & 0xFF);
        // The image size must drop the mask as well, or it would disagree with the halved height.
        for (int i = 0; i < 4; ++i) colour[20 + i] = static_cast<std::byte>((dib.bitsSize >> (8 * i)) & 0xFF);
        const uint32_t maskSize = rc_Stride(dib.width, 1) * static_cast<uint32_t>(rows);
        // The range lies inside the payload because rc_DibInfo counted these mask rows in the
        // length it required.
        std::span<const std::byte> mask = payload.subspan(dib.bitsOffset + dib.bitsSize, maskSize);
        const fs::path colourFile = sideFile("icon-" + tag + "-colour.bmp");
        const fs::path maskFile = sideFile("icon-" + tag + "-mask.bmp");
        if (!rc_WriteFile(colourFile, rc_BmpFile(colour, dib.headerSize, dib.colourCount)))
          return fail(e, "cannot write " + colourFile.string() + ": " + rc_WriteFault(colourFile));
        if (!rc_WriteFile(maskFile, rc_MaskBmpFile(dib.width, rows, mask)))
          return fail(e, "cannot write " + maskFile.string() + ": " + rc_WriteFault(maskFile));
        out += "ICON " + id + " " + local_FileLiteral(colourFile) + " " + local_FileLiteral(maskFile) + "\n";
        break;
      }
      case RSB_KIND_DIALOG: {
        RsbDialog d;
        if (!rsb_DecodeDialog(payload, &d)) return fail(e, "damaged dialog template");
        out += "DIALOG " + id + " {\n";
        out += "  STYLE " + local_Hex(d.style) + "\n";
        // This is the complete extended style. No DIALOGEXSTYLE is written, so the compiler adds
        // nothing to it a second time.
        out += "  EXSTYLE " + local_Hex(d.exStyle) + "\n";
        out += "  POSITION " + std::to_string(d.x) + " " + std::to_string(d.y) + " " + std::to_string(d.cx) + " " +
               std::to_string(d.cy) + "\n";
        out += "  FONT " + std::to_string(d.pointSize) + " " + rc_Quote(d.faceName);
        // The three numbers go together: the compiler takes FONT with all of them or none, and
        // their presence makes the dialog extended again. HELPID is therefore written even when it
        // is 0.
        if (d.extended) {
          out += " " + std::to_string(d.weight) + " " + std::to_string(d.italic) + " " + std::to_string(d.charset);
        }
        out += "\n";
        if (d.extended) out += "  HELPID " + std::to_string(d.helpId) + "\n";
        out += "  CAPTION " + rc_Quote(d.caption) + "\n";
        for (const RsbDialogControl& c : d.controls) {
          out += "  CONTROL " + std::to_string(c.id) + " " + rc_Quote(c.className) + " " + rc_Quote(c.title) + " " +
                 std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.cx) + " " +
                 std::to_string(c.cy) + " " + local_Hex(c.style) + " " + local_Hex(c.exStyle);
          if (d.extended) out += " " + std::to_string(c.helpId);
          out += "\n";
        }
        out += "}\n";
        break;
      }
      case RSB_KIND_DATA: {
        const fs::path file = sideFile("data-" + tag + ".bin");
        if (!rc_WriteFile(file, std::vector<std::byte>(payload.begin(), payload.end())))
          return fail(e, "cannot write " + file.string() + ": " + rc_WriteFault(file));
        out += "DATA " + id + " " + local_FileLiteral(file) + "\n";
        break;
      }
      default:
        // An unknown kind stops the dump instead of being skipped, so a finished source leaves out
        // no entry.
        return fail(e, "unknown kind");
    }
  }
  *source = std::move(out);
  return true;
}
