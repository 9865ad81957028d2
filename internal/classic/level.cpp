/*
 * Reads an event file into offsets over its bytes and picks which page of an event is in force. An
 * event is four pages, each a mark of two FF bytes, eight header bytes and a script; two marks in
 * a row where an event would start end the table. parseLevel checks this layout once, and the
 * header and record readers rely on its offsets without checking again. selectPage works on
 * headers alone, so it serves a level and a copied eventRecord alike.
 */
#include "internal/classic/level.h"

#include <algorithm>

#include <fmt/format.h>

namespace classic {

namespace {

// False when fewer than two bytes are left, so callers may ask about an offset at or past the end.
bool markAt(const base::Bytes& d, std::size_t at) {
  return at + 1 < d.size() && d[at] == pageMark && d[at + 1] == pageMark;
}

// Needs ten bytes from page on, which parseLevel has made sure of for the offsets it stores.
pageHeader headerAt(const base::Bytes& d, std::size_t page) {
  pageHeader h{};
  std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(page + 2), headerBytes, h.begin());
  return h;
}

}  // namespace

base::Result<level> parseLevel(base::Bytes bytes, std::string_view name) {
  level lv;
  lv.data = std::move(bytes);
  const base::Bytes& d = lv.data;
  std::size_t at = 0;
  for (;;) {
    if (d.size() - at < 4) return base::Error::New(fmt::format("{}: missing event table terminator", name));
    if (!markAt(d, at)) return base::Error::New(fmt::format("{}: invalid record at {:04x}", name, at));
    // Asked at the start of an event only: a first page whose header begins with FF FF would read
    // as the end, while later pages may begin so. Bytes after the terminator stay in data unread.
    if (markAt(d, at + 2)) return lv;
    event ev;
    for (int p = 0; p < pageCount; ++p) {
      ev.pages[static_cast<std::size_t>(p)] = at;
      if (d.size() - at < static_cast<std::size_t>(eventPageSize))
        return base::Error::New(fmt::format("{}: truncated page at {:04x}", name, at));
      // The search starts behind the header, so FF FF among the header bytes does not end the
      // page. A page without script is ten bytes long.
      std::size_t next = at + eventPageSize;
      while (next + 1 < d.size() && !markAt(d, next)) ++next;
      if (!markAt(d, next))
        return base::Error::New(fmt::format("{}: missing end of page at {:04x}", name, at));
      // The mark that ends a page is also the start of the next one. Four pages without script
      // start at 0, 10, 20 and 30, and the event ends at 40.
      at = next;
    }
    ev.end = at;
    lv.events.push_back(ev);
  }
}

base::Result<level> loadLevel(const base::FileView& data, int number) {
  std::string name = fmt::format("IVENT{:02d}.DAT", number);
  BASE_ASSIGN_OR_RETURN(auto bytes, data.ReadFile(name));
  return parseLevel(std::move(bytes), name);
}

pageHeader level::header(std::size_t entry, int page) const {
  return headerAt(data, events[entry].pages[static_cast<std::size_t>(page)]);
}

std::array<pageHeader, pageCount> level::headers(std::size_t entry) const {
  std::array<pageHeader, pageCount> out;
  for (int p = 0; p < pageCount; ++p) out[static_cast<std::size_t>(p)] = header(entry, p);
  return out;
}

int level::screen(std::size_t entry) const { return base::U16(data, events[entry].pages[0] + 2); }

eventRecord level::record(std::size_t entry) const {
  const event& ev = events[entry];
  std::size_t from = ev.pages[0];
  // Two bytes past the event are copied as well, so that its last page keeps the mark that closes
  // it.
  std::size_t to = std::min(ev.end + 2, data.size());
  eventRecord rec;
  rec.bytes.assign(data.begin() + static_cast<std::ptrdiff_t>(from),
                   data.begin() + static_cast<std::ptrdiff_t>(to));
  for (int p = 0; p < pageCount; ++p)
    rec.pages[static_cast<std::size_t>(p)] = ev.pages[static_cast<std::size_t>(p)] - from;
  return rec;
}

std::array<pageHeader, pageCount> eventRecord::headers() const {
  std::array<pageHeader, pageCount> out;
  for (int p = 0; p < pageCount; ++p)
    out[static_cast<std::size_t>(p)] = headerAt(bytes, pages[static_cast<std::size_t>(p)]);
  return out;
}

// Tries pages 3 to 1 and takes the first whose conditions all hold, so a higher page wins. A page
// without conditions is passed over, and page 0 is what remains when none fits.
int selectPage(const std::array<pageHeader, pageCount>& headers, const State& state) {
  std::uint8_t mask = 0;
  // One bit for each member in the party: members 0 and 1 give 0b011. Empty places fail the range
  // test and set nothing.
  for (auto n : state.Party)
    if (n < memberCount) mask = static_cast<std::uint8_t>(mask | (1 << n));
  for (int page = pageCount - 1; page >= 1; --page) {
    const pageHeader& h = headers[static_cast<std::size_t>(page)];
    // Read as a signed number, so FB FF is -5. Amounts from 10,000 up mean that the page has no
    // gold condition.
    int gold = static_cast<std::int16_t>(h[3] | (h[4] << 8));
    bool hasItem = h[0] < noItem, hasParty = h[1] != 0, hasFlag = h[2] < flagCount, hasGold = gold < 10'000;
    if (!hasItem && !hasParty && !hasFlag && !hasGold) continue;
    if (hasItem && !state.holds(h[0])) continue;
    if (hasParty && (h[1] & mask) != h[1]) continue;
    if (hasFlag && !state.flag(h[2])) continue;
    if (hasGold && state.Gold < gold) continue;
    return page;
  }
  return 0;
}

}  // namespace classic
