#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelplay {

inline constexpr int maxRecentWorks = 30;
// Thirty paths take a few kilobytes; a larger file is not ours.
inline constexpr std::int64_t maxRecentFileSize = 1 << 20;

// "recent.txt" in the user settings folder; empty when that folder is unknown.
std::string recentFilePath();
// The recent works, newest first, cleaned and without repeats; a missing file is an empty list, any other
// failure is printed and is one too.
std::vector<std::string> loadRecent(const std::string& path, std::ostream& errors);
// As loadRecent, but none when the file is there and could not be opened or read (printed as loadRecent
// does); a file refused for its size is an empty list.
std::optional<std::vector<std::string>> readRecent(const std::string& path, std::ostream& errors);
// Whether the path reads back from the file as itself: one line, no white space at its ends, UTF-8.
bool fitsRecentList(const std::string& path);
// The source first, then the others that name another work, at most maxRecentWorks; the list unchanged
// for a source that does not fit the file.
std::vector<std::string> addRecent(const std::vector<std::string>& list, const std::string& source);
// Replaces the file (base::ReplaceFile, so a failed write keeps the old list), making its folder first;
// each failure prints one line.
void saveRecent(const std::string& path, const std::vector<std::string>& list, std::ostream& errors);
// Puts source at the top of the file's list. A list that could not be opened or read is left as it is:
// writing the one new entry over it would lose all the others. One refused for its size is replaced.
void rememberRecent(const std::string& path, const std::string& source, std::ostream& errors);
// Both cleaned, the paths are equal ignoring letter case, on every platform.
bool sameWork(const std::string& a, const std::string& b);

}  // namespace kelplay
