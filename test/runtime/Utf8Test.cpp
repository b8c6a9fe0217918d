#include "runtime/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::rt::utf8 {
namespace {

// A text is as long as the characters the font draws for it: each byte the decoder cannot read is a
// replacement character of its own, so bytes that follow a letter never hide in it.
TEST(Utf8, LengthCountsWhatTheDecoderReads) {
  std::string cyrillic;
  for (int i = 0; i < 16; ++i) cyrillic += "\xD0\x96";
  const struct {
    const char* name;
    std::string bytes;
    size_t characters;
  } cases[] = {
      {"empty", "", 0},
      {"ASCII", "Ann", 3},
      {"two-byte letters", cyrillic, 16},
      {"four bytes", "\xF0\x9F\x98\x80", 1},
      {"stray continuation bytes after a letter", "A\x80\x80\x80", 4},
      {"megabytes of them", "A" + std::string(size_t{4} << 20, '\x80'), (size_t{4} << 20) + 1},
      {"truncated at the end", "a\xE2\x82", 3},
      {"interrupted sequence", "\xE2(x", 3},
      {"overlong slash", "\xC0\xAF", 2},
      {"surrogate", "\xED\xA0\x80", 3},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(length(c.bytes), c.characters) << c.name;
    size_t steps = 0;
    for (size_t at = 0, n = 0; at < c.bytes.size(); at += n, ++steps) (void)decode(c.bytes, at, n);
    EXPECT_EQ(steps, c.characters) << c.name;
  }
}

}  // namespace
}  // namespace orv::rt::utf8
