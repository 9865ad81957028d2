#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/file_view.h"

namespace testkit {

// A view of fixed files, made once, with one of them replaced (or added): what the fuzz targets play on,
// so that nothing is copied but what is read.
class OverlayView final : public base::FileView {
 public:
  OverlayView(const base::FileView& plain, std::string name, base::Bytes bytes)
      : plain_(plain), name_(std::move(name)), bytes_(std::move(bytes)) {}

  base::Result<base::Bytes> ReadFile(std::string_view name) const override {
    if (name == name_) return bytes_;
    return plain_.ReadFile(name);
  }
  base::Result<base::FileInfo> Stat(std::string_view name) const override {
    if (name != name_) return plain_.Stat(name);
    base::FileInfo info;
    info.name = base::ViewBase(name);
    info.size = static_cast<std::int64_t>(bytes_.size());
    info.perm = 0444;
    return info;
  }
  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override {
    return plain_.ReadDir(name);
  }

 private:
  const base::FileView& plain_;
  std::string name_;
  base::Bytes bytes_;
};

}  // namespace testkit
