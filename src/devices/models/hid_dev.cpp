/*
 * Implements the base model's constructor, the switch-key lookup in the mouse description, and the
 * report of a key an apply leaves out, which counts the key and shows one message through the
 * prompts.
 */
#include "devices/models/hid_dev.h"

#include <cstdio>
#include <string>

#include "model/key_catalogue.h"

namespace nimbrel {

CHidDev::CHidDev(ModelServices services, std::unique_ptr<CHidDrv> driver)
    : svc_(std::move(services)), m_pDrv(std::move(driver)) {}

CHidDev::~CHidDev() = default;

keyboard::SwitchKeys CHidDev::MouseSwitchKeys() const {
  keyboard::SwitchKeys keys;
  keys.vk = svc_.desc.Ms.KeySwVk;
  keys.matrix = svc_.desc.Ms.KeySwVkMatrix;
  return keys;
}

void CHidDev::ReportKeyLeftOut(int mode, int index, const KeyInfo& ki, const KeyContext& ctx) {
  ++m_nKeysLeftOut;
  // The pages and the command line number keys from 1 ("K4"); the log
  // keeps the apply's own 0-based index.
  std::string where = "K" + std::to_string(index + 1);
  if (mode >= 0) where += " of mode " + std::to_string(mode + 1);
  const char* outcome = mode >= 0 ? "the key is switched off on the mouse" : "the key keeps the keyboard's own function";
  const std::uint32_t kind = ki.kind();
  const std::uint32_t id = ki.MacroID.get();
  const bool bullet = kind == kKindBullet;
  // snprintf cuts a message longer than 300 bytes, so a long key name is truncated instead of
  // overflowing the buffer.
  char text[300];
  // A macro or bullet key whose ID is missing from the context's lists gets the not-found message;
  // any other key, including one whose macro is found, gets the generic message with its function
  // and ID.
  if ((kind == kKindMacro || bullet) && !(bullet ? ctx.FindBullet(id) : ctx.FindMacro(id))) {
    std::snprintf(text, sizeof text, "Key %s: %s 0x%06x was not found; %s.", where.c_str(), bullet ? "bullet" : "macro",
                  static_cast<unsigned>(id), outcome);
  } else {
    const std::string name = GetKeyName(ki, ctx);
    std::snprintf(text, sizeof text, "Invalid key %s: FunID=0x%x, MacroID=0x%x%s%s; %s.", where.c_str(),
                  ki.FunID.get(), static_cast<unsigned>(id), name.empty() ? "" : ", Name=", name.c_str(), outcome);
  }
  svc_.prompts.MessageBox("", text);
}

}  // namespace nimbrel
