#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv::rt::utf8 {

/// What `decode` answers for a byte that starts no well-formed sequence.
inline constexpr char32_t kNotAChar = 0xFFFFFFFF;

/// The byte length of the character that starts at `at` (at most what is left of `s`): that of a
/// well-formed UTF-8 sequence, or 1 for a byte that starts none, so a walk by characters always
/// moves on. `at` must be inside `s`.
[[nodiscard]] size_t charLength(std::string_view s, size_t at);

/// The character that starts at `at` and its byte length; a byte that starts no well-formed
/// sequence is returned as `kNotAChar` with length 1.
[[nodiscard]] char32_t decode(std::string_view s, size_t at, size_t& length);

/// The number of characters of `s` as a walk by `decode` reads it: each well-formed sequence is one,
/// and so is each byte that starts none (drawn as a replacement character), so stray continuation
/// bytes count one each. Linear in the bytes.
[[nodiscard]] size_t length(std::string_view s);

/// Appends the UTF-8 form of a character.
void append(std::string& out, char32_t c);

/// The upper-case form of a character by the Unicode simple case mapping (one character to one;
/// "ß" has none and stays), or the character itself.
[[nodiscard]] char32_t upperCase(char32_t c);

}  // namespace orv::rt::utf8
