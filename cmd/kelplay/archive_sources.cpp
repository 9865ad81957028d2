#include "cmd/kelplay/archive_sources.h"

namespace kelplay {

// Archives open once their readers are in; until then every file source is refused.
base::Result<base::ViewPtr> openArchive(std::shared_ptr<const base::Bytes>) { return errNotArchive; }

base::Result<std::string> gameRoot(const base::ViewPtr&) { return errNoGame; }

}  // namespace kelplay
