#pragma once

#include "framework/Entity.h"
#include "framework/containers/Collection.h"
#include "runtime/Value.h"

namespace orv::game {

using rt::Value;

class Worker;

/// A place a hero works at, as the hero reaches it when it arrives there or cannot: the job
/// controller of a map item (`mapItems::MapItem`) implements it, defined here so that the heroes
/// need nothing of the items' package.
class WorkSite {
 public:
  /// `hero` has arrived with `request` ({worker: the hero}). The site writes "interact" with the
  /// request through its item, so that whoever listens to it hears the arrival, and takes the hero
  /// itself as it is handed here.
  virtual void arrive(Worker& hero, const Value& request) = 0;
  /// `hero`, sent here for a job, found its road cut and stands free where it is: the job it took
  /// here goes back, refunded, so the site can be ordered again. Another hero's job, or one
  /// already finished, stays as it is.
  virtual void giveBack(const Worker& hero) = 0;

  /// The site `target` stands for: the value itself when it is one, else the first trait of that
  /// entity that is one; null for anything else.
  [[nodiscard]] static WorkSite* of(const Value& target) {
    if (auto* site = target.as<WorkSite>()) return site;
    auto* e = target.as<Entity>();
    if (!e || !e->traits()) return nullptr;
    WorkSite* found = nullptr;
    e->traits()->forEachItem([&found](const Value& trait) {
      if (!found) found = trait.as<WorkSite>();
    });
    return found;
  }

 protected:
  WorkSite() = default;
  WorkSite(const WorkSite&) = default;
  WorkSite& operator=(const WorkSite&) = default;
  ~WorkSite() = default;
};

}  // namespace orv::game
