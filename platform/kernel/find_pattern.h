// File name patterns as the platform's directory search matches them.
//
// Matching ignores case. "*" matches any run of characters and "?" exactly
// one, with the older rules the search keeps for compatibility: a "?" before a
// "." or at the end of the pattern may match nothing, "*" before a "." stops at
// the name's last ".", and a "." before "*", "?" or the end of the pattern also
// matches the end of a name that has no extension. So "*.*" matches every
// name, with or without a dot, and "*." matches only names without one.
#pragma once

#include <vector>

#include "tunebrix/wide_string.h"

namespace tunebrix::kernel {

// Upper case of one UTF-16 unit, for the scripts names commonly use (Latin,
// Greek, Cyrillic); every other unit is its own upper case.
char16_t upper_case(char16_t c);

class FindPattern {
  public:
    explicit FindPattern(WideStringView pattern);

    // True for "*" and "*.*", which match every name.
    bool matches_everything() const { return matches_everything_; }
    bool matches(WideStringView name) const;

  private:
    enum class Kind : char { Literal, AnyRun, RunToLastDot, OneOrNoneAtDot, DotOrEnd };
    struct Token {
        Kind kind;
        char16_t upper;  // for a literal
    };
    bool match_from(std::size_t token, WideStringView name, std::size_t at, std::size_t last_dot,
                    std::vector<signed char>& memo) const;

    std::vector<Token> tokens_;
    bool matches_everything_ = false;
};

}  // namespace tunebrix::kernel
