#pragma once

#include <functional>

#include "runtime/Enum.h"
#include "runtime/Registry.h"

namespace orv {

class Entity;

using rt::Ref;
using rt::Value;

/// Conditions over keys: `On`(key), `Let`(key, name), `Threshold`(key, op, limit),
/// `Match`(key, pattern), `MatchKeys`(key1, key2), `Or`(conditions), `And`(conditions),
/// `Not`(condition), `Passive`(condition). The text form of a case is "WireIn." + its name.
class WireIn {
 public:
  enum class Case { On = 0, Let, Threshold, Match, MatchKeys, Or, And, Not, Passive };
  static const rt::EnumInfo& info();
  static Value On(Value key) { return info().make(0, {std::move(key)}); }
  static Value Let(Value key, Value name) { return info().make(1, {std::move(key), std::move(name)}); }
  static Value Threshold(Value key, Value op, Value limit) {
    return info().make(2, {std::move(key), std::move(op), std::move(limit)});
  }
  static Value Match(Value key, Value pattern) { return info().make(3, {std::move(key), std::move(pattern)}); }
  static Value MatchKeys(Value a, Value b) { return info().make(4, {std::move(a), std::move(b)}); }
  static Value Or(Value list) { return info().make(5, {std::move(list)}); }
  static Value And(Value list) { return info().make(6, {std::move(list)}); }
  static Value Not(Value c) { return info().make(7, {std::move(c)}); }
  static Value Passive(Value c) { return info().make(8, {std::move(c)}); }
};

/// A condition over keys (`on`) and the reaction that computes the value to write when it holds
/// (`pass`: a function of the argument record, the name of an input, or a constant).
class Wire : public rt::Object {
  ORV_CLASS(Wire, rt::Object)

 public:
  /// A null reaction becomes the input name "p0".
  Wire(Value condition, Value reaction)
      : pass(reaction.isNull() ? Value("p0") : std::move(reaction)), on(std::move(condition)) {}
  static Ref<Wire> make(Value on, Value pass = Value()) { return rt::make<Wire>(std::move(on), std::move(pass)); }

  /// A wire whose reaction negates input "p0".
  static Ref<Wire> not_(const Value& on);
  /// A wire whose reaction is the value `v` whatever its inputs.
  static Ref<Wire> value(const Value& on, const Value& v);
  /// Turns the short forms (a key name, a list of them) into a `WireIn`.
  static Value strictWireIn(const Value& spec);
  /// The keys a condition listens to, each with its argument name or null, in a new map.
  static Value wireInKeys(const Value& condition);
  /// Whether the condition holds; reads missing keys with `fetch` and records them in `known`.
  static bool evaluateWireIn(const Value& condition, const Value& known, const Value& fetch);
  /// Runs a reaction on an argument record.
  static Value react(const Value& pass, const Value& args);
  /// The `fetch` of `evaluateWireIn` that reads the keys of `entity` while it lives (null after);
  /// it holds the entity weakly.
  static Value fetchFrom(Entity* entity);
  /// The listener of `key`, one key of `condition`, for `entity`: on a new value, while the entity
  /// lives, evaluates the condition knowing that value and reading the other keys from the entity,
  /// and when it holds calls `then` with the entity (kept alive for the call) and the values known.
  static Value listenerFor(Entity* entity, const Value& condition, rt::Sym key,
                           std::function<void(Entity& holder, const Value& known)> then);

  Value pass;
  Value on;
};

}  // namespace orv
