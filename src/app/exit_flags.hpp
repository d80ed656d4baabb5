#pragma once

#include "db/sqlite.hpp"

namespace kestrune::app {

// Clears the Merch and TeePublic "uploading" marks on every import process, deleted ones
// included, so that runs cut short by the exit do not stay marked as running. The RedBubble mark
// is left alone. Errors are ignored: a flag that cannot be written stays set.
void clear_uploading_flags(db::Connection& c);

}  // namespace kestrune::app
