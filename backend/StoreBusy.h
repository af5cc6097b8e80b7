#pragma once

#include <stdexcept>

namespace vexilora::backend {

// A store call that found the database busy (a lock held elsewhere past the
// wait, a transaction that lost a serialization race or a deadlock, no
// connection to be had) through its short retry. Nothing of the call was
// stored, so the caller may send it again; the server answers it as the
// protocol's busy refusal.
class StoreBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vexilora::backend
