/*
 * Holds one generated listing per marketplace as plain strings and string lists, each struct with
 * a field table that ties JSON keys to members. The structs name no database table, and the two
 * with tag lists cannot go through `read_row`, because the codec for a string list has neither
 * `bind` nor `read`.
 */
#pragma once
// The texts a language model writes for one marketplace listing: the keys read from its answer.

#include <string>
#include <vector>

#include "models/field.hpp"

namespace kestrune::models {

// `section` goes to the Merch row's `description`.
struct MerchGenData {
  // The keys are `bullet_1` and `bullet_2`, while the stored MerchProductMetadata columns are
  // `bullet1` and `bullet2`, so the two records do not match by name.
  std::string title, bullet_1, bullet_2, section, brand;

  static constexpr auto fields() {
    using G = MerchGenData;
    return std::make_tuple(field("title", &G::title), field("bullet_1", &G::bullet_1),
                           field("bullet_2", &G::bullet_2), field("section", &G::section),
                           field("brand", &G::brand));
  }
};

struct AmzGenData {
  std::string title, description, keywords;

  static constexpr auto fields() {
    using G = AmzGenData;
    return std::make_tuple(field("title", &G::title), field("description", &G::description),
                           field("keywords", &G::keywords));
  }
};

struct TeepublicGenData {
  std::string title, description, main_tag;
  // A real list here, whereas TeepublicProductMetadata keeps `supporting_tags` as one optional
  // text.
  std::vector<std::string> supporting_tags;

  static constexpr auto fields() {
    using G = TeepublicGenData;
    return std::make_tuple(field("title", &G::title), field("description", &G::description),
                           field("main_tag", &G::main_tag),
                           field("supporting_tags", &G::supporting_tags));
  }
};

struct RedbubbleGenData {
  std::string title, description;
  std::vector<std::string> tags;

  static constexpr auto fields() {
    using G = RedbubbleGenData;
    return std::make_tuple(field("title", &G::title), field("description", &G::description),
                           field("tags", &G::tags));
  }
};

struct TiktokShopGenData {
  // These four names are also column names in TiktokShopProductMetadata.
  std::string title, category, brand, product_description_generator;

  static constexpr auto fields() {
    using G = TiktokShopGenData;
    return std::make_tuple(
        field("title", &G::title), field("category", &G::category), field("brand", &G::brand),
        field("product_description_generator", &G::product_description_generator));
  }
};

}  // namespace kestrune::models
