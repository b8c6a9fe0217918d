// Runs alone in its own program, so the registry starts empty: whatever can be created by path here
// was registered by the program object, not by an earlier test touching the class.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/program/Program.h"
#include "framework/resources/Frames.h"
#include "framework/resources/Resources.h"
#include "runtime/Function.h"
#include "game/Package.h"
#include "runtime/Array.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Registry.h"

namespace orv {
namespace {

// Classes and enumerations game descriptions name by path; none is touched by C++ code before
// something of it is made, so only the packages' registration can make them known.
const char* const kClasses[] = {"Realtime",     "Machine",  "closures.Async", "closures.Call",
                                "containers.Pool", "Dynamo", "Maths",          "Transitions",
                                "Context",      "Wire",     "FrameRoutine",   "scaffolding.Clicker",
                                "display.ui.Layer", "tests.orvathil.mapItems.GRules",
                                "tests.orvathil.AnimationLayouts", "resources.Sounds",
                                "resources.SoundFragment", "mvscore.Models", "mvscore.Views",
                                "services.Storage", "tests.orvathil.Profile", "tests.orvathil.Config",
                                "graphs.Graph", "tests.orvathil.Map"};
const char* const kEnums[] = {"Tween", "RTAction", "GResult", "WireIn", "containers.CUpdate", "display.Alignment"};

TEST(FreshProcess, TheProgramRegistersEveryClassAndEnumSoEachIsCreatedByPath) {
  rt::Registry& registry = rt::Registry::instance();
  for (const char* path : kClasses) EXPECT_EQ(registry.findClass(path), nullptr) << path << " known before the program";
  for (const char* path : kEnums) EXPECT_EQ(registry.findEnum(path), nullptr) << path << " known before the program";

  Program program(Program::Headless{.packages = {&game::registerPackage}});

  for (const char* path : kClasses) EXPECT_NE(registry.findClass(path), nullptr) << path;
  for (const char* path : kEnums) EXPECT_NE(registry.findEnum(path), nullptr) << path;

  // The screens' pictures come from the context's frames library, as the game controller defines
  // it; its loads wait on a queue that never runs here.
  const rt::Value queue = rt::Value(registry.create("closures.Async", rt::Args()));
  Context::define(rt::Sym("loadingThread"), queue);
  const rt::Value loader = rt::Value(registry.create(
      "resources.Resources",
      std::vector<rt::Value>{rt::record({{"defaultExtension", "webp"}, {"asyncName", "loadingThread"}})}));
  Context::define(rt::Sym("frames"),
                  rt::Value(registry.create("resources.Frames", std::vector<rt::Value>{rt::record(
                                                                   {{"resources", loader}, {"asyncName", "loadingThread"}})})));

  // The constructors that cannot do without arguments, given them (made by path as well).
  const std::map<std::string, std::vector<rt::Value>> arguments = {
      {"containers.Hierarchy",
       {rt::array({registry.createEnum("containers.ContainerMode", rt::Sym("List"))})}},
      {"resources.Frames",
       {rt::record({{"resources", rt::Value(registry.create("resources.Resources", rt::Args()))}})}},
  };
  // Screens and widgets name their pictures: a frames library that finds none, quietly.
  const rt::Value quiet = rt::record({{"ioError", rt::Value(rt::fn([](rt::Value) {}))}});
  const std::vector<rt::Value> nowhere = {
      rt::record({{"urlPrefix", "/nonexistent/"}, {"defaultExtension", "webp"}, {"on", quiet}})};
  const std::vector<rt::Value> library = {rt::record({{"resources", rt::Value(registry.create("resources.Resources", nowhere))}})};
  Context::define(rt::Sym("frames"), rt::Value(registry.create("resources.Frames", library)));
  // Every class: a creatable one is created, a statics-only one answers its class value.
  for (const std::string& path : registry.classPaths()) {
    const rt::ClassInfo* info = registry.findClass(path);
    ASSERT_NE(info, nullptr) << path;
    if (!info->creatable()) {
      const rt::ClassRef* cls = info->value().classRef();
      ASSERT_NE(cls, nullptr) << path;
      EXPECT_EQ(&cls->info(), info) << path;
      continue;
    }
    try {
      auto given = arguments.find(path);
      rt::Ref<rt::Object> made = registry.create(path, given == arguments.end() ? rt::Args() : rt::Args(given->second));
      ASSERT_NE(made, nullptr) << path;
      EXPECT_TRUE(made->classInfo()->isA(info)) << path << " made a " << made->classInfo()->path();
    } catch (const rt::Error& e) {
      ADD_FAILURE() << path << ": " << e.text();
    }
  }
  // Every enumeration: every case, with as many null arguments as it takes.
  for (const std::string& path : registry.enumPaths()) {
    const rt::EnumInfo* info = registry.findEnum(path);
    ASSERT_NE(info, nullptr) << path;
    for (const rt::EnumInfo::Case& c : info->cases()) {
      std::vector<rt::Value> args(static_cast<size_t>(c.arity));
      rt::Value v = registry.createEnum(path, c.name, args);
      ASSERT_NE(v.enumValue(), nullptr) << path << "." << c.name.str();
      EXPECT_EQ(&v.enumValue()->info(), info) << path << "." << c.name.str();
      EXPECT_EQ(v.enumValue()->caseName(), c.name) << path;
    }
  }
}

}  // namespace
}  // namespace orv
