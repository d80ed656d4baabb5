#pragma once
// Tags and categories: named rows linked to products through a link table.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "db/sqlite.hpp"

namespace kestrune::services::name_links {

struct LinkTables {
  const char* names;     // "tags"
  const char* links;     // "product_tags"
  const char* name_key;  // "tag_id"
};

inline constexpr LinkTables kTags{"tags", "product_tags", "tag_id"};
inline constexpr LinkTables kCategories{"categories", "product_categories", "category_id"};

using LinkPairs = std::vector<std::pair<int32_t, std::optional<std::string>>>;

// The product's links as [link id, name or nothing].
kestrune::Result<LinkPairs> links_of(db::Connection& c, const LinkTables& t, int32_t product_id);

// Links the product to each name in order, creating missing names, in one transaction. A failed
// insert is skipped; a failed lookup rolls the whole call back.
kestrune::Status attach(db::Connection& c, const LinkTables& t, int32_t product_id,
                        const std::vector<std::string>& names);

}  // namespace kestrune::services::name_links
