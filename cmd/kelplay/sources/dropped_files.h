#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/file_view.h"

namespace kelplay {

// The items dropped on the window at once, as a view whose top lists them by their last path element.
class droppedFiles final : public base::FileView {
 public:
  explicit droppedFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {}

  base::Result<base::Bytes> ReadFile(std::string_view name) const override;
  base::Result<base::FileInfo> Stat(std::string_view name) const override;
  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override;
  // The path of a top entry as the system gave it.
  base::Result<std::string> AbsolutePath(std::string_view name) const;

 private:
  // The dropped item the name starts with, and the rest of the name inside it ("." for the item).
  base::Result<std::pair<std::string, std::string>> locate(std::string_view op, std::string_view name) const;

  std::vector<std::string> paths_;
};

}  // namespace kelplay
