#pragma once

#include <string>

namespace orv::test {

/// The text of a level file made by hand: a camp bound to node 0 (items[0]), then nodes numbered
/// from 0, edges, piles, goals and the level's wirings.
struct MadeLevel {
  std::string nodes, edges, items = R"({"item":"camp","fPos":[0,0],"binding":0})", tasks, wirings;
  int count = 0;

  /// A new node ten pixels along for each before it, its index.
  int node() { return node(count * 10.0); }
  /// A new node `x` pixels along, its index.
  int node(double x) {
    nodes += (count ? "," : "") + ("{\"index\":" + std::to_string(count) + ",\"pos\":[" + std::to_string(x) + ",0]}");
    return count++;
  }
  void edge(int a, int b) { edges += (edges.empty() ? "" : ",") + ("[" + std::to_string(a) + "," + std::to_string(b) + "]"); }
  /// A pile bound to `binding` (a node index or a JSON list of them; none when empty), with `more`
  /// members of its entry (JSON, each after a comma).
  void item(const std::string& binding, const std::string& more = "") {
    items += R"(,{"item":"pile","fPos":[0,0])" + (binding.empty() ? "" : ",\"binding\":" + binding) + more + "}";
  }
  /// `diamonds` diamonds from a new node (2^diamonds ways through), then `tail` nodes in a line;
  /// answers the tail as a JSON list.
  std::string diamondsAndTail(int diamonds, int tail) {
    int at = node();
    for (int d = 0; d < diamonds; ++d) {
      const int top = node(), bottom = node(), next = node();
      edge(at, top), edge(at, bottom), edge(top, next), edge(bottom, next);
      at = next;
    }
    std::string list;
    for (int i = 0; i < tail; ++i) {
      const int n = node();
      edge(at, n);
      at = n;
      list += (i ? "," : "") + std::to_string(n);
    }
    return "[" + list + "]";
  }
  [[nodiscard]] std::string text() const {
    std::string quoted;
    for (char c : wirings) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return R"({"graph":{"nodes":[)" + nodes + R"(],"edges":[)" + edges + R"(]},"items":[)" + items + R"(],"tasks":[)" +
           tasks + R"(],"properties":{"wirings":")" + quoted + R"("}})";
  }
};

}  // namespace orv::test
