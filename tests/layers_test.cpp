// The layers of src/ (docs/architecture.md): a file may include headers of its own layer and of
// the layers this table lets it use, never of a layer above it; and every layer's code lives under
// the root namespace `kestrune`.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_db.hpp"

namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string name;
  std::vector<std::string> directories;  // under src/; "" is a file directly in src/
  std::vector<std::string> may_use;      // the other layers whose headers it may include
};

// Bottom up. The clients talk to peers and never touch the database, so they skip `db`.
const std::vector<Layer> kLayers = {
    {"core", {"core"}, {}},
    // The loadable module that wraps the image library: plain C types, nothing of ours.
    {"image_library", {"image_library"}, {}},
    {"db", {"db"}, {"core"}},
    {"models", {"models"}, {"core", "db"}},
    {"clients", {"net", "ai", "antidetect"}, {"core", "models"}},
    {"services", {"services"}, {"core", "db", "models", "clients"}},
    {"imaging", {"imaging"}, {"core", "db", "models", "clients", "services", "image_library"}},
    {"import_reading",
     {"import_reading"},
     {"core", "db", "models", "clients", "services", "image_library", "imaging"}},
    {"publishing",
     {"publishing"},
     {"core", "db", "models", "clients", "services", "imaging", "import_reading"}},
    {"commands",
     {"commands"},
     {"core", "db", "models", "clients", "services", "imaging", "import_reading", "publishing"}},
    {"dispatch",
     {"dispatch"},
     {"core", "db", "models", "clients", "services", "imaging", "import_reading", "publishing",
      "commands"}},
    {"app",
     {"app"},
     {"core", "db", "models", "clients", "services", "imaging", "import_reading", "publishing",
      "commands", "dispatch"}},
    {"shell",
     {"shell"},
     {"core", "db", "models", "clients", "services", "imaging", "import_reading", "publishing",
      "commands", "dispatch", "app"}},
    {"entry",
     {""},
     {"core", "db", "models", "clients", "services", "imaging", "import_reading", "publishing",
      "commands", "dispatch", "app", "shell"}},
};

const Layer* layer_of_directory(const std::string& directory) {
  for (const auto& layer : kLayers) {
    if (std::ranges::find(layer.directories, directory) != layer.directories.end()) return &layer;
  }
  return nullptr;
}

bool may_include(const Layer& from, const Layer& to) {
  return from.name == to.name || std::ranges::find(from.may_use, to.name) != from.may_use.end();
}

// The quoted name of an `#include "..."` line; none for other lines and for <...> includes.
std::optional<std::string> quoted_include(const std::string& line) {
  auto at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  const std::string directive = "include";
  if (at == std::string::npos || line.compare(at, directive.size(), directive) != 0) {
    return std::nullopt;
  }
  at = line.find_first_not_of(" \t", at + directive.size());
  if (at == std::string::npos || line[at] != '"') return std::nullopt;
  auto end = line.find('"', at + 1);
  if (end == std::string::npos) return std::nullopt;
  return line.substr(at + 1, end - at - 1);
}

bool is_cpp_source(const fs::path& path) {
  const auto ext = path.extension();
  return ext == ".cpp" || ext == ".hpp" || ext == ".h" || ext == ".cc";
}

struct Scan {
  std::vector<std::string> faults;  // one line each: file:line and what is wrong
  int includes_checked = 0;
};

// Every C++ file under `src` and every quoted include in it, checked against the table. A quoted
// name without a directory is a header beside the file, in its own layer.
Scan scan_sources(const fs::path& src) {
  Scan scan;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || !is_cpp_source(entry.path())) continue;
    const auto relative = fs::relative(entry.path(), src);
    const std::string shown = "src/" + relative.generic_string();
    const auto parts = relative.begin();
    const std::string directory = std::next(parts) == relative.end() ? "" : parts->string();
    const Layer* from = layer_of_directory(directory);
    if (!from) {
      scan.faults.push_back(shown + ": directory `" + directory + "` is in no layer");
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      auto name = quoted_include(line);
      if (!name) continue;
      ++scan.includes_checked;
      auto slash = name->find('/');
      if (slash == std::string::npos) continue;
      const std::string target = name->substr(0, slash);
      const Layer* to = layer_of_directory(target);
      const std::string where = shown + ":" + std::to_string(number) + " includes " + *name;
      if (!to) {
        scan.faults.push_back(where + ": directory `" + target + "` is in no layer");
      } else if (!may_include(*from, *to)) {
        scan.faults.push_back(where + ": " + from->name + " may not use " + to->name);
      }
    }
  }
  std::ranges::sort(scan.faults);
  return scan;
}

// The name a line opens a namespace with ("" for an unnamed one); none for any other line,
// namespace aliases included.
std::optional<std::string> opened_namespace(const std::string& line) {
  const std::string keyword = "namespace ";
  if (!line.starts_with(keyword) || !line.ends_with("{")) return std::nullopt;
  auto name = line.substr(keyword.size(), line.size() - keyword.size() - 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// Every namespace a file under `src` opens outside all others, unless it is `kestrune` or one
// inside it. Namespaces end at the closing lines clang-format writes ("}  // namespace ...").
std::vector<std::string> namespaces_outside_root(const fs::path& src) {
  std::vector<std::string> faults;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || !is_cpp_source(entry.path())) continue;
    const std::string shown = "src/" + fs::relative(entry.path(), src).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    int depth = 0;
    for (int number = 1; std::getline(in, line); ++number) {
      if (auto name = opened_namespace(line)) {
        if (depth == 0 && *name != "kestrune" && !name->starts_with("kestrune::")) {
          const std::string what =
              name->empty() ? "an unnamed namespace" : "namespace `" + *name + "`";
          faults.push_back(shown + ":" + std::to_string(number) + " opens " + what +
                           " outside kestrune");
        }
        ++depth;
      } else if (line.starts_with("}  // namespace") && depth > 0) {
        --depth;
      }
    }
  }
  std::ranges::sort(faults);
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace

TEST(Layers, NoFileInSrcIncludesALayerAboveItsOwn) {
  const auto scan = scan_sources(fs::path(KESTRUNE_SOURCE_DIR) / "src");
  EXPECT_GT(scan.includes_checked, 100);
  EXPECT_TRUE(scan.faults.empty()) << joined(scan.faults);
}

TEST(Layers, TheCheckNamesEachClimbingInclude) {
  testing_support::TempDir dir;
  const auto src = dir.path() / "src";
  write_file(src / "imaging" / "a.cpp",
             "#include \"imaging/a.hpp\"\n"
             "#include <vector>\n"
             "#include \"services/s.hpp\"\n"
             "  #  include \"publishing/c.hpp\"\n");
  write_file(src / "net" / "n.cpp", "#include \"db/connection.hpp\"\n#include \"models/m.hpp\"\n");
  write_file(src / "core" / "t.hpp", "#include \"local.hpp\"\n// #include \"shell/x.hpp\"\n");
  write_file(src / "main.cpp", "#include \"shell/bridge.hpp\"\n#include \"vendor/v.hpp\"\n");
  write_file(src / "extra" / "e.cpp", "#include \"core/text.hpp\"\n");

  const auto scan = scan_sources(src);
  EXPECT_EQ(joined(scan.faults),
            "src/extra/e.cpp: directory `extra` is in no layer\n"
            "src/imaging/a.cpp:4 includes publishing/c.hpp: imaging may not use publishing\n"
            "src/main.cpp:2 includes vendor/v.hpp: directory `vendor` is in no layer\n"
            "src/net/n.cpp:1 includes db/connection.hpp: clients may not use db\n");
}

TEST(Layers, EveryNamespaceInSrcIsUnderKestrune) {
  const auto faults = namespaces_outside_root(fs::path(KESTRUNE_SOURCE_DIR) / "src");
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(Layers, TheNamespaceCheckNamesEachOneOutsideTheRoot) {
  testing_support::TempDir dir;
  const auto src = dir.path() / "src";
  write_file(src / "db" / "a.hpp",
             "namespace kestrune::db {\n"
             "namespace {\n"
             "namespace detail {\n"
             "}  // namespace detail\n"
             "}  // namespace\n"
             "}  // namespace kestrune::db\n"
             "namespace fs = std::filesystem;\n"
             "namespace models {\n"
             "}  // namespace models\n");
  write_file(src / "main.cpp",
             "namespace {\n"
             "}  // namespace\n"
             "namespace kestrune {\n"
             "}  // namespace kestrune\n"
             "namespace kestrunex {\n");
  write_file(src / "image_library" / "c.h", "extern \"C\" {\nstruct Pixels;\n}\n");

  EXPECT_EQ(joined(namespaces_outside_root(src)),
            "src/db/a.hpp:8 opens namespace `models` outside kestrune\n"
            "src/main.cpp:1 opens an unnamed namespace outside kestrune\n"
            "src/main.cpp:5 opens namespace `kestrunex` outside kestrune\n");
}
