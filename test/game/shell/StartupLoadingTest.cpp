// The fonts, the localisation table and the story description loaded the way the game starts:
// the three steps run together on the loading queue, through the "fonts" and "config" loaders, from
// the generated content and from small folders that show what a file's absence does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/Async.h"
#include "framework/closures/Call.h"
#include "framework/display/Text.h"
#include "framework/resources/Resources.h"
#include "game/shell/Fonts.h"
#include "game/shell/Localisation.h"
#include "platform/TempFolder.h"
#include "platform/display/BitmapData.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "support/BuildFolder.h"
#include "support/Errors.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

namespace orv::game {
namespace {

namespace fs = std::filesystem;
using closures::Call;
using platform::BitmapData;
using rt::Ref;
using rt::Sym;

/// A loader that records the files it reads, below its folder, in order.
class RecordingResources : public resources::Resources {
 public:
  // Allocation and setup are separate steps: the object is made empty and `construct` then applies
  // the parameters, among them the prefix that `readFile` cuts off.
  static Ref<RecordingResources> make(const Value& params) {
    auto r = rt::make<RecordingResources>();
    r->construct(params);
    return r;
  }
  // Paths relative to the loader's prefix, in the order of reading, so expectations do not depend
  // on where the content folder lies.
  std::vector<std::string> reads;

 protected:
  Value readFile(const std::string& path, bool text) override {
    // Recorded before the base class reads, so a file that fails to load is listed too. The path
    // must begin with the prefix, because its length is cut off without a comparison.
    reads.push_back(path.substr(urlPrefix.size()));
    return Resources::readFile(path, text);
  }
};

using orv::test::contentRoot;

class StartupLoading : public test::TimedTest {
 protected:
  void SetUp() override {
    TimedTest::SetUp();
    // Both loaders refer to this queue by name through "asyncName", so it has to be defined before
    // they load anything.
    Context::define(Sym("loadingThread"), Value(Entity::create<closures::Async>()));
  }

  /// A fresh program (one at a time), and in `copy` the texts, fonts and story of the content
  /// folder `root`, for a case to remove or damage one file before `loaders`.
  void restartWithACopy(const std::string& root, const platform::test::TempFolder& copy) {
    // The loaders are released before the program they were used with is destroyed.
    fontLoader = configLoader = nullptr;
    // The explicit reset is needed: assigning the new program directly would construct it while
    // the old one still existed.
    program.reset();
    program = std::make_unique<test::Headless>();
    // The queue that SetUp defined belonged to the previous program, so the new one gets its own.
    Context::define(Sym("loadingThread"), Value(Entity::create<closures::Async>()));
    fs::copy(root + "interface", copy / "interface", fs::copy_options::recursive);
    fs::copy(root + "story", copy / "story", fs::copy_options::recursive);
    fs::copy(root + "localization.json", copy / "localization.json");
  }
  /// The two loaders the steps use, set up as the game sets them up, on the content folder `root`.
  void loaders(const std::string& root) {
    // Font descriptors end in "fh", which is mapped here to loading as text. The prefix reaches
    // down into the fonts folder, so names in `reads` and in errors carry no folder.
    fontLoader = RecordingResources::make(rt::record({{"urlPrefix", root + "interface/fonts/"},
                                                      {"types", rt::record({{"fh", "loadText"}})},
                                                      {"asyncName", "loadingThread"}}));
    // This prefix is the content root itself, so names read through this loader keep their
    // subfolders, as in "story/description.json".
    configLoader = RecordingResources::make(
        rt::record({{"urlPrefix", root}, {"defaultExtension", "json"}, {"asyncName", "loadingThread"}}));
    Context::define(Sym("fonts"), Value(fontLoader));
    Context::define(Sym("config"), Value(configLoader));
  }

  /// Runs the font, localisation and story steps as one group and the frames until it completes;
  /// answers the group's results (null when it did not complete).
  Value load() {
    // Wraps a plain loading function as a runtime function the group can call. The group's `done`
    // is passed on to the step, and the hook the step returns is handed back.
    auto step = [](closures::HookRef (*f)(const Value&, const Value&)) {
      return Value(rt::fn([f](Value ignored, Value done) { return Value(f(ignored, done)); }));
    };
    Value results;
    // The results keep the order of this array: index 1 is the localisation table and index 2 the
    // story, which the tests rely on.
    Call::grouped(rt::array({step(fonts::loadFonts), step(localisation::loadLocalisation),
                             step(localisation::loadStory)}),
                  Value(), Value(rt::fn([&results](Value r) { results = r; })));
    // Loading advances with the frames. The limit of 300 keeps a step that never reports from
    // hanging the test; the result is then null. An error raised by a step leaves through `load`,
    // where the failure tests catch it.
    for (int i = 0; i < 300 && results.isNull(); ++i) program->frames(1);
    return results;
  }

  Ref<RecordingResources> fontLoader, configLoader;
};

TEST_F(StartupLoading, TheGeneratedContentGivesSixFontsTheCodePageTheTextsAndTheStory) {
  const std::string root = contentRoot();
  ASSERT_TRUE(fs::is_directory(root)) << root << " is missing; the build generates it (target orv_content)";
  loaders(root);
  test::TraceCapture traces;
  const Value results = load();
  ASSERT_TRUE(results.isArray()) << "the three steps did not all report back";

  // Two files for each font, for example "taskFontDesc.fh" and then "taskFont.png".
  std::vector<std::string> requested;
  for (const char* font : fonts::kNames) {
    requested.push_back(std::string(font) + "Desc.fh");
    requested.push_back(std::string(font) + ".png");
  }
  EXPECT_EQ(fontLoader->reads, requested) << "the six fonts, descriptor first, in their order";

  for (const char* font : fonts::kNames) {
    SCOPED_TRACE(font);
    const rt::Dict* glyphs = Dynamo::get(Context::lookup(Sym(font)), Sym("glyphs")).dict();
    ASSERT_NE(glyphs, nullptr) << "not defined";
    auto* e = glyphs->get(Sym("e")).as<BitmapData>();
    auto* space = glyphs->get(Sym(" ")).as<BitmapData>();
    // Both glyphs must exist before their sizes are compared below, hence an assertion that stops
    // the test.
    ASSERT_TRUE(e && space);
    // A space has nothing visible to measure, so its glyph is expected to have the size of the
    // "e".
    EXPECT_EQ(space->width(), e->width());
    EXPECT_EQ(space->height(), e->height());
    EXPECT_TRUE(glyphs->get(Sym("A")).as<BitmapData>());
    EXPECT_TRUE(glyphs->get(Sym("\xC0")).as<BitmapData>()) << "the code page's Cyrillic capital A";
  }

  // The code page of the table is installed: Cyrillic text becomes the font's bytes.
  const Value table = Context::lookup(Sym("loc"));
  ASSERT_TRUE(Dynamo::get(table, Sym("codePage")).isString());
  // The code page comes last because its file name is a value in the table: it cannot be requested
  // until "localization.json" has been read, and the story is read in the meantime.
  EXPECT_EQ(configLoader->reads,
            (std::vector<std::string>{"localization.json", "story/description.json",
                                      "interface/fonts/" + Dynamo::get(table, Sym("codePage")).str() + ".txt"}));
  EXPECT_FALSE(Context::lookup(Sym("cpMapping")).isNull());
  // The bytes D0 90 are the UTF-8 form of the Cyrillic capital A (U+0410). They become the single
  // byte C0, the same code under which the glyph was found above, while the Latin "A" stays as it
  // is.
  EXPECT_EQ(display::Text::unicodeToCodePage("A\xD0\x90"), "A\xC0");

  EXPECT_TRUE(results.array()->get(1).same(table)) << "the localisation step hands on its table";
  EXPECT_TRUE(localisation::loc("hello").isString());
  const Value story = results.array()->get(2);
  // `same` compares identity, so the Context must hold the very values of the loaded story and not
  // equal copies.
  EXPECT_TRUE(Context::lookup(Sym("storyDescription")).same(Dynamo::get(story, Sym("content"))));
  EXPECT_TRUE(Context::lookup(Sym("storyBindings")).same(Dynamo::get(story, Sym("bindings"))));
  EXPECT_FALSE(Context::lookup(Sym("storyBindings")).isNull());
  localisation::applyTestMode();
  EXPECT_EQ(toString(Context::lookup(Sym("testMode"))), "false");

  // Each step traces once, the localisation before the story.
  EXPECT_EQ(traces.lines, (std::vector<std::string>{"loc loaded", "story loaded"}));
}

// A table without "codePage" and a story without "bindings" are both valid: loading completes, and
// the matching Context entries stay null.
TEST_F(StartupLoading, WithoutACodePageOrBindingsNothingMoreIsRead) {
  platform::test::TempFolder folder;
  fs::create_directories(folder / "story");
  std::string table = R"({"hello": "Hi")";
  // Each required text is filled with its own key so that the table passes the check for missing
  // texts. "hello" is skipped because it already stands at the start with a value of its own, and
  // a second entry would repeat the key.
  for (const std::string& key : localisation::requiredTexts()) {
    if (key != "hello") table += ", \"" + key + "\": \"" + key + "\"";
  }
  // The closing brace is added here, after the last key, to complete the JSON.
  platform::Files::writeText(folder / "localization.json", table + "}");
  platform::Files::writeText(folder / "story/description.json", R"({"content": [["page"]]})");
  loaders(folder.path() + "/");
  std::vector<Value> got;
  // One collector serves both steps, so only the number of answers is checked, not which came
  // first.
  auto collect = Value(rt::fn([&got](Value v) { got.push_back(v); }));
  // The two steps are called directly instead of through `load`, which would also run the font
  // step, and this folder holds no fonts.
  localisation::loadLocalisation(Value(), collect);
  localisation::loadStory(Value(), collect);
  for (int i = 0; i < 20 && got.size() < 2; ++i) program->frames(1);
  ASSERT_EQ(got.size(), 2u);

  EXPECT_EQ(configLoader->reads, (std::vector<std::string>{"localization.json", "story/description.json"}));
  EXPECT_TRUE(Context::lookup(Sym("cpMapping")).isNull());
  EXPECT_EQ(localisation::loc("hello").str(), "Hi");
  EXPECT_EQ(toString(Context::lookup(Sym("storyDescription"))), "[[page]]");
  EXPECT_TRUE(Context::lookup(Sym("storyBindings")).isNull());
  localisation::applyTestMode();
  EXPECT_EQ(toString(Context::lookup(Sym("testMode"))), "false");
}

TEST_F(StartupLoading, AMissingFileEndsTheLoadingWithAnErrorNamingIt) {
  const std::string root = contentRoot();
  ASSERT_TRUE(fs::is_directory(root)) << root << " is missing; the build generates it (target orv_content)";
  // The name is parsed straight from the file because no loader exists yet, and the case list
  // below needs the path of the code page file.
  const std::string codePage =
      Dynamo::get(platform::Json::parseFile(root + "localization.json"), Sym("codePage")).str();
  const std::string codePageFile = "interface/fonts/" + codePage + ".txt";
  // The file removed from a copy of what the steps read, and how the error names it.
  struct Case {
    std::string removed;
    // Font files are named relative to the fonts folder, the others relative to the content root.
    // So "interface/fonts/infoFont.png" is reported as "infoFont.png", but the code page, read
    // through the "config" loader, keeps its full relative path.
    std::string named;
  } cases[] = {
      {"interface/fonts/taskFontDesc.fh", "taskFontDesc.fh"},
      {"interface/fonts/infoFont.png", "infoFont.png"},
      {"localization.json", "localization.json"},
      {"story/description.json", "story/description.json"},
      {codePageFile, codePageFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    platform::test::TempFolder copy;
    // Every case starts from a fresh program and a complete copy, so one removed file is the sole
    // difference from loading that succeeds.
    restartWithACopy(root, copy);
    fs::remove(copy / c.removed);
    loaders(copy.path() + "/");
    EXPECT_EQ(test::errorOf([&] { (void)load(); }), "Can't load requested resource: " + c.named + "- I/O Error");
  }
}

TEST_F(StartupLoading, ADamagedFileEndsTheLoadingWithAnErrorNamingIt) {
  // Unlike a missing file, one that is there but damaged used to start the game without a word.
  const std::string root = contentRoot();
  ASSERT_TRUE(fs::is_directory(root)) << root << " is missing; the build generates it (target orv_content)";
  const std::string codePageFile =
      "interface/fonts/" + Dynamo::get(platform::Json::parseFile(root + "localization.json"), Sym("codePage")).str() +
      ".txt";
  // The generated table with one text changed.
  const std::string table = platform::Files::readText(root + "localization.json");
  // Replaces the first occurrence of `from`. Finding nothing is reported as a failure, since the
  // case would otherwise run on an undamaged table. A fatal assertion cannot be used in a lambda
  // that returns a value, so the table is then returned unchanged.
  auto tableWith = [&table](const std::string& from, const std::string& to) {
    std::string t = table;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  struct Case {
    std::string file;
    std::string content;
    std::string error;  // the whole error, or its start when it ends in "..."
  } cases[] = {
      {"localization.json", "[\"hello\"]", "localization.json: not an object"},
      {"localization.json", "null", "localization.json: not an object"},
      {"localization.json", R"({"codePage": 42})", R"(localization.json "codePage": not the name of a code page: 42)"},
      {"localization.json", R"({"hello": )", "Invalid JSON in ..."},
      // Every button blank and the greeting "null, <player>".
      {"localization.json", "{}",
       R"(localization.json: no text for "hello", "player", "new", "ok", "cancel", "apply" and ...)"},
      {"localization.json", tableWith(R"("ok":)", R"("okay":)"), R"(localization.json: no text for "ok" of the ...)"},
      {"localization.json", tableWith(R"("marble":)", R"("marbles":)"),
       R"(localization.json: no text for "marble" of the ...)"},
      {"localization.json", tableWith(R"("ok": "OK")", R"("ok": ["OK"])"), R"(localization.json "ok": not a text: [OK])"},
      {"story/description.json", "{}", R"(story/description.json "content": missing; the story's pages are needed)"},
      {"story/description.json", R"({"content": [], "bindings": []})", R"(story/description.json "content": no page)"},
      {"story/description.json", "[]", "story/description.json: not an object"},
      {"story/description.json", R"({"content": "page"})", R"(story/description.json "content": not a list of pages)"},
      {"story/description.json", R"({"content": [["a"], "b"]})",
       R"(story/description.json "content"[1]: not a list of lines)"},
      {"story/description.json", R"({"content": [["a", ["b", 7]]]})",
       R"(story/description.json "content"[0][1]: not a text or a list of texts)"},
      {"story/description.json", R"({"content": [["a"]], "bindings": {"0": 1}})",
       R"(story/description.json "bindings": not a list)"},
      {"story/description.json", R"({"content": [["a"]], "bindings": [{"progress": 0}, 3]})",
       R"(story/description.json "bindings"[1]: not an object)"},
      {"interface/fonts/taskFontDesc.fh", "", "Font taskFont: taskFontDesc.fh: line 1 gives the glyph height 0; ..."},
      {"interface/fonts/taskFontDesc.fh", "font 20\n", "Font taskFont: taskFontDesc.fh: no line describes a glyph"},
      {"interface/fonts/taskFontDesc.fh", "font 20\n\n101 0 0 0 4\nA 4 0 0 4\n",
       R"(Font taskFont: taskFontDesc.fh: line 4: field 1 is "A"; a glyph's character code, x and width must be ...)"},
      {"interface/fonts/taskFontDesc.fh", "font 99999\n\n101 0 0 0 4",
       "Font taskFont: taskFontDesc.fh: line 1 gives the glyph height 99999; it must be 1 to 16384"},
      {"interface/fonts/infoFont.png", "", "...infoFont.png: empty image file"},
      {codePageFile, "not a table\n", codePageFile + ": no line maps a byte to a character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " holding " + c.content);
    platform::test::TempFolder copy;
    restartWithACopy(root, copy);
    // Written after the copy has been made: `fs::copy` without an overwrite option fails when the
    // target file already exists.
    platform::Files::writeText(copy / c.file, c.content);
    loaders(copy.path() + "/");
    test::TraceCapture traces;
    const std::string error = test::errorOf([&] { (void)load(); });
    // A leading "..." compares just the end of the error. It serves the empty image, whose message
    // has further text before the file name. The three dots are cut off before comparing.
    if (c.error.starts_with("...")) {
      EXPECT_TRUE(error.ends_with(c.error.substr(3))) << error;
    } else if (c.error.ends_with("...")) {
      // With the dots at the end, the error has to begin with the text before them, which leaves
      // long lists and explanations free to vary.
      EXPECT_TRUE(error.starts_with(c.error.substr(0, c.error.size() - 3))) << error;
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
}  // namespace orv::game
