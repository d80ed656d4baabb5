#include "ai/metadata_generator.hpp"

#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "ai/chat.hpp"
#include "core/json_text.hpp"
#include "net/http.hpp"
#include "net/peers.hpp"

namespace kestrune::ai::metadata_generator {
namespace {

constexpr const char* kFormatLead = ". Respond in the following JSON format: ";
constexpr const char* kTitleLead = "*My design title is: ";
constexpr int kMaxTokens = 4096;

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

void print_line(std::ostream& out, std::string line) {
  line += '\n';
  out << line << std::flush;
}

std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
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

json anthropic_body(const MetadataGenerator& g, const Texts& texts) {
  return json{{"model", g.ai_prompt.model},
              {"max_tokens", kMaxTokens},
              {"system", texts.system()},
              {"messages", json::array({chat::turn("user", texts.anthropic_user())})}};
}

json gemini_body(const Texts& texts) {
  return json{{"system_instruction", {{"parts", {{"text", texts.system()}}}}},
              {"contents", json::array({{{"parts", json::array({{{"text", texts.user()}}})}}})}};
}

// The settings row's key for the service; an absent one is sent empty.
std::string key_for(net::Peer peer, const models::Setting& s) {
  switch (peer) {
    case net::Peer::deepseek:
      return s.deepseek_api_key.value_or("");
    case net::Peer::perplexity:
      return s.perperplexity_api_key.value_or("");
    case net::Peer::anthropic:
      return s.anthropic_api_key.value_or("");
    case net::Peer::gemini:
      return s.gemini_api_key.value_or("");
    default:
      return s.open_api_key.value_or("");
  }
}

// The request to the service at `base`: where it goes below the base, how it is signed and what
// it carries.
net::http::Request provider_request(net::Peer peer, const std::string& base,
                                    const MetadataGenerator& g, const std::string& key) {
  Texts texts(g);
  switch (peer) {
    case net::Peer::anthropic:
      return chat::json_post(base + std::string(net::kAnthropicMessagesPath),
                             {{"x-api-key", key}, {"anthropic-version", "2023-06-01"}},
                             anthropic_body(g, texts));
    case net::Peer::gemini:
      return chat::json_post(base + std::string(net::kGeminiModelsPath) +
                                 net::http::percent_encode(g.ai_prompt.model) +
                                 std::string(net::kGeminiGenerateSuffix) +
                                 "?key=" + net::http::percent_encode(key),
                             {}, gemini_body(texts));
    default:
      break;
  }
  auto path = peer == net::Peer::deepseek     ? net::kDeepSeekChatPath
              : peer == net::Peer::perplexity ? net::kPerplexityChatPath
                                              : net::kOpenAiChatPath;
  return chat::request(base + std::string(path), key,
                       {g.ai_prompt.model, kMaxTokens, texts.system(), texts.user()});
}

// The answer format as an object, printed for tracing before a Gemini request.
json gemini_format_trace(const MetadataGenerator& g) {
  auto format = kestrune::parse_json(g.ai_prompt.output_json_format.value_or("{}"),
                                     kestrune::RepeatedMembers::last_wins);
  return format && format->is_object() ? std::move(*format) : json::object();
}

}  // namespace

json MetadataGenerator::execute() const {
  auto peer = peer_of(ai_prompt.llm);
  return call_ai(peer ? net::base(*peer) : std::string(), std::cout);
}

json MetadataGenerator::call_ai(const std::string& base, std::ostream& out) const {
  auto peer = peer_of(ai_prompt.llm);
  if (!peer) {
    print_line(out, "Error: no AI service is named " + dump(json(ai_prompt.llm)));
    return json::object();
  }
  auto key = key_for(*peer, setting);
  // The Gemini key travels in the address; it is held to the same rule as a key in a header.
  if (*peer == net::Peer::gemini && net::http::has_control_character(key)) {
    print_line(out, "Error: the gemini_api_key holds a control character and cannot be sent");
    return json::object();
  }
  auto request = provider_request(*peer, base, *this, key);
  if (*peer == net::Peer::gemini) print_line(out, dump(gemini_format_trace(*this)));
  auto reply = net::http::send(request);
  if (!reply) {
    print_line(out, "Error: " + reply.error());
    return json::object();
  }
  return read_reply(reply->body, ai_prompt.llm, out, key);
}

}  // namespace kestrune::ai::metadata_generator
