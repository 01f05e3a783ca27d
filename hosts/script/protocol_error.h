// A script line the host cannot carry out as written: not JSON, an unknown op,
// member or instance, or a field of the wrong shape. The host answers it with
// {"ok":false,"error":{"kind":"protocol",...}} and reads on.
#pragma once

#include <stdexcept>

namespace tunebrix::script {

class ProtocolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace tunebrix::script
