#include "services/ai_prompts_service.hpp"

#include <iostream>

#include "core/console.hpp"
#include "db/connection.hpp"
#include "models/args/ai.hpp"
#include "models/query.hpp"
#include "services/settings_service.hpp"

namespace kestrune::services::ai_prompts_service {
namespace {

using kestrune::fail;
using models::AiPrompt;

constexpr const char* kCreateFailure = "Error creating amz metadata: ";
constexpr const char* kUpdateFailure = "Error updating merch metadata: ";
constexpr const char* kTestFailure = "Error testing AI prompt: ";

db::Condition with_id(int32_t id) {
  return db::eq(AiPrompt::table, "id", int64_t{id});
}

}  // namespace

kestrune::Result<std::optional<AiPrompt>> get_detail(db::Connection& c,
                                                     const models::AiPromptIdArgs& args) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<AiPrompt>().where(with_id(args.prompt_id)).first(c);
}

kestrune::Result<std::vector<AiPrompt>> get_all(db::Connection& c) {
  if (auto opened = c.open(); !opened) return std::move(opened).take_error();
  return models::Select<AiPrompt>().order_by_desc("created_at").all(c);
}

kestrune::Result<AiPrompt> create(db::Connection& c, const models::CreateAiPromptArgs& args) {
  if (auto opened = c.open(); !opened) return fail(kCreateFailure + opened.error());
  auto now = db::DateTime::now_utc();
  models::NewAIPrompt row{.prompt = args.prompt,
                          .output_json_format = args.output_json_format,
                          .additional_info = args.additional_info,
                          .llm = args.llm,
                          .model = args.model,
                          .platform = args.platform,
                          .name = args.name,
                          .created_at = now,
                          .updated_at = now};
  auto stored = models::insert_returning<AiPrompt>(c, row);
  if (!stored) return fail(kCreateFailure + stored.error());
  return stored;
}

kestrune::Result<AiPrompt> update(db::Connection& c, const models::UpdateAiPromptArgs& args) {
  if (auto opened = c.open(); !opened) return fail(kUpdateFailure + opened.error());
  db::Update change(AiPrompt::table);
  change.set("prompt", models::bind_value(args.prompt))
      .set("additional_info", models::bind_value(args.additional_info))
      .set("llm", args.llm)
      .set("model", args.model)
      .set("platform", args.platform)
      .set("name", args.name)
      .set("output_json_format", models::bind_value(args.output_json_format))
      .where(with_id(args.prompt_id));
  auto row = models::update_returning<AiPrompt>(c, change);
  if (!row) return fail(kUpdateFailure + row.error());
  return row;
}

kestrune::Status delete_(db::Connection& c, const models::AiPromptIdArgs& args) {
  auto deleted = [&]() -> kestrune::Status {
    if (auto opened = c.open(); !opened) return opened;
    return db::delete_where(c, AiPrompt::table, with_id(args.prompt_id));
  }();
  if (!deleted) kestrune::print_line("error");
  return deleted;
}

kestrune::Result<ai::metadata_generator::json> test(db::Connection& c,
                                                    const models::TestAiPromptArgs& args) {
  auto prompt = get_detail(c, {.prompt_id = args.prompt_id});
  if (!prompt) return fail(kTestFailure + prompt.error());
  if (!*prompt) return fail(kTestFailure + std::string(db::kRecordNotFound));
  auto setting = settings_service::get_detail(c);
  if (!setting) return fail(kTestFailure + setting.error());
  if (!*setting) return fail(kTestFailure + std::string("there is no settings row"));
  ai::metadata_generator::MetadataGenerator generator{std::move(**prompt), args.test_title,
                                                      args.additional_info, std::move(**setting)};
  return generator.execute();
}

}  // namespace kestrune::services::ai_prompts_service
