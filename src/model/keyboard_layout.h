// Which character a key types on the user's keyboard layout. Key names fall
// back to it for every key without a fixed name (letters, punctuation).
// Virtual-key codes name the keys of a US keyboard by their position; a
// layout answers with what that position types on it.
#pragma once

#include <cstdint>
#include <string>

namespace nimbrel {

class KeyboardLayout {
 public:
  virtual ~KeyboardLayout() = default;
  // The character (UTF-8) that the key types without modifiers, letters in
  // upper case; empty when the key types no character.
  virtual std::string CharacterOf(std::uint8_t vk) const = 0;
};

// The US layout, built in: the fallback wherever the system's layout cannot
// be asked.
class UsKeyboardLayout : public KeyboardLayout {
 public:
  std::string CharacterOf(std::uint8_t vk) const override;
};

// The character of a virtual key on the US layout (0 when it types none).
char UsCharacterOf(std::uint8_t vk);

}  // namespace nimbrel
