#pragma once

#include <memory>
#include <string>

#include "internal/base/file_view.h"
#include "internal/base/result.h"

namespace kelplay {

// The audio of one open work.
struct gameAudio {
  // Stops streaming.
  void close();
};

// The work's synthesiser with its sound effects, streamed to the process's audio output.
base::Result<std::unique_ptr<gameAudio>> openAudio(base::ViewPtr data, const std::string& bgmDir);

}  // namespace kelplay
