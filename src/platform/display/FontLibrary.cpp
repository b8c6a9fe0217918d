/*
 * Maps loose family names and styles to DejaVu files and hands out opened SDL_ttf fonts from one
 * shared cache. The first call of instance starts SDL_ttf, and the destructor closes the cached
 * fonts before shutting it down. Callers only borrow the pointer that face returns and must not
 * close it.
 */
#include "platform/display/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>

#include "runtime/Error.h"

namespace orv::platform {

namespace {
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 can be as plain char.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}
}  // namespace

FontLibrary& FontLibrary::instance() {
  static FontLibrary lib;
  return lib;
}

FontLibrary::FontLibrary() {
  if (TTF_Init() != 0) throw rt::Error(std::string("Cannot start the font renderer (") + TTF_GetError() + ")");
}

FontLibrary::~FontLibrary() {
  for (auto& [key, face] : faces_) TTF_CloseFont(face);
  TTF_Quit();
}

// The monospaced test comes first, so it wins over "serif"; "sans-serif" contains "serif" too, but
// its "sans" keeps it on the default face.
std::string FontLibrary::fileFor(std::string_view family, bool bold, bool italic) {
  std::string f = lower(family);
  std::string base = "DejaVuSans";
  const char* italicName = "Oblique";
  if (f.find("mono") != std::string::npos || f.find("courier") != std::string::npos || f == "_typewriter") {
    base = "DejaVuSansMono";
  } else if ((f.find("serif") != std::string::npos && f.find("sans") == std::string::npos) ||
             f.find("times") != std::string::npos || f.find("georgia") != std::string::npos) {
    base = "DejaVuSerif";
    italicName = "Italic";
  }
  std::string style = bold && italic ? std::string("-Bold") + italicName
                      : bold         ? std::string("-Bold")
                      : italic       ? std::string("-") + italicName
                                     : std::string();
  return std::string(kFontDir) + base + style + ".ttf";
}

TTF_Font* FontLibrary::face(std::string_view family, bool bold, bool italic, int pixelSize) {
  // Clamped before the key is built, so sizes 0 and 1 share one entry.
  pixelSize = std::clamp(pixelSize, 1, 512);
  std::string file = fileFor(family, bold, italic);
  auto key = std::make_tuple(file, pixelSize);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!font) throw rt::Error(file + ": cannot open font (" + TTF_GetError() + ")");
  faces_.emplace(std::move(key), font);
  return font;
}

}  // namespace orv::platform
