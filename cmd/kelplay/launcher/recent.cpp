/*
 * Keeps the list of recent works in a text file, one path a line with the newest first.
 * rememberRecent is the whole round: readRecent parses the file, addRecent builds the new order in
 * memory and saveRecent writes it back. sameWork decides throughout what counts as a repeat.
 */
#include "cmd/kelplay/launcher/recent.h"

#include "cmd/kelplay/settings/settings_folders.h"
#include "cmd/kelplay/sources/paths.h"
#include "internal/base/files.h"
#include "internal/base/fold.h"
#include "internal/base/utf8.h"

namespace kelplay {

std::string recentFilePath() {
  std::string dir = userSettingsDir();
  return dir.empty() ? "" : base::JoinPath(dir, "recent.txt");
}

bool sameWork(const std::string& a, const std::string& b) {
  return base::EqualFold(cleanPath(a), cleanPath(b));
}

namespace {

// No byte of a character beyond ASCII matches, so trimming cannot cut into one.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool listed(const std::vector<std::string>& list, const std::string& path) {
  for (const std::string& p : list)
    if (sameWork(p, path)) return true;
  return false;
}

}  // namespace

bool fitsRecentList(const std::string& path) {
  // The reader splits at line feeds and trims each line, so a path with either would come back as
  // another path.
  return !path.empty() && path.find('\n') == std::string::npos && trimmed(path) == path &&
         base::ValidUTF8(path);
}

std::vector<std::string> loadRecent(const std::string& path, std::ostream& errors) {
  // Here an unreadable list looks like an empty one; code that writes the list back needs
  // readRecent to tell them apart.
  return readRecent(path, errors).value_or(std::vector<std::string>{});
}

std::optional<std::vector<std::string>> readRecent(const std::string& path, std::ostream& errors) {
  std::vector<std::string> list;
  if (path.empty()) return list;
  auto data = base::CurrentFileOps().Read(path, maxRecentFileSize);
  if (!data) {
    if (base::Is(data.error(), base::ErrNotExist)) return list;
    errors << data.error().Message() << '\n';
    // A file larger than any list of ours holds none to keep; one that could not be opened may.
    if (base::Is(data.error(), base::ErrTooLarge)) return list;
    return std::nullopt;
  }
  std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
  while (!text.empty() && list.size() < maxRecentWorks) {
    std::size_t end = text.find('\n');
    std::string line = trimmed(text.substr(0, end));
    // A last line without a line feed is still read: find gives npos, and the whole rest is taken.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Blank lines and repeats do not count towards the 30; of two spellings the first is kept.
    if (line.empty() || listed(list, line)) continue;
    list.push_back(cleanPath(line));
  }
  return list;
}

std::vector<std::string> addRecent(const std::vector<std::string>& list, const std::string& source) {
  // The cleaned form is tested because that is what gets stored.
  if (!fitsRecentList(cleanPath(source))) return list;
  std::vector<std::string> out{cleanPath(source)};
  for (const std::string& p : list) {
    // Putting a listed work on top again keeps all 30, while a new one pushes out the last.
    if (out.size() >= maxRecentWorks) break;
    if (!sameWork(p, source)) out.push_back(p);
  }
  return out;
}

void rememberRecent(const std::string& path, const std::string& source, std::ostream& errors) {
  // When readRecent gives nothing, it has already printed why.
  if (auto list = readRecent(path, errors)) saveRecent(path, addRecent(*list, source), errors);
}

void saveRecent(const std::string& path, const std::vector<std::string>& list, std::ostream& errors) {
  if (path.empty()) return;
  std::string text;
  for (const std::string& p : list) text += p + '\n';
  base::ByteView bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (base::Status st = base::ReplaceFile(dirName(path), baseName(path), bytes, "recent", 0644); !st.ok())
    errors << st.error().Message() << '\n';
}

}  // namespace kelplay
