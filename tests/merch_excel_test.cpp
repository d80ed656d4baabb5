// The Merch spreadsheet maker, run as the application runs it (kestrune-invoke) against a
// stand-in chat-completions service that answers each design title with its own script.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dispatch/answer.hpp"
#include "support/fake_service.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

namespace fs = std::filesystem;
using dispatch::json;
using testing_support::FakeService;
using testing_support::run_process;

namespace {

// The user message is this lead, the design title and a closing full stop. scripted_chat cuts off
// both ends to get the title back: "*My input is: Dropped." has 22 characters and the lead 14, so
// substr(14, 22 - 14 - 1) yields the 7 characters of "Dropped".
const std::string kUserLead = "*My input is: ";
const std::string kKey = "sk-merch-secret";

// A stand-in chat service that answers each request by the design title in its user message.
FakeService scripted_chat(std::map<std::string, shell::HttpResponse> script) {
  // The script is moved into the lambda, so the returned service keeps its own copy after this
  // function's parameter is gone.
  return FakeService([script = std::move(script)](const shell::HttpRequest& r) {
    auto body = json::parse(r.body, nullptr, false);
    std::string user = body.is_discarded() ? "" : body["messages"][1]["content"].get<std::string>();
    std::string title = user.substr(kUserLead.size(), user.size() - kUserLead.size() - 1);
    auto found = script.find(title);
    // A title without a script gets a 404 instead of an empty reply, so an unexpected request
    // cannot pass for an answered one.
    return found == script.end() ? shell::HttpResponse{404, {}, "unscripted"} : found->second;
  });
}

// Builds the reply shape {"choices":[{"message":{"content":...}}]}. The explicit json::array keeps
// "choices" a list of one object, whatever the nested braces would otherwise be taken for.
shell::HttpResponse answer(const std::string& content) {
  json reply = {{"choices", json::array({{{"message", {{"content", content}}}}})}};
  return {200, {{"Content-Type", "application/json"}}, reply.dump()};
}

shell::HttpResponse closed_unanswered() {
  shell::HttpResponse reply;
  reply.drop = true;
  return reply;
}

std::string user_text(const shell::HttpRequest& request) {
  return json::parse(request.body)["messages"][1]["content"].get<std::string>();
}

// The unnamed stream closes at the end of the statement, so the bytes are on disk before the
// program under test starts. Binary mode keeps line feeds and invalid UTF-8 exactly as given.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The eight fields the maker reads, at their places 1, 5 and 7 of a row of eight.
std::string csv_row(const std::string& title, const std::string& color, const std::string& path) {
  // The values go in without quoting or escaping. A title that holds quotes must arrive already
  // written as CSV: "\"\"\"Best Dad\"\" Shirt\"" reads back as "Best Dad" Shirt, with the quotes
  // around Best Dad.
  return "id," + title + ",a,b,c," + color + ",d," + path + "\n";
}
const std::string kCsvHeader = "id,title,x1,x2,x3,color,x4,path\n";

std::string unzip_member(const fs::path& workbook, const std::string& member) {
  // With -p unzip writes the member to standard output, so nothing is unpacked into the folder
  // whose contents the tests compare.
  return run_process({"/usr/bin/unzip", "-p", workbook.string(), member}).out;
}

// Every <t> text of the shared-strings part, in order.
std::vector<std::string> shared_strings(const std::string& xml) {
  std::vector<std::string> texts;
  for (size_t at = xml.find("<si><t"); at != std::string::npos; at = xml.find("<si><t", at)) {
    // The six characters of "<si><t" leave the tag open, so the search for '>' also steps over
    // attributes on <t>. The text is taken as raw XML: entities are not decoded.
    size_t start = xml.find('>', at + 6) + 1;
    size_t end = xml.find("</t>", start);
    texts.push_back(xml.substr(start, end - start));
    at = end;
  }
  return texts;
}

// The sheet's string cells by reference ("A1", "H2", ...).
std::map<std::string, std::string> sheet_cells(const fs::path& workbook) {
  auto strings = shared_strings(unzip_member(workbook, "xl/sharedStrings.xml"));
  auto sheet = unzip_member(workbook, "xl/worksheets/sheet1.xml");
  std::map<std::string, std::string> cells;
  for (size_t at = sheet.find("<c r=\""); at != std::string::npos; at = sheet.find("<c r=\"", at)) {
    size_t ref_end = sheet.find('"', at + 6);
    // at + 6 is the first character after the opening quote of <c r=", so for <c r="B2" the
    // reference runs to the next quote and gives "B2".
    std::string ref = sheet.substr(at + 6, ref_end - at - 6);
    size_t value = sheet.find("<v>", ref_end) + 3;
    // The number in <v> is an index into the shared strings, not the text itself. This holds only
    // while the sheet has string cells alone; at() throws when an index lies beyond the list.
    cells[ref] = strings.at(std::stoul(sheet.substr(value, sheet.find("</v>", value) - value)));
    at = value;
  }
  return cells;
}

using Row = std::vector<std::optional<std::string>>;

Row sheet_row(const std::map<std::string, std::string>& cells, int row) {
  Row out;
  for (char column = 'A'; column <= 'H'; ++column) {
    // A char plus a std::string joins text, so 'B' and row 2 give "B2". A cell absent from the
    // sheet becomes nullopt, which keeps it apart from a cell holding an empty string.
    auto found = cells.find(column + std::to_string(row));
    out.push_back(found == cells.end() ? std::nullopt : std::optional(found->second));
  }
  return out;
}

// Columns A to H in order, which is also the order of the values in the data rows below it.
const Row kHeaderRow = {"title",   "New Title", "bullet_1", "bullet_2",
                        "section", "brand",     "color",    "file_path"};

class MerchExcel : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder_); }

  // Runs the command in its own process. The database file sits beside the designs folder and not
  // in it, so it does not disturb the file count in the failure test.
  testing_support::ProcessResult make(const std::string& ai_base, const std::string& key = kKey) {
    json args = {{"input_folder", folder_.string()}, {"copilot_key", key}};
    return testing_support::invoke_program(dir_.path(), (dir_.path() / "c.sqlite").string(),
                                           "create_merch_excel", args.dump(), ai_base);
  }

  // Creates a design file and returns its path as the list must name it. The three bytes are no
  // real image, yet the tests expect a row for it.
  std::string design(const std::string& name) {
    auto path = folder_ / name;
    write_bytes(path, "png");
    return path.string();
  }

  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Moving on by one character means overlapping matches count too; the messages searched for
    // here cannot overlap themselves.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  // Members are initialised in the order they are declared, and each path below is built from the
  // one before it, so dir_ must stay first and workbook_ last.
  testing_support::TempDir dir_;
  fs::path folder_ = dir_.path() / "designs";
  fs::path workbook_ = folder_ / "merch.xlsx";
};

TEST_F(MerchExcel, WritesOneRowPerAnsweredDesignAndReportsTheOthers) {
  const std::string cat = design("cat.png");
  const std::string dad = design("dad.png");
  auto chat = scripted_chat({
      {"Funny Cat T-Shirt",
       answer("Title: \"Cat Mom\"\nBullet 1: \"b1\"\nBullet 2: b2\nSection 3: s3\nBrand: ")},
      {"Dropped", closed_unanswered()},
      {"Not Json", {200, {}, "<html>busy</html>"}},
      {"Refused", {401, {}, R"({"error":{"message":"bad key"}})"}},
      {"Last Line", answer("Title: ends here")},
      {"No Bullet", answer("Title: x\nBullet 2: y\nSection 3: z\nBrand: w")},
      {"\"Best Dad\" Shirt",
       answer("Sub-Title: \"Dad Life\"\r\nTitle: later\nBullet 1: \"Proud\" dad\r\n"
              "Bullet 2: b2\nSection 3: s3\nBrand: Papa \"P\" Co")},
  });
  // Eight rows, of which only the first and last give a sheet row. The unusable ones stand between
  // them, so the run must carry on after a missing design, a dropped reply, a refusal and an
  // incomplete answer.
  write_bytes(folder_ / "products_with_design.csv",
              kCsvHeader + csv_row("Funny Cat T-Shirt", "#000000", cat) +
                  csv_row("Dropped", "", cat) + csv_row("Missing File", "", folder_ / "gone.png") +
                  csv_row("Not Json", "", cat) + csv_row("Refused", "", cat) +
                  csv_row("Last Line", "", cat) + csv_row("No Bullet", "", cat) +
                  csv_row("\"\"\"Best Dad\"\" Shirt\"", "#fff", dad));
  // A successful run has to replace a file already standing at the workbook's path, even one that
  // is no workbook.
  write_bytes(workbook_, "an older workbook");

  auto r = make(chat.base());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The command's answer, null, comes on a line of its own after the messages printed during the
  // run.
  EXPECT_TRUE(r.out.ends_with("\nnull\n")) << r.out;

  auto received = chat.received();
  std::vector<std::string> asked;
  for (const auto& request : received) asked.push_back(user_text(request));
  EXPECT_EQ(asked,
            (std::vector<std::string>{"*My input is: Funny Cat T-Shirt.", "*My input is: Dropped.",
                                      "*My input is: Not Json.", "*My input is: Refused.",
                                      "*My input is: Last Line.", "*My input is: No Bullet.",
                                      "*My input is: \"Best Dad\" Shirt."}))
      << "a row whose design file is missing is never sent";
  // The next line reads received[0], so an empty list has to end the test here.
  ASSERT_FALSE(received.empty());
  const auto& first = received[0];
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.target, "/v1/chat/completions");
  EXPECT_EQ(first.header("Authorization"), "Bearer " + kKey);
  EXPECT_EQ(first.header("Content-Type"), "application/json");
  // Comparing the raw body, not parsed JSON, also fixes the key order: model before messages, role
  // before content.
  EXPECT_TRUE(first.body.starts_with(
      R"({"model":"gpt-3.5-turbo","messages":[{"role":"system","content":"\n          As an expert in SEO product)"))
      << first.body.substr(0, 200);
  auto body = json::parse(first.body);
  EXPECT_EQ(body.size(), 2u) << "no token limit or other setting";
  auto instruction = body["messages"][0]["content"].get<std::string>();
  // The length, together with the opening and the ending checked around it, catches a change in
  // the middle of the instruction unless the size stays the same.
  EXPECT_EQ(instruction.size(), 2611u);
  EXPECT_TRUE(instruction.ends_with("for the particular design.\n          "));
  EXPECT_EQ(body["messages"][1], (json{{"role", "user"}, {"content", asked[0]}}));

  EXPECT_EQ(count(r.err, "Error: "), 2u) << r.err;  // the dropped reply and the one not JSON
  EXPECT_EQ(count(r.out, "No group at index 1\n"), 2u) << r.out;  // refused, and no line feed
  // The key belongs in the Authorization header alone; neither output stream may repeat it.
  EXPECT_EQ(r.out.find(kKey), std::string::npos);
  EXPECT_EQ(r.err.find(kKey), std::string::npos);

  auto cells = sheet_cells(workbook_);
  EXPECT_EQ(sheet_row(cells, 1), kHeaderRow);
  // "T-Shirt" is cut from the title but the space before it stays, giving "Funny Cat ". The quotes
  // around the answered texts are gone, and the empty brand leaves no cell.
  EXPECT_EQ(sheet_row(cells, 2),
            (Row{"Funny Cat ", "Cat Mom", "b1", "b2", "s3", std::nullopt, "#000000", cat}));
  // A label that merely ends in "Title: " counts; a line's carriage return stays in a bullet but
  // is trimmed from the title.
  EXPECT_EQ(sheet_row(cells, 3), (Row{"Best Dad Shirt", "Dad Life", "Proud dad_x000D_", "b2", "s3",
                                      "Papa P Co", "#fff", dad}));
  // Row(8) is eight absent cells. Designs without a usable answer leave no blank row behind, so
  // dad.png follows directly in row 3.
  EXPECT_EQ(sheet_row(cells, 4), Row(8));
  EXPECT_NE(unzip_member(workbook_, "xl/workbook.xml").find("<sheet name=\"Sheet1\""),
            std::string::npos);
}

// Whether every character of the UTF-8 text is one that an XML 1.0 document may hold.
bool only_xml_characters(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how long the sequence is: 0xEF gives 3 bytes.
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // A sequence cut off by the end of the text counts as not allowed, and the bytes after the end
    // are not read.
    if (i + length > text.size()) return false;
    // The shift leaves just the payload bits of the lead byte. For EF BF BE the mask is 0x0F, and
    // two more groups of six bits make U+FFFE, which is above the permitted 0xFFFD.
    uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (text[i + k] & 0x3F);
    bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                   (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    if (!allowed) return false;
    i += length;
  }
  return true;
}

// Characters an XML document cannot hold, from the service or the list, reach the sheet as
// U+FFFD, so the workbook stays readable.
TEST_F(MerchExcel, CharactersXmlCannotHoldBecomeReplacementCharacters) {
  const std::string cat = design("cat.png");
  const std::string fffe = "\xEF\xBF\xBE", ffff = "\xEF\xBF\xBF", fffd = "\xEF\xBF\xBD";
  // The script is keyed by the title with U+FFFF still in it, so the request must carry the title
  // unchanged; the replacement is expected only in the workbook.
  auto chat = scripted_chat({{"Cat" + ffff, answer("Title: New" + fffe + "\nBullet 1: b" + ffff +
                                                   "\nBullet 2: \x01\nSection 3: s\nBrand: x")}});
  write_bytes(folder_ / "products_with_design.csv",
              kCsvHeader + csv_row("Cat" + ffff, "#000" + fffe, cat));
  auto r = make(chat.base());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (std::string part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"})
    EXPECT_TRUE(only_xml_characters(unzip_member(workbook_, part))) << part;
  // The control character U+0001 is kept as the escape _x0001_, while U+FFFE and U+FFFF turn into
  // U+FFFD.
  EXPECT_EQ(sheet_row(sheet_cells(workbook_), 2),
            (Row{"Cat" + fffd, "New" + fffd, "b" + fffd, "_x0001_", "s", "x", "#000" + fffd, cat}));
}

TEST_F(MerchExcel, AListWithOnlyItsHeaderGivesAWorkbookWithOnlyTheHeaderRow) {
  write_bytes(folder_ / "products_with_design.csv", kCsvHeader);
  // No row means no request, so the run must succeed with an address that has no scripted service
  // behind it.
  auto r = make("http://127.0.0.1:1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto cells = sheet_cells(workbook_);
  EXPECT_EQ(cells.size(), 8u);
  EXPECT_EQ(sheet_row(cells, 1), kHeaderRow);
}

TEST_F(MerchExcel, AFailedRunAnswersWhyAndLeavesTheFolderAsItWas) {
  // error is compared as a prefix, so a message may go on after it. requests counts what this case
  // alone sends.
  struct Case {
    std::string name;
    std::optional<std::string> csv;  // nothing: no list in the folder
    std::string key;
    std::string error;
    size_t requests;
  };
  const std::string usable = csv_row("Cat", "#000", (folder_ / "cat.png").string());
  const std::string list = (folder_ / "products_with_design.csv").string();
  const std::vector<Case> cases = {
      {"no list", std::nullopt, kKey, "cannot open " + list + ": No such file or directory", 0},
      {"key with a line feed", kCsvHeader + usable, "sk-\nx",
       "copilot_key holds a control character and cannot be sent", 0},
      {"quote never closed", kCsvHeader + usable + "id,\"open,a,b,c,d,e,f\n", kKey,
       "cannot read " + list + ": quoted field not closed at the end of the file (line 3)", 1},
      {"too few fields", "id,title,a,b,c,color\n" + usable.substr(0, usable.find(",d,")) + "\n",
       kKey, "cannot read " + list + ": the row on line 2 has 6 fields, at least 8 are needed", 0},
      {"width differs", kCsvHeader + "id,t,a,b,c,d,e\n", kKey,
       "cannot read " + list +
           ": found record with 7 fields, but the previous record has 8 fields"
           " (line 2)",
       0},
      {"not UTF-8", kCsvHeader + csv_row("Caf\xe9", "", "p"), kKey,
       "cannot read " + list + ": invalid UTF-8 in a field (line 2)", 0},
      {"cell too long for the sheet", kCsvHeader + usable + usable, kKey,
       "cannot write " + (folder_ / "merch.xlsx").string() + ": row 2, column 3: ", 2},
  };
  // 40000 characters exceed the 32767 that an Excel cell can hold. The text is bullet_1, the third
  // column, hence "row 2, column 3" in the expected error.
  auto chat = scripted_chat({{"Cat", answer("Title: t\nBullet 1: " + std::string(40000, 'b') +
                                            "\nBullet 2: b\nSection 3: s\nBrand: x")}});
  // One service answers all cases and its list of requests keeps growing, so each case is judged
  // by the difference.
  size_t sent_before = 0;
  for (const auto& c : cases) {
    // Each case starts from an empty folder, so files from the case before cannot affect the count
    // below.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    design("cat.png");
    write_bytes(workbook_, "an older workbook");
    if (c.csv) write_bytes(list, *c.csv);

    auto r = make(chat.base(), c.key);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_TRUE(r.err.starts_with(c.error)) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find(c.key), std::string::npos) << c.name;
    auto sent = chat.received().size();
    EXPECT_EQ(sent - sent_before, c.requests) << c.name;
    sent_before = sent;
    // The old workbook must survive even the case that fails while writing the new one.
    EXPECT_EQ(read_file(workbook_), "an older workbook") << c.name;
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
    // The design, the old workbook and, where given, the list: a partly written file left behind
    // would raise the count.
    EXPECT_EQ(files, c.csv ? 3u : 2u) << c.name << ": nothing else is left in the folder";
  }
}

}  // namespace
