#include "ai/chat.hpp"

#include <nlohmann/json.hpp>

namespace kestrune::ai::chat {

json turn(const char* role, std::string content) {
  return json{{"role", role}, {"content", std::move(content)}};
}

json body(const Prompt& prompt) {
  json out = {{"model", prompt.model}};
  if (prompt.max_tokens) out["max_tokens"] = *prompt.max_tokens;
  out["messages"] = json::array({turn("system", prompt.system), turn("user", prompt.user)});
  return out;
}

net::http::Request json_post(std::string url, Headers headers, const json& body) {
  net::http::Request request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = std::move(headers);
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  return request;
}

net::http::Request request(std::string url, std::string_view key, const Prompt& prompt) {
  return json_post(std::move(url), {{"Authorization", "Bearer " + std::string(key)}}, body(prompt));
}

std::string answer_text(const json& reply) {
  if (!reply.is_object()) return {};
  auto choices = reply.find("choices");
  if (choices == reply.end() || !choices->is_array() || choices->empty()) return {};
  const json& first = choices->front();
  if (!first.is_object()) return {};
  auto message = first.find("message");
  if (message == first.end() || !message->is_object()) return {};
  auto content = message->find("content");
  if (content == message->end() || !content->is_string()) return {};
  return content->get<std::string>();
}

}  // namespace kestrune::ai::chat
