#pragma once
// Stored AI prompts: which service and model to ask, with which instruction and answer format.
// The only code that reads or writes `ai_prompts`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/metadata_generator.hpp"
#include "core/result.hpp"
#include "db/sqlite.hpp"
#include "models/models.hpp"

namespace kestrune::models {
struct AiPromptIdArgs;
struct CreateAiPromptArgs;
struct TestAiPromptArgs;
struct UpdateAiPromptArgs;
}  // namespace kestrune::models

namespace kestrune::services::ai_prompts_service {

// The prompt with that id, or nothing.
kestrune::Result<std::optional<models::AiPrompt>> get_detail(db::Connection& c,
                                                             const models::AiPromptIdArgs& args);

// Every prompt, newest `created_at` first.
kestrune::Result<std::vector<models::AiPrompt>> get_all(db::Connection& c);

// Stores a prompt with both times set to now; an absent text is stored as NULL. Fails with
// "Error creating amz metadata: " and the database's text.
kestrune::Result<models::AiPrompt> create(db::Connection& c,
                                          const models::CreateAiPromptArgs& args);

// Writes all seven texts (an absent one as NULL) and leaves both times alone. Fails with
// "Error updating merch metadata: " and the database's text ("Record not found" for no row).
kestrune::Result<models::AiPrompt> update(db::Connection& c,
                                          const models::UpdateAiPromptArgs& args);

// Deletes the prompt if there is one (none is no failure); a failure also prints "error".
kestrune::Status delete_(db::Connection& c, const models::AiPromptIdArgs& args);

// Runs the stored prompt on a test title with the settings row's keys and answers the
// generator's value unchanged. Fails, before anything is sent, when the prompt or the settings
// row cannot be read.
kestrune::Result<ai::metadata_generator::json> test(db::Connection& c,
                                                    const models::TestAiPromptArgs& args);

}  // namespace kestrune::services::ai_prompts_service
