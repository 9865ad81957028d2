#pragma once

#include <cstddef>
#include <cstdint>

#include "internal/base/bytes.h"

namespace classic {

// A run of event command bytes and a read position. Reads advance past the end too, where bytes read
// as 0, so a command cut short by the end of the bytes still ends the page.
struct script {
  base::Bytes data;
  std::size_t at = 0;

  bool ended() const;
  std::uint8_t peek() const;
  std::uint8_t fetch();
  base::Bytes take(std::size_t count);
  int word();
  // The low 15 bits of word(); bit 15 gives the sign.
  struct signedNumber {
    int value;
    int sign;
  };
  signedNumber number();
  void skip();
  void skipRest();
};

// One running page of an event.
struct eventRun {
  classic::script script;
  int object = 0;
  bool chose = false;     // a question of this run was answered yes
  bool song = false;      // a song command of this run started a song
  bool directed = false;  // the figure's direction sheet is loaded
};

}  // namespace classic
