#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/closures/Async.h"
#include "framework/resources/Package.h"
#include "framework/resources/Resources.h"
#include "platform/TempFolder.h"
#include "platform/display/BitmapData.h"
#include "platform/io/Files.h"
#include "platform/display/Webp.h"
#include "runtime/Function.h"
#include "support/Headless.h"

namespace orv::resources::test {

/// A loader that counts the files it reads, by file name below its folder.
class CountingResources : public Resources {
 public:
  static Ref<CountingResources> make(const Value& params) {
    auto r = rt::make<CountingResources>();
    r->construct(params);
    return r;
  }
  int reads(const std::string& fileName) const {
    auto it = reads_.find(urlPrefix + fileName);
    return it == reads_.end() ? 0 : it->second;
  }

 protected:
  Value readFile(const std::string& path, bool text) override {
    ++reads_[path];
    return Resources::readFile(path, text);
  }

 private:
  std::map<std::string, int> reads_;
};

/// A headless program with the loading queue "loadingThread" and a content folder of its own.
class ResourcesTest : public orv::test::TimedTest {
 protected:
  void SetUp() override {
    TimedTest::SetUp();
    registerPackage();
    Context::define("loadingThread", Value(Entity::create<closures::Async>()));
  }

  /// The content folder with a trailing "/", as loaders take it in `urlPrefix`.
  [[nodiscard]] std::string prefix() const { return folder.path() + "/"; }

  void writeText(const std::string& name, const std::string& text) const {
    platform::Files::writeText(folder / name, text);
  }
  /// A lossless WebP picture of w × h filled with one colour.
  void writeWebp(const std::string& name, int w, int h, uint32_t argb = 0xFF336699) const {
    platform::BitmapData image(w, h, true, argb);
    platform::Files::writeBytes(folder / name, platform::Webp::encode(image, 90, true));
  }

  /// Runs the loading queue's batches (and a frame to spare on either side).
  void settle() { program->frames(6); }

  /// A callback that appends what it receives.
  static Value collect(std::vector<Value>& into) {
    return Value(rt::fn([&into](Value v) { into.push_back(v); }));
  }

  platform::test::TempFolder folder;
};

}  // namespace orv::resources::test
