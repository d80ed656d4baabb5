"""The table of cases: every command with valid, edge and invalid arguments, in the order they
run on one catalogue (what is created first is read, changed and at last deleted).

A case's arguments are a dict, or a function of the values earlier answers gave (`s`), for ids
the catalogue hands out. `capture` keeps a value of the answer under a name for later cases.
Each command also gets generated invalid cases: no arguments at all, and its first argument of
the wrong type (see `with_generated_invalid_cases`)."""

from dataclasses import dataclass, field
from typing import Any, Callable, Optional

# Lists ordered by a creation time of whole seconds: rows made within one second tie.
UNORDERED_ANSWERS = {"query_import_processes", "query_products"}

LONG = "Rất dài " * 700  # about 5,600 characters of text that is not ASCII


@dataclass
class Case:
    command: str
    args: Any  # dict, or function of the captured values
    kind: str = "valid"  # valid, edge or invalid
    note: str = ""
    capture: Optional[tuple] = None  # (name, function of the answer)
    upload_rules: Optional[list] = None  # answers of the upload stand-in during this case
    env: dict = field(default_factory=dict)  # extra environment of this case
    sql_before: Optional[str] = None  # run on the catalogue before the command
    hold_write_lock: bool = False  # another connection holds the write lock meanwhile
    raw_args: Optional[str] = None  # argument text given as is (not JSON, say)
    # The answer is a list whose order the command does not define (rows created within the
    # same second, ordered by their time): compared sorted.
    unordered_answer: bool = False
    generated: bool = False

    def __post_init__(self):
        self.unordered_answer = self.unordered_answer or self.command in UNORDERED_ANSWERS


def get_id(answer):
    return answer["id"] if isinstance(answer, dict) else 0


def prompt(name, llm, model, platform="merch"):
    return Case(
        "create_ai_prompt",
        {
            "prompt": "Write a listing for {title}. {additional_info}",
            "output_json_format": '{"title": "", "description": ""}',
            "additional_info": None,
            "llm": llm,
            "model": model,
            "platform": platform,
            "name": name,
        },
        capture=("prompt_" + name, get_id),
    )


def build_cases(f):
    products = [
        {"title": "Cat Lover", "images": [f["cat"]]},
        {"title": "Chó vui 🐶", "images": [f["dog"]]},
        {"title": "Sun " * 400, "images": [f["sun"]]},
        {"title": "Broken design", "images": [f["cut"]]},
    ]
    crops = [
        {"enable": True, "x": 50, "y": 40, "width": 100, "height": 120, "angle": 0},
        {"enable": True, "x": 20, "y": 20, "width": 80, "height": 80, "angle": 15},
    ]
    s_key = {
        "open_api_key": "sk-open",
        "gemini_api_key": "gem-key",
        "deepseek_api_key": "ds-key",
        "anthropic_api_key": "an-key",
        "perperplexity_api_key": "px-key",
        "flux_pro_api_key": None,
        "gpm_url": "http://127.0.0.1:18206",
        "genlogin_url": "",
        "gologin_url": "",
        "multilogin_url": "",
    }
    out = f["out"]
    fail_upload = [{"path": p, "body": {"success": False, "message": "Không tìm thấy"}} for p in (
        "/api/v1/upload_merch", "/api/v1/upload_teepublic", "/api/v1/upload_redbubble",
        "/api/v1/upload_tiktokshop", "/api/v1/remove_watermark")]
    down_upload = [{"path": "/api/v1/connect", "status": 503, "body": "busy", "content_type": "text/plain"}]
    C = Case
    cases = [
        # Settings
        C("get_setting", {}),
        C("update_setting", s_key),
        C("update_setting", dict(s_key, open_api_key=LONG, gpm_url="ünïcode"), "edge", "long and unicode values"),
        C("update_setting", s_key, note="keys back for the AI cases"),
        # Reading import sources
        C("import_product_from_folder", {"folder_path": f["folder"]}),
        C("import_product_from_folder", {"folder_path": f["empty"]}, "edge", "empty folder"),
        C("import_product_from_folder", {"folder_path": f["missing"]}, "invalid", "no such folder"),
        C("import_designs_from_file", {"file_path": f["csv"]}),
        C("import_designs_from_file", {"file_path": f["csv_short"]}, "edge", "record too short"),
        C("import_designs_from_file", {"file_path": f["csv_empty"]}, "edge", "empty file"),
        C("import_designs_from_file", {"file_path": f["missing"]}, "invalid", "no such file"),
        # Importing into the catalogue
        C("import_products", {"import_path": f["folder"], "product_params": products}),
        C("import_products", {"import_path": f["empty"], "product_params": []}, "edge", "empty list"),
        C("import_designs", {"import_name": "Thiết kế A", "import_path": f["folder"], "design_params": [
            {"images": [f["design1"]], "title": "Moon Night", "color": "black"},
            {"images": [f["design2"]], "title": "Star", "color": "white"}], "import_process_id": None}),
        C("import_designs", {"import_name": "Into 1", "import_path": f["folder"], "design_params": [
            {"images": [f["design2"]], "title": "Star again", "color": "navy"}], "import_process_id": 1},
          "edge", "into an existing folder"),
        C("import_designs", {"import_name": "", "import_path": "", "design_params": [], "import_process_id": 999},
          "edge", "empty list, unknown folder"),
        # Products
        C("get_all_products_count", {}),
        C("get_product", {"product_id": 1}),
        C("get_product", {"product_id": 2}, "edge", "unicode title"),
        C("get_product", {"product_id": 999999}, "edge", "unknown id"),
        C("query_products", {"search_term": "", "from_created_at": "", "to_created_at": None, "tag_ids": []}),
        C("query_products", {"search_term": "Chó", "from_created_at": "", "tag_ids": []}, "edge", "unicode search"),
        C("query_products", {"search_term": "cat", "from_created_at": "2000-01-01", "to_created_at": "2100-01-01",
                             "tag_ids": []}, "edge", "date range"),
        C("query_products", {"search_term": "\"'%_", "from_created_at": "", "tag_ids": [999]}, "edge", "quotes, unknown tag"),
        C("get_products_by_import_process", {"import_process_id": 1}),
        C("get_products_by_import_process", {"import_process_id": 999}, "edge", "unknown id"),
        C("get_product_images", {"product_id": 1}),
        C("get_product_images", {"product_id": 999}, "edge", "unknown id"),
        C("create_product_tags", {"product_id": 1, "tags": ["cat", "mèo", "cat"]}),
        C("create_product_tags", {"product_id": 1, "tags": []}, "edge", "empty list"),
        C("create_product_tags", {"product_id": 999, "tags": ["x"]}, "edge", "unknown product"),
        C("get_product_tags", {"product_id": 1}),
        C("get_product_tags", {"product_id": 999}, "edge", "unknown id"),
        C("query_products", {"search_term": "", "from_created_at": "", "tag_ids": [1]}, "edge", "by tag"),
        C("create_product_categories", {"product_id": 1, "categories": ["Animals", "Động vật"]}),
        C("create_product_categories", {"product_id": 2, "categories": []}, "edge", "empty list"),
        C("get_product_categories", {"product_id": 1}),
        C("get_product_categories", {"product_id": 999}, "edge", "unknown id"),
        C("delete_product_tag", {"product_tag_id": 1}),
        C("delete_product_tag", {"product_tag_id": 999}, "edge", "unknown id"),
        C("update_product_title", {"product_id": 2, "new_title": "Chó vui mới"}),
        C("update_product_title", {"product_id": 3, "new_title": LONG}, "edge", "very long title"),
        C("update_product_title", {"product_id": 999, "new_title": ""}, "edge", "unknown id, empty title"),
        C("update_product_title", {"product_id": 1, "new_title": "Locked"}, "edge", "catalogue locked by another writer",
          hold_write_lock=True),
        C("update_products", {"product_ids": [1, 5], "new_title": "Bulk title"}),
        C("update_products", {"product_ids": [1], "new_title": None}, "edge", "null title"),
        C("update_products", {"product_ids": []}, "edge", "empty list"),
        C("update_products_design_color", {"product_ids": [1, 2], "design_color": "white"}),
        C("update_products_design_color", {"product_ids": [], "design_color": ""}, "edge", "empty list"),
        C("toggle_merch_uploaded", {"product_id": 1, "merch_uploaded": True}),
        C("toggle_merch_uploaded", {"product_id": 999, "merch_uploaded": False}, "edge", "unknown id"),
        C("toggle_teepublic_uploaded", {"product_id": 1, "teepublic_uploaded": True}),
        C("toggle_teepublic_uploaded", {"product_id": 2, "teepublic_uploaded": False}, "edge", "already false"),
        C("toggle_redbubble_uploaded", {"product_id": 1, "redbubble_uploaded": True}),
        C("toggle_redbubble_uploaded", {"product_id": 999, "redbubble_uploaded": True}, "edge", "unknown id"),
        C("toggle_tiktokshop_uploaded", {"product_id": 1, "teepublic_uploaded": True}),
        C("toggle_tiktokshop_uploaded", {"product_id": 999, "teepublic_uploaded": False}, "edge", "unknown id"),
        C("count_uploaded_merch_by_import_progress_id", {"import_process_id": 1}),
        C("count_uploaded_merch_by_import_progress_id", {"import_process_id": 999}, "edge", "unknown id"),
        C("count_uploaded_teepublic_by_import_progress_id", {"import_process_id": 1}),
        C("count_uploaded_teepublic_by_import_progress_id", {"import_process_id": 999}, "edge", "unknown id"),
        C("get_all_products_count", {}, note="after the marks"),
        # Import processes
        C("query_import_processes", {}),
        C("get_import_process", {"import_process_id": 1}),
        C("get_import_process", {"import_process_id": 999}, "edge", "unknown id"),
        C("count_products_by_import_progress_id", {"import_process_id": 1}),
        C("count_products_by_import_progress_id", {"import_process_id": 999}, "edge", "unknown id"),
        C("update_import_progress", {"import_process_id": 2, "title": "Thư mục mới"}),
        C("update_import_progress", {"import_process_id": 999, "title": LONG}, "edge", "unknown id, long title"),
        C("delete_product_import_process", {"import_process_id": 1, "product_id": 3}),
        C("delete_product_import_process", {"import_process_id": 999, "product_id": 999}, "edge", "unknown ids"),
        # Listing texts
        C("create_merch_metadata", {"product_id": 1, "title_value": "Merch title", "bullet1": "b1", "bullet2": "b2",
                                    "brand": "Brand", "description": "d", "design_link": f["cat"],
                                    "design_width": 4500, "design_height": 5400}),
        C("create_merch_metadata", {"product_id": 2}, "edge", "null fields"),
        C("create_merch_metadata", {"product_id": 3, "title_value": "Locked"}, "edge",
          "catalogue locked by another writer", hold_write_lock=True),
        C("create_merch_metadata", {"product_id": 999, "title_value": LONG}, "edge", "unknown product, long text"),
        C("get_merch_metadata", {"product_id": 1}),
        C("get_merch_metadata", {"product_id": 999}, "edge", "unknown id"),
        C("update_merch_metadata", {"product_id": 1, "title_value": "Merch 2", "color": "black", "design_width": 1}),
        C("update_merch_metadata", {"product_id": 4}, "edge", "product without listing, null fields"),
        C("get_merch_metadata_by_import_progress_id", {"import_process_id": 1}),
        C("get_merch_metadata_by_import_progress_id", {"import_process_id": 999}, "edge", "unknown id"),
        C("count_merch_metadata_by_import_progress_id", {"import_process_id": 1}),
        C("count_merch_metadata_by_import_progress_id", {"import_process_id": 999}, "edge", "unknown id"),
        C("create_amz_metadata", {"product_id": 1, "title": "Amz", "description": "d", "keywords": "k", "sku": "SKU-1",
                                  "image_url_1": f["cat"], "image_url_5": None}),
        C("create_amz_metadata", {"product_id": 2}, "edge", "null fields"),
        C("get_amz_metadata", {"product_id": 1}),
        C("get_amz_metadata", {"product_id": 999}, "edge", "unknown id"),
        C("update_amz_metadata", {"product_id": 1}),
        C("create_tiktokshop_metadata", {"product_id": 1, "title": "Tik", "brand": "B", "category": "Tops",
                                         "product_description_generator": "gen"}),
        C("create_tiktokshop_metadata", {"product_id": 2, "title": None, "brand": "", "category": "",
                                         "product_description_generator": LONG}, "edge", "empty and long"),
        C("update_tiktokshop_metadata", {"product_id": 1, "title": "Tik 2", "brand": "B2", "category": "C",
                                         "product_description_generator": "g2"}),
        C("update_tiktokshop_metadata", {"product_id": 999, "brand": "", "category": "",
                                         "product_description_generator": ""}, "edge", "unknown id"),
        C("get_tiktokshop_metadata", {"product_id": 1}),
        C("get_tiktokshop_metadata", {"product_id": 999}, "edge", "unknown id"),
        C("get_tiktokshop_metadata_by_import_progress_id", {"import_process_id": 1}),
        C("get_tiktokshop_metadata_by_import_progress_id", {"import_process_id": 999}, "edge", "unknown id"),
        C("create_teepublic_metadata", {"product_id": 1, "title": "Tee", "description": "d", "main_tag": "cat",
                                        "supporting_tags": "a,b", "color": "black"}),
        C("create_teepublic_metadata", {"product_id": 2}, "edge", "null fields"),
        C("update_teepublic_metadata", {"product_id": 1, "title": "Tee 2", "supporting_tags": None}),
        C("update_teepublic_metadata", {"product_id": 999}, "edge", "unknown id"),
        C("get_teepublic_metadata", {"product_id": 1}),
        C("get_teepublic_metadata", {"product_id": 999}, "edge", "unknown id"),
        C("get_teepublic_metadata_by_import_progress_id", {"import_process_id": 1}),
        C("get_teepublic_metadata_by_import_progress_id", {"import_process_id": 999}, "edge", "unknown id"),
        C("count_teepublic_metadata_by_import_progress_id", {"import_process_id": 1}),
        C("count_teepublic_metadata_by_import_progress_id", {"import_process_id": 999}, "edge", "unknown id"),
        C("count_teepublic_metadata_by_product_ids", {"product_ids": [1, 2]}),
        C("count_teepublic_metadata_by_product_ids", {"product_ids": []}, "edge", "empty list"),
        C("create_redbubble_metadata", {"product_id": 1, "title": "Red", "tags": "a,b", "description": "d",
                                        "color": "white"}),
        C("create_redbubble_metadata", {"product_id": 2}, "edge", "null fields"),
        C("update_redbubble_metadata", {"product_id": 1, "title": "Red 2", "tags": "c"}),
        C("update_redbubble_metadata", {"product_id": 999, "tags": ""}, "edge", "unknown id"),
        C("get_redbubble_metadata", {"product_id": 1}),
        C("get_redbubble_metadata", {"product_id": 999}, "edge", "unknown id"),
        C("get_redbubble_metadata_by_import_progress_id", {"import_process_id": 1}),
        C("get_redbubble_metadata_by_import_progress_id", {"import_process_id": 999}, "edge", "unknown id"),
        # AI prompts and generation (the services are stand-ins; the model name picks the answer)
        C("query_ai_prompts", {}),
        prompt("openai", "openai", "gpt-4o"),
        prompt("claude", "claude", "claude-3", "teepublic"),
        prompt("gemini", "gemini", "gemini-pro", "redbubble"),
        prompt("deepseek", "deepseek", "fenced", "tiktokshop"),
        prompt("perplexity", "perplexity", "prose", "amz"),
        prompt("busy", "openai", "fail-500"),
        prompt("notjson", "openai", "not-json"),
        prompt("unknown", "nobody", "m"),
        C("create_ai_prompt", {"llm": "", "model": "", "platform": "", "name": LONG}, "edge", "empty and long, null texts"),
        C("create_ai_prompt", {"llm": "openai", "model": "m", "platform": "merch", "name": "Locked"}, "edge",
          "catalogue locked by another writer", hold_write_lock=True),
        C("get_ai_prompt", lambda s: {"prompt_id": s.get("prompt_openai", 0)}),
        C("get_ai_prompt", {"prompt_id": 999}, "edge", "unknown id"),
        C("update_ai_prompt", lambda s: {"prompt_id": s.get("prompt_claude", 0), "prompt": "Mô tả {title}",
                                         "additional_info": None, "llm": "claude", "model": "claude-3",
                                         "platform": "teepublic", "name": "claude"}),
        C("update_ai_prompt", {"prompt_id": 999, "llm": "x", "model": "x", "platform": "x", "name": "x"},
          "edge", "unknown id"),
        C("query_ai_prompts", {}, note="after the new prompts"),
    ]
    for name in ("openai", "claude", "gemini", "deepseek", "perplexity", "busy", "notjson", "unknown"):
        kind = "valid" if name == "openai" else "edge"
        cases.append(C("test_ai_prompt", lambda s, n=name: {"prompt_id": s.get("prompt_" + n, 0), "test_title": "Mèo",
                                                              "additional_info": "for moms"}, kind, name))
    cases.append(C("test_ai_prompt", {"prompt_id": 999, "test_title": "", "additional_info": ""}, "edge", "unknown id"))
    generators = [("gen_merch_metadata", "product_id"), ("gen_amz_metadata", "product_id_value"),
                  ("gen_tiktokshop_metadata", "product_id"), ("gen_teepublic_metadata", "product_id"),
                  ("gen_redbubble_metadata", "product_id")]
    for command, key in generators:
        for name, kind in (("openai", "valid"), ("claude", "edge"), ("gemini", "edge"), ("busy", "edge"),
                           ("notjson", "edge")):
            cases.append(C(command, lambda s, n=name, k=key: {k: 1, "ai_prompt_id": s.get("prompt_" + n, 0),
                                                               "additional_info": "Quà tặng"}, kind, name))
        cases.append(C(command, {key: 999, "ai_prompt_id": 999, "additional_info": ""}, "edge", "unknown ids"))
    for platform, name, kind in (("merch", "openai", "valid"), ("teepublic", "claude", "edge"),
                                 ("redbubble", "gemini", "edge"), ("tiktokshop", "deepseek", "edge"),
                                 ("amz", "openai", "edge"), ("nowhere", "openai", "edge"), ("merch", "busy", "edge")):
        cases.append(C("gen_metadata_for_product_import_process",
                       lambda s, p=platform, n=name: {"import_process_id": 1, "platform": p,
                                                      "ai_prompt_id": s.get("prompt_" + n, 0),
                                                      "additional_info": ""}, kind, platform + " " + name))
    cases.append(C("gen_metadata_for_product_import_process", {"import_process_id": 999, "platform": "merch",
                                                               "ai_prompt_id": 999, "additional_info": ""},
                   "edge", "unknown ids"))
    cases += [
        # Mockup templates and runs
        C("create_mockup_setting", {"name_value": "Áo thun", "background_color_value": "#ffffff",
                                    "group_str_value": "shirts", "crop_list": crops,
                                    "file_list": [f["template"], f["template2"]]}, capture=("mockup", get_id)),
        C("create_mockup_setting", {"name_value": "", "background_color_value": "", "group_str_value": "",
                                    "crop_list": [], "file_list": []}, "edge", "empty lists",
          capture=("mockup_empty", get_id)),
        C("create_mockup_setting", {"name_value": "Damaged", "background_color_value": "#000000",
                                    "group_str_value": "bad", "crop_list": crops[:1], "file_list": [f["cut"]]},
          "edge", "damaged template photo", capture=("mockup_bad", get_id)),
        C("get_mockup_setting", lambda s: {"id_value": s.get("mockup", 0)}),
        C("get_mockup_setting", {"id_value": 999}, "edge", "unknown id"),
        C("query_mockup_settings", {}),
        C("update_mockup", lambda s: {"mockup_id": s.get("mockup_empty", 0), "name_value": "Hoodie",
                                      "background_color_value": "#123456", "group_str_value": "hoodies",
                                      "crop_list": crops[1:], "file_list": [f["template2"]]}),
        C("update_mockup", {"mockup_id": 999, "name_value": "", "background_color_value": "", "group_str_value": "",
                            "crop_list": [], "file_list": []}, "edge", "unknown id"),
        C("update_mockup_setting_to_import_process", lambda s: {"import_process_id": 1, "group_name": "shirts",
                                                                "mockup_id": s.get("mockup", 0),
                                                                "output_folder": out + "/mockups"}),
        C("update_mockup_setting_to_import_process", {"import_process_id": 999, "group_name": "", "mockup_id": 0,
                                                      "output_folder": ""}, "edge", "unknown ids"),
        C("create_product_mockup", lambda s: {"product_id": 1, "mockup_id": s.get("mockup", 0),
                                              "output_path": out + "/product", "mockup_group_name": ""}),
        C("create_product_mockup", lambda s: {"product_id": 2, "mockup_id": 0, "output_path": out + "/group",
                                              "mockup_group_name": "shirts"}, "edge", "by group, unicode title"),
        C("create_product_mockup", lambda s: {"product_id": 4, "mockup_id": s.get("mockup", 0),
                                              "output_path": out + "/broken", "mockup_group_name": ""},
          "edge", "damaged design"),
        C("create_product_mockup", lambda s: {"product_id": 1, "mockup_id": s.get("mockup_bad", 0),
                                              "output_path": out + "/badtemplate", "mockup_group_name": ""},
          "edge", "damaged template"),
        C("create_product_mockup", {"product_id": 999, "mockup_id": 999, "output_path": out + "/none",
                                    "mockup_group_name": ""}, "edge", "unknown ids"),
        C("create_mockup_images_for_import_process", lambda s: {"import_process_id": 1, "group": "",
                                                                "mockup_id": s.get("mockup", 0),
                                                                "output_path": out + "/process"}),
        C("create_mockup_images_for_import_process", {"import_process_id": 2, "group": "hoodies", "mockup_id": 0,
                                                      "output_path": out + "/process-group"}, "edge", "by group"),
        C("create_mockup_images_for_import_process", {"import_process_id": 999, "group": "", "mockup_id": 999,
                                                      "output_path": out + "/none"}, "edge", "unknown ids"),
        C("get_product_images", {"product_id": 1}, note="after the mockups"),
        # Image work
        C("start_resize_images", {"input_folder": f["big"].rsplit("/", 1)[0], "output_folder": out + "/resized",
                                  "max_width": 100}),
        C("start_resize_images", {"input_folder": f["big"].rsplit("/", 1)[0], "output_folder": out + "/resized0",
                                  "max_width": 0}, "edge", "zero width"),
        C("start_resize_images", {"input_folder": f["cut"].rsplit("/", 1)[0], "output_folder": out + "/resized-bad",
                                  "max_width": 20}, "edge", "damaged images"),
        C("start_resize_images", {"input_folder": f["big"].rsplit("/", 1)[0], "output_folder": out + "/absent/x",
                                  "max_width": 50}, "edge", "no output folder"),
        C("start_resize_images", {"input_folder": f["missing"], "output_folder": out + "/resized-none",
                                  "max_width": 20}, "edge", "no such folder"),
        C("start_resize_images_by_import_process_id", {"import_process_id": 1, "max_width": 32}),
        C("start_resize_images_by_import_process_id", {"import_process_id": 999, "max_width": 32}, "edge", "unknown id"),
        C("start_resize_images_by_local_link", {"local_link": f["dog"]}),
        C("start_resize_images_by_local_link", {"local_link": f["cut"]}, "edge", "damaged image"),
        C("start_resize_images_by_local_link", {"local_link": f["missing"]}, "edge", "no such file"),
        C("remove_duplicate_files", {"input_folder": f["dups"]}),
        C("remove_duplicate_files", {"input_folder": f["empty"]}, "edge", "empty folder"),
        C("remove_duplicate_files", {"input_folder": f["missing"]}, "edge", "no such folder"),
        C("extract_dominant_color", {"image_path": f["cat"]}),
        C("extract_dominant_color", {"image_path": f["cut"]}, "edge", "image cut short"),
        C("extract_dominant_color", {"image_path": f["fake"]}, "edge", "text named as an image"),
        C("extract_dominant_color", {"image_path": f["missing"]}, "edge", "no such file"),
        C("remove_watermark_for_product", {"product_id": 1}),
        C("remove_watermark_for_product", {"product_id": 2}, "edge", "upload server refuses", upload_rules=fail_upload),
        C("remove_watermark_for_product", {"product_id": 999}, "edge", "unknown id"),
        C("remove_watermark_for_products", {"product_ids": [1, 2]}),
        C("remove_watermark_for_products", {"product_ids": []}, "edge", "empty list"),
        # Browser profiles
        C("sync_antidetect_profiles", {"antidetect_name": "gpm"}),
        C("sync_antidetect_profiles", {"antidetect_name": "genlogin"}, "edge", "second manager"),
        C("sync_antidetect_profiles", {"antidetect_name": "omnilogin"}, "edge", "third manager"),
        C("sync_antidetect_profiles", {"antidetect_name": "nobody"}, "edge", "unknown manager"),
        C("query_antidetect_profiles", {"search_term": "", "antidetect_platform": None}),
        C("query_antidetect_profiles", {"search_term": "Hồ", "antidetect_platform": "gpm"}, "edge", "unicode search"),
        C("query_antidetect_profiles", {"search_term": "zzz"}, "edge", "no match"),
        C("get_antidetect_profile", {"id_value": 1}),
        C("get_antidetect_profile", {"id_value": 999}, "edge", "unknown id"),
        C("start_antidetect_profile", {"antidetect_profile_id": "g-1"}),
        C("start_antidetect_profile", {"antidetect_profile_id": "7"}, "edge", "second manager"),
        C("start_antidetect_profile", {"antidetect_profile_id": "31"}, "edge", "third manager"),
        C("start_antidetect_profile", {"antidetect_profile_id": "unknown"}, "edge", "unknown id"),
        C("ping", {"url": "http://127.0.0.1:18201/ping"}),
        C("ping", {"url": "http://127.0.0.1:9/"}, "edge", "nothing listening"),
        C("ping", {"url": "not a url"}, "edge", "not an address"),
        C("check_upload_api", {}),
        C("check_upload_api", {}, "edge", "server busy", upload_rules=down_upload),
        # Merch upload settings and uploads (the upload server is the stand-in)
        C("query_merch_upload_settings", {}),
        C("create_merch_upload_setting", {"name": "Sáng", "dark_design_setting": '{"color": "black"}',
                                          "light_design_setting": '{"color": "white"}'},
          capture=("upload_setting", get_id)),
        C("create_merch_upload_setting", {"name": "", "dark_design_setting": "", "light_design_setting": LONG},
          "edge", "empty and long"),
        C("get_merch_upload_setting", lambda s: {"merch_upload_setting_id": s.get("upload_setting", 0)}),
        C("get_merch_upload_setting", {"merch_upload_setting_id": 999}, "edge", "unknown id"),
        C("update_merch_upload_setting", lambda s: {"merch_upload_setting_id": s.get("upload_setting", 0),
                                                    "name": "Tối", "dark_design_setting": None}),
        C("update_merch_upload_setting", {"merch_upload_setting_id": 999, "name": "x"}, "edge", "unknown id"),
        C("query_merch_upload_settings", {}, note="after the new setting"),
        C("upload_merch", lambda s: {"antidetect_profile_id_value": "g-1", "product_id_value": 1,
                                     "design_url": f["cat"], "merch_upload_setting_id": s.get("upload_setting", 0),
                                     "bg_color": "black"}),
        C("upload_merch", lambda s: {"antidetect_profile_id_value": "g-1", "product_id_value": 2,
                                     "design_url": f["dog"], "merch_upload_setting_id": s.get("upload_setting", 0),
                                     "bg_color": "white"}, "edge", "upload refused", upload_rules=fail_upload),
        C("upload_merch", {"antidetect_profile_id_value": "none", "product_id_value": 999, "design_url": "",
                           "merch_upload_setting_id": 999, "bg_color": ""}, "edge", "unknown ids"),
        C("upload_teepublic", {"antidetect_profile_id_value": "g-1", "product_id_value": 1, "design_url": f["cat"],
                               "bg_color": "black"}),
        C("upload_teepublic", {"antidetect_profile_id_value": "g-1", "product_id_value": 2, "design_url": f["dog"],
                               "bg_color": ""}, "edge", "upload refused", upload_rules=fail_upload),
        C("upload_teepublic", {"antidetect_profile_id_value": "none", "product_id_value": 999, "design_url": "",
                               "bg_color": ""}, "edge", "unknown ids"),
        C("upload_redbubble", {"antidetect_profile_id_value": "g-1", "product_id_value": 1, "design_url": f["cat"]}),
        C("upload_redbubble", {"antidetect_profile_id_value": "7", "product_id_value": 2, "design_url": f["dog"]},
          "edge", "upload refused", upload_rules=fail_upload),
        C("upload_redbubble", {"antidetect_profile_id_value": "none", "product_id_value": 999, "design_url": ""},
          "edge", "unknown ids"),
        C("upload_import_process_to_merch", lambda s: {
            "import_process_id": 1, "port": "19222", "antidetect_name": "gpm", "antidetect_profile_id": "g-1",
            "merch_upload_setting_id": s.get("upload_setting", 0), "driver_path": "/opt/driver",
            "number_of_upload_product": 2}),
        C("upload_import_process_to_merch", {
            "import_process_id": 2, "port": "", "antidetect_name": "", "antidetect_profile_id": "",
            "merch_upload_setting_id": 999, "driver_path": "", "number_of_upload_product": 0},
          "edge", "nothing to upload, unknown setting"),
        C("upload_import_process_to_teepublic", {
            "import_process_id": 1, "port": "19222", "antidetect_name": "gpm", "antidetect_profile_id": "g-1",
            "driver_path": "/opt/driver", "number_of_upload_product": 2}),
        C("upload_import_process_to_teepublic", {
            "import_process_id": 1, "port": "19222", "antidetect_name": "gpm", "antidetect_profile_id": "g-1",
            "driver_path": "/opt/driver", "number_of_upload_product": 5}, "edge", "uploads refused",
          upload_rules=fail_upload),
        C("upload_import_process_to_redbubble", {
            "import_process_id": 1, "port": "19222", "antidetect_name": "gpm", "antidetect_profile_id": "g-1",
            "driver_path": "/opt/driver", "number_of_upload_product": 1}),
        C("upload_import_process_to_redbubble", {
            "import_process_id": 999, "port": "", "antidetect_name": "", "antidetect_profile_id": "",
            "driver_path": "", "number_of_upload_product": 1}, "edge", "unknown folder"),
        C("upload_import_process_to_tiktokshop", {
            "import_process_id": 1, "port": "19222", "antidetect_name": "gpm", "antidetect_profile_id": "g-1",
            "driver_path": "/opt/driver", "clone_url": "https://shop.example/clone/1"}),
        C("upload_import_process_to_tiktokshop", {
            "import_process_id": 999, "port": "", "antidetect_name": "", "antidetect_profile_id": "",
            "driver_path": "", "clone_url": ""}, "edge", "unknown folder"),
        C("create_merch_excel", {"input_folder": f["merch"], "copilot_key": "sk-copilot"}),
        C("create_merch_excel", {"input_folder": f["merch_bad"], "copilot_key": "k"}, "edge", "rows too short"),
        C("create_merch_excel", {"input_folder": f["merch"], "copilot_key": "a\nb"}, "edge", "control character in key"),
        C("create_merch_excel", {"input_folder": f["missing"], "copilot_key": ""}, "edge", "no such folder"),
        C("upload_to_printerval", {}, note="no settings: fails before sending"),
        C("upload_to_printerval", {}, "edge", "nothing listening at the seller host",
          env={"KESTRUNE_PRINTERVAL_API_TOKEN": "tok", "KESTRUNE_PRINTERVAL_DESIGN_FILE": f["cat"],
               "KESTRUNE_PRINTERVAL_SELLER_HOST": "127.0.0.1:9"}),
        C("upload_to_printerval", {}, "edge", "design file missing",
          env={"KESTRUNE_PRINTERVAL_API_TOKEN": "tok", "KESTRUNE_PRINTERVAL_DESIGN_FILE": f["missing"],
               "KESTRUNE_PRINTERVAL_SELLER_HOST": "127.0.0.1:9"}),
        C("upload_to_printerval", {}, "edge", "bad host",
          env={"KESTRUNE_PRINTERVAL_API_TOKEN": "tok", "KESTRUNE_PRINTERVAL_DESIGN_FILE": f["cat"],
               "KESTRUNE_PRINTERVAL_SELLER_HOST": "a b/c"}),
        # Commands that only decode their argument
        C("import_product_from_gpmcrawler_output", {"folder_path": f["folder"]}),
        C("query_designs", {"design_id": 1}),
        C("get_design", {"design_id": 1}),
        C("create_mockups", {"product_ids": [1, 2]}),
        C("create_mockups", {"product_ids": []}, "edge", "empty list"),
        # Deletions, last
        C("delete_antidetect_profile", {"antidetect_profile_id": "g-2"}),
        C("delete_antidetect_profile", {"antidetect_profile_id": "unknown"}, "edge", "unknown id"),
        C("delete_merch_upload_setting", lambda s: {"merch_upload_setting_id": s.get("upload_setting", 0)}),
        C("delete_merch_upload_setting", {"merch_upload_setting_id": 999}, "edge", "unknown id"),
        C("delete_image", {"image_id": 1}),
        C("delete_image", {"image_id": 999}, "edge", "unknown id"),
        C("delete_mockup", lambda s: {"mockup_id": s.get("mockup_bad", 0)}),
        C("delete_mockup", {"mockup_id": 999}, "edge", "unknown id"),
        C("delete_ai_prompt", lambda s: {"prompt_id": s.get("prompt_unknown", 0)}),
        C("delete_ai_prompt", {"prompt_id": 999}, "edge", "unknown id"),
        C("delete_products", {"product_ids": [2]}),
        C("delete_products", {"product_ids": []}, "edge", "empty list"),
        C("delete_products", {"product_ids": [999]}, "edge", "unknown id"),
        C("delete_import_processes", {"import_process_id": 2}),
        C("delete_import_processes", {"import_process_id": 999}, "edge", "unknown id"),
        C("get_all_products_count", {}, note="after the deletions"),
        C("query_import_processes", {}, note="after the deletions"),
        # A catalogue whose folder links are gone
        C("get_products_by_import_process", {"import_process_id": 1}, "edge", "links table missing",
          sql_before="DROP TABLE product_import_processes"),
        C("count_products_by_import_progress_id", {"import_process_id": 1}, "edge", "links table missing"),
        C("query_import_processes", {}, "edge", "links table missing"),
        # Requests the dispatcher or the tool refuses before any command runs
        C("no_such_command", {}, "invalid", "unknown command"),
        C("get_product", None, "invalid", "arguments not JSON", raw_args="{product_id: 1"),
        C("get_product", None, "invalid", "arguments not an object", raw_args="[1]"),
    ]
    return with_generated_invalid_cases(cases)


def wrong_type(value):
    if isinstance(value, bool) or isinstance(value, (int, float)):
        return "not a number"
    if isinstance(value, str):
        return 12
    if isinstance(value, list):
        return "not a list"
    return [1]


def with_generated_invalid_cases(cases):
    """After each command's last written case, two invalid ones: no arguments (or, for a command
    without arguments, an argument that is no object), and the first argument of a wrong type."""
    last = {}
    for i, case in enumerate(cases):
        if not case.generated and case.raw_args is None:
            last[case.command] = i
    extra = {}
    for command, i in last.items():
        if command == "no_such_command":
            continue
        samples = [c.args for c in cases if c.command == command and isinstance(c.args, dict) and c.args]
        if not samples:
            extra[i] = [Case(command, None, "invalid", "arguments not an object", raw_args='"text"', generated=True)]
            continue
        sample = samples[0]
        key = next(iter(sample))
        extra[i] = [
            Case(command, {}, "invalid", "no arguments", generated=True),
            Case(command, dict(sample, **{key: wrong_type(sample[key])}), "invalid", "`%s` of a wrong type" % key,
                 generated=True),
        ]
    result = []
    for i, case in enumerate(cases):
        result.append(case)
        result += extra.get(i, [])
    return result
