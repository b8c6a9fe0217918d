/*
 * Builds enumeration values and writes them as text. A case without arguments gets one value when
 * its EnumInfo is constructed, and make hands out that same value each time; a case with arguments
 * gets a new one per call. create only resolves the name and leaves the argument check to make.
 */
#include "runtime/Enum.h"

#include <memory>

#include "runtime/Error.h"
#include "runtime/Registry.h"

namespace orv::rt {

Sym EnumValue::caseName() const { return info_.cases()[static_cast<size_t>(index_)].name; }

std::string EnumValue::textForm() const {
  std::string out = info_.prefix_ + caseName().str();
  // No brackets without arguments; with 1 and 2 the text ends in "(1,2)".
  if (info_.nameOnly_ || args_.empty()) return out;
  out += "(";
  for (size_t i = 0; i < args_.size(); ++i) {
    if (i) out += ",";
    out += toString(args_[i]);
  }
  return out + ")";
}

EnumInfo::EnumInfo(std::string path, std::vector<Case> cases) : path_(std::move(path)), cases_(std::move(cases)) {
  // One place per case keeps positions equal to case indexes; cases with arguments leave theirs
  // empty.
  singletons_.resize(cases_.size());
  for (size_t i = 0; i < cases_.size(); ++i)
    if (cases_[i].arity == 0) singletons_[i] = Ref<EnumValue>(new EnumValue(*this, static_cast<int>(i), {}));
}

int EnumInfo::caseIndex(Sym name) const {
  for (size_t i = 0; i < cases_.size(); ++i)
    if (cases_[i].name == name) return static_cast<int>(i);
  return -1;
}

Value EnumInfo::make(int index, std::vector<Value> args) const {
  // The negative test comes first, because the cast would turn -1 into a huge index.
  if (index < 0 || static_cast<size_t>(index) >= cases_.size()) throw Error("Invalid constructor");
  const Case& c = cases_[static_cast<size_t>(index)];
  if (static_cast<int>(args.size()) != c.arity) throw Error("Invalid Arg Count");
  if (c.arity == 0) return Value(singletons_[static_cast<size_t>(index)]);
  return Value(Ref<EnumValue>(new EnumValue(*this, index, std::move(args))));
}

Value EnumInfo::create(Sym name, Args args) const {
  int i = caseIndex(name);
  if (i < 0) throw Error("Invalid constructor");
  return make(i, std::vector<Value>(args.begin(), args.end()));
}

const EnumInfo& defineEnum(std::string path, std::vector<EnumInfo::Case> cases) {
  auto info = std::make_unique<EnumInfo>(std::move(path), std::move(cases));
  // Ownership is released only after add returns, so an exception there still frees the info.
  Registry::instance().add(*info);
  // Registered enumerations live as long as the process.
  return *info.release();
}

}  // namespace orv::rt
