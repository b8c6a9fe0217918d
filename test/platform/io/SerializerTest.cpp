/*
 * Checks a tagged text format in both directions: the Serializer turns runtime values into text,
 * and the Unserializer rebuilds them, creating only types that a whitelist allows. Two small
 * classes and one enum are registered with the runtime, and short helpers tie writing and reading
 * to one shared whitelist that is built on first use. Round trips compare the exact text, read it,
 * and write the result again. Damaged input is judged by its full message, including the byte
 * position.
 */
#include "platform/io/Serializer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/io/TypeWhitelist.h"
#include "platform/io/Unserializer.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/IntHash.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "support/Errors.h"

namespace orv::platform {

/// Stands in for the model layer's reference class, registered under its path with the same
/// fields in the same order.
class ModelRefStandIn : public rt::Object {
  ORV_CLASS(ModelRefStandIn, rt::Object)

 public:
  // Starts at 0 so that an instance has a defined id even when the text being read sets only the
  // other field.
  int id = 0;
  std::string model;
};

ORV_DEFINE_CLASS(ModelRefStandIn, "mvscore.ModelRef") {
  // The expected texts name id before model, in the order the fields are registered here.
  c.field("id", &ModelRefStandIn::id)
      .field("model", &ModelRefStandIn::model)
      .constructor([](rt::Args) { return rt::Ref<rt::Object>(new ModelRefStandIn()); });
}

/// A class with a body of its own ("C" tag): one text.
class Tagged : public rt::Object {
  ORV_CLASS(Tagged, rt::Object)

 public:
  std::string tag;
};

ORV_DEFINE_CLASS(Tagged, "test.Tagged") {
  c.field("tag", &Tagged::tag).constructor([](rt::Args) { return rt::Ref<rt::Object>(new Tagged()); });
}

namespace {

// The static reference makes the definition run once, on the first call. Each pair is a
// constructor name and its argument count, and a constructor's index is its place in the table:
// Update is 2 and takes three arguments. Tests compare the address of this object, so callers must
// get the same one.
const rt::EnumInfo& crud() {
  static const rt::EnumInfo& e =
      rt::defineEnum("mvscore.CRUD", {{"Create", 2}, {"Read", 2}, {"Update", 3}, {"Delete", 2}});
  return e;
}

// Built once and then shared. The discarded calls come first so that both classes and the enum
// have been touched before a text names them; crud() in particular defines its enum only when
// called.
const TypeWhitelist& storeTypes() {
  static const TypeWhitelist types = [] {
    (void)ModelRefStandIn::staticClass();
    (void)Tagged::staticClass();
    (void)crud();
    TypeWhitelist t;
    t.allowClass("mvscore.ModelRef", {"id", "model"})
        .allowEnum("mvscore.CRUD")
        .allowCustomClass("test.Tagged", [](rt::Value& instance, Unserializer& in) {
          // The instance already exists when this callback runs, and the body is read from the
          // same input the outer reader uses. It must take exactly what belongs to the body: here
          // one text, which leaves the closing g to the reader. A second text in the body is left
          // over and rejected as invalid custom data.
          instance.as<Tagged>()->tag = in.unserialize().str();
        });
    return t;
  }();
  return types;
}

rt::Value modelRef(int id, const char* model) {
  auto ref = rt::make<ModelRefStandIn>();
  ref->id = id;
  ref->model = model;
  return rt::Value(ref);
}

rt::Value listOf(std::initializer_list<rt::Value> items) {
  auto l = rt::List::make();
  for (const auto& v : items) l->add(v);
  return rt::Value(l);
}

// Index 2 selects Update in the table of crud(), and the three arguments must match the count
// declared there: model name, id, data.
rt::Value update(const char* model, int id, rt::Value data) {
  return crud().make(2, {rt::Value(model), rt::Value(id), std::move(data)});
}

std::string write(const rt::Value& v) { return Serializer::run(v, &storeTypes()); }

rt::Value read(std::string_view text) { return Unserializer::run(text, storeTypes()); }

// With the default empty source the message ends at the position; a named source is appended to it
// after the word "in".
std::string readError(std::string_view text, std::string source = {}) {
  return orv::test::errorOf([&] { (void)Unserializer::run(text, storeTypes(), std::move(source)); });
}

// A store with the configuration 0 and one profile 1 named abc, progress lists shortened to three.
const char* const kWorkedExample =
    "lwy12:mvscore.CRUDy6:Update:3y6:configzby14:currentProfilecy16:mvscore.ModelRefy2:idi1y5:modely7:profilegy6:"
    "scoresby3:abci2hhwR0R1:3R7i1by4:nameR9y23:noTimeLimitModeProgresslzzzhy18:normalModeProgressli2zzhy18:"
    "expertModeProgresslzzzhy11:soundVolumed0.5y11:musicVolumei1y10:fullScreenty12:gameplayModey10:normalModehh";

// Builds the store whose text is the constant above. A text is spelled out the first time and
// later written as R plus its number, counted from 0 in order of first appearance: mvscore.CRUD is
// 0, Update 1, config 2, and so on to profile as 7 and abc as 9. The second entry therefore starts
// with R0R1:3R7, and its name is R9. Changing the order of keys here renumbers the references.
rt::Value workedExampleStore() {
  rt::Value config = rt::hash({{"currentProfile", modelRef(1, "profile")}, {"scores", rt::hash({{"abc", 2}})}});
  rt::Value profile = rt::hash({{"name", "abc"},
                                {"noTimeLimitModeProgress", listOf({0, 0, 0})},
                                {"normalModeProgress", listOf({2, 0, 0})},
                                {"expertModeProgress", listOf({0, 0, 0})},
                                {"soundVolume", 0.5},
                                {"musicVolume", 1},
                                {"fullScreen", true},
                                {"gameplayMode", "normalMode"}});
  return listOf({update("config", 0, config), update("profile", 1, profile)});
}

TEST(Serializer, WritesTheWorkedProfileStoreExampleByteForByte) {
  EXPECT_EQ(write(workedExampleStore()), kWorkedExample);
}

TEST(Serializer, ReadsTheWorkedExampleBackIntoTheSameStore) {
  rt::Value store = read(kWorkedExample);
  ASSERT_TRUE(store.isList());
  ASSERT_EQ(store.list()->size(), 2u);

  const rt::EnumValue* config = store.list()->first().enumValue();
  ASSERT_NE(config, nullptr);
  // Compares addresses: the value must belong to the registered definition itself, not to one that
  // merely has the same name.
  EXPECT_EQ(&config->info(), &crud());
  EXPECT_EQ(config->caseName().str(), "Update");
  EXPECT_EQ(config->arg(0).str(), "config");
  EXPECT_TRUE(config->arg(1).isInt());
  rt::Value configData = config->arg(2);
  ASSERT_TRUE(configData.isHash());
  auto* ref = configData.dict()->get("currentProfile").as<ModelRefStandIn>();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->id, 1);
  EXPECT_EQ(ref->model, "profile");

  rt::Value profile = store.list()->last().enumValue()->arg(2);
  EXPECT_EQ(profile.dict()->get("name").str(), "abc");
  EXPECT_TRUE(profile.dict()->get("normalModeProgress").isList());
  EXPECT_TRUE(profile.dict()->get("soundVolume").isFloat());
  EXPECT_TRUE(profile.dict()->get("musicVolume").isInt());
  EXPECT_TRUE(profile.dict()->get("fullScreen").boolValue());

  // Writing the store again catches what the checks above pass over, such as the order of keys and
  // the elements of the progress lists.
  EXPECT_EQ(write(store), kWorkedExample);
}

// Each row: a value, its exact text, and what reading the text gives (its text again and its kind).
TEST(Serializer, RoundTripsEveryTag) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Consecutive nulls are folded into one run: the three in the middle become u3, while the single
  // one at the end stays n.
  auto array = rt::Array::make({1, rt::Value(), rt::Value(), rt::Value(), 2, rt::Value()});
  auto intHash = rt::IntHash::make();
  intHash->set(1, "a");
  intHash->set(-2, rt::Value());
  auto tagged = rt::make<Tagged>();
  struct Case {
    const char* name;
    rt::Value value;
    std::string text;
    // Kept apart from the value because the text can change the kind: the Float 2.0 is written as
    // i2 and comes back as an Int.
    rt::Kind readKind;
  };
  // Whole Floats that fit 32 bits are written as integers, so 0.0 becomes z, while 3e9 does not
  // fit and keeps its d tag. Other floats get ten significant digits, or more where ten would
  // change the kind or overflow. The length of a text counts its encoded form: 100% becomes
  // 100%25, which is 6 characters. Text numbering also spans class names, keys and values, as the
  // last row shows.
  const Case cases[] = {
      {"null", rt::Value(), "n", rt::Kind::Null},
      {"true", true, "t", rt::Kind::Bool},
      {"false", false, "f", rt::Kind::Bool},
      {"zero", 0, "z", rt::Kind::Int},
      {"negative int", -7, "i-7", rt::Kind::Int},
      {"int max", std::numeric_limits<int32_t>::max(), "i2147483647", rt::Kind::Int},
      {"int min", std::numeric_limits<int32_t>::min(), "i-2147483648", rt::Kind::Int},
      {"float", 0.5, "d0.5", rt::Kind::Float},
      {"float with ten digits", 1.0 / 3, "d0.3333333333", rt::Kind::Float},
      {"integral float is written as an int", 2.0, "i2", rt::Kind::Int},
      {"float zero", 0.0, "z", rt::Kind::Int},
      {"float beyond 32 bits", 3e9, "d3000000000", rt::Kind::Float},
      {"large float", 1e20, "d1e+20", rt::Kind::Float},
      {"tiny float", -2.5e-7, "d-2.5e-07", rt::Kind::Float},
      // Ten digits would give "1" and "1.797693135e+308", read back as an int and an infinity.
      {"float that ten digits round to a whole number", -0.99999999999, "d-0.99999999999", rt::Kind::Float},
      {"float that ten digits round past the largest double", 1.7976931348e308, "d1.7976931348e+308",
       rt::Kind::Float},
      {"NaN", nan, "k", rt::Kind::Float},
      {"minus infinity", -inf, "m", rt::Kind::Float},
      {"plus infinity", inf, "p", rt::Kind::Float},
      {"empty text", "", "y0:", rt::Kind::String},
      {"encoded text", "a b+c/\xC3\xA9", "y18:a%20b%2Bc%2F%C3%A9", rt::Kind::String},
      {"percent", "100%", "y6:100%25", rt::Kind::String},
      {"kept characters", "A-Z_a.z09", "y9:A-Z_a.z09", rt::Kind::String},
      {"repeated text", listOf({"x", "y", "x", "y"}), "ly1:xy1:yR0R1h", rt::Kind::List},
      {"empty list (an empty store)", listOf({}), "lh", rt::Kind::List},
      {"nested list", listOf({listOf({}), listOf({1})}), "llhli1hh", rt::Kind::List},
      {"array with null runs", rt::Value(array), "ai1u3i2nh", rt::Kind::Array},
      {"map", rt::hash({{"k", 1}, {"m", rt::hash()}}), "by1:ki1y1:mbhh", rt::Kind::Hash},
      {"record", rt::record({{"k", "k"}}), "oy1:kR0g", rt::Kind::Record},
      {"int-keyed map", rt::Value(intHash), "q:1y1:a:-2nh", rt::Kind::IntHash},
      {"enum", crud().make(3, {"profile", 4}), "wy12:mvscore.CRUDy6:Delete:2y7:profilei4", rt::Kind::Enum},
      {"class instance", modelRef(1, "profile"), "cy16:mvscore.ModelRefy2:idi1y5:modely7:profileg",
       rt::Kind::Instance},
      {"same text as key, value and class name", rt::hash({{"mvscore.ModelRef", modelRef(0, "mvscore.ModelRef")}}),
       "by16:mvscore.ModelRefcR0y2:idzy5:modelR0gh", rt::Kind::Hash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write(c.value), c.text);
    // Reads the expected text and not the writer's output, so a fault in the writer does not hide
    // or cause one in the reader.
    rt::Value back = read(c.text);
    EXPECT_EQ(back.kind(), c.readKind);
    EXPECT_EQ(write(back), c.text);
  }
  // The table compares only kinds and texts, so the numbers behind these tags are checked here.
  // NaN needs isnan because it is unequal even to itself.
  EXPECT_TRUE(std::isnan(read("k").floatValue()));
  EXPECT_EQ(read("m").floatValue(), -inf);
  EXPECT_EQ(read("ai1u3i2nh").array()->size(), 6u);
}

// Tags the store never writes, which the reader still accepts.
TEST(Unserializer, ReadsTheFormatsOtherTags) {
  EXPECT_EQ(read("v2026-01-31 12:34:56").str(), "2026-01-31 12:34:56");
  // The length counts encoded characters, not bytes: YWJj is 4 characters for the 3 bytes of abc.
  // No padding is used, so 2 bytes take 3 characters.
  EXPECT_EQ(read("s4:YWJj").str(), "abc");
  EXPECT_EQ(read("s3:YWI").str(), "ab");
  EXPECT_EQ(read("s0:").str(), "");
  // A plus sign is read as a space, although the writer produces %20 for one.
  EXPECT_EQ(read("y6:a+b%21").str(), "a b!");
  EXPECT_EQ(read("d1e3").floatValue(), 1000.0);
  EXPECT_TRUE(read("d2").isFloat());
  EXPECT_EQ(read("lzi-0h").list()->last().intValue(), 0);

  // Containers are numbered from 0 as they open, so the outer list is 0, the inner one 1, and r1
  // refers to the inner list. same() checks that both entries are one object and not two equal
  // copies.
  rt::Value shared = read("lly1:ahr1h");
  EXPECT_TRUE(shared.list()->first().same(shared.list()->last()));

  // The j tag picks the constructor by index where w uses its name. Here 2 is Update and 3 the
  // argument count, followed by the text a, a zero and an empty record.
  rt::Value indexed = read("jy12:mvscore.CRUD:2:3y1:azog");
  const rt::EnumValue* byIndex = indexed.enumValue();
  ASSERT_NE(byIndex, nullptr);
  EXPECT_EQ(byIndex->caseName().str(), "Update");
  EXPECT_TRUE(byIndex->arg(2).isRecord());

  rt::Value custom = read("Cy11:test.Taggedy5:hellog");
  ASSERT_NE(custom.as<Tagged>(), nullptr);
  EXPECT_EQ(custom.as<Tagged>()->tag, "hello");

  // The x tag throws the value that follows it, so the message is the text itself, without a
  // position.
  EXPECT_EQ(readError("xy4:boom"), "boom");
}

// A damaged or hostile store gives a clear error with the position, and never a crash.
TEST(Unserializer, RejectsDamagedInputWithTheFaultAndItsPosition) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Positions are byte offsets from 0. Some faults point at the start of the value, others at the
  // exact byte: a bad class name is reported at 0, but an unknown field at 21, just after the tag,
  // the length prefix y16: and the 16 characters of the name. Counts taken from the text are
  // bounded too, since a null run of a few bytes could otherwise ask for a huge array. In the
  // nesting row that starts with an enum, the enum uses one level, so 99 lists fit after its 28
  // bytes and the next fails at 127.
  const Case cases[] = {
      {"", "Unexpected end of data at position 0"},
      {"lzz", "Unexpected end of data at position 3"},
      {"Q", "Invalid char Q at position 0"},
      {"lzQh", "Invalid char Q at position 2"},
      {std::string("l\0h", 3), "Invalid char 0x00 at position 1"},
      {"zz", "Unexpected data after the value at position 1"},
      {"y5:ab", "Invalid string length at position 0"},
      {"y2ab", "Invalid string length at position 2"},
      {"y-1:", "Invalid string length at position 0"},
      {"y999999999999999999999:", "Invalid string length at position 1"},
      {"y3:%zz", "Invalid string encoding at position 0"},
      {"R0", "Invalid string reference at position 0"},
      {"ly1:aR1h", "Invalid string reference at position 5"},
      {"i99999999999", "Integer out of range at position 0"},
      {"i", "Unexpected end of data at position 1"},
      {"d1.2.3", "Invalid float at position 0"},
      {"dx", "Invalid float at position 0"},
      {"by1:ah", "Invalid char h at position 5"},
      {"bi1zh", "Invalid object key at position 1"},
      {"oy1:a", "Unexpected end of data at position 5"},
      {"q1zh", "Invalid IntHash format at position 1"},
      {"q:99999999999zh", "Invalid IntHash format at position 1"},
      {"cy13:evil.Launcherg", "Class not found evil.Launcher at position 0"},
      {"cy14:platform.Soundg", "Class not found platform.Sound at position 0"},
      {"czg", "Invalid object at position 1"},
      {"cy16:mvscore.ModelRefy4:evili1g", "Unknown field evil of mvscore.ModelRef at position 21"},
      {"cy16:mvscore.ModelRefy2:idy1:xg",
       "Invalid value for field id of mvscore.ModelRef (Invalid cast: mvscore.ModelRef.id cannot hold \"x\") at "
       "position 21"},
      {"Cy16:mvscore.ModelRefg", "Invalid custom data at position 0"},
      {"cy11:test.Taggedg", "Invalid object at position 0"},
      {"Cy11:test.Taggedy1:ay1:bg", "Invalid custom data at position 20"},
      {"wy9:evil.Enumy1:A:0", "Enum not found evil.Enum at position 0"},
      {"wzy6:Update:0", "Invalid enum format at position 1"},
      {"wy12:mvscore.CRUDy4:Nope:0", "Invalid constructor at position 0"},
      {"wy12:mvscore.CRUDy6:Update3", "Invalid enum format at position 26"},
      {"wy12:mvscore.CRUDy6:Update:2zz", "Invalid Arg Count at position 0"},
      {"wy12:mvscore.CRUDy6:Update:999999999", "Invalid Arg Count at position 0"},
      {"jy12:mvscore.CRUD:9:0", "Unknown enum index mvscore.CRUD@9 at position 0"},
      {"jy12:mvscore.CRUD2:0", "Invalid enum format at position 17"},
      {"r0", "Invalid reference at position 0"},
      {"lr0h", "Invalid reference at position 1"},
      {"au99999999999h", "Too many values (more than 1048576) at position 1"},
      {"au-1h", "Invalid null run at position 1"},
      {"s5:AAAAA", "Invalid bytes length at position 0"},
      {"s8:AA", "Invalid bytes length at position 0"},
      {"s4:AA!A", "Invalid bytes data at position 0"},
      {"v2026-01-31", "Invalid date at position 0"},
      {std::string(150, 'l'), "Nesting deeper than 100 levels at position 100"},
      {"wy12:mvscore.CRUDy6:Update:3" + std::string(150, 'l'), "Nesting deeper than 100 levels at position 127"},
      // A thrown value nests like a container: a long run of them must not exhaust the stack.
      {std::string(300000, 'x') + "n", "Nesting deeper than 100 levels at position 100"},
      {[] {
         std::string s;
         // Alternates thrown values and lists to show that both count towards one limit: 60 pairs
         // make 120 levels, and the one at position 100 is the first too many.
         for (int i = 0; i < 60; ++i) s += "xl";
         return s;
       }(),
       "Nesting deeper than 100 levels at position 100"},
  };
  for (const Case& c : cases) {
    // Shortened because one of the texts is 300001 characters long.
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(readError(c.text), c.error);
  }
  EXPECT_EQ(readError("Q", "/home/p/profiles.dat"), "Invalid char Q at position 0 in /home/p/profiles.dat");
}

TEST(Unserializer, EveryTruncationOfTheWorkedExampleIsAnError) {
  const std::string full = kWorkedExample;
  // Stops before the full length, since only proper prefixes must fail. Each of them leaves the
  // outer list unclosed. The message depends on where the cut falls, so only the presence of a
  // position is checked.
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_THAT(readError(full.substr(0, n)), ::testing::HasSubstr(" at position "));
  }
}

TEST(Unserializer, CreatesOnlyWhitelistedTypesAndResolvesEnumsWhenRead) {
  // Registered but not allowed: refused as if unknown.
  static const rt::EnumInfo& secret = rt::defineEnum("test.Secret", {{"Open", 0}});
  (void)secret;
  TypeWhitelist none;
  EXPECT_THROW((void)Unserializer::run("wy11:test.Secrety4:Open:0", none), rt::Error);
  EXPECT_THROW((void)Unserializer::run("cy16:mvscore.ModelRefg", none), rt::Error);

  // Allowed before it exists: found once it has been defined.
  TypeWhitelist later;
  later.allowEnum("test.Later");
  const std::string text = "wy10:test.Latery4:Done:0";
  // Must run before the definition below. The same whitelist object then succeeds, which shows
  // that the name is looked up at each read and not when it was allowed.
  EXPECT_THROW((void)Unserializer::run(text, later), rt::Error);
  static const rt::EnumInfo& done = rt::defineEnum("test.Later", {{"Done", 0}});
  (void)done;
  EXPECT_EQ(Unserializer::run(text, later).enumValue()->caseName().str(), "Done");

  // A factory decides how the instance is made; with no field list, the class's fields apply.
  TypeWhitelist factory;
  int made = 0;
  // The lambda counts its calls through a reference, so made has to outlive the reads that use
  // this whitelist.
  factory.allowClass("mvscore.ModelRef", {}, [&made] {
    ++made;
    return rt::Value(rt::make<ModelRefStandIn>());
  });
  rt::Value ref = Unserializer::run("cy16:mvscore.ModelRefy5:modely1:pg", factory);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(ref.as<ModelRefStandIn>()->model, "p");
}

TEST(Serializer, RefusesValuesWithoutATextForm) {
  EXPECT_THAT(orv::test::errorOf([] { (void)Serializer::run(rt::Value(rt::fn([] {}))); }),
              ::testing::HasSubstr("Can't serialize"));
  auto self = rt::List::make();
  // A list that contains itself has no finite text. The writer keeps descending until the depth
  // limit turns this into an error.
  self->add(rt::Value(self));
  EXPECT_THAT(orv::test::errorOf([&] { (void)Serializer::run(rt::Value(self)); }),
              ::testing::HasSubstr("nested deeper than 100 levels"));
  // Removes the list's reference to itself, a cycle that counted references cannot release on
  // their own.
  self->clear();
}

TEST(Serializer, KeepsTheTextCacheAcrossValuesOfOneWriter) {
  Serializer s;
  // This first value makes name text number 0. The map that follows then writes both its key and
  // its value as R0, so its part of the text cannot be understood without the part before it.
  s.serialize("name");
  s.serialize(rt::hash({{"name", "name"}}));
  EXPECT_EQ(s.text(), "y4:namebR0R0h");
}

}  // namespace
}  // namespace orv::platform
