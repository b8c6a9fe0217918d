#include "runtime/Registry.h"

#include <algorithm>

#include "runtime/Error.h"

namespace orv::rt {

Registry& Registry::instance() {
  static auto* registry = new Registry();
  return *registry;
}

void Registry::add(const ClassInfo& info) { classes_[info.path()] = &info; }

void Registry::add(const EnumInfo& info) { enums_[info.path()] = &info; }

const ClassInfo* Registry::findClass(std::string_view path) const {
  auto it = classes_.find(std::string(path));
  return it == classes_.end() ? nullptr : it->second;
}

const EnumInfo* Registry::findEnum(std::string_view path) const {
  auto it = enums_.find(std::string(path));
  return it == enums_.end() ? nullptr : it->second;
}

Ref<Object> Registry::create(std::string_view path, Args args) const {
  const ClassInfo* info = findClass(path);
  if (!info) throw Error("No such class: " + std::string(path));
  return info->create(args);
}

Value Registry::createEnum(std::string_view path, Sym caseName, Args args) const {
  const EnumInfo* info = findEnum(path);
  if (!info) throw Error("No such enum: " + std::string(path));
  return info->create(caseName, args);
}

std::vector<std::string> Registry::classPaths() const {
  std::vector<std::string> out;
  out.reserve(classes_.size());
  for (const auto& [path, info] : classes_) out.push_back(path);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace orv::rt
