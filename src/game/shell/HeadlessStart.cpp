#include "game/shell/HeadlessStart.h"

#include <optional>
#include <ostream>
#include <string>

#include "framework/Context.h"
#include "framework/program/Program.h"
#include "game/shell/Main.h"
#include "game/Package.h"
#include "game/shell/ScreenFit.h"
#include "runtime/Function.h"
#include "runtime/Value.h"

namespace orv::game {

int runHeadlessStart(const HeadlessStartOptions& options, std::ostream& errors) {
  std::optional<Program> program;
  Ref<Main> main;
  auto fail = [&](const std::string& text) {
    // Whatever ended the start, a save already asked for is not lost.
    if (main && main->profiles()) {
      try {
        main->profiles()->flush();
      } catch (const rt::Error& e) {
        errors << "Error: " << toString(e.value()) << "\n";
      }
    }
    errors << "Error: " << text << std::endl;
    return 1;
  };
  int code = 0;
  try {
    program.emplace(Program::Headless{.packages = {&game::registerPackage}});
    if (!options.profileFolder.empty()) Context::call(ORV_SYM("profileFolder"), Value(options.profileFolder));
    bool hidden = false;
    // No window to fit, but a player made in this run takes the display's state as its choice.
    ScreenFit::publishState(program->stage());
    main = Main::make(options.contentPath);
    program->stage().addChild(main->sprite().get());
    Context::on(ORV_SYM("loadingScreen.visible"), Value(rt::fn([&hidden](Value v) { hidden = hidden || !toBool(v); })));
    const double frame = 1.0 / 60.0;
    for (double t = 0; !hidden && t < options.limit; t += frame) program->frames(1);
    if (hidden) {
      main->profiles()->flush();
    } else {
      code = fail("The start did not finish within " + toString(Value(options.limit)) + " s");
    }
  } catch (const rt::Error& e) {
    code = fail(toString(e.value()));
  }
  // The controller goes before the program that holds its context.
  main = nullptr;
  program.reset();
  return code;
}

}  // namespace orv::game
