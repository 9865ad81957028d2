#pragma once

// Test helper: a probe's forwarder to a private member function of the object it holds as self.
#define KELMO_PROBE_CALL(name)               \
  template <class... A>                      \
  decltype(auto) name(A&&... a) const {      \
    return self.name(std::forward<A>(a)...); \
  }
