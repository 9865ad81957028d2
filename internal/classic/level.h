#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"
#include "internal/classic/state.h"

namespace classic {

inline constexpr std::uint8_t pageMark = 0xFF;
inline constexpr int headerBytes = 8;
inline constexpr int eventPageSize = 10;
inline constexpr int pageCount = 4;

using pageHeader = std::array<std::uint8_t, headerBytes>;

// Where each of an event's four page records starts, and where the next event starts.
struct event {
  std::array<std::size_t, pageCount> pages{};
  std::size_t end = 0;
};

// An event's bytes on their own, with its page offsets made relative to them.
struct eventRecord {
  base::Bytes bytes;
  std::array<std::size_t, pageCount> pages{};

  std::array<pageHeader, pageCount> headers() const;
};

// One map bank's event file. data is kept as read: the field writes event cells and doors back into it.
struct level {
  base::Bytes data;
  std::vector<event> events;

  // The eight header bytes of a page (record bytes 2 to 9).
  pageHeader header(std::size_t entry, int page) const;
  std::array<pageHeader, pageCount> headers(std::size_t entry) const;
  // The event's world screen, from its page 0.
  int screen(std::size_t entry) const;
  eventRecord record(std::size_t entry) const;
};

// Reads "IVENT%02d.DAT".
base::Result<level> loadLevel(const base::FileView& data, int number);
// The same reading over bytes already read; name goes into the messages.
base::Result<level> parseLevel(base::Bytes bytes, std::string_view name);

// The page in force, 0 to 3, from the headers of an event's four pages.
int selectPage(const std::array<pageHeader, pageCount>& headers, const State& state);

}  // namespace classic
