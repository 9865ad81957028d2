#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/file_view.h"

namespace testkit {

// A view over another that counts the reads of each file, for tests of what is read once.
class CountingView final : public base::FileView {
 public:
  explicit CountingView(base::ViewPtr inner) : inner_(std::move(inner)) {}
  base::Result<base::Bytes> ReadFile(std::string_view name) const override {
    ++reads[std::string(name)];
    return inner_->ReadFile(name);
  }
  base::Result<base::FileInfo> Stat(std::string_view name) const override { return inner_->Stat(name); }
  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override {
    return inner_->ReadDir(name);
  }
  mutable std::map<std::string, int> reads;

 private:
  base::ViewPtr inner_;
};

}  // namespace testkit
