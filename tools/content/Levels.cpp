#include "Levels.h"

#include <stdexcept>

#include "JsonWriter.h"
#include "game/LevelDocument.h"

namespace orv::tools::content {

namespace {

struct Node {
  int x, y;
};

struct Edge {
  int a, b;
};

struct Item {
  const char* kind;
  int x, y;
  int binding;
  int owned = -1;  // none
  const char* uid = nullptr;
};

struct Task {
  const char* task;
  const char* item;
  int count;
  int order;
};

struct Level {
  const char* name;
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  std::vector<Item> items;
  std::vector<Task> tasks;
  const char* workers;
  int basicTime;
  int bonusTime;
};

/// The first level: three items on a short branching road. The first pile owns the crossing, so
/// the second pile and the logger wait until it is cleared; the two piles yield the logger's four
/// materials, and its repair is the level's goal.
Level firstLevel() {
  return {"levelO0",
          {{150, 650}, {350, 550}, {550, 450}, {750, 350}, {350, 350}},
          {{0, 1}, {1, 2}, {2, 3}, {1, 4}},
          {{"camp", 150, 650, 0},
           {"pile", 350, 530, 1, 1, "pile1"},
           {"pile", 350, 330, 4, -1, "pile2"},
           {"logger", 750, 330, 3, -1, "logger1"}},
          {{"repair", "logger", 1, 0}},
          R"("Dirivo", "Deradi", "Zevuz")",
          240,
          60};
}

std::vector<Level> levels() { return {firstLevel()}; }

std::string render(const Level& level) {
  JsonWriter w(true);
  w.beginObject();
  w.key("graph").beginObject();
  w.key("nodes").beginArray();
  for (size_t i = 0; i < level.nodes.size(); ++i) {
    w.beginObject().key("index").value(static_cast<int>(i));
    w.key("pos").beginArray().value(level.nodes[i].x).value(level.nodes[i].y).endArray();
    w.endObject();
  }
  w.endArray();
  w.key("edges").beginArray();
  for (const Edge& e : level.edges) w.beginArray().value(e.a).value(e.b).endArray();
  w.endArray();
  w.endObject();

  w.key("items").beginArray();
  for (const Item& it : level.items) {
    w.beginObject().key("item").value(it.kind);
    w.key("fPos").beginArray().value(it.x).value(it.y).endArray();
    w.key("binding").value(it.binding);
    if (it.owned >= 0) w.key("owned").value(it.owned);
    if (it.uid) w.key("uid").value(it.uid);
    w.endObject();
  }
  w.endArray();

  w.key("tasks").beginArray();
  for (const Task& t : level.tasks) {
    w.beginObject().key("task").value(t.task).key("item").value(t.item).key("count").value(t.count);
    w.key("order").value(t.order).key("icon").value(t.item).endObject();
  }
  w.endArray();

  w.key("properties").beginObject();
  w.key("workers").value(level.workers);
  w.key("loadBack").value(false);
  w.key("basicTime").value(level.basicTime);
  w.key("bonusTime").value(level.bonusTime);
  w.key("completionDelay").value(0);
  w.endObject();
  w.endObject();
  return w.text() + "\n";
}

}  // namespace

std::vector<std::string> Levels::names() {
  std::vector<std::string> out;
  for (const Level& l : levels()) out.emplace_back(l.name);
  return out;
}

std::string Levels::text(const std::string& name) {
  for (const Level& l : levels()) {
    if (name == l.name) return render(l);
  }
  throw std::runtime_error("no level is called " + name);
}

void Levels::write(Output& out) {
  for (const Level& l : levels()) {
    const std::string text = render(l);
    (void)game::LevelDocument::parse(text, l.name);
    out.write("maps/" + std::string(l.name) + ".json", text);
  }
}

}  // namespace orv::tools::content
