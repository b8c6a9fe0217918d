#include "game/player/AppData.h"

#include "framework/Context.h"
#include "platform/io/Files.h"
#include "platform/io/System.h"
#include "runtime/Error.h"

namespace orv::game {

std::string AppData::folder() { return platform::System::appDataRoot() + "/Tessavor/Orvathil"; }

std::string AppData::setup() {
  using platform::Files;
  std::string path = platform::System::appDataRoot();
  for (const char* suffix : {"/Tessavor", "/Orvathil"}) {
    path += suffix;
    // A file of that name would pass an existence test and make every later save fail obscurely.
    if (Files::isDirectory(path)) continue;
    try {
      Files::createDirectories(path);
    } catch (const rt::Error&) {
      throw rt::Error(rt::Value("Could not create directory:" + path));
    }
    if (!Files::isDirectory(path)) throw rt::Error(rt::Value("Could not create directory:" + path));
  }
  Context::define(ORV_SYM("profileFolder"), rt::Value(path));
  return path;
}

}  // namespace orv::game
