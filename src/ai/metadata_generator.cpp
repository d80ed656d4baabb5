#include "ai/metadata_generator.hpp"

#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "net/http.hpp"
#include "net/peers.hpp"

namespace ai::metadata_generator {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kFormatLead = ". Respond in the following JSON format: ";
constexpr const char* kTitleLead = "*My design title is: ";
constexpr int kMaxTokens = 4096;

// One request to one service, below its base address: where it goes, how it is signed and what
// it carries.
struct ProviderCall {
  std::string target;
  Headers headers;
  json body;
};

constexpr std::pair<std::string_view, net::Peer> kProviders[] = {
    {"openai", net::Peer::openai},         {"deepseek", net::Peer::deepseek},
    {"perplexity", net::Peer::perplexity}, {"claude", net::Peer::anthropic},
    {"gemini", net::Peer::gemini},
};

// The service a prompt names, compared byte for byte.
std::optional<net::Peer> peer_of(std::string_view llm) {
  for (const auto& [name, peer] : kProviders)
    if (name == llm) return peer;
  return std::nullopt;
}

std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

json turn(const char* role, std::string content) {
  return json{{"role", role}, {"content", std::move(content)}};
}

class Texts {
 public:
  explicit Texts(const MetadataGenerator& g)
      : format_(g.ai_prompt.output_json_format.value_or("")),
        system_(g.ai_prompt.prompt.value_or("") + kFormatLead + format_),
        title_(g.design_title) {}

  const std::string& system() const { return system_; }
  std::string user() const { return kTitleLead + title_ + "."; }
  // Anthropic takes the instruction as its own field, so the answer format rides with the title.
  std::string anthropic_user() const { return kTitleLead + title_ + kFormatLead + format_; }

 private:
  std::string format_;
  std::string system_;
  std::string title_;
};

json chat_body(const MetadataGenerator& g, const Texts& texts) {
  return json{
      {"model", g.ai_prompt.model},
      {"max_tokens", kMaxTokens},
      {"messages", json::array({turn("system", texts.system()), turn("user", texts.user())})}};
}

json anthropic_body(const MetadataGenerator& g, const Texts& texts) {
  return json{{"model", g.ai_prompt.model},
              {"max_tokens", kMaxTokens},
              {"system", texts.system()},
              {"messages", json::array({turn("user", texts.anthropic_user())})}};
}

json gemini_body(const Texts& texts) {
  return json{{"system_instruction", {{"parts", {{"text", texts.system()}}}}},
              {"contents", json::array({{{"parts", json::array({{{"text", texts.user()}}})}}})}};
}

std::string key(const std::optional<std::string>& stored) {
  return stored.value_or("");
}

ProviderCall bearer_call(std::string_view path, const std::optional<std::string>& k, json body) {
  return {std::string(path), {{"Authorization", "Bearer " + key(k)}}, std::move(body)};
}

ProviderCall provider_call(net::Peer peer, const MetadataGenerator& g) {
  Texts texts(g);
  const auto& s = g.setting;
  switch (peer) {
    case net::Peer::deepseek:
      return bearer_call(net::kDeepSeekChatPath, s.deepseek_api_key, chat_body(g, texts));
    case net::Peer::perplexity:
      return bearer_call(net::kPerplexityChatPath, s.perperplexity_api_key, chat_body(g, texts));
    case net::Peer::anthropic:
      return {std::string(net::kAnthropicMessagesPath),
              {{"x-api-key", key(s.anthropic_api_key)}, {"anthropic-version", "2023-06-01"}},
              anthropic_body(g, texts)};
    case net::Peer::gemini:
      return {std::string(net::kGeminiModelsPath) + net::http::percent_encode(g.ai_prompt.model) +
                  std::string(net::kGeminiGenerateSuffix) +
                  "?key=" + net::http::percent_encode(key(s.gemini_api_key)),
              {},
              gemini_body(texts)};
    case net::Peer::openai:
    default:
      return bearer_call(net::kOpenAiChatPath, s.open_api_key, chat_body(g, texts));
  }
}

// The answer format as an object, printed for tracing before a Gemini request.
json gemini_format_trace(const MetadataGenerator& g) {
  auto format = json::parse(g.ai_prompt.output_json_format.value_or("{}"), nullptr, false);
  return format.is_object() ? format : json::object();
}

}  // namespace

json MetadataGenerator::execute() const {
  auto peer = peer_of(ai_prompt.llm);
  return call_ai(peer ? net::base(*peer) : std::string(), std::cout);
}

json MetadataGenerator::call_ai(const std::string& base, std::ostream& out) const {
  auto peer = peer_of(ai_prompt.llm);
  if (!peer) {
    out << "Error: no AI service is named " << dump(json(ai_prompt.llm)) << std::endl;
    return json::object();
  }
  // The Gemini key travels in the address; held to the same rule as a key in a header.
  if (*peer == net::Peer::gemini && net::http::has_control_character(key(setting.gemini_api_key))) {
    out << "Error: the gemini_api_key holds a control character and cannot be sent" << std::endl;
    return json::object();
  }
  auto call = provider_call(*peer, *this);
  if (*peer == net::Peer::gemini) out << dump(gemini_format_trace(*this)) << std::endl;

  net::http::Request request;
  request.method = "POST";
  request.url = base + call.target;
  request.headers = std::move(call.headers);
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = dump(call.body);
  auto reply = net::http::send(request);
  if (!reply) {
    out << "Error: " << reply.error() << std::endl;
    return json::object();
  }
  return read_reply(reply->body, ai_prompt.llm, out);
}

}  // namespace ai::metadata_generator
