#pragma once
// The chat-completions exchange of the OpenAI kind (OpenAI, DeepSeek, Perplexity): a system turn
// and a user turn to a model, signed with a bearer key, and the model's text read back out of
// the reply. The Merch spreadsheet and the stored prompts both talk to the services this way.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/http.hpp"

namespace kestrune::ai::chat {

using json = nlohmann::ordered_json;
using Headers = std::vector<std::pair<std::string, std::string>>;

struct Prompt {
  std::string model;
  std::optional<int> max_tokens;  // no limit is sent when absent
  std::string system;
  std::string user;
};

// {"role": role, "content": content}.
json turn(const char* role, std::string content);

// {"model", "max_tokens" (when set), "messages": [system turn, user turn]}, in that order.
json body(const Prompt& prompt);

// A POST of `body` as JSON text to `url`: `headers`, then the JSON content type.
net::http::Request json_post(std::string url, Headers headers, const json& body);

// The chat request of `prompt` to `url` (the service's base and chat path), signed with `key`.
net::http::Request request(std::string url, std::string_view key, const Prompt& prompt);

// The model's text in a chat reply: "choices"[0]."message"."content" when it is text, else "".
std::string answer_text(const json& reply);

}  // namespace kestrune::ai::chat
