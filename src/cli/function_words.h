// The words that name a key function on the command line, shared by the
// mouse's `key set` and the keyboard's `kb key set`: plain functions
// ("left", "dpi-up"), media names, key combinations ("Ctrl+Shift+A"), macro
// and bullet names and fire keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "descriptions/key_info.h"
#include "model/key_context.h"
#include "model/macro_list.h"

namespace nimbrel::cli {

struct FunctionWord {
  const char* word;
  std::uint32_t fun_id;
};

// left, right, ..., key-off: the functions that take no argument.
std::span<const FunctionWord> PlainFunctionWords();
// The media names of the mouse's key page.
std::span<const FunctionWord> MouseMediaWords();
// The media list of the keyboard's function picker, in its order.
std::span<const FunctionWord> KeyboardMediaWords();
// The fire targets that are mouse buttons.
std::span<const FunctionWord> FireButtonWords();

// The word of the list (case does not matter), or none.
const FunctionWord* FindWord(std::span<const FunctionWord> words, const std::string& word);
// "a, b, c"
std::string WordList(std::span<const FunctionWord> words);

std::string Lower(std::string s);

// A key by its name as the program names keys, or a plain letter or digit.
std::optional<std::uint8_t> FindKeyByName(const std::string& name, const KeyContext& ctx);

// "Ctrl+Shift+A": modifiers and at most two keys; a refusal in `error`.
std::optional<KeyInfo> ParseCombination(const std::string& text, const KeyContext& ctx, std::string& error);

// A fire key's target: a mouse button word or a key name.
std::optional<std::uint8_t> ParseFireTarget(const std::string& text, const KeyContext& ctx);

// A fire key's count and rate as the fire page takes them: a number of 256
// or more becomes 255 (the page's edits replace it as it is typed) and a rate
// below 5 becomes 5 (the page's OK); `notes` says each value so changed.
// None for what the page cannot take: a negative number, or not a number
// (`usage` then true); `error` names the ranges.
struct FireNumbers {
  int count = 0;
  int rate = 0;
  std::vector<std::string> notes;
};
std::optional<FireNumbers> ParseFireNumbers(const std::string& count, const std::string& rate, std::string& error,
                                            bool& usage);

// The id of the macro (or bullet) of that name; otherwise a refusal in
// `error` that lists the names there are. `what` is "macro" or "bullet".
std::optional<std::uint32_t> FindNamedMacro(const MacroList& list, const std::string& name, const std::string& what,
                                            std::string& error);

}  // namespace nimbrel::cli
