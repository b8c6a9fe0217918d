/*
 * Builds and reads guard verdicts as values of one registered enumeration, relying on the case
 * index agreeing between the table, the makers and the readers.
 */
#include "GResult.h"

#include "runtime/Error.h"
#include "runtime/Registry.h"

namespace orv {

const rt::EnumInfo& GResult::info() {
  // Each number is the case's argument count, not its index; the index is the position, which
  // `caseOf` casts straight to `Case`.
  static const rt::EnumInfo& e = rt::defineEnum("GResult", {{"Valid", 0}, {"Constrained", 2}, {"Invalid", 1}});
  return e;
}

const Value& GResult::Valid() {
  static const Value v = info().make(0);
  return v;
}

Value GResult::Constrained(Value value, Value reason) { return info().make(1, {std::move(value), std::move(reason)}); }

Value GResult::Invalid(Value reason) { return info().make(2, {std::move(reason)}); }

GResult::Case GResult::caseOf(const Value& verdict) {
  if (verdict.isNull()) return Case::Valid;
  rt::EnumValue* e = verdict.enumValue();
  if (!e || &e->info() != &info()) throw rt::Error("Guard must answer a GResult");
  return static_cast<Case>(e->index());
}

const Value& GResult::value(const Value& verdict) {
  // Callers get a reference, so the null answer must outlive the call.
  static const Value null{};
  rt::EnumValue* e = verdict.enumValue();
  return e && e->index() == 1 ? e->arg(0) : null;
}

Value GResult::reason(const Value& verdict) {
  rt::EnumValue* e = verdict.enumValue();
  if (!e) return {};
  if (e->index() == 1) return e->arg(1);
  if (e->index() == 2) return e->arg(0);
  return {};
}

}  // namespace orv
