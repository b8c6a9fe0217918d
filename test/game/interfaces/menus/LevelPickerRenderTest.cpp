// The level map as the player sees it, drawn offscreen and compared with a committed picture, and
// drawn frame after frame only where it changed.

#include <gtest/gtest.h>

#include <SDL_render.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "game/interfaces/menus/PickerFixture.h"
#include "framework/Maths.h"
#include "framework/display/Clip.h"
#include "platform/display/DisplayRenderer.h"
#include "platform/sdl/SdlCanvas.h"
#include "support/ImageCompare.h"

namespace orv::game::interfaces::test {
namespace {

/// The progress of a profile four levels in: its first five levels won with falling results.
Value fourLevelsIn() {
  auto progress = rt::Array::make();
  for (int i = 0; i < 40; ++i) progress->push(Value(i < 5 ? 4 - i : 0));
  return Value(progress);
}

TEST_F(PickerTest, TheMapOfAProfileFourLevelsInLooksLikeItsReference) {
  // Fixed rates for the bobbing badges, so the frame is the same every run.
  Maths::seed(4);
  Context::call(Sym("currentProfile"), Value(makeProfile(4, fourLevelsIn())));
  build();
  program->advance(1);

  auto& backend = *program->backend;
  backend.render();
  auto shot = backend.capture();
  ASSERT_EQ(shot->width(), 1024);
  EXPECT_TRUE(orv::test::matchesReference(*shot, "test/game/interfaces/menus/data/levelPicker.png"));
}

/// The back buffer's pixels: what the last frame left on screen.
std::vector<uint32_t> onScreen(platform::Backend& backend) {
  std::vector<uint32_t> px(1024 * 768);
  SDL_RenderReadPixels(backend.device().renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 1024 * 4);
  return px;
}

/// What a whole frame of the stage as it is now shows: drawn into the back buffer by a canvas of
/// its own, none of the back end's notes.
std::vector<uint32_t> wholeFrame(platform::Backend& backend) {
  SDL_Renderer* r = backend.device().renderer();
  platform::SdlCanvas canvas(backend.device(), 1024, 768);
  canvas.begin(1024, 768);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  platform::DisplayRenderer(canvas).renderContent(backend.stage(), platform::Matrix{}, platform::ColorTransform{});
  return onScreen(backend);
}

std::string differences(const std::vector<uint32_t>& seen, const std::vector<uint32_t>& full) {
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i] != full[i] && wrong++ == 0) first = i;
  }
  if (wrong == 0) return "";
  char where[96];
  std::snprintf(where, sizeof where, " pixels differ, first at (%zu, %zu): 0x%08X drawn, 0x%08X whole", first % 1024,
                first / 1024, seen[first], full[first]);
  return std::to_string(wrong) + where;
}

/// The progress of a profile that has won the first 39 levels, with every result from one star to
/// four: every mark shows, most of them on land over the water.
Value allButTheLastWon() {
  auto progress = rt::Array::make();
  for (int i = 0; i < 40; ++i) progress->push(Value(i < 39 ? 1 + i % 4 : 0));
  return Value(progress);
}

struct Profile {
  const char* name;
  int nextLevel;
  Value (*progress)();
  // Whether a frame where the water steps is drawn in part: with every mark moving too, its changes
  // reach most of the screen, which is drawn whole.
  bool waterInPart;
};

void PrintTo(const Profile& p, std::ostream* os) { *os << p.name; }

class PickerFrames : public PickerTest, public ::testing::WithParamInterface<Profile> {};

// The water under the map steps every third frame, the figures every fourth, the badges move a
// pixel now and then: each frame is drawn only where it changed, and shows what a whole frame of
// the same moment shows.
TEST_P(PickerFrames, EachFrameDrawnWhereItChangedShowsWhatAWholeFrameShows) {
  Maths::seed(4);
  Context::call(Sym("currentProfile"), Value(makeProfile(GetParam().nextLevel, GetParam().progress())));
  build();
  program->loop.setDrawing(true);
  program->advance(0.5);
  auto& backend = *program->backend;
  // The first tile of the water, the picker's first child.
  display::Clip* tile = nullptr;
  rt::forEachItem(at("children").as<containers::Collection>()->list(), [&](const Value& v) {
    if (tile) return;
    rt::forEachItem(v.as<Entity>()->lookup(Sym("children")).as<containers::Collection>()->list(),
                    [&](const Value& t) { tile = tile ? tile : t.as<display::Clip>(); });
  });
  ASSERT_NE(tile, nullptr);
  int inPart = 0, waterInPart = 0;
  for (int n = 0; n < 24; ++n) {
    const double water = tile->frameKey();
    const uint64_t drawn = backend.framesDrawn();
    program->frames(1);
    if (backend.framesDrawn() == drawn) continue;
    if (!backend.drawnAreas().empty()) {
      ++inPart;
      waterInPart += tile->frameKey() != water;
    }
    const auto seen = onScreen(backend);
    ASSERT_EQ(differences(seen, wholeFrame(backend)), "") << "frame " << n;
  }
  EXPECT_GT(inPart, 12) << "most frames are drawn in part";
  if (GetParam().waterInPart) {
    EXPECT_GT(waterInPart, 0) << "the water's steps are drawn where it shows, not as whole frames";
  }
}

const Profile kProfiles[] = {
    {"FourLevelsIn", 4, fourLevelsIn, true},
    {"EveryLevelOpen", 39, allButTheLastWon, false},
};

INSTANTIATE_TEST_SUITE_P(Profiles, PickerFrames, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::game::interfaces::test
