// Bitmap-font text: laying a paragraph out against a width and drawing it as glyph bitmaps.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/display/BitmapFont.h"
#include "support/BenchProgram.h"
#include "framework/display/Text.h"
#include "platform/display/BitmapData.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv {
namespace {

// A font of the printable ASCII characters, 6 to 12 pixels wide and 16 high.
Value asciiGlyphs() {
  auto table = rt::Dict::makeHash();
  for (int c = 32; c < 127; ++c)
    table->set(display::bitmapfont::glyphKey(static_cast<unsigned char>(c)),
               Value(rt::make<platform::BitmapData>(6 + c % 7, 16)));
  return Value(table);
}

// 200 characters of prose: words of varied length, punctuation and a couple of long words.
std::string paragraph() {
  std::string text =
      "The bridge over the eastern river fell in the storm, and the workers must clear the fallen stones "
      "before the merchants arrive; gather materials, repair the sawmill, then rebuild the crossing quickly!";
  text.resize(200, '.');
  return text;
}

// A 200-character paragraph at width 300: one write of `text` lays it out and redraws the strip.
void BM_Paragraph200(benchmark::State& state) {
  bench::Program program;
  auto text = Entity::create<display::Text>(rt::record(
      {{"glyphs", asciiGlyphs()}, {"interval", Value(rt::Point{1, 2})}, {"dimensions", Value(rt::Point{300, 0})}}));
  Value content(paragraph());
  for (auto _ : state) {
    text->call("text", content);
  }
  state.counters["bitmaps"] = static_cast<double>(text->strip()->display()->asContainer()->numChildren());
  state.counters["lines"] = static_cast<double>(rt::itemsOf(text->strip()->lookup("lines")).size());
  text->drop();
}
BENCHMARK(BM_Paragraph200);

}  // namespace
}  // namespace orv

BENCHMARK_MAIN();
