/*
 * Opens a work's files, hashes them and writes the hash and readable name as one line; a failure
 * to open or hash returns before anything reaches the stream.
 */
#include <fmt/format.h>

#include "cmd/kelplay/shell/open_work.h"
#include "cmd/kelplay/sources/work_sources.h"
#include "cmd/kelplay/tools/tools.h"
#include "internal/classic/work_hash.h"

namespace kelplay {

base::Status printWorkHash(std::ostream& out, const std::string& source) {
  auto files = openGameFiles(source);
  if (!files) return files.error();
  auto hash = classic::WorkHash(files->files.get());
  if (!hash)
    return base::WithMessage(hash.error(), fmt::format("{}: {} (only the first Kelmora works have a hash)",
                                                       readableName(source), hash.error().Message()));
  out << *hash << "  " << readableName(workName(source)) << '\n';
  // Flushing first lets a failed buffered write show in the stream state tested next.
  out.flush();
  if (!out) return base::Error::New("write: cannot write the hash line");
  return base::Error();
}

}  // namespace kelplay
