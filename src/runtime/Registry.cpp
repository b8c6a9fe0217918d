/*
 * Maps dotted paths to class and enumeration infos and creates values through them. The tables
 * hold bare pointers, so a registered info must outlive its use here. Creation looks up the path,
 * throws when it is unknown, and otherwise hands over to the info found; `defineStaticClass` fills
 * an info completely before adding it.
 */
#include "runtime/Registry.h"

#include <algorithm>
#include <memory>

#include "runtime/Error.h"

namespace orv::rt {

Registry& Registry::instance() {
  // Allocated once and left undeleted, so lookups made while other statics are being destroyed
  // still work.
  static auto* registry = new Registry();
  return *registry;
}

void Registry::add(const ClassInfo& info) {
  // `emplace` leaves a taken path as it was, so after the throw the first registration still
  // stands.
  if (!classes_.emplace(info.path(), &info).second) throw Error("Class " + info.path() + " is registered twice");
}

void Registry::add(const EnumInfo& info) {
  if (!enums_.emplace(info.path(), &info).second) throw Error("Enum " + info.path() + " is registered twice");
}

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
  // Hash map order is unspecified; sorting makes the list repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Registry::enumPaths() const {
  std::vector<std::string> out;
  out.reserve(enums_.size());
  for (const auto& [path, info] : enums_) out.push_back(path);
  std::sort(out.begin(), out.end());
  return out;
}

const ClassInfo& defineStaticClass(const char* path, const std::function<void(StaticsBuilder&)>& describe) {
  // The unique_ptr frees the info if `describe` or `add` throws; it is released only once
  // registration has succeeded.
  auto info = std::make_unique<ClassInfo>(path, nullptr);
  StaticsBuilder builder(*info);
  describe(builder);
  Registry::instance().add(*info);
  // Registered classes live as long as the process.
  return *info.release();
}

}  // namespace orv::rt
