// Makes an object of a class the registry can make by path, then plays a script of writes by name
// and uses on it that the input's bytes choose: members written with values of every kind (the
// object's own members' values among them), members read, methods called, events emitted and
// listened to, paths followed, states asked for, frames played, the object dropped and let go.
// Every step either works or ends in a plain error; a crash, an overflowing stack or a hang is a
// fault.
//
// Leaks are the member sweep's to find (it counts what each case leaves alive): a script may tie
// an object into a cycle of its own values as any caller may.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/Context.h"
#include "framework/Entity.h"
#include "framework/program/Program.h"
#include "game/Package.h"
#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Trace.h"

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

using orv::Entity;
using orv::rt::Sym;
using orv::rt::Value;

/// The input, read a byte at a time; zeros once it runs out.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  [[nodiscard]] bool left() const { return at_ < size_; }
  uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  size_t pick(size_t n) { return n == 0 ? 0 : (static_cast<size_t>(next()) << 8 | next()) % n; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

struct World {
  std::unique_ptr<orv::Program> program;
  std::vector<std::string> classes;
};

/// A folder of the target's own, beside it: what a member written by name points at (a store told
/// to save to "x") and what the game's classes make per user land there. libFuzzer keeps its own
/// files where it was started, so each input alone runs inside it, and finds it empty.
const std::filesystem::path& ownFolder() {
  static const std::filesystem::path folder = [] {
    // One per process: libFuzzer's -jobs runs several side by side.
    std::filesystem::path f = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fuzz_members.work" /
                              std::to_string(::getpid());
    std::filesystem::remove_all(f);
    std::filesystem::create_directories(f);
    for (const char* name : {"HOME", "XDG_DATA_HOME", "APPDATA"}) ::setenv(name, f.c_str(), 1);
    return f;
  }();
  return folder;
}

class InOwnFolder {
 public:
  InOwnFolder() : back_(std::filesystem::current_path()) { std::filesystem::current_path(ownFolder()); }
  ~InOwnFolder() {
    std::error_code ignored;
    std::filesystem::current_path(back_, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(ownFolder(), ignored))
      std::filesystem::remove_all(entry, ignored);
  }
  InOwnFolder(const InOwnFolder&) = delete;
  InOwnFolder& operator=(const InOwnFolder&) = delete;

 private:
  std::filesystem::path back_;
};

World& world() {
  static World* w = [] {
    (void)ownFolder();
    orv::rt::setTraceSink([](std::string_view, int, std::string_view) {});
    auto* made = new World;
    made->program = std::make_unique<orv::Program>(orv::Program::Headless{.packages = {&orv::game::registerPackage}});
    for (const std::string& path : orv::rt::Registry::instance().classPaths()) {
      // The controller builds the whole game from the content folder: the sweep covers it as a class
      // made elsewhere.
      if (path == "tests.orvathil.Main") continue;
      if (const orv::rt::ClassInfo* info = orv::rt::Registry::instance().findClass(path); info && info->creatable())
        made->classes.push_back(path);
    }
    return made;
  }();
  return *w;
}

/// The members of the object's class that take writes, and those that can be read.
std::vector<Sym> membersOf(const Value& object, bool writable) {
  std::vector<Sym> out;
  if (const orv::rt::ClassInfo* info = orv::rt::classOf(object))
    for (const orv::rt::Member& m : info->members())
      if (m.kind != orv::rt::MemberKind::Method && (writable ? static_cast<bool>(m.set) : static_cast<bool>(m.get)))
        out.push_back(m.name);
  return out;
}

Value valueFrom(Bytes& in, const Value& object, int depth = 0) {
  switch (in.next() % 11) {
    case 0: return {};
    case 1: {
      // Small numbers mostly; now and then one at the ends of what a number can be.
      const uint8_t b = in.next();
      static const Value kEnds[] = {Value(std::numeric_limits<int>::max()), Value(std::numeric_limits<int>::min()),
                                    Value(std::nan("")), Value(std::numeric_limits<double>::infinity()), Value(-1e300)};
      return b >= 0xF0 ? kEnds[b % std::size(kEnds)] : Value(static_cast<int>(static_cast<int8_t>(b)));
    }
    case 2: return Value(static_cast<double>(static_cast<int8_t>(in.next())) / 7);
    case 3: return Value(in.next() % 2 == 0);
    case 4: return Value(std::string(1 + in.next() % 3, static_cast<char>('a' + in.next() % 26)));
    case 5: return Value(orv::rt::Point{static_cast<double>(in.next()), static_cast<double>(in.next())});
    case 6: {
      auto a = orv::rt::Array::make();
      if (depth < 3)
        for (int n = in.next() % 3; n > 0; --n) a->push(valueFrom(in, object, depth + 1));
      return Value(a);
    }
    case 7: {
      auto r = orv::rt::Dict::makeRecord();
      if (depth < 3)
        for (int n = in.next() % 3; n > 0; --n)
          r->set(Sym(std::string(1, 'a' + in.next() % 4)), valueFrom(in, object, depth + 1));
      return Value(r);
    }
    case 8: return Value(Entity::create());
    case 9: {
      // One of the object's own members' values.
      const std::vector<Sym> readable = membersOf(object, false);
      return readable.empty() ? Value() : orv::rt::getField(object, readable[in.pick(readable.size())]);
    }
    default: return Value(orv::rt::fn([](Value) {}));
  }
}

const char* const kKeys[] = {"state",        "pos",           "visible", "children", "traits", "probe",
                             "parent.probe", "context.probe", "m.a",     "frame",    "text",   "dimensions"};

void step(Bytes& in, Value& object) {
  Entity* entity = object.as<Entity>();
  const Sym key(kKeys[in.pick(std::size(kKeys))]);
  switch (in.next() % 11) {
    case 0: {
      const std::vector<Sym> members = membersOf(object, true);
      if (!members.empty()) orv::rt::setField(object, members[in.pick(members.size())], valueFrom(in, object));
      return;
    }
    case 1: {
      const std::vector<Sym> members = membersOf(object, true);
      if (!members.empty() && entity) entity->call(members[in.pick(members.size())], valueFrom(in, object));
      return;
    }
    case 2:
      for (Sym m : membersOf(object, false)) (void)orv::rt::getField(object, m);
      return;
    case 3:
      if (entity) entity->call(key, valueFrom(in, object));
      return;
    case 4:
      if (entity) entity->emit(key, valueFrom(in, object));
      return;
    case 5:
      if (entity) entity->on(key, Value(orv::rt::fn([](Value) {})), in.next() % 2 == 0);
      return;
    case 6:
      if (entity) (void)entity->lookup(key);
      return;
    case 7: world().program->frames(1 + in.next() % 2); return;
    case 8:
      if (entity) entity->drop();
      return;
    case 9: {
      // One of its methods, with an argument.
      std::vector<Sym> methods;
      if (const orv::rt::ClassInfo* info = orv::rt::classOf(object))
        for (const orv::rt::Member& m : info->members())
          if (m.kind == orv::rt::MemberKind::Method) methods.push_back(m.name);
      if (!methods.empty()) {
        const Value arg = valueFrom(in, object);
        (void)orv::rt::callField(object, methods[in.pick(methods.size())], orv::rt::Args(&arg, 1));
      }
      return;
    }
    default: object = Value(); return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  InOwnFolder inside;
  Bytes in(data, size);
  const std::string& path = w.classes[in.pick(w.classes.size())];
  Value object;
  try {
    Value params = orv::rt::record({});
    object = Value(orv::rt::Registry::instance().create(path, orv::rt::Args(&params, 1)));
  } catch (const orv::rt::Error&) {
    return 0;
  }
  for (int steps = 0; in.left() && steps < 64; ++steps) {
    try {
      step(in, object);
    } catch (const orv::rt::Error&) {
      // A plain error: the object refused, and goes on.
    }
  }
  try {
    object = Value();
    w.program->frames(1);
  } catch (const orv::rt::Error&) {
  }
  w.program->reset();
  return 0;
}
