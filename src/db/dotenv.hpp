#pragma once
#include <filesystem>
#include <optional>

namespace kestrune::db {

// Loads the nearest ".env" (working directory, then each parent) into the environment, never
// replacing a variable that is already set. Runs at most once per process, so it must first
// run before any worker thread exists; later calls do nothing.
void load_dotenv_once();

// Loads one ".env" file; exposed for tests. Variables already set are kept.
void load_dotenv_file(const std::filesystem::path& file);

}  // namespace kestrune::db
