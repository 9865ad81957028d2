#include "cmd/kelplay/tools.h"

namespace kelplay {

base::Error run(const std::string&, const std::string&, int) {
  return base::Error::New("the player is not available yet");
}

base::Error dumpEventScripts(const std::string&, const std::string&, int) {
  return base::Error::New("--dump-script is not available yet");
}

}  // namespace kelplay
