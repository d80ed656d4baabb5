#pragma once
// Where the outside services are reached. Each client takes its base address (scheme, host and
// port) as a value; the paths are the clients' own. For whole-program tests the base of a peer
// may be moved to a loopback address by KESTRUNE_<PEER>_BASE, read once at start-up.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::net {

enum class Peer { openai, anthropic, gemini, deepseek, perplexity, gpmlogin, genlogin, omnilogin };

// The upload server that runs beside the application; the page's HTTP client may reach paths
// under it only.
inline constexpr std::string_view kUploadServerBase = "http://127.0.0.1:59978/";

// Paths of the language-model services.
inline constexpr std::string_view kOpenAiChatPath = "/v1/chat/completions";
inline constexpr std::string_view kDeepSeekChatPath = "/chat/completions";
inline constexpr std::string_view kPerplexityChatPath = "/chat/completions";
inline constexpr std::string_view kAnthropicMessagesPath = "/v1/messages";
inline constexpr std::string_view kGeminiModelsPath = "/v1beta/models/";
inline constexpr std::string_view kGeminiGenerateSuffix = ":generateContent";

// The published address of the peer.
std::string_view default_base(Peer peer);

// The address in use: the override read at start-up, else the published address.
std::string base(Peer peer);

// Reads every KESTRUNE_<PEER>_BASE and KESTRUNE_TEST_CA_FILE once and reports each one that is
// set on one line of `out`. Only loopback bases are taken; anything else is reported and ignored.
void read_overrides_from_environment(std::ostream& out);

// A base address made only of "http" or "https", a loopback host and an optional port, with
// any trailing "/" dropped; nothing for anything else.
std::optional<std::string> loopback_base(std::string_view text);

// Whether `digits` is a TCP port number, 1 to 65535, in decimal digits only.
bool is_port(std::string_view digits);

// The extra certificates (PEM text) trusted for HTTPS to loopback hosts on top of the system's
// own; empty when no extra file was named.
std::string extra_loopback_certificates();

}  // namespace kestrune::net
