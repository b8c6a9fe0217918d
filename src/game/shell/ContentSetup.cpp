#include "game/shell/ContentSetup.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/Async.h"
#include "framework/resources/Frames.h"
#include "framework/resources/Resources.h"
#include "game/shell/AnimationLayouts.h"
#include "game/shell/SoundSetup.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"

namespace orv::game {

namespace {

using Reading = ContentSetup::Reading;

/// The loader's parameters, with the queue it reads on when it is queued.
Value loaderParams(Value params, Reading reading) {
  if (reading == Reading::Queued) params = Dynamo::m(params, rt::record({{"asyncName", "loadingThread"}}));
  return params;
}

void definePictures(const std::string& path, Reading reading) {
  const std::string pictures = path + "webp/";
  Value frameResources = Context::define(
      ORV_SYM("frameResources"), Value(resources::Resources::make(loaderParams(
                                     rt::record({{"urlPrefix", pictures}, {"defaultExtension", "webp"}}), reading))));
  Value layouts = Context::define(ORV_SYM("animationLayouts"), AnimationLayouts::get());
  Context::define(
      ORV_SYM("frames"),
      Value(resources::Frames::make(loaderParams(rt::record({{"resources", frameResources},
                                                             {"layouts", layouts},
                                                             {"frameProxies", AnimationLayouts::frameProxies()}}),
                                                 reading))));
  // Every picture the game asks for is content made with it, so a missing one is a damaged content
  // folder, not a picture to go without (the library alone would show nothing in its place). A
  // damaged picture the library reports itself; its listener comes first.
  frameResources.as<resources::Resources>()->events->on(
      ORV_SYM("ioError"), Value(rt::fn([pictures](Value report) {
        if (!Dynamo::get(report, ORV_SYM("error")).isNull()) return;
        throw rt::Error("Missing picture of the game's content: " + pictures +
                        toString(Dynamo::get(report, ORV_SYM("fileName"))));
      })));
}

void defineTexts(const std::string& path, Reading reading) {
  Context::define(
      ORV_SYM("fonts"),
      Value(resources::Resources::make(loaderParams(
          rt::record({{"urlPrefix", path + "interface/fonts/"}, {"types", rt::record({{"fh", "loadText"}})}}),
          reading))));
  Context::define(ORV_SYM("config"), Value(resources::Resources::make(loaderParams(
                                         rt::record({{"urlPrefix", path}, {"defaultExtension", "json"}}), reading))));
}

void defineSounds(const std::string& path, Reading reading) {
  // A missing or damaged sound is not worth stopping the game for: the sound stays absent. A damaged
  // one is traced, naming the file, so that it can be put right.
  const Value quiet = rt::record({{"ioError", Value(rt::fn([path](Value report) {
                                     const Value error = Dynamo::get(report, ORV_SYM("error"));
                                     if (error.isNull()) return;
                                     ORV_TRACE("Damaged sound of the game's content: " + path +
                                               toString(Dynamo::get(report, ORV_SYM("fileName"))) + ": " +
                                               toString(error));
                                   }))}});
  auto loader = [&](const std::string& folder) {
    return resources::Resources::make(
        loaderParams(rt::record({{"urlPrefix", folder}, {"defaultExtension", "ogg"}, {"on", quiet}}), reading));
  };
  SoundSetup::define(loader(path + "sound/"), loader(path + "sound/music/"));
}

}  // namespace

void ContentSetup::define(const std::string& path, const Groups& groups) {
  const bool queued =
      groups.pictures == Reading::Queued || groups.texts == Reading::Queued || groups.sounds == Reading::Queued;
  if (queued && !Context::lookup(ORV_SYM("loadingThread")).as<closures::Async>())
    Context::define(ORV_SYM("loadingThread"), Value(Entity::create<closures::Async>()));
  if (groups.pictures != Reading::None) definePictures(path, groups.pictures);
  if (groups.texts != Reading::None) defineTexts(path, groups.texts);
  if (groups.sounds != Reading::None) defineSounds(path, groups.sounds);
}

}  // namespace orv::game
