#include "game/shell/MainCPP.h"

#include "framework/Context.h"
#include "framework/Entity.h"
#include "framework/FrameRoutine.h"
#include "framework/closures/Call.h"
#include "game/player/AppData.h"
#include "platform/io/Files.h"
#include "platform/io/System.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"

namespace orv::game {

using closures::Call;

ORV_DEFINE_CLASS(MainCPP, "MainCPP") {
  c.method("this_onResize", [](MainCPP& m, rt::Value) { m.onResize(); })
      .method("checkIfG31_33", [](MainCPP& m) { return MainCPP::checkIfG31_33(m.path_); })
      .method("testIfAlreadyRunning", &MainCPP::testIfAlreadyRunning)
      .method("setupAppData", [](MainCPP&) { AppData::setup(); })
      .method("this_onAddedToStage", [](MainCPP& m, rt::Value) { m.onAddedToStage(); })
      .property("_ownResize", &MainCPP::ownResize, &MainCPP::setOwnResize)
      .property("path", [](MainCPP& m) { return m.path_; }, [](MainCPP& m, std::string p) { m.path_ = std::move(p); })
      .method("close", &MainCPP::close);
  // The entry point calls `main` directly; by name it puts a shell on the running program's stage.
  // The program keeps the frame clip on its stage from its start, so the clip finds the stage.
  c.staticMethod("main", [](rt::Value path) {
    platform::Stage* stage = FrameRoutine::eventGenerator()->stage();
    if (!stage) throw rt::Error("MainCPP.main: there is no stage");
    return rt::Value(MainCPP::main(*stage, path.isString() ? path.str() : std::string("./content/")));
  });
}

Ref<MainCPP> MainCPP::main(platform::Stage& stage, const std::string& path) {
  Ref<MainCPP> shell = make(path);
  try {
    stage.addChild(shell->sprite_.get());
  } catch (...) {
    // The controller failed to build: the ending still clears the heartbeat.
    shell->close();
    throw;
  }
  return shell;
}

Ref<MainCPP> MainCPP::make(const std::string& path) {
  auto shell = rt::make<MainCPP>();
  shell->construct(path);
  return shell;
}

MainCPP::~MainCPP() {
  if (fullScreenWatch_) fullScreenWatch_->drop();
  if (stage_) {
    for (platform::ListenerId id : stageListeners_) stage_->off(id);
  }
  // The fit follows the stage until it goes; the controller before the sprite its layers live under.
  fit_.reset();
  main_ = nullptr;
}

void MainCPP::construct(const std::string& path) {
  path_ = path;
  sprite_ = rt::make<platform::Sprite>();
  AppData::setup();
  testIfAlreadyRunning();
  checkIfG31_33(path_);
  rt::Weak<MainCPP> weak(this);
  sprite_->on(platform::events::addedToStage, [weak](platform::Event&) {
    if (MainCPP* self = weak.get()) self->onAddedToStage();
  });
}

void MainCPP::testIfAlreadyRunning() {
  // The shell's own heartbeat is no other instance.
  if (heartbeat_) return;
  heartbeat_ = Heartbeat::startOrExit(toString(Context::lookup(ORV_SYM("profileFolder"))));
}

bool MainCPP::ownResize() const { return fit_ ? fit_->ownResize() : ownResize_; }

void MainCPP::setOwnResize(bool own) {
  ownResize_ = own;
  if (fit_) fit_->setOwnResize(own);
}

void MainCPP::onResize() {
  if (fit_) fit_->onResize();
}

bool MainCPP::checkIfG31_33(const std::string& path) {
  std::string folder = platform::System::env("SystemRoot").value_or(path) + "\\SysWOW64\\";
  bool found = platform::Files::exists(folder + "igdumdx32.dll") || platform::Files::exists(folder + "igdumd32.dll");
  Context::define(ORV_SYM("g31_33"), rt::Value(found));
  ORV_TRACE("IG >> " + toString(Context::lookup(ORV_SYM("g31_33"))));
  return found;
}

void MainCPP::listen(platform::EventType type, const char* key, bool value) {
  rt::Sym sym(key);
  stageListeners_.push_back(stage_->on(type, [sym, value](platform::Event&) { Context::call(sym, rt::Value(value)); }));
}

void MainCPP::onAddedToStage() {
  // Added once: the shell's sprite never leaves the stage.
  if (stage_) return;
  stage_ = sprite_->stage();
  Context::define(ORV_SYM("gpu"), rt::Value(true));
  Context::call(ORV_SYM("appActive"), rt::Value(true));
  Context::call(ORV_SYM("appHasFocus"), rt::Value(true));
  fit_ = std::make_unique<ScreenFit>(*stage_, sprite_);
  if (ownResize_) fit_->setOwnResize(true);
  listen(platform::events::activate, "appActive", true);
  listen(platform::events::deactivate, "appActive", false);
  listen(platform::events::focusIn, "appHasFocus", true);
  listen(platform::events::focusOut, "appHasFocus", false);
  // The program scales its own content.
  stage_->setAlign("TOP_LEFT");
  stage_->setScaleMode("NO_SCALE");
  sprite_->addChild(FrameRoutine::eventGenerator().get());

  rt::Weak<MainCPP> weak(this);
  // Each report switches on its own after a short delay; none cancels another.
  fullScreenWatch_ = Context::get_bindings()->lookFor(
      ORV_SYM("currentProfile.fullScreen"), rt::Value(rt::fn([weak](rt::Value v) {
        bool on = toBool(v);
        Call::delayed(rt::Value(rt::fn([weak, on] {
                        if (MainCPP* self = weak.get(); self && self->fit_) self->fit_->setFullScreen(on);
                      })),
                      rt::Value(kDelay));
      })));

  main_ = Main::make(path_);
  sprite_->addChild(main_->sprite().get());

  Context::on(ORV_SYM("exit"), rt::Value(rt::fn([weak](rt::Value) {
                Call::delayed(rt::Value(rt::fn([weak] {
                                if (MainCPP* self = weak.get(); self && self->stage_) self->stage_->close();
                              })),
                              rt::Value(kDelay));
              })));

  // The screen flow writes "dropGlContext" on its way to the level picker. The listener reads what
  // rebuilding the display's context would depend on, the chip flag and then the full-screen
  // choice, and takes no step: the back ends keep their context across the switch.
  Context::on(ORV_SYM("dropGlContext"), rt::Value(rt::fn([](rt::Value) {
                if (toBool(Context::lookup(ORV_SYM("g31_33"))))
                  static_cast<void>(Context::lookup(ORV_SYM("currentProfile.fullScreen")));
              })));
}

void MainCPP::close() {
  if (main_ && main_->profiles()) {
    try {
      main_->profiles()->flush();
    } catch (const rt::Error& e) {
      ORV_TRACE("CLOSE >> " + e.text());
    }
  }
  if (heartbeat_) {
    heartbeat_->stop();
    heartbeat_ = nullptr;
  }
}

}  // namespace orv::game
