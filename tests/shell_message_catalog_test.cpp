// Translations read from a compiled gettext catalogue of one language.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shell/message_catalog.hpp"
#include "support/temp_db.hpp"

using namespace kestrune;

namespace {

using shell::MessageCatalog;

// Builds small gettext catalogues in memory and checks what MessageCatalog finds in them.
// append_word writes one 32-bit word in the chosen byte order, and catalogue_bytes uses it to lay
// out the header, the two descriptor tables and the texts they point to. The tests pass those
// bytes to the catalogue whole, in both byte orders, and then cut short, absent or foreign, where
// a lookup must give nullopt.
void append_word(std::string& out, uint32_t v, bool big_endian) {
  for (int i = 0; i < 4; ++i) {
    int shift = big_endian ? 8 * (3 - i) : 8 * i;
    out.push_back(static_cast<char>((v >> shift) & 0xff));
  }
}

// A catalogue file as msgfmt writes it (no hash table), with the given keys and translations.
std::string catalogue_bytes(const std::vector<std::pair<std::string, std::string>>& entries,
                            bool big_endian = false) {
  // The header is seven words, 28 bytes, and each table takes 8 bytes per entry. With five entries
  // the key table starts at 28, the translation table at 68 and the texts at 108.
  const auto n = static_cast<uint32_t>(entries.size());
  const uint32_t originals = 28, translations = originals + 8 * n;
  uint32_t text_at = translations + 8 * n;
  std::string tables, texts;
  std::string translation_table;
  for (const auto& [key, value] : entries) {
    // A descriptor is length then offset, and the length leaves out the closing NUL. The empty key
    // gets 0 and 108; its NUL moves the next key to 109.
    append_word(tables, static_cast<uint32_t>(key.size()), big_endian);
    append_word(tables, text_at + static_cast<uint32_t>(texts.size()), big_endian);
    texts += key + '\0';
  }
  // A second pass, so that all translations follow all keys in the same text block; the offsets go
  // on from the size the first pass left.
  for (const auto& [key, value] : entries) {
    append_word(translation_table, static_cast<uint32_t>(value.size()), big_endian);
    append_word(translation_table, text_at + static_cast<uint32_t>(texts.size()), big_endian);
    texts += value + '\0';
  }
  std::string out;
  for (uint32_t word : {0x950412deu, 0u, n, originals, translations, 0u, 0u})
    append_word(out, word, big_endian);
  // The offsets computed above hold only for this order of the parts.
  return out + tables + translation_table + texts;
}

// Byte 4 joins a context to its id, and a NUL parts singular from plural, which is why those
// strings are given with a length: a bare literal would end at the NUL.
const std::vector<std::pair<std::string, std::string>> kCatalogueEntries = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Stock label\x04_Paste", "_Dán"},
    {"_Paste", "_Dán ra"},
    {std::string("file\0files", 10), std::string("tệp\0các tệp", 14)},
    {"Untranslated", ""},
};

TEST(MessageCatalog, TranslatesByContextAndIdInEitherByteOrder) {
  for (bool big_endian : {false, true}) {
    MessageCatalog catalog(catalogue_bytes(kCatalogueEntries, big_endian));
    EXPECT_EQ(catalog.translate("_Paste", "Stock label"), "_Dán") << big_endian;
    EXPECT_EQ(catalog.translate("_Paste"), "_Dán ra") << big_endian;
    EXPECT_EQ(catalog.translate("file"), "tệp") << big_endian;
    EXPECT_EQ(catalog.translate("_Copy", "Stock label"), std::nullopt) << big_endian;
    // An empty translation counts as none, so the caller can tell it from a real text.
    EXPECT_EQ(catalog.translate("Untranslated"), std::nullopt) << big_endian;
  }
}

TEST(MessageCatalog, MissingDamagedOrForeignFilesTranslateNothing) {
  std::string whole = catalogue_bytes(kCatalogueEntries);
  testing_support::TempDir dir;
  std::vector<MessageCatalog> catalogs;
  catalogs.push_back(MessageCatalog::read(dir.path() / "absent.mo"));
  catalogs.emplace_back(std::string());
  catalogs.emplace_back(std::string("<html>not a catalogue</html>"));
  // Cut inside the translation asked for, and inside the tables: offsets past the end are
  // refused.
  catalogs.emplace_back(whole.substr(0, whole.find("_Dán") + 2));
  // 40 bytes leave the header and 12 bytes of the key table: one whole descriptor and the length
  // of the second.
  catalogs.emplace_back(whole.substr(0, 40));
  for (const MessageCatalog& catalog : catalogs)
    EXPECT_EQ(catalog.translate("_Paste", "Stock label"), std::nullopt);
}

}  // namespace
