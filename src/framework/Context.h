#pragma once

#include "Entity.h"

namespace orv::containers {
class Pool;
}

namespace orv {

/// The one global entity, the root of every "context." path. Created on first use in a run (see
/// `rt::Run`) with {context: null, strict: false}, so every key written to it is kept and can be read
/// back; the run's reset drops it.
class Context {
 public:
  Context() = delete;

  static Ref<Entity> get_bindings();
  /// A `Wire` is bound with the root's `wire`; any other value is written with `call`. Answers the value.
  static Value define(Sym path, const Value& value);
  static Value lookup(Sym path);
  /// The entity at the path, or null when it holds something else.
  static Ref<Entity> e(Sym path);
  /// The pool at the path, or null when it holds something else.
  static Ref<containers::Pool> p(Sym path);
  static void call(Sym path, const Value& value);
  static HookRef on(Sym path, const Value& handler, bool once = false);
  static void wire(Sym path, const Value& spec);
  /// Emits an event on the root's registry without writing a key; nothing happens before anyone listens.
  static void emit(Sym name, const Value& data);

  static const rt::ClassInfo& staticClass();
};

}  // namespace orv
