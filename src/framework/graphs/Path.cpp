/*
 * Keeps a path in one of two forms: a given array of links, or an index into a shared list read
 * through a vocabulary. Whether `list_` is set decides which form the readers use.
 */
#include "framework/graphs/Path.h"

#include "framework/graphs/INode.h"
#include "framework/graphs/PathLink.h"
#include "runtime/Array.h"

namespace orv::graphs {

ORV_DEFINE_CLASS(Path, "graphs.Path") {
  c.property("links", &Path::links, &Path::setLinks).field("cost", &Path::cost);
  c.constructor([](rt::Args a) { return Ref<Object>(Path::fromLinks(rt::arg(a, 0))); });
}

Ref<Path> Path::fromLinks(const Value& links) {
  auto p = rt::make<Path>();
  p->links_ = links;
  double total = 0;
  if (auto* items = links.array()) {
    for (const Value& link : items->items()) {
      auto* l = link.as<PathLink>();
      // An entry that is no `PathLink`, or whose edge is no `IEdge`, adds nothing to the total.
      if (IEdge* e = l ? edgeOf(l->edge) : nullptr) total += e->cost();
    }
  }
  p->cost = total;
  return p;
}

Ref<Path> Path::indexed(std::shared_ptr<const PathList> list, uint32_t which,
                        std::shared_ptr<const Vocabulary> vocabulary) {
  auto p = rt::make<Path>();
  p->list_ = std::move(list);
  p->which_ = which;
  p->vocabulary_ = std::move(vocabulary);
  p->cost = p->record().cost;
  return p;
}

Value Path::links() const {
  if (!list_) return links_;
  const IndexedPath& r = record();
  auto out = rt::Array::make();
  out->items().reserve(r.length);
  for (uint32_t i = 0; i < r.length; ++i) {
    // Steps of all paths lie in one flat array: with first 3 and length 2, this reads steps 3 and
    // 4.
    const Step& s = list_->steps[r.first + i];
    out->push(Value(rt::make<PathLink>(vocabulary_->nodes[s.node], vocabulary_->edges[s.edge])));
  }
  return Value(out);
}

void Path::setLinks(const Value& links) {
  // Must be cleared, since the readers test `list_` first and would go on answering from the old
  // search result.
  list_.reset();
  vocabulary_.reset();
  links_ = links;
}

size_t Path::length() const {
  if (list_) return record().length;
  auto* items = links_.array();
  return items ? items->size() : 0;
}

Value Path::nodeAt(size_t i) const {
  if (list_) return vocabulary_->nodes[list_->steps[record().first + i].node];
  auto* items = links_.array();
  auto* l = items ? items->get(i).as<PathLink>() : nullptr;
  return l ? l->node : Value();
}

}  // namespace orv::graphs
