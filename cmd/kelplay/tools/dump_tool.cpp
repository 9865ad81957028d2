#include "cmd/kelplay/sources/work_sources.h"
#include "cmd/kelplay/tools/tools.h"
#include "internal/base/files.h"
#include "internal/classic/script_dump.h"
#include "internal/classic/work_files.h"
#include "internal/kelmo/script_dump.h"

namespace kelplay {

base::Status dumpEventScripts(const std::string& source, const std::string& output, std::int64_t mapID) {
  if (source.empty()) return base::Error::New("--dump-script requires a game directory");
  base::FileOps& ops = base::CurrentFileOps();
  // Exclusive, so that an existing file is never touched, not even by a check that races its creation.
  auto fd = ops.CreateExclusive(output, 0666);
  if (!fd) return fd.error();

  // Archives are not opened here: whatever source names is taken as a folder.
  base::ViewPtr data = NewDosFiles(base::NewDirView(source));
  auto sink = [&ops, file = *fd](base::ByteView bytes) { return ops.Write(file, bytes); };
  base::Status dumped = classic::Detect(*data) ? classic::WriteEventScripts(sink, *data, mapID)
                                               : kelmo::WriteEventScripts(sink, *data, mapID);
  base::Status closed = ops.Close(*fd);

  base::Error failed = base::Join({dumped.error(), closed.error()});
  if (failed.ok()) return base::Error();
  // A failed dump leaves no partial file behind.
  base::Status removed = ops.Remove(output);
  if (removed.ok()) return failed;
  return base::Join({failed, removed.error()});
}

}  // namespace kelplay
