// rescomp: compiles a resource source into a resource container (.rsb), or
// into a C++ source that links the container into a module, and dumps a
// container back as source.
//
//   rescomp [-o out.rsb] [--depfile file.d] source.rc
//   rescomp --embed SYMBOL [-o out.cpp] [--depfile file.d] source.rc
//   rescomp --dump container.rsb [-o out.rc]
//
// Errors are printed as "file:line: text" and end the tool with status 1.
#include "rescomp.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

namespace fs = std::filesystem;

// Only a regular file is read, so a folder or a pipe is refused before it is opened. On these
// early returns out stays untouched, and an empty file succeeds with an empty vector.
bool rc_ReadFile(const fs::path& path, std::vector<std::byte>* out) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  out->resize(bytes.size());
  if (!bytes.empty()) std::memcpy(out->data(), bytes.data(), bytes.size());
  return !in.bad();
}

// Looks at the path afresh after a failed read, so the answer describes its state now. If the path
// opens this time, there is no system reason to give and the general words are returned.
std::string rc_ReadFault(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return "no such file";
  if (status.type() == fs::file_type::directory) return "it is a folder";
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::strerror(errno);
  return "a read error";
}

std::string rc_WriteFault(const fs::path& path) {
  // Saved first, since the file system queries below may change errno.
  const int error = errno;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return "it is a folder";
  // A bare name such as "out.rsb" has no parent path, so the current folder is checked instead.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::exists(folder, ec)) return "no such folder";
  if (!fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
  // Permission is asked of the folder, not of the old file, because rc_WriteFile creates a new
  // file there and renames it over the target.
  if (access(folder.c_str(), W_OK) != 0) return std::strerror(errno);
  return error != 0 ? std::strerror(error) : "a write error";
}

bool rc_WriteFile(const fs::path& path, const std::vector<std::byte>& bytes) {
  // Adding to the full path puts the temporary in the target's own folder, so the rename need not
  // move data between file systems. In process 42 "out.rsb" is first written as
  // "out.rsb.rescomp-42.tmp"; the process number keeps parallel runs apart.
  fs::path temporary = path;
  temporary += ".rescomp-" + std::to_string(getpid()) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Pushes the buffered bytes out before the test, so a full disk shows up while the old file is
    // still in place. The end of the block then closes the stream ahead of the rename.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (!ec) return true;
  fs::remove(temporary, ec);
  return false;
}

bool rc_WriteText(const fs::path& path, const std::string& text) {
  return rc_WriteFile(path, std::vector<std::byte>(reinterpret_cast<const std::byte*>(text.data()),
                                                   reinterpret_cast<const std::byte*>(text.data()) + text.size()));
}

namespace {

constexpr const char* kUsage =
    "usage: rescomp [-o out.rsb] [--depfile file.d] source.rc\n"
    "       rescomp --embed SYMBOL [-o out.cpp] [--depfile file.d] source.rc\n"
    "       rescomp --dump container.rsb [-o out.rc]\n"
    "       rescomp --help\n";

int local_Usage(const std::string& why) {
  std::fprintf(stderr, "rescomp: %s\n%s", why.c_str(), kUsage);
  return 2;
}

int local_Help() {
  std::fputs(kUsage, stdout);
  std::fputs("\n"
             "Compiles a resource source (strings, dialog templates, bitmaps and icons by number) into a\n"
             "resource container (out.rsb, default: the source's name with .rsb), or into C++ source that\n"
             "embeds it as the module's own resources (--embed SYMBOL). --depfile writes the files the\n"
             "source read, for the build. --dump turns a container back into source (to out.rc or the\n"
             "standard output), its bitmaps, icons and data as files beside out.rc (or the container)\n"
             "named <name>-bitmap-<id>.bmp, <name>-icon-<id>-colour.bmp and -mask.bmp, <name>-data-<id>.bin.\n"
             "Outputs are replaced whole: a failed run leaves the old files.\n"
             "Exit codes: 0 done, 1 a fault in the source or a file (\"file:line: what\"), 2 usage.\n",
             stdout);
  return 0;
}

int local_Error(const RcError& error) {
  if (error.where.empty())
    std::fprintf(stderr, "rescomp: %s\n", error.text.c_str());
  else
    std::fprintf(stderr, "%s: %s\n", error.where.c_str(), error.text.c_str());
  return 1;
}

// The name goes unquoted into the C++ text of local_EmbedSource, so it is held to ASCII letters,
// digits and underscores without a leading digit: "res_1" passes, "1res" and "a-b" do not.
bool local_IsSymbol(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

std::string local_EmbedSource(const std::vector<std::byte>& image, const std::string& symbol, const fs::path& source) {
  std::string out;
  out += "// Made by rescomp from " + source.filename().string() + "; edit the source instead.\n";
  out += "#include \"platform/resources.h\"\n\n";
  // A const array at namespace scope would be local to its source file; extern "C" gives it
  // external linkage and an unmangled name.
  out += "extern \"C\" alignas(4) const unsigned char " + symbol + "[" + std::to_string(image.size()) + "] = {";
  // The longest cell, " 255,", takes five characters and a terminator, so eight bytes hold it.
  char cell[8];
  for (size_t i = 0; i < image.size(); ++i) {
    out += (i % 16 == 0) ? "\n   " : "";
    std::snprintf(cell, sizeof(cell), " %u,", std::to_integer<unsigned>(image[i]));
    out += cell;
  }
  out += "\n};\n\n";
  out += "// The loader finds a module's own resources under this one name.\n";
  out += "DRV_EXPORT const DrvResourceImage drv_resource_image = {" + symbol + ", sizeof(" + symbol + ")};\n";
  return out;
}

std::string local_DepEscape(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out.push_back('\\');
    if (c == '$') out.push_back('$');
    out.push_back(c);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, embed, depfile, input;
  bool dump = false;
  // Help is looked for in a pass of its own, so it wins over usage errors anywhere on the command
  // line, even when it stands where another option expects its value.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") return local_Help();
  if (argc < 2) return local_Usage("nothing to do");
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" || arg == "--embed" || arg == "--depfile") {
      // An empty string means "not given" for these three, which is how a repeat is noticed. An
      // empty value is refused below for the same reason.
      std::string& value = arg == "-o" ? output : arg == "--embed" ? embed : depfile;
      if (!value.empty()) return local_Usage("\"" + arg + "\" is given twice");
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return local_Usage("\"" + arg + "\" needs a value");
      value = argv[++i];
    } else if (arg == "--dump") {
      if (dump) return local_Usage("\"--dump\" is given twice");
      dump = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return local_Usage("unknown option \"" + arg + "\"");
    } else if (input.empty()) {
      input = arg;
    } else {
      return local_Usage("one input, not \"" + arg + "\" too");
    }
  }
  if (input.empty()) return local_Usage(dump ? "--dump needs a container" : "no source to compile");
  if (dump && !embed.empty()) return local_Usage("--embed does not go with --dump");
  if (dump && !depfile.empty()) return local_Usage("--depfile does not go with --dump");
  if (!embed.empty() && !local_IsSymbol(embed)) {
    std::fprintf(stderr, "rescomp: %s is not a C++ name\n", embed.c_str());
    return 2;
  }

  if (dump) {
    std::vector<std::byte> container;
    if (!rc_ReadFile(input, &container)) return local_Error({input, "cannot read the container: " + rc_ReadFault(input)});
    // Without -o the text goes to standard output, but rc_Dump still needs a path to place and
    // name the files it writes: "a/b.rsb" gives "a/b.rc", which itself is not written.
    const fs::path sourcePath = output.empty() ? fs::path(input).replace_extension(".rc") : fs::path(output);
    std::string source;
    RcError error;
    if (!rc_Dump(container, sourcePath, &source, &error)) {
      error.where = input;
      return local_Error(error);
    }
    if (output.empty()) {
      std::fwrite(source.data(), 1, source.size(), stdout);
    } else if (!rc_WriteText(output, source)) {
      return local_Error({output, "cannot write: " + rc_WriteFault(output)});
    }
    return 0;
  }

  std::vector<RsbItem> items;
  std::vector<fs::path> depends;
  RcError error;
  uint16_t version = kRsbVersion1;
  if (!rc_CompileFile(input, &items, &depends, &version, &error)) return local_Error(error);
  const std::vector<std::byte> image = rsb_Build(std::move(items), version);
  // "res/app.rc" gives "res/app.rsb", or "res/app.cpp" with --embed. The default must be settled
  // before the depfile is made, since the output is that rule's target.
  if (output.empty()) output = fs::path(input).replace_extension(embed.empty() ? ".rsb" : ".cpp").string();
  const bool written = embed.empty() ? rc_WriteFile(output, image)
                                     : rc_WriteText(output, local_EmbedSource(image, embed, input));
  if (!written) return local_Error({output, "cannot write: " + rc_WriteFault(output)});
  // Comes last, so a failed compile or write leaves the old depfile alone. The target keeps the
  // spelling of the output path, while the dependencies are made absolute against the current
  // folder.
  if (!depfile.empty()) {
    std::string text = local_DepEscape(output) + ":";
    for (const fs::path& dep : depends) text += " " + local_DepEscape(fs::absolute(dep).string());
    if (!rc_WriteText(depfile, text + "\n")) return local_Error({depfile, "cannot write: " + rc_WriteFault(depfile)});
  }
  return 0;
}
