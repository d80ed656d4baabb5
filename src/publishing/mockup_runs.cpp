#include "publishing/mockup_runs.hpp"

#include <algorithm>
#include <filesystem>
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

constexpr const char* earlier_images_stay = "; the earlier mockup images stay";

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

// An empty output folder would put the run folders at the file system root.
kestrune::Status check_output_folder(const std::string& output_path) {
  if (!output_path.empty()) return {};
  return kestrune::fail("No output folder was chosen for the mockups; nothing was written");
}

std::string missing_template(int32_t mockup_id) {
  return "the mockup template " + std::to_string(mockup_id) + " does not exist";
}

// Refuses a choice that leaves nothing to render for any product, before anything is touched.
kestrune::Status check_something_to_render(db::Connection& c, int32_t mockup_id,
                                           const std::string& group_name,
                                           const TemplateMap& templates) {
  std::string why;
  if (mockup_id != 0) {
    auto fixed = services::mockups_service::get_detail(c, {.mockup_id = mockup_id});
    if (!fixed) return kestrune::fail("Error reading the mockup template: " + fixed.error());
    if (*fixed) return {};
    why = missing_template(mockup_id);
  } else if (group_name.empty()) {
    why = "no mockup group or template was chosen";
  } else if (templates.empty()) {
    why = "the mockup group " + kestrune::quoted(group_name) + " has no templates";
  } else {
    return {};
  }
  return kestrune::fail("No mockup was made: " + why + earlier_images_stay);
}

// What became of one product: drawn on a template (whether or not the render worked), or left
// as it was for want of a template, and why.
struct Processed {
  std::optional<std::string> no_template;
  bool rendered = false;  // the product got its new mockups
};

// One run's choices: the fixed template id (0 for a random one), the folder and the group.
class MockupRun {
 public:
  MockupRun(db::Connection& c, int32_t mockup_id, std::string output_path, std::string group_name,
            TemplateMap templates)
      : c_(c),
        mockup_id_(mockup_id),
        output_path_(std::move(output_path)),
        group_name_(std::move(group_name)),
        templates_(std::move(templates)),
        random_(std::random_device{}()) {}

  // The earlier mockup rows give way to the new ones only once the render has made them, all
  // in one step; a render that fails, or no template to render, leaves the product's images as
  // they were.
  kestrune::Result<Processed> process(const models::Product& product) {
    auto earlier = earlier_images(product);
    if (!earlier) return std::move(earlier).take_error();
    if (mockup_id_ == 0) {
      const auto* chosen = pick_template(product);
      if (!chosen) return unrendered(product, no_template_for(product));
      announce(*earlier);
      auto result =
          imaging::mockup::create_mockup_for_product(c_, product, *chosen, output_path_, photos_);
      kestrune::print_line(result ? result.value() : result.error());
      return result ? replace(*earlier) : keep(*earlier);
    }
    auto fixed = services::mockups_service::get_detail(c_, {.mockup_id = mockup_id_});
    if (!fixed || !*fixed) return unrendered(product, missing_template(mockup_id_));
    announce(*earlier);
    auto result =
        imaging::mockup::create_mockup_for_product(c_, product, **fixed, output_path_, photos_);
    return result ? replace(*earlier) : keep(*earlier);
  }

 private:
  // The ids of every image row but the design's own. Nothing is chosen when the design is
  // unknown, since then nothing tells the design's row from the others.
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
      if (image.url != *product.link) ids.push_back(image.id);
    }
    return ids;
  }

  static void announce(const std::vector<int32_t>& ids) {
    for (int32_t id : ids) kestrune::print_line("Deleting image: " + std::to_string(id));
  }

  // Files stay; rows that cannot be deleted all stay, and the new mockups are kept all the same.
  Processed replace(const std::vector<int32_t>& ids) {
    kestrune::best_effort(services::product_images_service::delete_all(c_, ids),
                          "earlier image rows that cannot be deleted stay beside the new ones");
    return {.rendered = true};
  }

  static Processed keep(const std::vector<int32_t>& ids) {
    if (!ids.empty()) kestrune::print_line("The mockup failed; the earlier images stay");
    return {};
  }

  static Processed unrendered(const models::Product& product, std::string why) {
    kestrune::print_line("No mockup for product " + std::to_string(product.id) + ": " + why +
                         earlier_images_stay);
    return {std::move(why)};
  }

  std::string no_template_for(const models::Product& product) const {
    return "the mockup group " + kestrune::quoted(group_name_) +
           " has no template for designs of background class " +
           background_color_or_white(product.design_color.value_or(""));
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
  std::string group_name_;
  TemplateMap templates_;
  std::mt19937_64 random_;
  imaging::mockup::TemplatePhotos photos_;  // decoded once for all products of the run
};

// The run with its templates, once the choices leave something to render in a chosen folder.
kestrune::Result<MockupRun> start_run(db::Connection& c, int32_t mockup_id,
                                      const std::string& output_path,
                                      const std::string& group_name) {
  if (auto chosen = check_output_folder(output_path); !chosen)
    return std::move(chosen).take_error();
  auto templates = build_template_map(c, group_name);
  if (auto renderable = check_something_to_render(c, mockup_id, group_name, templates);
      !renderable) {
    return std::move(renderable).take_error();
  }
  return MockupRun(c, mockup_id, output_path, group_name, std::move(templates));
}

// The name a product goes by while its turn comes: its design file's, else its id.
std::string name_of(const models::Product& product) {
  if (product.link && !product.link->empty())
    return std::filesystem::path(*product.link).filename().string();
  return "#" + std::to_string(product.id);
}

// "a; b" of the distinct reasons, in the order first met.
std::string joined_reasons(const std::vector<std::string>& reasons) {
  std::vector<std::string> distinct;
  std::string text;
  for (const auto& reason : reasons) {
    if (std::find(distinct.begin(), distinct.end(), reason) != distinct.end()) continue;
    text += (distinct.empty() ? "" : "; ") + reason;
    distinct.push_back(reason);
  }
  return text;
}

}  // namespace

kestrune::Status create_product_mockup(db::Connection& c,
                                       const models::CreateProductMockupArgs& args) {
  auto run = start_run(c, args.mockup_id, args.output_path, args.mockup_group_name);
  if (!run) return std::move(run).take_error();
  auto product = services::query_products_service::get_detail(c, args.product_id);
  if (!product) {
    kestrune::print_line("Error create mockup");
    return {};
  }
  if (!*product) {
    return kestrune::fail("Product " + std::to_string(args.product_id) + " not found");
  }
  auto processed = run->process(**product);
  if (!processed) return std::move(processed).take_error();
  if (processed->no_template) {
    return kestrune::fail("No mockup was made: " + *processed->no_template + earlier_images_stay);
  }
  return {};
}

kestrune::Status create_mockup_images_for_import_process(
    db::Connection& c, const models::CreateMockupImagesForImportProcessArgs& args) {
  auto run = start_run(c, args.mockup_id, args.output_path, args.group);
  if (!run) return std::move(run).take_error();
  auto products =
      services::query_products_service::get_products_by_import_process(c, args.import_process_id);
  if (!products) return {};
  // A product without a mockup at the end (no template of its class, or a failed render)
  // counts as failed.
  job_progress::Tracker progress;
  progress.found(products->size());
  std::vector<std::string> unrendered;
  for (const auto& entry : *products) {
    progress.working_on(name_of(entry.product));
    auto processed = run->process(entry.product);
    if (processed && processed->rendered) {
      progress.succeeded();
    } else {
      progress.failed();
    }
    if (!processed) return std::move(processed).take_error();
    if (processed->no_template) unrendered.push_back(*processed->no_template);
  }
  if (unrendered.empty() || unrendered.size() < products->size()) return {};
  return kestrune::fail("No mockup was made for any of the " + std::to_string(products->size()) +
                        " designs: " + joined_reasons(unrendered) + earlier_images_stay);
}

}  // namespace kestrune::publishing::mockups
