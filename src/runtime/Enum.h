#pragma once

#include <string>
#include <vector>

#include "runtime/Value.h"

namespace orv::rt {

class EnumInfo;

/// One value of a registered enumeration: a case and its arguments. Cases without arguments are
/// shared singletons, so they compare equal by identity.
class EnumValue final : public Object {
 public:
  [[nodiscard]] const EnumInfo& info() const { return info_; }
  [[nodiscard]] int index() const { return index_; }
  [[nodiscard]] Sym caseName() const;
  [[nodiscard]] const std::vector<Value>& args() const { return args_; }
  [[nodiscard]] const Value& arg(size_t i) const { return rt::arg(args_, i); }
  [[nodiscard]] std::string textForm() const override;

 private:
  friend class EnumInfo;
  EnumValue(const EnumInfo& info, int index, std::vector<Value> args)
      : Object(ObjKind::Enum), info_(info), index_(index), args_(std::move(args)) {}
  const EnumInfo& info_;
  int index_;
  std::vector<Value> args_;
};

/// A registered enumeration: its cases in index order, each with its argument count.
class EnumInfo {
 public:
  struct Case {
    Sym name;
    int arity;
  };

  EnumInfo(std::string path, std::vector<Case> cases);
  EnumInfo(const EnumInfo&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const std::vector<Case>& cases() const { return cases_; }
  /// Index of the case of that name, or -1.
  [[nodiscard]] int caseIndex(Sym name) const;

  /// The value of case `index`; `args` must match its argument count.
  [[nodiscard]] Value make(int index, std::vector<Value> args = {}) const;
  /// Creates a case by name: an unknown name throws "Invalid constructor", a wrong number of
  /// arguments "Invalid Arg Count".
  [[nodiscard]] Value create(Sym name, Args args) const;

  /// Text printed before the case name in the text form (for example "WireIn.").
  void setTextPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  /// When set, the text form is prefix + case name only, without the arguments.
  void setNameOnlyText(bool v) { nameOnly_ = v; }

 private:
  friend class EnumValue;
  std::string path_;
  std::vector<Case> cases_;
  std::vector<Ref<EnumValue>> singletons_;
  std::string prefix_;
  bool nameOnly_ = false;
};

}  // namespace orv::rt
