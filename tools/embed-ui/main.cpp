// Build-time tool: compresses every file under a directory with gzip into one blob and writes a
// C++ source that links the blob in with the assembler's .incbin (fast for bundles of many
// megabytes, unlike spelling the bytes out as source text).
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool gzip(const std::string& input, std::string& output) {
  z_stream stream{};
  // 15 window bits + 16: a gzip wrapper, which browsers accept as Content-Encoding: gzip.
  if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  output.resize(deflateBound(&stream, input.size()) + 32);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  int rc = deflate(&stream, Z_FINISH);
  output.resize(stream.total_out);
  deflateEnd(&stream);
  return rc == Z_STREAM_END;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void write_if_changed(const fs::path& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  std::string old((std::istreambuf_iterator<char>(in)), {});
  if (old == content) return;
  std::ofstream(path, std::ios::binary) << content;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed-ui INPUT_DIR OUTPUT_CPP OUTPUT_BLOB\n";
    return 2;
  }
  fs::path root = argv[1];
  fs::path cpp = argv[2];
  fs::path blob_path = fs::absolute(argv[3]);
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  std::string blob;
  std::ostringstream table;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), {});
    std::string packed;
    if (!gzip(raw, packed)) {
      std::cerr << "embed-ui: cannot compress " << file << "\n";
      return 1;
    }
    table << "    {" << quoted(fs::relative(file, root).generic_string()) << ", " << blob.size()
          << "u, " << packed.size() << "u, " << raw.size() << "u},\n";
    blob += packed;
  }
  write_if_changed(blob_path, blob);

  std::ostringstream out;
  std::string incbin_path;
  for (char c : blob_path.string()) {
    if (c == '"' || c == '\\') incbin_path += "\\\\\\";
    incbin_path += c;
  }
  out << "// Generated at build time from " << root.generic_string() << ". Do not edit.\n"
      << "#include \"shell/assets.hpp\"\n\n"
      << "__asm__(\".section .rodata\\n\"\n"
      << "        \".balign 16\\n\"\n"
      << "        \".local kestrune_ui_blob\\n\"\n"
      << "        \"kestrune_ui_blob:\\n\"\n"
      << "        \".incbin \\\"" << incbin_path << "\\\"\\n\"\n"
      << "        \".byte 0\\n\"\n"
      << "        \".previous\\n\");\n\n"
      << "extern \"C\" const char kestrune_ui_blob[];\n\n"
      << "namespace kestrune::shell {\n\n"
      << "namespace {\n"
      << "struct Entry {\n  const char* path;\n  size_t offset, packed, size;\n};\n"
      << "const Entry kEntries[] = {\n"
      << table.str() << "    {nullptr, 0, 0, 0}};\n"
      << "}  // namespace\n\n"
      << "const std::vector<EmbeddedFile>& embedded_files() {\n"
      << "  static const std::vector<EmbeddedFile> files = [] {\n"
      << "    std::vector<EmbeddedFile> list;\n"
      << "    for (const Entry* e = kEntries; e->path; ++e)\n"
      << "      list.push_back({e->path, std::string_view(kestrune_ui_blob + e->offset, "
         "e->packed), e->size});\n"
      << "    return list;\n"
      << "  }();\n"
      << "  return files;\n"
      << "}\n\n"
      << "}  // namespace kestrune::shell\n";
  write_if_changed(cpp, out.str());
  return 0;
}
