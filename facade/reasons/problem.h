// A reason a program can branch on (its kind) and a user can read (its text).
#pragma once

#include <string>

#include "tunebrix/error.h"

namespace tunebrix::reasons {

struct Problem {
    ErrorKind kind = ErrorKind::other;
    std::string text;  // "" when nothing more is known
};

}  // namespace tunebrix::reasons
