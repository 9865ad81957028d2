/*
 * Answers a script dump request with an error, whatever its arguments.
 */
#include "cmd/kelplay/tools.h"

namespace kelplay {

base::Error dumpEventScripts(const std::string&, const std::string&, int) {
  return base::Error::New("--dump-script is not available yet");
}

}  // namespace kelplay
