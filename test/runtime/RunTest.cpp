#include "runtime/Run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::rt {
namespace {

std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

struct Counter {
  int n = 0;
};

/// Logs its own end; the second one uses the first while it goes.
struct First {
  ~First() { events().push_back("first"); }
};
struct Second {
  ~Second();
};

RunLocal<Counter> counter;
RunLocal<First> first;
RunLocal<Second> second;

Second::~Second() {
  events().push_back("second");
  (void)*first;
}

TEST(Run, EachRunHasItsOwnValuesAndKeepsThemWhileAnotherIsCurrent) {
  rt::Run a, b;
  rt::Run::install(&a);
  counter->n = 5;
  rt::Run::install(&b);
  EXPECT_EQ(counter->n, 0) << "a fresh value in the other run";
  counter->n = 7;
  rt::Run::install(&a);
  EXPECT_EQ(counter->n, 5);
  EXPECT_EQ(a.size(), 1u) << "going back finds the value, it does not make a second one";
  rt::Run::install(nullptr);
  EXPECT_NE(&rt::Run::current(), &a);
}

TEST(Run, ClearDestroysTheLastMadeFirstAndTheNextUseStartsAfresh) {
  rt::Run run;
  rt::Run::install(&run);
  counter->n = 3;
  (void)*first;
  (void)*second;
  events().clear();
  run.clear();
  // The second, made last, goes first; the first is still there when the second uses it.
  EXPECT_EQ(events(), (std::vector<std::string>{"second", "first"}));
  EXPECT_EQ(run.size(), 0u);
  EXPECT_EQ(counter->n, 0);

  // Made the other way round, the second uses the first after it went: a fresh one is made, and
  // goes as well.
  (void)*second;
  (void)*first;
  events().clear();
  run.clear();
  EXPECT_EQ(events(), (std::vector<std::string>{"first", "second", "first"}));
  EXPECT_EQ(run.size(), 0u);
  rt::Run::install(nullptr);
}

TEST(Run, ARunThatGoesWhileInstalledHandsBackToTheProcesssOwn) {
  rt::Run& process = rt::Run::current();
  {
    rt::Run run;
    rt::Run::install(&run);
    counter->n = 9;
  }
  EXPECT_EQ(&rt::Run::current(), &process);
  EXPECT_NE(counter->n, 9);
}

}  // namespace
}  // namespace orv::rt
