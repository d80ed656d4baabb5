#include "publishing/mockup_runs.hpp"

#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "core/console.hpp"
#include "core/job_progress.hpp"
#include "core/text.hpp"
#include "imaging/background_color.hpp"
#include "imaging/mockup.hpp"
#include "models/args/mockups.hpp"
#include "models/args/products.hpp"
#include "publishing/mockups.hpp"
#include "services/mockups_service.hpp"
#include "services/product_images_service.hpp"
#include "services/query_products_service.hpp"

namespace kestrune::publishing::mockups {
namespace {

// Background class ("#000000" or "#FFFFFF") to the templates of that class, in reading order.
using TemplateMap = std::map<std::string, std::vector<models::Mockup>>;

// A template's background decided as "#000000" or "#FFFFFF"; a colour the decision cannot read
// counts as "#FFFFFF" (uploads decide the other way: see `background_class_or_dark`).
std::string background_color_or_white(const std::string& color) {
  auto decided = imaging::get_background_color(color);
  return decided ? std::move(decided).value() : std::string("#FFFFFF");
}

TemplateMap build_template_map(db::Connection& c, const std::string& group_name) {
  TemplateMap map;
  if (group_name.empty()) return map;
  for (auto& mockup : get_mockup_settings_by_group(c, group_name)) {
    kestrune::print_line("Mockup: " + kestrune::quoted(mockup.name));
    auto key = background_color_or_white(mockup.background_color);
    map[key].push_back(std::move(mockup));
  }
  return map;
}

// One run's choices: the fixed template id (0 for a random one), the folder and the group.
class MockupRun {
 public:
  MockupRun(db::Connection& c, int32_t mockup_id, std::string output_path,
            const std::string& group_name)
      : c_(c),
        mockup_id_(mockup_id),
        output_path_(std::move(output_path)),
        templates_(build_template_map(c, group_name)),
        random_(std::random_device{}()) {}

  // The earlier mockup rows give way to the new ones only once the render has made them, all
  // in one step; a render that fails leaves the product's images as they were. With no template
  // to render, the earlier rows go all the same.
  kestrune::Status process(const models::Product& product) {
    rendered_ = false;
    auto earlier = earlier_images(product);
    if (!earlier) return earlier;
    if (mockup_id_ == 0) {
      const auto* chosen = pick_template(product);
      if (!chosen) return replace(*earlier);
      auto result =
          imaging::mockup::create_mockup_for_product(c_, product, *chosen, output_path_, photos_);
      kestrune::print_line(result ? result.value() : result.error());
      rendered_ = result.ok();
      return result ? replace(*earlier) : keep(*earlier);
    }
    auto fixed = services::mockups_service::get_detail(c_, {.mockup_id = mockup_id_});
    if (!fixed || !*fixed) return replace(*earlier);
    auto result =
        imaging::mockup::create_mockup_for_product(c_, product, **fixed, output_path_, photos_);
    rendered_ = result.ok();
    return result ? replace(*earlier) : keep(*earlier);
  }

  // Whether the last product processed got a mockup.
  bool rendered() const { return rendered_; }

 private:
  // The ids of every image row but the design's own, announced as they are chosen. Nothing is
  // chosen when the design is unknown, since then nothing tells the design's row from the others.
  kestrune::Result<std::vector<int32_t>> earlier_images(const models::Product& product) {
    std::vector<int32_t> ids;
    auto images =
        services::product_images_service::get_product_images(c_, {.product_id = product.id});
    if (!images || images->empty()) return ids;
    if (!product.link) {
      return kestrune::fail("Product " + std::to_string(product.id) +
                            " has images but no design link");
    }
    for (const auto& image : *images) {
      if (image.url == *product.link) continue;
      kestrune::print_line("Deleting image: " + std::to_string(image.id));
      ids.push_back(image.id);
    }
    return ids;
  }

  // Files stay; rows that cannot be deleted all stay, and the new mockups are kept all the same.
  kestrune::Status replace(const std::vector<int32_t>& ids) {
    kestrune::best_effort(services::product_images_service::delete_all(c_, ids),
                          "earlier image rows that cannot be deleted stay beside the new ones");
    return {};
  }

  static kestrune::Status keep(const std::vector<int32_t>& ids) {
    if (!ids.empty()) kestrune::print_line("The mockup failed; the earlier images stay");
    return {};
  }

  const models::Mockup* pick_template(const models::Product& product) {
    auto found = templates_.find(background_color_or_white(product.design_color.value_or("")));
    if (found == templates_.end() || found->second.empty()) return nullptr;
    std::uniform_int_distribution<size_t> any(0, found->second.size() - 1);
    return &found->second[any(random_)];
  }

  db::Connection& c_;
  int32_t mockup_id_;
  std::string output_path_;
  TemplateMap templates_;
  std::mt19937_64 random_;
  imaging::mockup::TemplatePhotos photos_;  // decoded once for all products of the run
  bool rendered_ = false;
};

// The name a product goes by while its turn comes: its design file's, else its id.
std::string name_of(const models::Product& product) {
  if (product.link && !product.link->empty())
    return std::filesystem::path(*product.link).filename().string();
  return "#" + std::to_string(product.id);
}

}  // namespace

kestrune::Status create_product_mockup(db::Connection& c,
                                       const models::CreateProductMockupArgs& args) {
  MockupRun run(c, args.mockup_id, args.output_path, args.mockup_group_name);
  auto product = services::query_products_service::get_detail(c, args.product_id);
  if (!product) {
    kestrune::print_line("Error create mockup");
    return {};
  }
  if (!*product) {
    return kestrune::fail("Product " + std::to_string(args.product_id) + " not found");
  }
  return run.process(**product);
}

kestrune::Status create_mockup_images_for_import_process(
    db::Connection& c, const models::CreateMockupImagesForImportProcessArgs& args) {
  MockupRun run(c, args.mockup_id, args.output_path, args.group);
  auto products =
      services::query_products_service::get_products_by_import_process(c, args.import_process_id);
  if (!products) return {};
  // A product without a mockup at the end (no template of its class, or a failed render)
  // counts as failed.
  job_progress::Tracker progress;
  progress.found(products->size());
  for (const auto& entry : *products) {
    progress.working_on(name_of(entry.product));
    auto done = run.process(entry.product);
    if (done && run.rendered()) {
      progress.succeeded();
    } else {
      progress.failed();
    }
    if (!done) return done;
  }
  return {};
}

}  // namespace kestrune::publishing::mockups
