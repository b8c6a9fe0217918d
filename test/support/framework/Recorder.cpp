/*
 * Notes each applied key before handing it to the base entity, so a write stays in the log even if
 * applying it throws.
 */
#include "support/framework/Recorder.h"

namespace orv::test {

ORV_DEFINE_CLASS(Recorder, "test.Recorder") {}

Ref<Recorder> Recorder::make(std::string name, std::vector<std::string>* lines) {
  // Name and list are attached only after the entity is built, so its setup writes never reach
  // `lines`, which must outlive the recorder.
  auto r = make<Recorder>();
  r->name_ = std::move(name);
  r->lines_ = lines;
  return r;
}

Value Recorder::applySingleKey(Sym key, const Value& value) {
  note(key.str(), value);
  return Entity::applySingleKey(key, value);
}

void Recorder::note(const std::string& key, const Value& value) {
  log.emplace_back(key, value);
  if (lines_) lines_->push_back(name_ + "." + key + "=" + toString(value));
}

std::vector<Value> Recorder::said(const std::string& key) const {
  std::vector<Value> out;
  for (const auto& [k, v] : log)
    if (k == key) out.push_back(v);
  return out;
}

Value Recorder::last(const std::string& key) const {
  auto all = said(key);
  return all.empty() ? Value() : all.back();
}

}  // namespace orv::test
