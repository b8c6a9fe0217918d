// Every picture a hero asks for is in the generated content, with frames to play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/Context.h"
#include "framework/display/Clip.h"
#include "framework/resources/FrameSequence.h"
#include "game/shell/ContentSetup.h"
#include "game/Package.h"
#include "game/workers/Worker.h"
#include "runtime/Dict.h"
#include "support/BuildFolder.h"
#include "support/Headless.h"

namespace orv::game {
namespace {

namespace fs = std::filesystem;

using orv::test::contentRoot;

// Makes each hero by class name, runs one frame and walks its body's table of sets. An entry that
// is no frame sequence ends the test at once, while an empty sequence marks it failed and lets the
// walk go on.
TEST(WorkerPictures, EveryHeroFindsEverySequenceItPlays) {
  ASSERT_TRUE(fs::is_directory(contentRoot())) << contentRoot() << " is missing; the build generates it";
  orv::test::Headless program(Program::Headless{.packages = {&game::registerPackage}});
  // Pictures are read at once so that their frames can be counted below; texts and sounds play no
  // part here.
  ContentSetup::define(contentRoot(), {.pictures = ContentSetup::Reading::AtOnce,
                                       .texts = ContentSetup::Reading::None,
                                       .sounds = ContentSetup::Reading::None});
  for (const char* hero : {"Vadez", "Zevuz", "Deradi", "Dirivo"}) {
    Value none = rt::record({});
    Value made = Value(rt::Registry::instance().create(std::string("tests.orvathil.") + hero, std::span<const Value>(&none, 1)));
    // Borrowed from `made`, which keeps the hero alive until this pass of the loop ends.
    auto* w = made.as<Worker>();
    ASSERT_NE(w, nullptr) << hero;
    program.frames(1);
    Value sets = w->body()->get_frames();
    // A floor, not an exact count: 31 sets pass and 30 fail, so an empty table cannot slip through
    // the loop below.
    ASSERT_GT(sets.dict()->size(), 30u) << hero;
    for (const auto& e : sets.dict()->entries()) {
      auto* sequence = e.value.as<resources::FrameSequence>();
      ASSERT_NE(sequence, nullptr) << hero << " " << e.key.str();
      EXPECT_GT(sequence->get_length(), 0) << hero << " " << e.key.str();
    }
    w->drop();
  }
}

}  // namespace
}  // namespace orv::game
