/*
 * Keeps class rules and enum paths in the order they were added and finds them by exact path with
 * a linear search. The allow methods append and return the whitelist, so calls can be chained, and
 * they accept a path that is already there.
 */
#include "platform/io/TypeWhitelist.h"

#include <algorithm>

namespace orv::platform {

TypeWhitelist& TypeWhitelist::allowClass(std::string path, std::vector<std::string> fields, Factory create) {
  // The empty last member is the custom reader; leaving it unset is what marks the class as one
  // read field by field.
  ClassRule rule{std::move(path), {}, std::move(create), {}};
  for (const auto& f : fields) rule.fields.emplace_back(f);
  classes_.push_back(std::move(rule));
  return *this;
}

TypeWhitelist& TypeWhitelist::allowCustomClass(std::string path, CustomReader read, Factory create) {
  classes_.push_back(ClassRule{std::move(path), {}, std::move(create), std::move(read)});
  return *this;
}

TypeWhitelist& TypeWhitelist::allowEnum(std::string path) {
  enums_.push_back(std::move(path));
  return *this;
}

const TypeWhitelist::ClassRule* TypeWhitelist::findClass(std::string_view path) const {
  // A later rule for the same path overrides an earlier one.
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it)
    if (it->path == path) return &*it;
  return nullptr;
}

bool TypeWhitelist::allowsEnum(std::string_view path) const {
  return std::find(enums_.begin(), enums_.end(), path) != enums_.end();
}

}  // namespace orv::platform
