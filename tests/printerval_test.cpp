// The Printerval test upload, run as the application runs it (kestrune-invoke) against a
// stand-in seller interface reached over HTTPS with a certificate trusted only by the test.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base64.hpp"
#include "support/fake_service.hpp"
#include "support/temp_db.hpp"
#include "support/tls_front.hpp"

namespace fs = std::filesystem;
using testing_support::FakeService;
using testing_support::run_process;
using testing_support::TlsFront;

namespace {

// upload() searches both output streams for this exact text, so it must stay distinctive enough
// never to turn up in ordinary output.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef01234";
// The bytes include zeros, so the string below takes its length from the array: a bare pointer
// would stop at the first zero. The -1 drops the literal's terminator, leaving 28 bytes, which
// encode as ten Base64 groups ending in "==".
constexpr char kDesignBytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR kestrune \xff\xfe";
const std::string kDesign(kDesignBytes, sizeof kDesignBytes - 1);
const std::string kDesignBase64 = "iVBORw0KGgoAAAANSUhEUiBrZXN0cnVuZSD//g==";

// The two header fields hold bare values, empty when the part lacks that header. The defaulted
// comparison lets a test compare whole lists of parts.
struct FormPart {
  std::string disposition;
  std::string type;
  std::string data;
  bool operator==(const FormPart&) const = default;
};

// GoogleTest uses this to show readable parts when a comparison fails.
std::ostream& operator<<(std::ostream& out, const FormPart& p) {
  return out << "{" << p.disposition << " | " << p.type << " | " << p.data << "}";
}

// Returns the text between the first "name: " and the next line end, or "" when there is no such
// header. Matching is case-sensitive and needs the space after the colon.
std::string header_of(const std::string& head, const std::string& name) {
  auto at = head.find(name + ": ");
  if (at == std::string::npos) return "";
  at += name.size() + 2;
  return head.substr(at, head.find("\r\n", at) - at);
}

// The parts of a multipart/form-data body, in order.
std::vector<FormPart> form_parts(const std::string& content_type, const std::string& body) {
  const std::string marker = "boundary=";
  // Everything after "boundary=" is taken as it stands, so the boundary must be unquoted and the
  // last parameter.
  const std::string delimiter =
      "--" + content_type.substr(content_type.find(marker) + marker.size());
  std::vector<FormPart> parts;
  // At the top of each turn, at points to the dashes of a delimiter. With delimiter "--b" and body
  // "--b\r\nX: y\r\n\r\nhi\r\n--b--", head_start is 5, head_end 9 and next 15, so the data is the
  // 2 bytes from 13. Then at becomes 17, where the trailing "--" ends the loop.
  for (size_t at = body.find(delimiter); at != std::string::npos;) {
    size_t head_start = at + delimiter.size() + 2;
    if (body.compare(at + delimiter.size(), 2, "--") == 0) break;
    size_t head_end = body.find("\r\n\r\n", head_start);
    // The line break before a delimiter belongs to the delimiter, so searching for both together
    // keeps it out of the part's data.
    size_t next = body.find("\r\n" + delimiter, head_end);
    // The +2 keeps the line break after the last header, which header_of needs to find where that
    // value ends.
    std::string head = "\r\n" + body.substr(head_start, head_end - head_start + 2);
    parts.push_back({header_of(head, "Content-Disposition"), header_of(head, "Content-Type"),
                     body.substr(head_end + 4, next - head_end - 4)});
    at = next == std::string::npos ? next : next + 2;
  }
  return parts;
}

// Each test gets its own directory, seller and TLS front. The program under test learns of them
// only through the variables from env(), which a test may alter before passing them to upload().
class PrintervalUpload : public ::testing::Test {
 protected:
  PrintervalUpload() : front_(seller_.port()) {
    // Both streams are temporaries, closed at the end of their statement, so the files are
    // complete before any program starts.
    std::ofstream(design_, std::ios::binary) << kDesign;
    std::ofstream(certificate_) << front_.certificate_pem();
  }

  std::vector<std::string> env() const {
    return {"DATABASE_URL=" + (dir_.path() / "c.sqlite").string(),
            "XDG_DATA_HOME=" + (dir_.path() / "data").string(),
            "KESTRUNE_TEST_CA_FILE=" + certificate_.string(),
            "KESTRUNE_PRINTERVAL_API_TOKEN=" + kToken,
            "KESTRUNE_PRINTERVAL_DESIGN_FILE=" + design_.string(),
            "KESTRUNE_PRINTERVAL_SELLER_HOST=" + host()};
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(front_.port()); }

  // A refused or failed upload still exits with 0 and prints null as its last line, so callers
  // must tell outcomes apart by the returned text and by what the seller received. The token must
  // appear in neither stream, whatever the outcome.
  testing_support::ProcessResult upload(std::vector<std::string> vars) const {
    auto r = run_process({testing_support::bin("kestrune-invoke"), "upload_to_printerval"}, vars,
                         dir_.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with("\nnull\n")) << r.out;
    EXPECT_EQ(r.out.find(kToken), std::string::npos);
    EXPECT_EQ(r.err.find(kToken), std::string::npos);
    return r;
  }

  // Declaration order matters: the paths are built from dir_, and front_ needs the port of a
  // seller_ that already exists.
  testing_support::TempDir dir_;
  fs::path design_ = dir_.path() / "design.png";
  fs::path certificate_ = dir_.path() / "test-ca.pem";
  FakeService seller_;
  TlsFront front_;
};

TEST_F(PrintervalUpload, PostsTheDesignFormAndPrintsTheOutcomeByStatus) {
  struct Case {
    int status;
    std::string body;
    std::string out_line;  // "" when nothing is printed there
    std::string err_line;
  };
  // 599 has no standard reason phrase, so its line ends after the number.
  const std::vector<Case> cases = {
      {401, R"({"message":"Unauthenticated."})", "", "Failed: 401 Unauthorized\n"},
      {404, "", "", "Failed: 404 Not Found\n"},
      {503, "busy", "", "Failed: 503 Service Unavailable\n"},
      {599, "", "", "Failed: 599\n"},
      {201, R"({"status":"successful","id":7})",
       R"(Success: {"status":"successful","id":7})"
       "\n",
       ""},
  };
  for (const auto& c : cases) {
    // Emptying the record each turn lets the size check below prove one request per run, without a
    // retry after 503. It also leaves the request of the last case for the checks after the loop.
    seller_.forget();
    seller_.answer(c.status, c.body);
    auto r = upload(env());
    EXPECT_EQ(r.err, c.err_line) << c.status;
    if (c.out_line.empty()) {
      EXPECT_EQ(r.out.find("Success: "), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find("\n" + c.out_line), std::string::npos) << r.out;
    }
    ASSERT_EQ(seller_.received().size(), 1u) << c.status;
  }

  auto request = seller_.received().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/api/store/design");
  EXPECT_EQ(request.header("Host"), host());
  EXPECT_EQ(request.header("connect-api-token"), kToken);
  auto type = request.header("Content-Type").value_or("");
  ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
  // Text fields carry no Content-Type, hence the empty strings. The file part is declared as
  // image/png, yet its data is Base64 text, and its file name is fixed rather than taken from
  // design.png.
  EXPECT_EQ(form_parts(type, request.body),
            (std::vector<FormPart>{
                {R"(form-data; name="title")", "", "New design title"},
                {R"(form-data; name="tags")", "", "tag1, tag2, tag3"},
                {R"(form-data; name="templated_ids")", "", "7,8,9"},
                {R"(form-data; name="description")", "", "This is a design description."},
                {R"(form-data; name="upload"; filename="file.png")", "image/png", kDesignBase64},
            }));
}

// A large design goes out as Base64 text made while it is sent: the whole text arrives, and
// the program never holds the file, let alone its text, in memory.
TEST_F(PrintervalUpload, StreamsALargeDesignFromDisk) {
  // The remainder is two bytes, so the encoded text also has to end in correct padding.
  constexpr size_t kSize = 64 * 1024 * 1024 + 1;  // not a whole number of three-byte groups
  // Each byte depends only on its offset in the file, so the pieces written below join into
  // exactly what one call for the whole range returns.
  auto design_bytes = [](size_t from, size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(((from + i) * 7919) >> 5);
    return bytes;
  };
  // Written a piece at a time: a child's peak memory also counts the peak of this process at
  // the moment the child was started.
  {
    std::ofstream out(design_, std::ios::binary);
    for (size_t at = 0; at < kSize; at += 1 << 20)
      out << design_bytes(at, std::min<size_t>(1 << 20, kSize - at));
  }
  seller_.answer(201, "{}");
  auto run = upload(env());
  // This covers children that have ended and been waited for, so it must follow upload(). Linux
  // reports ru_maxrss in kilobytes, hence the factor of 1024.
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  EXPECT_LT(children.ru_maxrss * 1024, static_cast<long>(kSize)) << "bytes at the peak";

  auto received = seller_.received();
  ASSERT_EQ(received.size(), 1u) << "exit " << run.exit_code << "\n" << run.out << run.err;
  auto parts = form_parts(received[0].header("Content-Type").value_or(""), received[0].body);
  ASSERT_EQ(parts.size(), 5u);
  // A plain truth check keeps a failure from printing two texts of some 89 million characters
  // each.
  EXPECT_TRUE(parts[4].data == kestrune::base64_encode(design_bytes(0, kSize)))
      << "the upload differs";
}

TEST_F(PrintervalUpload, ACertificateNobodyTrustsIsRefusedAndNothingIsSent) {
  auto vars = env();
  std::erase_if(vars, [](const std::string& v) { return v.starts_with("KESTRUNE_TEST_CA_FILE="); });
  // A success answer is ready, so a request that did get through would show up as a "Success: "
  // line.
  seller_.answer(200, "{}");
  auto r = upload(vars);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("Success: "), std::string::npos) << r.out;
  EXPECT_TRUE(seller_.received().empty());
}

TEST_F(PrintervalUpload, SendsNothingWithoutUsableSettings) {
  struct Case {
    std::string variable;
    std::optional<std::string> value;  // nothing: not set at all
    std::string err;
  };
  const std::string not_set = " is not set, nothing was sent\n";
  const std::string not_a_host =
      " must be a host name or IP address with an optional port, nothing was sent\n";
  const std::vector<Case> cases = {
      {"KESTRUNE_PRINTERVAL_API_TOKEN", std::nullopt, not_set},
      {"KESTRUNE_PRINTERVAL_API_TOKEN", "", not_set},
      {"KESTRUNE_PRINTERVAL_API_TOKEN", kToken + "\r\nX-Other: 1",
       " holds a control character, nothing was sent\n"},
      {"KESTRUNE_PRINTERVAL_DESIGN_FILE", std::nullopt, not_set},
      {"KESTRUNE_PRINTERVAL_SELLER_HOST", std::nullopt, not_set},
      {"KESTRUNE_PRINTERVAL_SELLER_HOST", "https://" + host(), not_a_host},
      {"KESTRUNE_PRINTERVAL_SELLER_HOST", host() + "/api", not_a_host},
      {"KESTRUNE_PRINTERVAL_SELLER_HOST", "user@" + host(), not_a_host},
      {"KESTRUNE_PRINTERVAL_SELLER_HOST", "127.0.0.1:0", not_a_host},
      {"KESTRUNE_PRINTERVAL_SELLER_HOST", "seller .example", not_a_host},
      // An unreadable design ends the upload without a line, as a failed connection does.
      {"KESTRUNE_PRINTERVAL_DESIGN_FILE", (dir_.path() / "missing.png").string(), ""},
  };
  seller_.answer(200, "{}");
  for (const auto& c : cases) {
    auto vars = env();
    // The old entry goes first, so the variable is never listed twice; the "=" in the prefix
    // limits the match to that exact name.
    std::erase_if(vars, [&](const std::string& v) { return v.starts_with(c.variable + "="); });
    if (c.value) vars.push_back(c.variable + "=" + *c.value);
    auto r = upload(vars);
    // An empty expectation means complete silence on the error stream, without even the
    // "Printerval: " prefix.
    EXPECT_EQ(r.err, c.err.empty() ? "" : "Printerval: " + c.variable + c.err) << c.variable;
    EXPECT_EQ(r.out.find("Success: "), std::string::npos) << r.out;
  }
  // The record is never cleared between cases, so one check here covers them all.
  EXPECT_TRUE(seller_.received().empty());
}

}  // namespace
