#pragma once

#include "runtime/Enum.h"
#include "runtime/Value.h"

namespace orv {

using rt::Value;

/// A step of a timed script, a value of the enumeration "RTAction":
///
/// | case | arguments | step |
/// |---|---|---|
/// | `Twn` | key, tween | writes the tween to the key (null: "tween"); goes on when its animation completes |
/// | `Apply` | data | applies the data; goes on at once |
/// | `Switch` | condition, ifTrue, ifFalse | runs one of two actions (null: none), then goes on |
/// | `Do` | action | calls a function, or each function of an iterable, with the entity; goes on at once |
/// | `Repeat` | count | starts the script again count more times; 0 or less: forever |
/// | `Play` | clip name, play mode | writes a `display.PlayMode` to the clip's "frame"; a `Frames` mode with a running tween goes on when it completes |
/// | `Stop` | | ends the script |
///
/// A `Switch` condition is a function of the entity, a `WireIn` condition, or a key name that holds
/// when its value is neither null nor 0 as a number.
class RTAction {
 public:
  enum class Case { Twn = 0, Apply, Switch, Do, Repeat, Play, Stop };

  RTAction() = delete;

  /// The enumeration, registered by the path "RTAction".
  static const rt::EnumInfo& info();

  static Value Twn(Value key, Value tween);
  static Value Apply(Value data);
  static Value Switch(Value condition, Value ifTrue, Value ifFalse);
  static Value Do(Value action);
  static Value Repeat(Value count);
  static Value Play(Value clip, Value mode);
  static Value Stop();

  [[nodiscard]] static bool is(const Value& v);

  /// Compiles actions into a script value: a function of one argument, the entity. The first call
  /// binds the script to its entity (held weakly) and every later call runs on that entity, so each
  /// entity needs its own script value. Steps that go on at once run within the call; a waiting step
  /// returns and the script continues from the animation's completion. `Repeat` counters count down
  /// once for the script's whole life.
  ///
  /// Throws "Empty script" for no actions and "Not an RTAction" for any other item. A script that
  /// loops forever without waiting for an animation makes one pass per frame, so it cannot hang.
  static Value chain(const Value& actions);
  /// A script keeps the tweens it rebuilt for its steps while something may still wait on it;
  /// this lets go of those of every script nothing waits on any more. The animation trait calls it
  /// when it lets go of its animations; a script that starts keeping calls it too.
  static void letGoOfIdle();
};

}  // namespace orv
