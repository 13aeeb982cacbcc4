#include "support/combo_product.h"

#include <fstream>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace nimbrel::test {

std::filesystem::path WriteComboProduct(const std::filesystem::path& dir, std::uint16_t keyboard_pid) {
  namespace fs = std::filesystem;
  const fs::path source = SourceDir() / "data";
  const fs::path product = dir / "product";
  fs::create_directories(product);
  for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("skins", 0) == 0 || name == "cfg.ini") continue;
    fs::copy(entry.path(), product / name, fs::copy_options::recursive);
  }
  std::ifstream in(source / "cfg.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string cfg = text.str();
  const std::string section = "[MS]\n";
  const std::size_t at = cfg.find(section);
  if (at != std::string::npos) {
    cfg.insert(at + section.size(), "KeySwVk=70,71,72\nKeySwVkMatrix=2,3,4\n");
  }
  // The switch keys arrive on the consumer collection of a keyboard with one
  // of the two ids the key-switch monitor looks for (unless asked otherwise):
  // the keyboard is that one.
  const std::size_t kb = cfg.find("[KB]\n");
  const std::size_t pid = kb == std::string::npos ? kb : cfg.find("\nPID=", kb);
  if (pid != std::string::npos) {
    const std::size_t end = cfg.find('\n', pid + 1);
    cfg.replace(pid + 1, end - pid - 1, "PID=" + std::to_string(keyboard_pid));
  }
  std::ofstream(product / "cfg.ini", std::ios::binary) << cfg;
  return product;
}

}  // namespace nimbrel::test
