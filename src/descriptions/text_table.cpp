/*
 * Holds one string per text id. The ids are expanded once from a table of names and counts into a
 * fixed order, texts_ is a vector in that same order, and a map from id to index, built on first
 * use, serves every lookup. A load parses the XML with pugixml and writes every slot, so a reload
 * or a failed parse replaces all texts. Text returns empty for an unknown id, and Set ignores one.
 */
#include "descriptions/text_table.h"

#include <pugixml.hpp>

#include "base/file_io.h"

namespace nimbrel {

namespace {

// The ids in loading order. A count of 0 is a single id; otherwise the name
// is the stem of a numbered family name1 ... nameN.
struct IdGroup {
  const char* name;
  int count;
};

// The order here fixes each text's slot. tc_macro_loop and tc_fire appear both as a single id and
// as a family, which gives for example tc_fire, tc_fire1, tc_fire2 and tc_fire3.
constexpr IdGroup kIdGroups[] = {
    {"tc_title", 0},       {"tc_mutex", 0},        {"tc_config", 0},         {"tc_exit", 0},
    {"tc_version", 0},     {"tc_web", 0},          {"tc_facebook", 0},       {"tc_twitter", 0},
    {"tc_restore", 0},     {"tc_ok", 0},           {"tc_cancel", 0},         {"tc_apply", 0},
    {"tc_protitle", 0},    {"tc_proname", 0},      {"tc_tips2", 0},          {"tc_tips3", 0},
    {"tc_ctrl", 0},        {"tc_hz", 0},           {"tc_tm", 0},             {"tc_macro", 0},
    {"tc_macro_stop", 0},  {"tc_macro_start", 0},  {"tc_macro_list", 0},     {"tc_macro_key_list", 0},
    {"tc_macro_auto", 0},  {"tc_macro_loop", 0},   {"tc_macro_loop", 3},     {"tc_macro_msg", 36},
    {"tc_click", 0},       {"tc_menu", 0},         {"tc_middle", 0},         {"tc_forward", 0},
    {"tc_back", 0},        {"tc_scrollup", 0},     {"tc_scrolldown", 0},     {"tc_dclick", 0},
    {"tc_mac_def", 0},     {"tc_key_off", 0},      {"tc_combokey", 0},       {"tc_media", 0},
    {"tc_snipe", 0},       {"tc_reportsw", 0},     {"tc_three", 0},          {"tc_rgb", 0},
    {"tc_rgbsw", 0},       {"tc_stroke", 0},       {"tc_mdsw", 0},           {"tc_titlt1", 0},
    {"tc_titlt2", 0},      {"tc_dpi", 0},          {"tc_dpiadd", 0},         {"tc_dpisub", 0},
    {"tc_dpiloop", 0},     {"tc_customkey", 0},    {"tc_keysnipe", 0},       {"tc_keysnipe2", 0},
    {"tc_dpiaddmin", 0},   {"tc_dpisubmin", 0},    {"tc_mvl", 0},            {"tc_mvr", 0},
    {"tc_fire", 0},        {"tc_fire", 3},         {"tc_PL", 0},             {"tc_stop", 0},
    {"tc_pre_media", 0},   {"tc_next_media", 0},   {"tc_vol_up", 0},         {"tc_vol_dw", 0},
    {"tc_mute", 0},        {"tc_kbmedia_stop", 0}, {"tc_kbmedia_search", 0}, {"tc_kbmedia_mail", 0},
    {"tc_kbmedia_main", 0}, {"tc_kbmedia_explore", 0}, {"tc_kbmedia_cal", 0}, {"tc_kbmedia_refresh", 0},
    {"tc_kbmedia_favor", 0}, {"tc_kbmedia_msel", 0}, {"tc_mode", 3},         {"tc_chiji", 20},
    {"tc_msg", 30},        {"tc_ms", 21},          {"tc_kb", 7},             {"tc_ms_led", 15},
    {"tc_ms2_led", 15},    {"tc_ms3_led", 10},     {"tc_kb_led", 17},        {"tc_pad_led", 15},
    {"tc_game_mode", 10},  {"tc_adv_str", 10},     {"tc_bullet", 20},        {"tc_hw", 4},
    {"tc_brightness", 0},  {"tc_speed", 0},        {"tc_direct", 0},         {"tc_sys_str", 5},
    {"tc_ex", 6},          {"tc_gunname", 7},      {"tc_param1", 0},         {"tc_param2", 0},
    // The tray menu's check items (start at login, re-apply on plug-in).
    {"tc_autostart", 0},   {"tc_reapply", 0},
};

// Keeps only the groups with a count, in table order.
std::vector<TextTable::Family> BuildFamilies() {
  std::vector<TextTable::Family> out;
  for (const IdGroup& g : kIdGroups) {
    if (g.count > 0) out.push_back({g.name, g.count});
  }
  return out;
}

std::vector<std::string> BuildIds() {
  std::vector<std::string> ids;
  for (const IdGroup& g : kIdGroups) {
    if (g.count == 0) {
      ids.emplace_back(g.name);
      continue;
    }
    // {"tc_mode", 3} gives tc_mode1, tc_mode2 and tc_mode3; the numbering starts at 1.
    for (int n = 1; n <= g.count; ++n) ids.push_back(std::string(g.name) + std::to_string(n));
  }
  return ids;
}

const std::unordered_map<std::string_view, std::size_t>& IdIndex() {
  // Built once, on the first lookup. The string_views refer into the static vector returned by
  // Ids(), which is not changed after it is built.
  static const std::unordered_map<std::string_view, std::size_t> index = [] {
    std::unordered_map<std::string_view, std::size_t> m;
    const auto& ids = TextTable::Ids();
    // emplace keeps the first index, so if an id were repeated, its later slot would never be
    // reached by Text or Set.
    for (std::size_t i = 0; i < ids.size(); ++i) m.emplace(ids[i], i);
    return m;
  }();
  return index;
}

// A static empty string lets Text return a reference even for an unknown id.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// The text of one id: the first config element of the document, then the
// child named by the id; when that config has no such child, the search goes
// on in the first config element nested inside it.
std::string FindText(const pugi::xml_document& doc, const char* id) {
  pugi::xml_node level = doc.child("config");
  while (level) {
    // Example: for <config><config><tc_ok>OK</tc_ok></config></config>, the outer level has no
    // tc_ok, so the search goes on into the nested one and returns "OK".
    if (const pugi::xml_node found = level.child(id)) return found.child_value();
    level = level.child("config");
  }
  return {};
}

}  // namespace

// One empty string for each id, from the start.
TextTable::TextTable() : texts_(Ids().size()) {}

const std::vector<std::string>& TextTable::Ids() {
  static const std::vector<std::string> ids = BuildIds();
  return ids;
}

std::span<const TextTable::Family> TextTable::Families() {
  static const std::vector<Family> families = BuildFamilies();
  return families;
}

// Empties every text but keeps the size, so slots stay aligned with Ids().
void TextTable::Clear() {
  for (auto& t : texts_) t.clear();
}

bool TextTable::LoadTexts(const std::filesystem::path& path) {
  // An unreadable file clears the whole table rather than keeping the old texts.
  const auto bytes = ReadWholeFile(ResolveNoCase(path));
  if (!bytes) {
    Clear();
    return false;
  }
  return LoadTextsFromBuffer(*bytes);
}

bool TextTable::LoadTextsFromBuffer(std::span<const std::uint8_t> bytes) {
  pugi::xml_document doc;
  const pugi::xml_parse_result result =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
                      pugi::encoding_auto);
  // A document that does not parse counts as empty, also the part that the
  // parser managed to read before the fault.
  if (!result) doc.reset();
  const auto& ids = Ids();
  // Every slot is overwritten; an id missing from the document gets an empty string.
  for (std::size_t i = 0; i < ids.size(); ++i) texts_[i] = FindText(doc, ids[i].c_str());
  return static_cast<bool>(result);
}

const std::string& TextTable::Text(std::string_view id) const {
  const auto& index = IdIndex();
  const auto it = index.find(id);
  return it == index.end() ? EmptyText() : texts_[it->second];
}

// ("tc_ms_led", 3) looks up "tc_ms_led3". A number of 0 or above the family's count names no id
// and gives empty.
const std::string& TextTable::Text(std::string_view family, int n) const {
  std::string id(family);
  id += std::to_string(n);
  return Text(id);
}

void TextTable::Set(std::string_view id, std::string text) {
  const auto& index = IdIndex();
  const auto it = index.find(id);
  // An unknown id is ignored, and the table keeps its size.
  if (it != index.end()) texts_[it->second] = std::move(text);
}

}  // namespace nimbrel
