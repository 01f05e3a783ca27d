#include "tunebrix/error.h"

namespace tunebrix {

// Out of line, so that the class has one home for its type information and
// one layout for its members.
Error::~Error() = default;

}  // namespace tunebrix
