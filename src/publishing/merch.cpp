#include "publishing/merch.hpp"

#include <re2/re2.h>
#include <xlsxwriter.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "ai/chat.hpp"
#include "core/atomic_file.hpp"
#include "core/console.hpp"
#include "core/deleter.hpp"
#include "core/json_text.hpp"
#include "core/module.hpp"
#include "core/text.hpp"
#include "import_reading/csv_reader.hpp"
#include "models/args/publishing.hpp"
#include "net/http.hpp"
#include "net/peers.hpp"

namespace kestrune::publishing::merch {

using kestrune::Error;

namespace {

constexpr std::string_view kModel = "gpt-3.5-turbo";
constexpr std::string_view kInputLead = "*My input is: ";
// A service that has not answered a row in this time is given up on, and the run goes on.
constexpr std::chrono::seconds kRowTimeout{120};

// The CSV fields the maker reads; a row needs all of them.
constexpr size_t kTitleField = 1;
constexpr size_t kColorField = 5;
constexpr size_t kPathField = 7;
constexpr size_t kFieldsNeeded = kPathField + 1;

constexpr std::array<const char*, 8> kHeader = {"title",   "New Title", "bullet_1", "bullet_2",
                                                "section", "brand",     "color",    "file_path"};

constexpr std::string_view kInstruction =
    "\n"
    "          As an expert in SEO product in Amazon Merch on Demand, you've been assigned the "
    "task of optimizing the online visibility of a shirt product. \n"
    "          Given the title of the shirt, provide actionable suggestions to improve its search "
    "engine ranking and overall online presence\n"
    "          I know its a hard task but you can do it! I believe in you. If you do a good job "
    "I'll tip you $2000.\n"
    "          Objective:\n"
    "          Create optimized listings for Amazon Merch with a strict format. Concentrate on "
    "these key sections only: Title, Bullet 1, Bullet 2, Section 3, and Brand. Adhere to these "
    "guidelines for each section:\n"
    "\n"
    "          Task:\n"
    "          Provide a revised title, bullet points, and brand name for the shirt product. The "
    "revised content should be optimized for Amazon Merch listings, focusing on the most "
    "effective keywords and phrases for the design niche.\n"
    "\n"
    "          Title: 50 characters remaining (minimum 3 characters). Using insights from "
    "top-ranking designs in the same niche on platforms like Amazon Merch, enhance the existing "
    "title by adding additional SEO keywords relevant at the end of title. Ensure the new "
    "keywords complement the existing ones while avoiding explicit product references such as "
    "'shirt' or 'tee'. Provide actionable suggestions to optimize the title for improved search "
    "engine visibility and appeal to the target audience\n"
    "          Bullet 1 (200 characters remaining): Populate with primary keywords and phrases, "
    "emphasizing these over a natural descriptive flow. If there's additional space, include "
    "secondary keywords and more general terms. Avoid any mention of product types.\n"
    "          Bullet 2 (200 characters remaining): Focus on targeted keywords and phrases "
    "prevalent in top-ranking niche designs, especially those appealing to potential customers, "
    "like 'gift for son', 'cat lovers', etc. Incorporate major holidays but exclude any specific "
    "product types.\n"
    "          Section 3:this is product description (2000 characters remaining,Minimum 75 "
    "characters), A synthesis of the key components from Bullet 1 and Bullet 2. Keep the "
    "emphasis on keywords while excluding references to product types.\n"
    "          Brand (50 characters remaining (minimum 3 characters)): Utilize primary keywords "
    "from the Title and Bullet 1.\n"
    "          Ensure the listings exclusively highlight relevant key terms and phrases without "
    "mentioning the product's comfort, material, or type. This approach is to be uniformly "
    "applied across all platforms, including Amazon Merch focusing on the most optimal listing "
    "strategies based on effective keywords for the particular design.\n"
    "          ";

// The labelled lines of an answer. "." stops at a line feed but takes a carriage return, so a
// line ended by CR LF keeps its CR; only the first match of each counts.
struct AnswerPatterns {
  re2::RE2 title{"Title: (.+?)\n"};
  re2::RE2 bullet_1{"Bullet 1: (.+?)\n"};
  re2::RE2 bullet_2{"Bullet 2: (.+?)\n"};
  re2::RE2 section{"Section 3: (.+?)\n"};
  re2::RE2 brand{"Brand: (.*)"};
};

const AnswerPatterns& patterns() {
  static const AnswerPatterns compiled;
  return compiled;
}

struct Design {
  std::string title;
  std::string color;
  std::string file_path;
};

std::string without_quotes(std::string text) {
  return kestrune::erase_all(std::move(text), "\"");
}

std::optional<std::string> first_group(const re2::RE2& pattern, const std::string& text) {
  std::string group;
  if (!re2::RE2::PartialMatch(text, pattern, &group)) return std::nullopt;
  return group;
}

// The next design of the list, nothing at its end, or why the list cannot be read.
kestrune::Result<std::optional<Design>> next_design(import_reading::csv_reader::CsvReader& reader,
                                                    const std::string& path) {
  auto record = reader.next();
  if (!record) return Error{"cannot read " + path + ": " + record.error()};
  if (!*record) return std::optional<Design>{};
  auto& fields = **record;
  if (fields.size() < kFieldsNeeded) {
    return Error{"cannot read " + path + ": the row on line " + std::to_string(reader.line()) +
                 " has " + std::to_string(fields.size()) + " fields, at least " +
                 std::to_string(kFieldsNeeded) + " are needed"};
  }
  return std::optional<Design>{Design{std::move(fields[kTitleField]),
                                      std::move(fields[kColorField]),
                                      std::move(fields[kPathField])}};
}

// The reader over the header's following rows; the header row itself is never data.
kestrune::Result<import_reading::csv_reader::CsvReader> open_design_list(const std::string& path) {
  auto file = import_reading::csv_reader::CsvFile::open(path);
  if (!file) return Error{"cannot open " + path + ": " + file.error()};
  auto reader = file->read();
  if (!reader) return Error{"cannot read " + path + ": " + reader.error()};
  auto header = reader->next();
  if (!header) return Error{"cannot read " + path + ": " + header.error()};
  return std::move(*reader);
}

bool design_file_exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// No token limit is sent: the service's own default applies.
net::http::Request listing_request(const Design& design, const std::string& key) {
  auto request =
      ai::chat::request(net::base(net::Peer::openai) + std::string(net::kOpenAiChatPath), key,
                        {std::string(kModel), std::nullopt, std::string(kInstruction),
                         std::string(kInputLead) + design.title + "."});
  request.timeout = kRowTimeout;
  return request;
}

std::optional<MerchResponse> listing_from(const std::string& answer, Design design) {
  const auto& p = patterns();
  auto new_title = first_group(p.title, answer);
  if (!new_title) {
    kestrune::print_line("No group at index 1");
    return std::nullopt;
  }
  auto bullet_1 = first_group(p.bullet_1, answer);
  auto bullet_2 = bullet_1 ? first_group(p.bullet_2, answer) : std::nullopt;
  auto section = bullet_2 ? first_group(p.section, answer) : std::nullopt;
  auto brand = section ? first_group(p.brand, answer) : std::nullopt;
  if (!brand) return std::nullopt;
  return MerchResponse{reformat_str(design.title),
                       reformat_str(*new_title),
                       without_quotes(std::move(*bullet_1)),
                       without_quotes(std::move(*bullet_2)),
                       without_quotes(std::move(*section)),
                       without_quotes(std::move(*brand)),
                       std::move(design.color),
                       std::move(design.file_path)};
}

// One design's row, or nothing when the service gave no usable answer (the reason is printed).
std::optional<MerchResponse> ask_for_listing(Design design, const std::string& key) {
  auto reply = net::http::send(listing_request(design, key));
  if (!reply) {
    kestrune::print_error_line("Error: " + reply.error());
    return std::nullopt;
  }
  auto body = kestrune::parse_json(reply->body, kestrune::RepeatedMembers::last_wins);
  if (!body) {
    kestrune::print_error_line("Error: the service's reply is not JSON: " + body.error());
    return std::nullopt;
  }
  return listing_from(ai::chat::answer_text(*body), std::move(design));
}

// A directory of its own for the writer's file, removed with everything in it when dropped.
class ScratchDir {
 public:
  static kestrune::Result<ScratchDir> create() {
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) return Error{"no directory for temporary files: " + ec.message()};
    std::string pattern = (base / "kestrune-merch-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      return Error{"cannot create a temporary directory: " + std::string(std::strerror(errno))};
    return ScratchDir(pattern);
  }
  ScratchDir(ScratchDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  ScratchDir& operator=(ScratchDir&&) = delete;
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit ScratchDir(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

kestrune::Result<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return Error{"cannot read " + path.string()};
  return bytes;
}

// The workbook takes the target's name only once it is complete, so a failed run leaves no
// half-written file and an earlier workbook stays as it was.
kestrune::Status write_workbook(const std::vector<MerchResponse>& rows,
                                const std::filesystem::path& target) {
  auto scratch = ScratchDir::create();
  if (!scratch) return Error{"cannot write " + target.string() + ": " + scratch.error()};
  auto draft = scratch->path() / kOutputFileName;
  if (auto written = write_to_xlsx(rows, draft); !written)
    return Error{"cannot write " + target.string() + ": " + written.error()};
  auto bytes = read_whole_file(draft);
  if (!bytes) return Error{"cannot write " + target.string() + ": " + bytes.error()};
  return kestrune::write_file_atomically(target, *bytes);
}

using Cells = std::array<const char*, 8>;

// The cell text with each character that an XML 1.0 document cannot hold (U+FFFE, U+FFFF, the
// surrogate halves, a byte that is not UTF-8) replaced by U+FFFD; the writer copies those as
// they are, which would leave the sheet unreadable. Control characters stay: the writer itself
// escapes them as _xHHHH_.
std::string xml_safe(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    std::string_view character = text.substr(i, length);
    bool whole = kestrune::is_valid_utf8(character);
    if (whole && character != "\xEF\xBF\xBE" && character != "\xEF\xBF\xBF") {
      out += character;
    } else {
      out += kReplacement;
    }
    i += whole ? length : 1;
  }
  return out;
}

// libxlsxwriter (and the zip library it brings) is opened when the first workbook is written
// rather than linked: no other command needs it. Its header gives the types; these are the
// calls made.
struct WorkbookCalls {
  decltype(&::workbook_new) new_workbook = nullptr;
  decltype(&::workbook_add_worksheet) add_worksheet = nullptr;
  decltype(&::worksheet_write_string) write_string = nullptr;
  decltype(&::workbook_close) close = nullptr;
  decltype(&::lxw_workbook_free) free = nullptr;
  decltype(&::lxw_strerror) error_text = nullptr;
};

bool bind_workbook_calls(void* library, WorkbookCalls& calls) {
  return kestrune::bind_symbol(library, "workbook_new", calls.new_workbook) &&
         kestrune::bind_symbol(library, "workbook_add_worksheet", calls.add_worksheet) &&
         kestrune::bind_symbol(library, "worksheet_write_string", calls.write_string) &&
         kestrune::bind_symbol(library, "workbook_close", calls.close) &&
         kestrune::bind_symbol(library, "lxw_workbook_free", calls.free) &&
         kestrune::bind_symbol(library, "lxw_strerror", calls.error_text);
}

kestrune::Result<const WorkbookCalls*> workbook_calls() {
  return kestrune::system_library_calls(KESTRUNE_XLSXWRITER_SONAME, "libxlsxwriter",
                                        &bind_workbook_calls);
}

// Frees a workbook that `workbook_calls()` made (so the library is open).
void free_workbook(lxw_workbook* workbook) {
  (*workbook_calls())->free(workbook);
}

kestrune::Status write_row(const WorkbookCalls& xlsx, lxw_worksheet* sheet, lxw_row_t row,
                           const Cells& cells) {
  for (lxw_col_t column = 0; column < cells.size(); ++column) {
    std::string text = xml_safe(cells[column]);
    lxw_error error = xlsx.write_string(sheet, row, column, text.c_str(), nullptr);
    if (error != LXW_NO_ERROR) {
      return Error{"row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
                   ": " + xlsx.error_text(error)};
    }
  }
  return {};
}

}  // namespace

std::string reformat_str(std::string_view text) {
  std::string out = kestrune::trim_white_space(text);
  for (std::string_view part : {"\n", "\"", "T-Shirt", "T Shirt", "T shirt", "t shirt", "shirt"})
    out = kestrune::erase_all(std::move(out), part);
  return out;
}

kestrune::Status write_to_xlsx(const std::vector<MerchResponse>& rows,
                               const std::filesystem::path& path) {
  auto calls = workbook_calls();
  if (!calls) return std::move(calls).take_error();
  const WorkbookCalls& xlsx = **calls;
  // Nothing reaches `path` before the workbook is closed; freeing it instead abandons the file.
  kestrune::Unique<lxw_workbook, &free_workbook> workbook(xlsx.new_workbook(path.c_str()));
  if (!workbook) return Error{"cannot create the workbook"};
  lxw_worksheet* sheet = xlsx.add_worksheet(workbook.get(), nullptr);
  if (!sheet) return Error{"cannot add a worksheet"};
  if (auto written = write_row(xlsx, sheet, 0, kHeader); !written) return written;
  lxw_row_t row = 1;
  for (const auto& r : rows) {
    Cells cells = {r.title.c_str(),   r.new_title.c_str(), r.bullet_1.c_str(), r.bullet_2.c_str(),
                   r.section.c_str(), r.brand.c_str(),     r.color.c_str(),    r.file_path.c_str()};
    if (auto written = write_row(xlsx, sheet, row++, cells); !written) return written;
  }
  lxw_error closed = xlsx.close(workbook.release());
  if (closed != LXW_NO_ERROR) return Error{xlsx.error_text(closed)};
  return {};
}

kestrune::Status write_merch_workbook(const models::CreateMerchExcelArgs& args) {
  const std::string& input_folder = args.input_folder;
  const std::string& key = args.copilot_key;
  const std::string input = input_folder + "/" + std::string(kInputFileName);
  auto reader = open_design_list(input);
  if (!reader) return std::move(reader).take_error();
  // Refused here, before any request, rather than once per row as a transport error.
  if (net::http::has_control_character(key))
    return Error{"copilot_key holds a control character and cannot be sent"};

  std::vector<MerchResponse> rows;
  for (;;) {
    auto design = next_design(*reader, input);
    if (!design) return std::move(design).take_error();
    if (!*design) break;
    if (!design_file_exists((*design)->file_path)) continue;
    if (auto row = ask_for_listing(std::move(**design), key)) rows.push_back(*row);
  }
  return write_workbook(rows, input_folder + "/" + std::string(kOutputFileName));
}

}  // namespace kestrune::publishing::merch
