/*
 * Parses JSON texts into the runtime's dynamic values and checks the kind, order and content of
 * the result, then the wording and position of the errors. Tests of good input inspect the
 * returned rt::Value directly; the syntax and nesting tests send bad text through a helper that
 * parses under a fixed source name and hands back the error message. The last test goes through
 * real files, where the path takes the place of that name.
 */
#include "platform/io/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/io/Files.h"
#include "platform/TempFolder.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "support/Errors.h"

namespace orv::platform {
namespace {

using ::testing::HasSubstr;

using orv::test::errorOf;

// The default source, level.json, is also spelled out in the prefix the syntax error table
// expects, so the two must change together.
std::string parseError(std::string_view text, std::string_view source = "level.json") {
  return errorOf([&] { (void)Json::parse(text, source); });
}

// Collects the keys in the order entries() yields them, so comparing the result checks order as
// well as names. The dictionary pointer is used unchecked, which is why callers first assert
// isRecord().
std::vector<std::string> keysOf(const rt::Value& v) {
  std::vector<std::string> out;
  for (const auto& e : v.dict()->entries()) out.push_back(e.key.str());
  return out;
}

TEST(Json, ObjectsBecomeRecordsWithTheirKeysInFileOrder) {
  rt::Value v = Json::parse(R"({"zeta": 1, "alpha": {"y": true, "b": null}, "mid": [], "alpha2": "x", "zeta": 9})");
  ASSERT_TRUE(v.isRecord());
  // A repeated key keeps its first place and takes its last value.
  EXPECT_EQ(keysOf(v), (std::vector<std::string>{"zeta", "alpha", "mid", "alpha2"}));
  EXPECT_EQ(v.dict()->get("zeta").intValue(), 9);
  rt::Value inner = v.dict()->get("alpha");
  ASSERT_TRUE(inner.isRecord());
  EXPECT_EQ(keysOf(inner), (std::vector<std::string>{"y", "b"}));
  // A key present with null is not an absent key.
  EXPECT_TRUE(inner.dict()->exists("b"));
  EXPECT_TRUE(inner.dict()->get("b").isNull());
  EXPECT_TRUE(v.dict()->get("mid").isArray());
}

TEST(Json, IntegersThatFit32BitsStayIntEverythingElseIsFloat) {
  struct Case {
    const char* text;
    rt::Kind kind;
    double value;
  };
  // The kind follows the spelling as well as the size. 2147483647 is the largest Int and
  // 2147483648 is already a Float, while 1.0 and 1e2 are Floats although their values are whole.
  const Case cases[] = {
      {"0", rt::Kind::Int, 0},
      {"-0", rt::Kind::Int, 0},
      {"5", rt::Kind::Int, 5},
      {"2147483647", rt::Kind::Int, 2147483647.0},
      {"-2147483648", rt::Kind::Int, -2147483648.0},
      {"2147483648", rt::Kind::Float, 2147483648.0},
      {"-2147483649", rt::Kind::Float, -2147483649.0},
      {"9223372036854775808", rt::Kind::Float, 9223372036854775808.0},
      // Past 64 bits simdjson gives up; such integers are still Floats.
      {"18446744073709551616", rt::Kind::Float, 18446744073709551616.0},
      {"-9223372036854775809", rt::Kind::Float, -9223372036854775809.0},
      {"123456789012345678901234567890", rt::Kind::Float, 123456789012345678901234567890.0},
      {"1.0", rt::Kind::Float, 1.0},
      {"1.5", rt::Kind::Float, 1.5},
      {"1e2", rt::Kind::Float, 100.0},
      {"-0.25E-1", rt::Kind::Float, -0.025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    rt::Value v = Json::parse(c.text);
    EXPECT_EQ(v.kind(), c.kind);
    EXPECT_EQ(v.floatValue(), c.value);
  }
  rt::Value mixed = Json::parse("[5, 1.5]");
  EXPECT_TRUE(mixed.array()->get(0).isInt());
  EXPECT_TRUE(mixed.array()->get(1).isFloat());
  // Oversized integers inside containers must not disturb their neighbours, so c is checked too.
  // Twenty nines come out as 1e20 because doubles there lie 16384 apart.
  rt::Value big = Json::parse(R"({"a": 99999999999999999999, "b": [1, -99999999999999999999999], "c": "x"})");
  EXPECT_EQ(big.dict()->get("a").floatValue(), 1e20);
  EXPECT_EQ(big.dict()->get("b").array()->get(1).floatValue(), -1e23);
  EXPECT_EQ(big.dict()->get("c").str(), "x");
}

TEST(Json, StringsAreUtf8WithEscapesDecoded) {
  rt::Value v = Json::parse(R"(["é", "\u00e9", "\ud83d\ude00", "a\"b\\c\/d\n\t", "\u0000x"])");
  const auto& a = v.array()->items();
  EXPECT_EQ(a[0].str(), "\xC3\xA9");
  EXPECT_EQ(a[1].str(), "\xC3\xA9");
  EXPECT_EQ(a[2].str(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(a[3].str(), "a\"b\\c/d\n\t");
  // The explicit length 2 keeps the leading zero byte; built from the pointer alone, the expected
  // string would be empty.
  EXPECT_EQ(a[4].str(), std::string("\0x", 2));
  EXPECT_TRUE(Json::parse("true").boolValue());
  EXPECT_TRUE(Json::parse(" null ").isNull());
}

// Every error names the file, where it is (line, column and byte) and what is wrong.
TEST(Json, SyntaxErrorsNameTheFileThePositionAndTheFault) {
  struct Case {
    std::string text;
    std::string where;
    std::string what;
  };
  // Columns count from 1 and bytes from 0. In the second row, lines one and two take 2 and 10
  // bytes, so line three starts at byte 12 and its seventh character, the 2, is byte 18. Text that
  // ends inside an array is reported at its last byte, an unterminated string at its opening
  // quote, and a number out of range at its first digit.
  const Case cases[] = {
      {"", "line 1, column 1 (byte 0)", "the text holds no JSON value"},
      {"{\n  \"a\": 1,\n  \"b\" 2\n}", "line 3, column 7 (byte 18)", "expected ':' after the key"},
      {"{\"a\": 1,}", "line 1, column 9 (byte 8)", "expected a key in double quotes, found '}'"},
      {"[1, 2", "line 1, column 6 (byte 5)", "unexpected end of text inside an array"},
      {"[1 2]", "line 1, column 4 (byte 3)", "expected ',' or ']', found '2'"},
      {"{\"a\": tru}", "line 1, column 7 (byte 6)", "invalid literal, expected true"},
      {"[01]", "line 1, column 3 (byte 2)", "expected ',' or ']', found '1'"},
      {"[1.]", "line 1, column 2 (byte 1)", "a digit must follow '.'"},
      {"1e999", "line 1, column 1 (byte 0)", "number out of range"},
      {"[0, 1" + std::string(400, '0') + "]", "line 1, column 5 (byte 4)", "number out of range"},
      {"[18446744073709551616, x]", "line 1, column 24 (byte 23)", "unexpected 'x' where a value was expected"},
      {"\"abc", "line 1, column 1 (byte 0)", "unterminated string"},
      {"\"a\tb\"", "line 1, column 3 (byte 2)", "control character 0x09 in a string must be escaped"},
      {"\"\\x\"", "line 1, column 2 (byte 1)", "invalid escape \\x"},
      {"\"\\ud800\"", "line 1, column 2 (byte 1)", "high surrogate"},
      {"\"\xff\"", "line 1, column 2 (byte 1)", "invalid UTF-8 byte 0xFF"},
      {"\"\xC3\"", "line 1, column 2 (byte 1)", "truncated UTF-8 sequence"},
      {"{} x", "line 1, column 4 (byte 3)", "unexpected 'x' after the value"},
      {"\xEF\xBB\xBF{}", "line 1, column 1 (byte 0)", "unexpected 0xEF where a value was expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error = parseError(c.text);
    EXPECT_THAT(error, ::testing::StartsWith("Invalid JSON in level.json at " + c.where + ": "));
    EXPECT_THAT(error, HasSubstr(c.what));
  }
}

TEST(Json, NestingIsBoundedWithoutCrashing) {
  auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The limit itself is accepted and one level more is refused. The messages below spell out 256,
  // so they must follow a change of kMaxDepth.
  rt::Value deepest = Json::parse(nested(Json::kMaxDepth));
  EXPECT_TRUE(deepest.isArray());
  EXPECT_THAT(parseError(nested(Json::kMaxDepth + 1)), HasSubstr("nesting deeper than 256 levels"));
  EXPECT_THAT(parseError(std::string(100000, '[')), HasSubstr("nesting deeper than 256 levels"));
}

TEST(Json, ParseFileNamesTheFile) {
  test::TempFolder dir;
  const std::string path = dir / "broken.json";
  // The closing bracket after the comma is byte 13, hence column 14 in the expected prefix.
  Files::writeText(path, "{\"graph\": [1,]}");
  EXPECT_THAT(errorOf([&] { (void)Json::parseFile(path); }),
              ::testing::StartsWith("Invalid JSON in " + path + " at line 1, column 14 (byte 13)"));
  EXPECT_THAT(errorOf([&] { (void)Json::parseFile(dir / "none.json"); }),
              HasSubstr("Can't read file " + (dir / "none.json")));
  Files::writeText(path, "{\"graph\": {\"nodes\": [1, 2]}}");
  EXPECT_EQ(Json::parseFile(path).dict()->get("graph").dict()->get("nodes").array()->size(), 2u);
}

}  // namespace
}  // namespace orv::platform
