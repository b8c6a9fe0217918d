// The story book's page build: the rows of a page made again, its pictures cut to the story mask.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "framework/Context.h"
#include "framework/display/Element.h"
#include "framework/program/Program.h"
#include "framework/resources/Frames.h"
#include "framework/resources/Resources.h"
#include "game/Package.h"
#include "game/interfaces/dialogs/StoryViewer.h"
#include "platform/display/BitmapData.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"

namespace {

using orv::Context;
using orv::Entity;
using orv::rt::array;
using orv::rt::record;
using orv::rt::Value;
using orv::platform::BitmapData;

/// A folder of two 800 × 500 story pictures and a 256 × 256 mask, removed at the end.
struct Pictures {
  std::string root;
  Pictures() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-bench-XXXXXX").string();
    // mkdtemp writes the generated name over the X's in pattern itself, so pattern is the folder's
    // path once the call succeeds; an empty root marks a failed call.
    root = ::mkdtemp(pattern.data()) ? pattern : std::string();
    std::filesystem::create_directories(root + "/story");
    std::filesystem::create_directories(root + "/interface");
    BitmapData(800, 500, false, 0xFF4A7AB0).savePng(root + "/story/harbour.jpg");
    BitmapData(800, 500, false, 0xFFB07A4A).savePng(root + "/story/temple.jpg");
    BitmapData mask(256, 256, false, 0xFF000000);
    mask.fillRect({16, 16, 224, 224}, 0xFFFF0000);
    mask.savePng(root + "/interface/storyMask.png");
  }
  ~Pictures() {
    std::error_code ec;
    // An empty root is skipped, and a failed removal is reported in ec, since a destructor must
    // not throw.
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }
};

/// A fixed-width glyph table for the page's caption: 10 × 14 pixels per character.
Value font() {
  auto glyphs = orv::rt::Dict::makeHash();
  // Codes 32 to 122 give 91 glyphs, each with its own bitmap; they take in every character of the
  // caption used below, while '{' and beyond have none.
  for (char c = ' '; c <= 'z'; ++c)
    glyphs->set(orv::rt::Sym(std::string(1, c)), Value(orv::rt::make<BitmapData>(10, 14, true, 0xFF202020)));
  return record({{"glyphs", Value(glyphs)}, {"interval", Value(orv::rt::Point{1, 4})}});
}

void BM_StoryPageBuild(benchmark::State& state) {
  // Declared first so that it is destroyed last, after the folder, the loader and the book's
  // reference. No frame is dispatched or rendered here, so the stage can be tiny.
  orv::Program program(orv::Program::Headless{64, 64, {&orv::game::registerPackage}});
  Pictures pictures;
  auto loader = orv::resources::Resources::make(record({{"urlPrefix", pictures.root + "/"}, {"defaultExtension", "png"}}));
  Context::define(ORV_SYM("frames"),
                  Value(orv::resources::Frames::make(record({{"resources", Value(loader)}, {"layoutResources", Value()}}))));
  Context::define(ORV_SYM("comicsFont"), font());
  // One page of three entries; the context and the viewer get this same value, so they cannot
  // disagree.
  const Value pages = array({array({"/harbour.jpg", "/temple.jpg", "=The heroes sailed from the harbour to the temple."})});
  Context::call(ORV_SYM("storyDescription"), pages);
  Context::call(ORV_SYM("storyBindings"), array({record({{"progress", 0}})}));
  Context::call(ORV_SYM("currentProfile"), Value(Entity::create(record({{"strict", false}, {"nextLevel", 0}}))));
  auto book = Entity::create<orv::game::interfaces::StoryViewer>(record({{"pages", pages}}));
  book->call(ORV_SYM("visible"), Value(true));  // the first build loads the pictures
  // Only this loop is timed. Each pass builds over the result of the one before, so the setup
  // above stays out of the figure.
  for (auto _ : state) book->updateContent();
  auto* content = book->children()->lookup(ORV_SYM("contentMask")).as<orv::display::Element>();
  // Counted once, after the last build, and reported as it is, not divided by the iterations; 0
  // means that no contentMask element was found.
  state.counters["rows"] = content ? double(content->children()->lookup(ORV_SYM("content")).as<orv::display::Element>()->children()->size()) : 0;
  book->drop();
}
BENCHMARK(BM_StoryPageBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
