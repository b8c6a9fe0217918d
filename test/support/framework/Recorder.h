#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/Entity.h"

namespace orv::test {

/// A stand-in entity that takes any key and remembers every write, in order: in its own `log`, and
/// when made with a name, as "name.key=value" lines in a list it shares with other recorders (so a
/// test sees the order of writes across them).
class Recorder : public Entity {
  ORV_CLASS(Recorder, Entity)

 public:
  /// A recorder (or one of a subclass) that applies `data` first, without recording it.
  template <class T = Recorder>
  static Ref<T> make(const Value& data = Value()) {
    auto r = Entity::create<T>(rt::record({{"strict", false}}));
    if (!data.isNull()) r->apply(data);
    r->log.clear();
    return r;
  }
  /// A recorder that also writes its plain writes to `lines`.
  static Ref<Recorder> make(std::string name, std::vector<std::string>* lines);

  Value applySingleKey(Sym key, const Value& value) override;

  /// The values written to `key`, in order.
  [[nodiscard]] std::vector<Value> said(const std::string& key) const;
  /// The last value written to `key` (null when never written).
  [[nodiscard]] Value last(const std::string& key) const;

  std::vector<std::pair<std::string, Value>> log;

 protected:
  /// A subclass's own calls go into the log too.
  void note(const std::string& key, const Value& value);

 private:
  std::string name_;
  std::vector<std::string>* lines_ = nullptr;
};

}  // namespace orv::test
