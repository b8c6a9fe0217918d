/*
 * Checks the asset manifest and the getters that read through it. Ids are relative paths such as
 * content/sound/wrongClick.ogg, so the fixture writes that one sound into a temporary folder and
 * makes the folder the working directory. A getter that finds its id opens the file; one that does
 * not leaves a single trace line and answers null.
 */
#include "framework/nme/installer/Assets.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/TempFolder.h"
#include "platform/io/Files.h"
#include "platform/media/SoundEncoder.h"
#include "runtime/Reflect.h"
#include "support/TraceCapture.h"

namespace orv::nme::installer::test {
namespace {

/// Runs in a folder of its own holding "content/sound/wrongClick.ogg", as the manifest's paths
/// are relative to the working directory.
class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before anything changes, since TearDown needs it. The directory change comes last,
    // after the sound is written.
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(folder / "content/sound");
    platform::SoundEncoder::writeTone(folder / "content/sound/wrongClick.ogg", {.seconds = 0.1});
    std::filesystem::current_path(folder.path());
  }
  // Leaving the folder here, before the fixture's members are destroyed, means that it is no
  // longer the working directory when TempFolder goes.
  void TearDown() override { std::filesystem::current_path(previous_); }

  platform::test::TempFolder folder;

 private:
  std::filesystem::path previous_;
};

TEST_F(AssetsTest, TheManifestNamesEveryPackagedSound) {
  Assets::initialize();
  EXPECT_TRUE(Assets::initialized());
  const auto& entries = Assets::resourceNames()->entries();
  // The manifest does not depend on what the folder holds: just one of the 152 files exists here,
  // so names and types are what can be checked.
  ASSERT_EQ(entries.size(), 152u);
  int wav = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& id = entries[i].key.str();
    EXPECT_EQ(id.rfind("content/sound/", 0), 0u) << id;
    EXPECT_EQ(toString(entries[i].value), id) << "an id is its own path";
    EXPECT_EQ(toString(Assets::resourceTypes()->get(entries[i].key)), "sound") << id;
    if (i > 0) {
      // Strictly less also rules out a duplicate id.
      EXPECT_LT(entries[i - 1].key.str(), id) << "ascending byte order";
    }
    wav += id.ends_with(".wav") ? 1 : 0;
  }
  EXPECT_EQ(wav, 7);
  EXPECT_EQ(toString(Assets::getResourceName("content/sound/music/track05.wav")), "content/sound/music/track05.wav");
  EXPECT_TRUE(Assets::getResourceName("content/sound/dionysusComplete.ogg").isNull());
  EXPECT_EQ(Assets::libraryTypes()->size(), 0u);
}

TEST_F(AssetsTest, GettersAnswerManifestIds) {
  const std::string id = "content/sound/wrongClick.ogg";
  auto a = Assets::getSound(id);
  auto b = Assets::getSound(id);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get()) << "every call makes a new sound";
  auto bytes = Assets::getBytes(id);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes->bytes().begin(), bytes->bytes().end()), platform::Files::readBytes(id))
      << "bytes of a sound entry";
  // The text is as long as the file in bytes, even for binary data such as a sound.
  EXPECT_EQ(Assets::getText(id).str().size(), static_cast<size_t>(bytes->length()));
  // By path, as data names it.
  Value byName = rt::callField(Assets::staticClass().value(), rt::Sym("getSound"), std::vector<Value>{Value(id)});
  EXPECT_TRUE(byName.as<platform::Sound>());
}

TEST_F(AssetsTest, GettersThatFindNothingTraceAndAnswerNull) {
  // Text before a colon in an id names a library, so ui:logo is reported as a missing library ui
  // and not as a missing asset. Ids without a colon are reported whole, together with the type
  // asked for.
  struct Case {
    const char* what;
    std::function<bool()> call;  // true when the getter answered null
    const char* trace;
  } cases[] = {
      {"a sound id without content/", [] { return !Assets::getSound("sound/wrongClick.ogg"); },
       "[nme.Assets] There is no Sound asset with an ID of \"sound/wrongClick.ogg\""},
      {"a sound entry is no image", [] { return !Assets::getBitmapData("content/sound/wrongClick.ogg"); },
       "[nme.Assets] There is no BitmapData asset with an ID of \"content/sound/wrongClick.ogg\""},
      {"an id with a library", [] { return !Assets::getBitmapData("ui:logo", false); },
       "[nme.Assets] There is no asset library named \"ui\""},
      {"bytes of an unknown id", [] { return !Assets::getBytes("content/nothing.txt"); },
       "[nme.Assets] There is no String or ByteArray asset with an ID of \"content/nothing.txt\""},
      {"text of an unknown id", [] { return Assets::getText("x").isNull(); },
       "[nme.Assets] There is no String or ByteArray asset with an ID of \"x\""},
      {"no fonts", [] { return Assets::getFont("content/sound/wrongClick.ogg").isNull(); },
       "[nme.Assets] There is no Font asset with an ID of \"content/sound/wrongClick.ogg\""},
      {"no asset libraries", [] { return Assets::getMovieClip("lib:clip").isNull(); },
       "[nme.Assets] There is no asset library named \"lib\""},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the comparison also shows that no second line was traced.
    orv::test::TraceCapture traces;
    EXPECT_TRUE(c.call()) << c.what;
    EXPECT_EQ(traces.lines, std::vector<std::string>{c.trace}) << c.what;
  }
}

}  // namespace
}  // namespace orv::nme::installer::test
