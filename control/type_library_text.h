// The type library as IDL text: the control's type-library resource, and what
// "tunebrix typelib --idl" prints.
#pragma once

#include <string>

namespace tunebrix::typelib {

std::string IdlText();

}  // namespace tunebrix::typelib
