// The layers of src/ (docs/architecture.md): a file may include headers of its own layer and of
// the layers this table lets it use, never of a layer above it; every layer's code lives under
// the root namespace `kestrune`, in the namespace its folder names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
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

// A C++ file under `src`: where it is, its path under `src`, and its folder there ("" for a file
// directly in `src`).
struct SourceFile {
  fs::path path;
  std::string relative;
  std::string folder;

  std::string shown() const { return "src/" + relative; }
};

std::vector<SourceFile> cpp_sources(const fs::path& src) {
  std::vector<SourceFile> sources;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || !is_cpp_source(entry.path())) continue;
    const auto relative = fs::relative(entry.path(), src);
    const auto parts = relative.begin();
    sources.push_back({entry.path(), relative.generic_string(),
                       std::next(parts) == relative.end() ? "" : parts->string()});
  }
  return sources;
}

struct Scan {
  std::vector<std::string> faults;  // one line each: file:line and what is wrong
  int includes_checked = 0;
};

// Every C++ file under `src` and every quoted include in it, checked against the table. A quoted
// name without a directory is a header beside the file, in its own layer.
Scan scan_sources(const fs::path& src) {
  Scan scan;
  for (const auto& source : cpp_sources(src)) {
    const Layer* from = layer_of_directory(source.folder);
    if (!from) {
      scan.faults.push_back(source.shown() + ": directory `" + source.folder + "` is in no layer");
      continue;
    }
    std::ifstream in(source.path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      auto name = quoted_include(line);
      if (!name) continue;
      ++scan.includes_checked;
      auto slash = name->find('/');
      if (slash == std::string::npos) continue;
      const std::string target = name->substr(0, slash);
      const Layer* to = layer_of_directory(target);
      const std::string where =
          source.shown() + ":" + std::to_string(number) + " includes " + *name;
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

// A line that may stand in another layer's namespace: a record declared ahead, a comment or
// nothing.
bool declares_ahead(const std::string& line) {
  std::string text = line.substr(0, line.find("//"));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  const auto start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return true;
  text.erase(0, start);
  for (const std::string keyword : {"struct ", "class "}) {
    if (!text.starts_with(keyword) || !text.ends_with(";")) continue;
    const auto name = text.substr(keyword.size(), text.size() - keyword.size() - 1);
    return !name.empty() && std::ranges::all_of(name, [](char ch) {
      return ch == '_' || std::isalnum(static_cast<unsigned char>(ch));
    });
  }
  return false;
}

// One namespace a file opens outside all others.
struct OpenedNamespace {
  std::string name;  // "" for an unnamed one
  int line = 0;
  bool only_declarations_ahead = true;  // all it holds is records declared ahead
};

// Namespaces end at the closing lines clang-format writes ("}  // namespace ...").
std::vector<OpenedNamespace> outermost_namespaces(const fs::path& file) {
  std::vector<OpenedNamespace> opened;
  std::ifstream in(file);
  std::string line;
  int depth = 0;
  for (int number = 1; std::getline(in, line); ++number) {
    if (auto name = opened_namespace(line)) {
      if (depth++ == 0) opened.push_back({*name, number});
    } else if (line.starts_with("}  // namespace") && depth > 0) {
      --depth;
    } else if (depth > 0 && !declares_ahead(line)) {
      opened.back().only_declarations_ahead = false;
    }
  }
  return opened;
}

bool is_within(const std::string& name, const std::string& outer) {
  return name == outer || (name.starts_with(outer) && name.compare(outer.size(), 2, "::") == 0);
}

// Every namespace a file under `src` opens outside all others, unless it is `kestrune` or one
// inside it.
std::vector<std::string> namespaces_outside_root(const fs::path& src) {
  std::vector<std::string> faults;
  for (const auto& source : cpp_sources(src)) {
    for (const auto& opened : outermost_namespaces(source.path)) {
      if (is_within(opened.name, "kestrune")) continue;
      const std::string what =
          opened.name.empty() ? "an unnamed namespace" : "namespace `" + opened.name + "`";
      faults.push_back(source.shown() + ":" + std::to_string(opened.line) + " opens " + what +
                       " outside kestrune");
    }
  }
  std::ranges::sort(faults);
  return faults;
}

// The namespace of each folder's code. A file opens its folder's namespace or one inside it that
// no other folder names: the core and the entry share the root, so a core file may open
// `kestrune::credential_store` but not `kestrune::db`.
const std::vector<std::pair<std::string, std::string>> kFolderNamespaces = {
    {"", "kestrune"},
    {"core", "kestrune"},
    {"image_library", "kestrune::image_library"},
    {"db", "kestrune::db"},
    {"models", "kestrune::models"},
    {"net", "kestrune::net"},
    {"ai", "kestrune::ai"},
    {"antidetect", "kestrune::antidetect"},
    {"services", "kestrune::services"},
    {"imaging", "kestrune::imaging"},
    {"import_reading", "kestrune::import_reading"},
    {"publishing", "kestrune::publishing"},
    {"commands", "kestrune::commands"},
    {"dispatch", "kestrune::dispatch"},
    {"app", "kestrune::app"},
    {"shell", "kestrune::shell"},
};

// The folders whose namespace holds `name` most closely: none when it is outside all of them.
std::vector<std::string> folders_owning(const std::string& name) {
  std::vector<std::string> owners;
  size_t closest = 0;
  for (const auto& [folder, space] : kFolderNamespaces) {
    if (!is_within(name, space) || space.size() < closest) continue;
    if (space.size() > closest) owners.clear();
    closest = space.size();
    owners.push_back(folder);
  }
  return owners;
}

// Every namespace a file under `src` opens outside all others that is not its folder's, nor one
// inside it, unless all it holds is records of another layer declared ahead. Unnamed ones are
// left to the root check.
std::vector<std::string> namespaces_off_their_folder(const fs::path& src) {
  std::vector<std::string> faults;
  for (const auto& source : cpp_sources(src)) {
    const auto own = std::ranges::find(kFolderNamespaces, source.folder,
                                       &std::pair<std::string, std::string>::first);
    if (own == kFolderNamespaces.end()) {
      faults.push_back(source.shown() + ": directory `" + source.folder + "` has no namespace");
      continue;
    }
    for (const auto& opened : outermost_namespaces(source.path)) {
      if (opened.name.empty() || opened.only_declarations_ahead) continue;
      const auto owners = folders_owning(opened.name);
      if (std::ranges::find(owners, source.folder) != owners.end()) continue;
      faults.push_back(source.shown() + ":" + std::to_string(opened.line) + " opens namespace `" +
                       opened.name + "`, not `" + own->second + "` or one inside it");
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

TEST(Layers, EveryFileInSrcOpensTheNamespaceOfItsFolder) {
  const auto faults = namespaces_off_their_folder(fs::path(KESTRUNE_SOURCE_DIR) / "src");
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(Layers, TheFolderCheckNamesEachNamespaceOffItsFolder) {
  testing_support::TempDir dir;
  const auto src = dir.path() / "src";
  write_file(src / "imaging" / "a.hpp",
             "namespace kestrune::models {\n"
             "struct Args;  // declared ahead\n"
             "\n"
             "class Other;\n"
             "}  // namespace kestrune::models\n"
             "namespace kestrune::imaging::a {\n"
             "namespace {\n"
             "}  // namespace\n"
             "}  // namespace kestrune::imaging::a\n"
             "namespace kestrune::helpers {\n"
             "int f();\n"
             "}  // namespace kestrune::helpers\n");
  write_file(src / "services" / "s.hpp",
             "namespace kestrune::models {\n"
             "struct Args {\n"
             "};\n"
             "}  // namespace kestrune::models\n");
  write_file(src / "core" / "c.cpp",
             "namespace kestrune::credential_store {\n"
             "int f();\n"
             "}  // namespace kestrune::credential_store\n"
             "namespace kestrune::db {\n"
             "int g();\n"
             "}  // namespace kestrune::db\n");
  write_file(src / "db" / "d.cpp",
             "namespace kestrune::dbx {\nint f();\n}  // namespace kestrune::dbx\n");
  write_file(
      src / "shell" / "gtk" / "w.cpp",
      "namespace kestrune::shell::desktop {\nint f();\n}  // namespace kestrune::shell::desktop\n");
  write_file(
      src / "main.cpp",
      "namespace kestrune {\nnamespace {\nint f();\n}  // namespace\n}  // namespace kestrune\n");
  write_file(src / "extra" / "e.cpp", "int f();\n");

  EXPECT_EQ(joined(namespaces_off_their_folder(src)),
            "src/core/c.cpp:4 opens namespace `kestrune::db`, not `kestrune` or one inside it\n"
            "src/db/d.cpp:1 opens namespace `kestrune::dbx`, not `kestrune::db` or one inside it\n"
            "src/extra/e.cpp: directory `extra` has no namespace\n"
            "src/imaging/a.hpp:10 opens namespace `kestrune::helpers`, not `kestrune::imaging` or "
            "one inside it\n"
            "src/services/s.hpp:1 opens namespace `kestrune::models`, not `kestrune::services` or "
            "one inside it\n");
}
