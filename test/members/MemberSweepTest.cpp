// Every member the registry lets a caller write, written on an instance made by path with values
// of every kind, null and numbers at the ends of their range among them; then the instance is used
// as any caller may use it, each of its methods called without arguments among the uses. The write
// is refused with an error that names the class and the member, or it leaves an object that works:
// nothing the object does afterwards crashes, overflows the stack or hangs. An error during a use is
// an answer like any other.
//
// One entry per class. A crash cannot be caught, so each case is named before it runs and the
// sanitizers' death callback (or a signal handler without them) prints the name on the way out.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/ApplicationMain.h"
#include "framework/Context.h"
#include "framework/Entity.h"
#include "framework/Machine.h"
#include "framework/display/Clip.h"
#include "framework/display/Text.h"
#include "framework/display/Element.h"
#include "framework/program/Program.h"
#include "game/Package.h"
#include "platform/TempFolder.h"
#include "platform/display/DisplayObject.h"
#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "support/EnvGuard.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define ORV_SWEEP_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORV_SWEEP_SANITIZED 1
#endif
#ifdef ORV_SWEEP_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace orv {
namespace {

using rt::Value;

// ---- Naming the case under way

/// The case under way, kept where a dying process can still print it.
char currentCase[1024] = "(none)";

void nameCase(const std::string& text) { std::snprintf(currentCase, sizeof currentCase, "%s", text.c_str()); }

void printCase() {
  static const char kHead[] = "\n*** The member sweep died in: ";
  // Only async-signal-safe calls: this may run from a signal handler.
  [[maybe_unused]] ssize_t a = ::write(2, kHead, sizeof kHead - 1);
  [[maybe_unused]] ssize_t b = ::write(2, currentCase, std::strlen(currentCase));
  [[maybe_unused]] ssize_t c = ::write(2, "\n", 1);
}

#ifndef ORV_SWEEP_SANITIZED
void onFatalSignal(int signal) {
  printCase();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}
#endif

/// Installed once: names the case when the process dies of it.
void nameCasesOnDeath() {
  static const bool installed = [] {
#ifdef ORV_SWEEP_SANITIZED
    __sanitizer_set_death_callback(printCase);
#else
    // A stack overflow needs a stack of its own to be reported on.
    static std::vector<char> altStack(1 << 16);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sa.sa_flags = SA_ONSTACK;
    for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) ::sigaction(s, &sa, nullptr);
#endif
    return true;
  }();
  (void)installed;
}

/// Ends the process, naming the case, when one case runs longer than any case may: a hang.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : thread_([this, limit] { watch(limit); }) {}
  Watchdog(const Watchdog&) = delete;
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  /// A new case began.
  void tick() { ++ticks_; }

 private:
  void watch(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t seen = ticks_;
    while (!wake_.wait_for(lock, limit, [this] { return done_; })) {
      if (ticks_ == seen) {
        std::fprintf(stderr, "\n*** A case of the member sweep ran past %lld s: a hang",
                     static_cast<long long>(limit.count()));
        printCase();
        std::abort();
      }
      seen = ticks_;
    }
  }
  std::atomic<uint64_t> ticks_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

// ---- The values written

/// An instance of a class no member of the system declares.
class Stranger : public rt::Object {
  ORV_CLASS(Stranger, rt::Object)
};
ORV_DEFINE_CLASS(Stranger, "sweep.Stranger") {}

struct Written {
  const char* name;
  Value (*make)();
};

const Written kValues[] = {
    {"null", [] { return Value(); }},
    {"7", [] { return Value(7); }},
    {"-1", [] { return Value(-1); }},
    {"2147483647", [] { return Value(2147483647); }},
    {"NaN", [] { return Value(std::nan("")); }},
    {"\"x\"", [] { return Value("x"); }},
    {"an empty record", [] { return rt::record({}); }},
    {"an empty array", [] { return Value(rt::Array::make()); }},
    {"an object of an unrelated class", [] { return Value(rt::make<Stranger>()); }},
    {"a bare entity", [] { return Value(Entity::create()); }},
};

// ---- The uses

/// Runs one use of the object; an error is an answer, anything else that escapes is a fault.
template <class F>
void use(const std::string& caseName, const char* what, F&& f) {
  nameCase(caseName + ": " + what);
  try {
    f();
  } catch (const rt::Error&) {
    // Refused or failed with the system's own error: the object said no, and nothing broke.
  } catch (const std::exception& e) {
    ADD_FAILURE() << caseName << ": " << what << " threw " << typeid(e).name() << ": " << e.what();
  }
}

/// The fields and properties of a class, which can be read by name.
std::vector<Sym> readable(const rt::ClassInfo& info) {
  std::vector<Sym> out;
  for (const rt::Member& m : info.members())
    if (m.kind != rt::MemberKind::Method && m.get) out.push_back(m.name);
  return out;
}

/// The members a caller may write by name.
std::vector<Sym> writable(const rt::ClassInfo& info) {
  std::vector<Sym> out;
  for (const rt::Member& m : info.members())
    if (m.kind != rt::MemberKind::Method && m.set) out.push_back(m.name);
  return out;
}

/// The state names a machine lists, and one it does not.
std::vector<Value> stateNames(Entity& machine) {
  std::vector<Value> out;
  const Value states = rt::getField(Value(&machine), Sym("states"));
  if (const rt::Dict* d = states.dict())
    for (const auto& e : d->entries()) out.emplace_back(e.key);
  out.emplace_back("noSuchState");
  return out;
}

/// Uses of the object that any caller of the framework may make, in the order they come in a
/// life: reads, events, listeners, paths, writes, frames, its drop and its release.
void useAsAnyCaller(Value& object, const std::string& name, test::Headless& program, bool callMethods) {
  const rt::ClassInfo& info = *object.object()->classInfo();
  Ref<platform::DisplayObject> shown;
  use(name, "reading every member", [&] {
    for (Sym m : readable(info)) use(name, ("reading " + m.str()).c_str(), [&] { (void)rt::getField(object, m); });
  });
  Ref<Entity> entity(object.as<Entity>());
  if (entity) {
    Value listener = Value(rt::fn([](Value) {}));
    use(name, "emit", [&] { entity->emit(Sym("probe"), Value(1)); });
    use(name, "on", [&] { entity->on(Sym("probe"), listener, false); });
    use(name, "a dotted on", [&] { entity->on(Sym("parent.probe"), listener, false); });
    use(name, "a dotted on through a member", [&] { entity->on(Sym("m.probe"), listener, false); });
    use(name, "a dotted lookup", [&] { (void)entity->lookup(Sym("parent.name")); });
    use(name, "a dotted lookup through the context", [&] { (void)entity->lookup(Sym("context.probe")); });
    use(name, "an event after the listeners", [&] { entity->emit(Sym("probe"), Value(2)); });
  }
  // Each writable member written again with what it reads, through the pipeline when there is one.
  for (Sym m : writable(info)) {
    use(name, ("writing " + m.str() + " again").c_str(), [&] {
      const Value read = rt::getField(object, m);
      if (entity) entity->call(m, read);
      else rt::setField(object, m, read);
    });
  }
  if (callMethods) {
    for (const rt::Member& m : info.members()) {
      if (m.kind != rt::MemberKind::Method || m.name == Sym("drop")) continue;
      use(name, ("calling " + m.name.str()).c_str(), [&] { (void)rt::callField(object, m.name); });
    }
  }
  if (entity && info.isA(&Machine::staticClass())) {
    for (const Value& state : stateNames(*entity))
      use(name, ("writing state " + toString(state)).c_str(), [&] { entity->call(Sym("state"), state); });
  }
  if (auto* element = object.as<display::Element>()) {
    Ref<display::Element> keep(element);
    use(name, "moving the element", [&] { element->call(Sym("pos"), Value(rt::Point{12, 34})); });
    use(name, "sizing the element", [&] { element->call(Sym("dimensions"), Value(rt::Point{40, 20})); });
    use(name, "reading the element's bounds", [&] { (void)element->globalBounds(); });
    use(name, "hiding and showing the element", [&] {
      element->call(Sym("visible"), Value(false));
      element->call(Sym("visible"), Value(true));
    });
    use(name, "putting the element on the stage", [&] {
      shown = element->display();
      if (shown) program.stage().addChild(shown.get());
    });
  }
  if (entity && info.isA(&display::Clip::staticClass())) {
    use(name, "giving the clip frames", [&] {
      entity->call(Sym("setFrames"), rt::record({{"probe", "no/such/sheet"}}));
    });
    use(name, "choosing the clip's set", [&] { entity->call(Sym("frameSet"), Value("probe")); });
    use(name, "choosing the clip's frame", [&] { entity->call(Sym("frameKey"), Value(1)); });
    use(name, "playing the clip", [&] { entity->call(Sym("frame"), Value("probe")); });
    use(name, "pausing the clip", [&] { entity->call(Sym("paused"), Value(true)); });
  }
  if (entity && info.isA(&display::Text::staticClass())) {
    use(name, "writing the text", [&] { entity->call(Sym("text"), Value("probe text")); });
    use(name, "laying the text out", [&] { entity->call(Sym("dimensions"), Value(rt::Point{60, 0})); });
    use(name, "editing the text", [&] { entity->call(Sym("editable"), Value(true)); });
  }
  use(name, "two frames", [&] { program.frames(2); });
  if (entity) use(name, "drop", [&] { entity->drop(); });
  entity = nullptr;
  use(name, "the last reference released", [&] { object = Value(); });
  use(name, "two frames after", [&] { program.frames(2); });
  // The stage outlives the program's runs: what a case put there goes with it.
  if (shown && shown->parent() == &program.stage()) program.stage().removeChild(shown.get());
}

// ---- The sweep

/// Classes the sweep makes, by path: every class the registry can make with an empty record.
std::vector<std::string> sweptClasses() {
  // The program registers every package; the registry lives for the process.
  Program program(Program::Headless{.packages = {&game::registerPackage, &app::ApplicationMain::registerPackage}});
  std::vector<std::string> out;
  for (const std::string& path : rt::Registry::instance().classPaths()) {
    const rt::ClassInfo* info = rt::Registry::instance().findClass(path);
    if (info && info->creatable() && path.rfind("sweep.", 0) != 0) out.push_back(path);
  }
  return out;
}

std::string caseLabel(const testing::TestParamInfo<std::string>& info) {
  std::string s = info.param;
  for (char& c : s)
    if (c == '.' || c == '_') c = '_';
  return s;
}

class MemberSweep : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    nameCasesOnDeath();
    // What the game's classes make on creation (a per-user folder, a store) goes to a folder of the test's own.
    env_.set("APPDATA", folder_.path());
    env_.set("XDG_DATA_HOME", folder_.path());
    env_.set("HOME", folder_.path());
    // And what a member written by name points at, a relative file name: a store told to save to
    // "x" writes it here.
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    program_ = std::make_unique<test::Headless>(
        Program::Headless{.packages = {&game::registerPackage, &app::ApplicationMain::registerPackage}});
    prepareContext();
  }
  void TearDown() override {
    program_.reset();
    std::filesystem::current_path(cwd_);
    nameCase("(between classes)");
  }

  /// The screens and widgets ask the context's picture source for their pictures; one that never
  /// answers will do.
  static void prepareContext() {
    Context::define(Sym("frames"), rt::record({{"lookup", Value(rt::fn([](Value, Value) { return Value(); }))}}));
  }

  /// An instance made by path with an empty record, or with the arguments a class cannot do
  /// without; null when the class cannot be made so.
  static Value made(const std::string& path) {
    rt::Registry& registry = rt::Registry::instance();
    std::vector<Value> args{rt::record({})};
    if (path == "containers.Hierarchy") {
      args = {rt::array({registry.createEnum("containers.ContainerMode", Sym("List"))})};
    } else if (path == "resources.Frames") {
      args = {rt::record({{"resources", Value(registry.create("resources.Resources", rt::Args()))}})};
    }
    try {
      return Value(registry.create(path, rt::Args(args.data(), args.size())));
    } catch (const rt::Error&) {
      return {};
    }
  }

  /// Makes the object, writes the member, uses the object, and resets the program.
  void runCase(const std::string& path, Sym member, const Written& w, const std::string& name) {
    nameCase(name + ": making the object");
    Value object = made(path);
    if (object.isNull()) return;
    use(name, "the write", [&] {
      try {
        rt::setField(object, member, w.make());
      } catch (const rt::Error& e) {
        // A value of the wrong kind, or null where the object cannot do without one, is refused
        // naming the class and the member; a setter's own answers say what they say.
        const std::string& text = e.text();
        if (text.rfind("Invalid cast", 0) == 0 || text.rfind("Missing iterator", 0) == 0 ||
            (std::strcmp(w.name, "null") == 0 && text.find("null") != std::string::npos)) {
          EXPECT_NE(text.find(path + "." + member.str()), std::string::npos)
              << name << ": the refusal \"" << text << "\" does not name the class and the member";
        }
        throw;
      }
    });
    useAsAnyCaller(object, name, *program_, true);
    // Each case starts afresh: what one left in the context or on the stage is gone.
    nameCase(name + ": resetting the program");
    program_->reset();
    prepareContext();
  }

  platform::test::TempFolder folder_;
  std::filesystem::path cwd_;
  test::EnvGuard env_;
  std::unique_ptr<test::Headless> program_;
};

TEST_P(MemberSweep, AnyValueIsTakenOrRefused) {
  const std::string& path = GetParam();
  test::TraceCapture quiet;
  Watchdog watchdog(std::chrono::seconds(120));
  const rt::ClassInfo& info = *rt::Registry::instance().findClass(path);
  if (made(path).isNull()) GTEST_SKIP() << path << " cannot be made with an empty record";
  for (Sym member : writable(info)) {
    for (const Written& w : kValues) {
      const std::string name = path + "." + member.str() + " = " + w.name;
      watchdog.tick();
      // A case that leaves objects alive every time it runs leaks them; the first run may fill
      // caches kept for the process.
      int64_t left = 0;
      for (int run = 0; run < 2; ++run) {
        const int64_t before = rt::Object::liveCount();
        runCase(path, member, w, name);
        left = rt::Object::liveCount() - before;
        if (left <= 0) break;
      }
      EXPECT_LE(left, 0) << name << ": " << left << " objects are never freed";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Registry, MemberSweep, testing::ValuesIn(sweptClasses()), caseLabel);

}  // namespace
}  // namespace orv
