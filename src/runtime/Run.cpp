#include "runtime/Run.h"

namespace orv::rt {

Run::~Run() {
  clear();
  if (installed_ == this) install(nullptr);
}

void Run::clear() {
  while (!order_.empty()) {
    const size_t index = order_.back();
    order_.pop_back();
    // Taken out of its slot first: a destructor that uses the value again makes a fresh one.
    std::unique_ptr<Slot> gone = std::move(slots_[index]);
    ++generation_;
    gone.reset();
  }
  ++generation_;
}

Run& Run::current() {
  if (installed_) return *installed_;
  // Never destroyed: values of the process's run may be used until the very end.
  static auto* process = new Run();
  return *process;
}

void Run::install(Run* run) {
  installed_ = run;
  ++generation_;
}

}  // namespace orv::rt
