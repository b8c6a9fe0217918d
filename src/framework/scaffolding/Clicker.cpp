/*
 * Keeps two tallies per run, one of creations and one of deletions, keyed by name, and turns them
 * into a text report. created and deleted both go through count, which finds its dictionary entry
 * by way of nameOf; stats only reads, and reset drops both dictionaries. A dictionary is null
 * until its first count and again after a reset, so stats tests for it before reading.
 */
#include "framework/scaffolding/Clicker.h"

#include "runtime/Dict.h"
#include "runtime/Reflect.h"
#include "runtime/Run.h"

namespace orv::scaffolding {

namespace {
/// The counts of one run.
struct Counts {
  rt::Ref<rt::Dict> created;
  rt::Ref<rt::Dict> deleted;
};

rt::RunLocal<Counts> theCounts;

rt::Ref<rt::Dict>& createdCounts() { return theCounts->created; }
rt::Ref<rt::Dict>& deletedCounts() { return theCounts->deleted; }

rt::Sym nameOf(const Value& obj) {
  if (obj.isString()) return obj.sym();
  if (const rt::ClassInfo* ci = rt::classOf(obj)) return rt::Sym(ci->path());
  // Values for which classOf finds nothing, null among them, share this one tally.
  return rt::Sym("null");
}

int count(rt::Ref<rt::Dict>& counts, const Value& obj) {
  if (!counts) counts = rt::Dict::makeHash();
  rt::Sym name = nameOf(obj);
  // A name not yet counted has to read as 0 here, so that its first count answers 1.
  int n = counts->get(name).intValue() + 1;
  counts->set(name, Value(n));
  return n;
}
}  // namespace

int Clicker::created(const Value& obj) { return count(createdCounts(), obj); }

int Clicker::deleted(const Value& obj) { return count(deletedCounts(), obj); }

std::string Clicker::stats(const Value& names) {
  std::vector<rt::Sym> list;
  if (names.isNull()) {
    if (createdCounts())
      for (const auto& e : createdCounts()->entries()) list.push_back(e.key);
    // Only names missing from the created counts are added, so a name found in both is listed and
    // summed once.
    if (deletedCounts())
      for (const auto& e : deletedCounts()->entries())
        if (!createdCounts() || !createdCounts()->exists(e.key)) list.push_back(e.key);
  } else {
    // Names given by the caller are not deduplicated: one passed twice gets two lines and counts
    // twice in the totals.
    rt::forEachItem(names, [&](const Value& n) { list.push_back(rt::Sym(toString(n))); });
  }
  std::string out;
  long long sumCreated = 0, sumDeleted = 0;
  for (rt::Sym name : list) {
    int c = createdCounts() ? createdCounts()->get(name).intValue() : 0;
    int d = deletedCounts() ? deletedCounts()->get(name).intValue() : 0;
    sumCreated += c;
    sumDeleted += d;
    out += " " + name.str() + " > " + std::to_string(c) + " - " + std::to_string(d) + " = " + std::to_string(c - d) +
           "\n";
  }
  out += "\n TOTAL >> " + std::to_string(sumCreated) + " - " + std::to_string(sumDeleted) + " = " +
         std::to_string(sumCreated - sumDeleted) + "\n";
  return out;
}

void Clicker::reset() {
  createdCounts() = nullptr;
  deletedCounts() = nullptr;
}

const rt::ClassInfo& Clicker::staticClass() {
  static const rt::ClassInfo& info = rt::defineStaticClass("scaffolding.Clicker", [](rt::StaticsBuilder& c) {
    c.staticMethod("created", [](Value o) { return Clicker::created(o); })
        .staticMethod("deleted", [](Value o) { return Clicker::deleted(o); })
        .staticMethod("stats", [](Value names) { return Clicker::stats(names); });
  });
  return info;
}

}  // namespace orv::scaffolding
