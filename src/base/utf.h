// Text conversions between UTF-8 (used throughout the core) and UTF-16LE
// (used by every fixed-size text field of the stored records).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbrel {

// Invalid sequences become U+FFFD; conversion never fails.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Fixed UTF-16 fields: copy up to capacity - 1 units and terminate.
// Returns false when the text had to be cut.
bool WriteFixedUtf16(char16_t* field, std::size_t capacity, std::string_view text);
// Reads up to the first zero unit, or the whole field when it has none.
std::string ReadFixedUtf16(const char16_t* field, std::size_t capacity);
// True when the field holds a terminating zero unit.
bool IsTerminated(const char16_t* field, std::size_t capacity);

// Case folding for ASCII letters only: names in settings files and folder
// lookups compare like this.
std::string AsciiLower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Blanks (space, tab, CR, LF, vertical tab, form feed) removed at both ends.
std::string_view Trim(std::string_view text);

// Whether the text holds a control character (C0, DEL, or a C1 control
// U+0080..U+009F in UTF-8): such names are refused where users type them.
bool HasControlCharacters(std::string_view text);
// Whether the text is empty or only spaces and tabs.
bool IsBlank(std::string_view text);

}  // namespace nimbrel
