/*
 * Turns events into JSON lines held in memory. watch() hooks keys of an entity, and a hook that
 * fires passes its value to add(), which stamps the frame number and renders the value through
 * json(). text(), find() and save() read the lines back, and find() relies on the exact field
 * order and spacing that add() writes. stop() drops the hooks but keeps the lines.
 */
#include "playthrough/EventLog.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

#include "game/map/MapNode.h"
#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::playthrough {

namespace {

std::string quoted(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so UTF-8 bytes from 0x80 up do not compare below 0x20 and pass through unchanged.
  for (const unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Ten significant digits hide rounding noise: 0.1 + 0.2 is written as 0.3. JSON has no NaN or
// infinity, so these become null.
std::string number(double d) {
  if (!std::isfinite(d)) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", d);
  return buf;
}

/// What names an instance in the game: its uid or name, a node's index, else its class path.
std::string instanceName(const rt::Value& v) {
  if (auto* node = v.as<MapNode>()) return "node " + std::to_string(node->index);
  if (auto* e = v.as<Entity>()) {
    // The uid wins over the name; a value that is empty or no string falls through to the next
    // key, then to the class path.
    for (const char* key : {"uid", "name"}) {
      // Only members and data the entity holds: a strict entity without the key would throw.
      rt::Value named;
      try {
        named = e->lookup(rt::Sym(key));
      } catch (const rt::Error&) {
      }
      if (named.isString() && !named.str().empty()) return named.str();
    }
  }
  const rt::ClassInfo* info = v.object() ? v.object()->classInfo() : nullptr;
  return info ? info->path() : "object";
}

}  // namespace

EventLog::EventLog(std::function<int()> frame) : frame_(std::move(frame)) {}

EventLog::~EventLog() { stop(); }

void EventLog::watch(Entity& entity, const std::string& source, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    // The hook captures this, so it must be dropped before the log dies; the destructor does that
    // through stop().
    hooks_.push_back(entity.on(rt::Sym(key), rt::Value(rt::fn([this, source, key](rt::Value v) { add(source, key, v); }))));
  }
}

void EventLog::add(const std::string& source, const std::string& event, const rt::Value& value) {
  lines_.push_back("{\"frame\":" + std::to_string(frame_()) + ",\"source\":" + quoted(source) +
                   ",\"event\":" + quoted(event) + ",\"value\":" + json(value) + "}");
}

void EventLog::stop() {
  // Moved out first, so hooks_ is already empty while the drops run, and a repeated call finds
  // nothing to do.
  std::vector<closures::HookRef> hooks = std::move(hooks_);
  hooks_.clear();
  for (auto& h : hooks) {
    if (h) h->drop();
  }
}

std::string EventLog::text() const {
  std::string out;
  for (const std::string& l : lines_) out += l + "\n";
  return out;
}

std::vector<std::string> EventLog::find(const std::string& source, const std::string& event) const {
  // Quoted as in add(), so names match whole: "hit" does not find "hitPoints".
  const std::string tag = "\"source\":" + quoted(source) + ",\"event\":" + quoted(event) + ",";
  std::vector<std::string> out;
  for (const std::string& l : lines_) {
    if (l.find(tag) != std::string::npos) out.push_back(l);
  }
  return out;
}

void EventLog::save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary);
  out << text();
  // A stream that did not open stays failed through the write, so this one test covers that too.
  if (!out) throw rt::Error(rt::Value("Could not write the event log " + path));
}

std::string EventLog::json(const rt::Value& v) {
  if (v.isNull()) return "null";
  if (v.isBool()) return v.boolValue() ? "true" : "false";
  if (v.isInt()) return std::to_string(v.intValue());
  if (v.isNumber()) return number(v.floatValue());
  if (v.isPoint()) return "[" + number(v.pointValue().x) + "," + number(v.pointValue().y) + "]";
  if (v.isString()) return quoted(v.str());
  if (v.isListLike()) {
    std::string out = "[";
    bool first = true;
    rt::forEachItem(v, [&](const rt::Value& item) {
      out += (first ? "" : ",") + json(item);
      first = false;
    });
    return out + "]";
  }
  if (v.isTree()) {
    std::string out = "{";
    bool first = true;
    for (const auto& e : v.dict()->entries()) {
      out += (first ? "" : ",") + quoted(e.key.str()) + ":" + json(e.value);
      first = false;
    }
    return out + "}";
  }
  if (v.isFunction()) return quoted("function");
  if (v.isInstance()) return quoted(instanceName(v));
  // Any kind not handled above becomes a quoted string, which keeps the line valid JSON.
  return quoted(rt::toString(v));
}

}  // namespace orv::game::playthrough
