/*
 * Loads a product data folder through the program's own start-up, pointed at a throwaway scratch
 * folder, and turns what it sees into findings filed under the file they concern. Checker::Run
 * first runs Load, which builds a CNimbrelApp with collecting prompts and an IniFile lookup
 * observer that records every section and key a reader asks for. The later passes depend on that
 * state: unknown keys are those missing from the recorded set, and the skin, picture, text and
 * udev passes read the loaded settings and descriptions. Run returns early when the folder is
 * missing or the start-up could not run. Otherwise it calls ExitInstance after the last pass.
 */
#include "cli/data_check.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <system_error>
#include <unistd.h>

#include "app/nimbrel_app.h"
#include "app/skin_catalogue.h"
#include "base/file_io.h"
#include "base/image_size.h"
#include "base/ini_file.h"
#include "base/log.h"
#include "base/utf.h"
#include "descriptions/description_keys.h"
#include "descriptions/settings_loader.h"
#include "descriptions/text_table.h"
#include "devices/device_families.h"
#include "devices/hid/device_usb_ids.h"
#include "platform/app_platform.h"
#include "platform/udev_rule.h"

namespace nimbrel::cli {
namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Hex4(unsigned v) {
  char text[8];
  // Masking to 16 bits always gives four digits: 0x1234 gives "1234" and 0x10001 gives "0001".
  std::snprintf(text, sizeof text, "%04x", v & 0xFFFF);
  return text;
}

std::string RectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Letters that differ, are missing or are extra, without regard to case.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Levenshtein distance kept in one row: before step i, row[j] is the distance from the first i-1
  // letters of a to the first j letters of b. For example "Colr" against "color" gives 1 (one
  // missing letter).
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // diagonal carries the previous row's value at j-1, which is the substitution cost base.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      // Deletion, insertion or substitution, whichever is cheapest; equal letters in different
      // case cost nothing.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// " (did you mean X?)" for the known name within two letters of key; empty
// when none is.
std::string DidYouMean(std::string_view key, const std::vector<std::string>& known) {
  std::string best;
  // Starting at 3 admits distances 0 to 2 only. The strict < keeps the first of equally close
  // names, so with "Colr" and the known names "Color" and "Colour", "Color" is picked at distance
  // 1.
  std::size_t best_distance = 3;
  for (const std::string& k : known) {
    const std::size_t d = EditDistance(key, k);
    if (d < best_distance) best_distance = d, best = k;
  }
  return best.empty() ? std::string() : " (did you mean " + best + "?)";
}

// A colour as the settings take it: three numbers 0 to 255, nothing else.
bool GoodColour(std::string_view value) {
  // Tokens are counted separately so that a value with a fourth number is refused. The loop runs
  // while at is no more than the size, so the field after the last comma is looked at too:
  // "1,2,3," has four fields, one of them empty, and counts 3.
  std::size_t tokens = 0;
  for (std::size_t at = 0; at <= value.size();) {
    const std::size_t comma = std::min(value.find(',', at), value.size());
    if (!Trim(value.substr(at, comma - at)).empty()) ++tokens;
    at = comma + 1;
  }
  std::array<std::int32_t, 4> c{};
  // The array holds four so that ParseIntList has room to report a fourth number instead of
  // stopping at three.
  if (tokens != 3 || ParseIntList(value, 10, c.data(), c.size()) != 3) return false;
  return std::all_of(c.begin(), c.begin() + 3, [](std::int32_t v) { return v >= 0 && v <= 255; });
}

// Messages are collected, never shown, and every question is refused.
class CollectingPrompts final : public UserPrompts {
 public:
  void MessageBox(std::string_view title, std::string_view text) override {
    // Each message is paired with the file the load is reading at that moment, as Load's tagged
    // hooks set it.
    messages.push_back({file, std::string(title) + ": " + std::string(text)});
  }
  void ShowMessage(std::string_view text) override { messages.push_back({file, std::string(text)}); }
  // Every question gets the refusing answer, so the start-up takes its "no" path wherever it would
  // ask the user.
  bool AskYesNo(std::string_view) override { return false; }
  std::optional<std::string> AskText(std::string_view, std::string_view) override { return std::nullopt; }
  std::optional<fs::path> ChooseFile(const FileChoice&) override { return std::nullopt; }

  std::string file = "cfg.ini";  // the file the load is reading now
  std::vector<std::pair<std::string, std::string>> messages;
};

// A scratch folder for the per-user data and the log, removed afterwards:
// the check never writes where the user keeps things.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "nimbrel-check-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; when it fails, path_ stays empty and the destructor
    // removes nothing.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class Checker {
 public:
  // Run moves report_ out, so one Checker serves one run.
  Checker(const fs::path& dir, const CheckOptions& options) : dir_(dir), options_(options) { report_.data_dir = dir; }

  CheckReport Run() {
    std::error_code ec;
    if (!fs::is_directory(dir_, ec)) {
      Add(".", "folder", "is not a folder that can be read: " + dir_.string());
      return std::move(report_);
    }
    // A missing cfg.ini is reported, but the load still runs so that the defaults are checked too.
    if (!fs::is_regular_file(ResolveNoCase(dir_ / "cfg.ini"), ec))
      Add("cfg.ini", "missing file", "no cfg.ini: every setting takes its default and no device is configured");
    Load();
    // Load drops app_ when the start-up did not run; only the findings so far are returned.
    if (!app_) return std::move(report_);
    // Messages are added after the load, so they follow the folder and cfg.ini findings.
    for (const auto& [file, text] : prompts_.messages) Add(file, "message", text);
    UnknownKeys("cfg.ini", app_->cfg());
    const fs::path procfg = ResolveNoCase(dir_ / "ProCfg.ini");
    // ProCfg.ini is loaded again here only to list its keys; its lookups were recorded during the
    // load.
    if (fs::is_regular_file(procfg, ec)) UnknownKeys("ProCfg.ini", IniFile::Load(procfg));
    Skins();
    SkinColours();
    Pictures();
    Texts();
    Udev();
    // Shut down only after the last pass, because every pass reads app_'s settings or
    // descriptions.
    app_->ExitInstance();
    return std::move(report_);
  }

 private:
  void Add(std::string file, std::string kind, std::string text) {
    report_.findings.push_back({std::move(file), std::move(kind), std::move(text)});
  }
  std::string Relative(const fs::path& path) const {
    std::error_code ec;
    const fs::path rel = fs::relative(path, dir_, ec);
    // Falls back to the full path when no relative path can be made; generic_string writes '/' as
    // separator.
    return ec || rel.empty() ? path.string() : rel.generic_string();
  }

  // The program's own start-up, up to the single-instance lock, with every
  // key lookup noted and the messages tagged with the file being read.
  void Load() {
    // The platform is the Linux one, but the product folder is forced to dir_, user data and the
    // desktop go to the scratch folder, and the screen width and process start hooks are set to
    // null.
    AppPlatform platform = MakeLinuxAppPlatform();
    const fs::path dir = dir_;
    platform.find_product_dir = [dir](const std::optional<fs::path>&) { return std::optional<fs::path>(dir); };
    const fs::path scratch = scratch_.path();
    platform.user_data_root = [scratch] { return scratch; };
    platform.desktop_dir = [scratch] { return scratch; };
    platform.primary_screen_width = nullptr;
    platform.start_process = nullptr;
    StartupHooks hooks = DefaultStartupHooks();
    // Wraps a start-up hook so messages raised while it runs are filed under file, then filing
    // returns to cfg.ini; an empty hook is still wrapped and simply not called.
    auto tagged = [this](std::function<void(CNimbrelApp&)> hook, const char* file) {
      return [this, hook = std::move(hook), file](CNimbrelApp& app) {
        prompts_.file = file;
        if (hook) hook(app);
        prompts_.file = "cfg.ini";
      };
    };
    hooks.load_profile_templates = tagged(hooks.load_profile_templates, "ProCfg.ini");
    hooks.load_menu_library = nullptr;
    AppOptions options;
    options.data_dir = dir_;
    // The check runs without the single-instance lock.
    options.single_instance = false;
    const IniFile::LookupObserver observer = [this](std::string_view section, std::string_view key) {
      // Section and key are stored in lower case; emplace keeps the first spelling seen when a key
      // is looked up again.
      read_.emplace(std::make_pair(Lower(section), Lower(key)), std::string(key));
    };
    // The observer is a local, so it is set only around InitInstance and cleared before Load
    // returns.
    IniFile::SetLookupObserver(&observer);
    app_ = std::make_unique<CNimbrelApp>(prompts_, std::move(platform), std::move(hooks), options);
    app_->InitInstance();
    IniFile::SetLookupObserver(nullptr);
    if (app_->stage() == CNimbrelApp::Stage::kNotStarted) {
      Add(".", "load", "the start-up could not run on this folder");
      app_.reset();
    }
  }

  // Keys that no reader looked up: typos, or keys of another product.
  void UnknownKeys(const std::string& file, const IniFile& ini) {
    for (const std::string& section : ini.Sections()) {
      const std::string s = Lower(section);
      // A "*" key recorded for a section makes every key in that section count as read.
      if (read_.count({s, "*"})) continue;
      const std::vector<std::string> keys = ini.Keys(section);
      std::vector<std::string> known;  // as the readers spell them
      for (const auto& [names, spelling] : read_)
        if (names.first == s) known.push_back(spelling);
      // A description section's table knows its keys, also those its reader
      // skips on this product (a gun colour without the gun firmware).
      const SectionListing* table = known.empty() ? nullptr : FindDescriptionSection(section);
      if (table) {
        for (const KeyListing& k : table->keys)
          if (std::string_view(k.name).find('%') == std::string_view::npos) known.emplace_back(k.name);
      }
      // No reader and no table: the section is reported once, and only when it has keys.
      if (known.empty()) {
        if (!keys.empty())
          Add(file, "unknown section", "[" + section + "] is read by nothing (is its device family configured?)");
        continue;
      }
      for (const std::string& key : keys) {
        if (read_.count({s, Lower(key)})) continue;
        if (table && DescriptionKeyKnown(*table, key)) continue;
        Add(file, "unknown key", "[" + section + "] " + key + " is read by nothing" + DidYouMean(key, known));
      }
    }
  }

  bool FamilyConfigured(std::optional<DeviceRole> family) const {
    // A file tied to no family always counts as configured.
    return !family || FamilyOf(*family).Configured(app_->gVar());
  }

  // The folders the windows take images from: each listed skin, and the
  // default skins folder.
  std::vector<fs::path> SkinFolders() const {
    std::vector<fs::path> folders;
    for (const ListEntry& e : app_->gVar().skins) folders.push_back(dir_ / e.folder);
    // Without listed skins the windows use the default skins folder.
    if (folders.empty()) folders.push_back(dir_ / "skins");
    return folders;
  }

  void CheckImage(const fs::path& folder, std::string_view name, std::string_view window) {
    const fs::path path = ResolveNoCase(folder / fs::path(std::string(name)));
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
      Add(Relative(folder / fs::path(std::string(name))), "missing skin file", "needed by the " + std::string(window));
      return;
    }
    // The file exists but ReadImageSize could not read it as an image.
    if (!ReadImageSize(path)) Add(Relative(path), "unreadable image", "not a PNG or BMP image (" + std::string(window) + ")");
  }

  void Skins() {
    std::error_code ec;
    for (const ListEntry& e : app_->gVar().skins) {
      if (!fs::is_directory(dir_ / e.folder, ec))
        Add(e.folder, "missing skin folder", "the skin \"" + e.name + "\" names a folder that does not exist");
    }
    const fs::path default_skins = dir_ / "skins";
    std::set<std::string> checked;
    for (const SkinFile& f : SkinFiles()) {
      if (!FamilyConfigured(f.family)) continue;
      std::vector<fs::path> folders =
          f.place == SkinPlace::kDefaultSkin ? std::vector<fs::path>{default_skins} : SkinFolders();
      for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder, ec)) continue;  // reported once above
        const std::string key = (folder / f.path).string();
        // Each folder and file pair is checked once, since the default skins folder can also be a
        // listed skin.
        if (!checked.insert(key).second) continue;
        CheckImage(folder, f.path, f.window);
      }
    }
    if (FamilyConfigured(DeviceRole::kMouse)) {
      if (const SensorCfg* s = app_->descriptions().pSensorCfg()) {
        for (const fs::path& folder : SkinFolders()) {
          if (!fs::is_directory(folder, ec)) continue;
          // One numbered image per sensor mark: nMarkNum 3 needs number1.png to number3.png in
          // each skin's mouse folder.
          for (int n = 1; n <= s->nMarkNum; ++n)
            CheckImage(folder, "mouse/number" + std::to_string(n) + ".png", kMouseNumberWindow);
        }
      }
    }
    ImageSets();
  }

  // A skin's skin.ini: only the colour keys of cfg.ini's [OPT] are taken
  // from it, each as three numbers 0 to 255; anything else there is
  // silently ignored by the window, so it is named here.
  void SkinColours() {
    std::vector<std::string> colours;
    for (const OptKey& k : OptKeys())
      if (k.kind == OptKey::Kind::kColour) colours.emplace_back(k.name);
    std::error_code ec;
    for (const fs::path& folder : SkinFolders()) {
      const fs::path path = ResolveNoCase(folder / "skin.ini");
      if (!fs::is_regular_file(path, ec)) continue;
      const std::string file = Relative(path);
      const IniFile ini = IniFile::Load(path);
      for (const std::string& section : ini.Sections()) {
        // The section name is compared in lower case; every other section with keys is reported.
        if (Lower(section) != Lower(kOptSection)) {
          if (!ini.Keys(section).empty())
            Add(file, "unknown section", "[" + section + "] is read by nothing (a skin sets colours in [OPT])");
          continue;
        }
        for (const std::string& key : ini.Keys(section)) {
          const auto known = std::find_if(colours.begin(), colours.end(),
                                          [&key](const std::string& c) { return Lower(c) == Lower(key); });
          if (known == colours.end()) {
            // A known [OPT] key that is not a colour gets its own message, saying that cfg.ini's
            // value is kept.
            const bool other_opt = std::any_of(OptKeys().begin(), OptKeys().end(),
                                               [&key](const OptKey& k) { return Lower(k.name) == Lower(key); });
            Add(file, "unknown key",
                "[" + section + "] " + key +
                    (other_opt ? " is not a colour: a skin sets only colours, cfg.ini's value stays"
                               : " is read by nothing" + DidYouMean(key, colours)));
            continue;
          }
          const std::string value = ini.GetString(section, key, {}, 260);
          if (!GoodColour(value))
            Add(file, "bad colour",
                "[" + section + "] " + key + " = " + value + " is not three numbers 0 to 255 (red,green,blue)");
        }
      }
    }
  }

  // The images of one button set (_nr, _ov, _dn) must have one size.
  void ImageSets() {
    std::error_code ec;
    std::set<std::string> stems;
    for (const SkinFile& f : SkinFiles()) {
      const std::string_view p = f.path;
      // A stem is the path before "_nr" and a four-letter extension: "main_nr.png" (11 letters)
      // has "_nr" at 4 and gives the stem "main".
      if (p.size() > 7 && p.substr(p.size() - 7, 3) == "_nr") stems.insert(std::string(p.substr(0, p.size() - 7)));
    }
    // The progress window's _nr is its background and its _ov the bar
    // drawn on it: two pictures, not two states of one button.
    stems.erase("progress");
    for (const fs::path& folder : SkinFolders()) {
      if (!fs::is_directory(folder, ec)) continue;
      for (const std::string& stem : stems) {
        const fs::path nr = ResolveNoCase(folder / (stem + "_nr.png"));
        const auto base = ReadImageSize(nr);
        // Without a readable _nr image there is no size to compare with.
        if (!base) continue;
        for (const char* state : {"_ov.png", "_dn.png"}) {
          const fs::path other = ResolveNoCase(folder / (stem + state));
          // A missing _ov or _dn is skipped here; CheckImage reports the files the windows need.
          if (!fs::is_regular_file(other, ec)) continue;
          const auto size = ReadImageSize(other);
          if (size && !(*size == *base))
            Add(Relative(other), "image size",
                std::to_string(size->width) + " x " + std::to_string(size->height) + ", but " + Relative(nr) + " is " +
                    std::to_string(base->width) + " x " + std::to_string(base->height) + " (one button set, one size)");
        }
      }
    }
  }

  // Empty when the file is missing or not a readable image.
  std::optional<ImageSize> Size(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return ReadImageSize(path);
  }

  void MarkMap(const fs::path& picture, const fs::path& map) {
    const auto p = Size(ResolveNoCase(picture));
    const auto m = Size(ResolveNoCase(map));
    // Sizes are compared only when both files could be read.
    if (p && m && !(*p == *m))
      Add(Relative(map), "mark map size",
          std::to_string(m->width) + " x " + std::to_string(m->height) + ", but its picture " + Relative(picture) +
              " is " + std::to_string(p->width) + " x " + std::to_string(p->height) +
              " (the window closes with \"the size of ... is not equals m_imgNormal\")");
  }

  void RectsInside(const fs::path& picture, const std::string& what, const std::vector<std::pair<std::string, Rect>>& rects) {
    const auto size = Size(ResolveNoCase(picture));
    if (!size) return;
    for (const auto& [name, r] : rects) {
      // A rectangle with no width or height is skipped, as such a key is hidden.
      if (r.right <= r.left || r.bottom <= r.top) continue;  // no width: the key is hidden
      // Right and bottom may equal the picture size: on a 200-wide picture, right 200 passes and
      // 201 is reported.
      if (r.left < 0 || r.top < 0 || r.right > size->width || r.bottom > size->height)
        Add("cfg.ini", "key outside picture",
            what + " " + name + " = " + RectText(r) + " lies outside " + Relative(picture) + " (" +
                std::to_string(size->width) + " x " + std::to_string(size->height) + ")");
    }
  }

  void Pictures() {
    const fs::path skins = dir_ / "skins";
    const DeviceDescriptions& d = app_->descriptions();
    if (FamilyConfigured(DeviceRole::kMouse)) {
      MarkMap(skins / "mouse" / "mouse_nr.png", skins / "mouse" / "ms_mk.skn");
      for (const SensorCfg& s : d.sensors) {
        // A sensor value of 0 is skipped.
        if (s.Sensor == 0) continue;
        std::vector<std::pair<std::string, Rect>> rects;
        // kMaxMarks bounds the index into the marks array whatever nMarkNum says.
        for (int i = 0; i < s.nMarkNum && i < kMaxMarks; ++i)
          rects.push_back({"Mark" + std::to_string(i + 1), s.marks[static_cast<std::size_t>(i)]});
        char sensor[32];
        std::snprintf(sensor, sizeof sensor, "sensor 0x%X", static_cast<unsigned>(s.Sensor));
        std::set<std::string> pictures;
        // The set drops the default picture when a listed skin resolves to the same path.
        for (const fs::path& folder : SkinFolders()) pictures.insert((folder / "mouse" / "mouse_nr.png").string());
        pictures.insert((skins / "mouse" / "mouse_nr.png").string());
        for (const std::string& picture : pictures) RectsInside(picture, sensor, rects);
      }
    }
    if (FamilyConfigured(DeviceRole::kKeyboard)) {
      std::vector<std::pair<std::string, Rect>> rects;
      // The key count is also bounded by the size of the g_defKEY table.
      for (int i = 0; i < d.Kb.nKeyNum && i < static_cast<int>(d.Kb.g_defKEY.size()); ++i)
        rects.push_back({"[KBKEY] K" + std::to_string(i + 1), d.Kb.g_defKEY[static_cast<std::size_t>(i)].rcKey.get()});
      RectsInside(skins / "keyimg.png", "key", rects);
    }
    if (FamilyConfigured(DeviceRole::kPad)) MarkMap(skins / "pad_nr.png", skins / "pd_mk.skn");
  }

  void Texts() {
    struct Language {
      std::string file;
      std::map<std::string, bool> ids;  // id -> has text
      bool read = false;
    };
    std::vector<Language> languages;
    std::vector<fs::path> paths;
    for (const ListEntry& e : app_->gVar().languages) paths.push_back(dir_ / "Text" / e.folder / "text.xml");
    // Without listed languages, one text.xml at the top of the folder is read.
    if (paths.empty()) paths.push_back(dir_ / "text.xml");
    for (const fs::path& wanted : paths) {
      Language lang;
      const fs::path path = ResolveNoCase(wanted);
      lang.file = Relative(path);
      pugi::xml_document doc;
      const auto bytes = ReadWholeFile(path);
      if (!bytes) {
        Add(lang.file, "missing file", "the language's texts cannot be read; every text of the window is empty");
      } else if (const pugi::xml_parse_result r = doc.load_buffer(bytes->data(), bytes->size()); !r) {
        Add(lang.file, "unreadable file", std::string("not well-formed XML: ") + r.description() + " at byte " +
                                              std::to_string(r.offset));
      } else {
        lang.read = true;
        for (const pugi::xml_node node : doc.document_element().children()) {
          if (node.type() != pugi::node_element) continue;
          std::string text = node.text().get();
          // A text made only of spaces, tabs and line breaks counts as empty.
          const bool has_text = text.find_first_not_of(" \t\r\n") != std::string::npos;
          // emplace keeps the first element when an id appears twice.
          lang.ids.emplace(node.name(), has_text);
        }
      }
      languages.push_back(std::move(lang));
    }
    const auto& known_list = TextTable::Ids();
    const std::set<std::string> known(known_list.begin(), known_list.end());
    for (const Language& lang : languages) {
      // A language that could not be read has been reported already; listing each of its ids as
      // missing would only repeat that.
      if (!lang.read) continue;
      auto others_with = [&](const std::string& id) {
        std::string names;
        for (const Language& other : languages)
          if (&other != &lang && other.ids.count(id)) names += (names.empty() ? "" : ", ") + other.file;
        return names;
      };
      for (const std::string& id : known_list) {
        const auto it = lang.ids.find(id);
        if (it == lang.ids.end()) {
          const std::string others = others_with(id);
          Add(lang.file, "missing text", id + (others.empty() ? "" : " (present in " + others + ")"));
        } else if (!it->second) {
          Add(lang.file, "empty text", id);
        }
      }
      for (const auto& [id, has_text] : lang.ids) {
        if (known.count(id)) continue;
        std::string text = id + " is read by nothing";
        std::string best;
        std::size_t best_distance = 3;
        // The same search as DidYouMean: distances up to 2, with the first of equally close ids
        // kept.
        for (const std::string& k : known_list) {
          const std::size_t dist = EditDistance(id, k);
          if (dist < best_distance) best_distance = dist, best = k;
        }
        if (!best.empty()) text += " (did you mean " + best + "?)";
        Add(lang.file, "unknown text id", text);
      }
    }
  }

  void Udev() {
    // The rule is taken from the options, else from the installed folders, else from a rule file
    // inside the data folder.
    std::optional<fs::path> rule = options_.rule;
    if (!rule) rule = FindInstalledUdevRule(options_.rule_folders);
    std::error_code ec;
    if (!rule && fs::is_regular_file(dir_ / kUdevRuleFileName, ec)) rule = dir_ / kUdevRuleFileName;
    const auto ids = DeviceUsbIds(app_->gVar(), app_->descriptions());
    if (!rule) {
      // No rule is a finding only when the data names device ids.
      if (!ids.empty())
        Add(kUdevRuleFileName, "udev rule",
            "no installed udev rule was found, so the devices would be refused; `nimbrelctl udev-rule` prints one");
      return;
    }
    // The rule's path is kept in the report even when the file then cannot be read.
    report_.rule = *rule;
    const auto bytes = ReadWholeFile(*rule);
    if (!bytes) {
      Add(rule->string(), "udev rule", "cannot be read");
      return;
    }
    const auto covered = ParseUdevRuleIds(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    for (const DeviceUsbId& id : ids) {
      // An id is covered only when one rule entry matches both its vendor and its product id.
      const bool in = std::any_of(covered.begin(), covered.end(),
                                  [&](const RuleId& r) { return r.vid == id.vid && r.pid == id.pid; });
      if (!in)
        Add(rule->string(), "udev rule",
            Hex4(id.vid) + ":" + Hex4(id.pid) + " (" + id.role + ") is not covered: that device would be refused");
    }
  }

  fs::path dir_;
  CheckOptions options_;
  CheckReport report_;
  ScratchDir scratch_;
  CollectingPrompts prompts_;
  // Every section and key a reader looked up (lower case), with the
  // reader's spelling of the key.
  std::map<std::pair<std::string, std::string>, std::string> read_;
  std::unique_ptr<CNimbrelApp> app_;
};

}  // namespace

CheckReport CheckProductData(const fs::path& data_dir, const CheckOptions& options) {
  // A temporary Checker runs once and its report is returned.
  return Checker(data_dir, options).Run();
}

}  // namespace nimbrel::cli
