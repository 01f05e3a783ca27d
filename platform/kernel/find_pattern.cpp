/*
 * Upper-cases UTF-16 units for comparing without regard to case, turns a pattern into tokens, and
 * matches names against them. The constructor maps each pattern character to one token, looking
 * one character ahead to decide what a "*" or "." means, and stores literals already upper-cased.
 * matches finds the name's last dot and starts match_from. match_from is a recursive matcher
 * memoized per (token, position) pair, so repeated stars cost at most one evaluation per pair.
 */
#include "platform/kernel/find_pattern.h"

namespace tunebrix::kernel {

char16_t upper_case(char16_t c) {
    // In ASCII only a-z change, each moving 0x20 down.
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    // Three runs shift 0x20 down: 0xE0-0xFE except 0xF7 (0xE0 becomes 0xC0), 0x3B1-0x3CB except
    // 0x3C2, and 0x430-0x44F (0x430 becomes 0x410).
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F)) {
        return static_cast<char16_t>(c - 0x20);
    }
    if (c == 0xFF) return 0x178;
    if (c == 0x131) return u'I';  // dotless i
    // 0x450-0x45F move 0x50 down, to 0x400-0x40F.
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    // Latin Extended-A pairs capitals with the next code point; the run
    // 0x139-0x148 and 0x179-0x17E pair an odd capital with the even one after it.
    const bool odd_pairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c >= 0x100 && c <= 0x17F && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Outside the odd runs, 0x101 becomes 0x100 and 0x100 stays; inside them, 0x13A becomes
        // 0x139 and 0x139 stays.
        if (odd_pairs ? (c % 2 == 0) : (c % 2 == 1)) return static_cast<char16_t>(c - 1);
    }
    return c;
}

FindPattern::FindPattern(WideStringView pattern) {
    // Only these two exact spellings take the shortcut; "**" or "*.*.*" are tokenized and matched
    // normally.
    matches_everything_ = pattern == u"*" || pattern == u"*.*";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        const char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : u'\0';
        if (c == u'*') {
            tokens_.push_back({next == u'.' ? Kind::RunToLastDot : Kind::AnyRun, 0});
        } else if (c == u'?') {
            tokens_.push_back({Kind::OneOrNoneAtDot, 0});
        } else if (c == u'.' && (next == u'*' || next == u'?' || next == u'\0')) {
            tokens_.push_back({Kind::DotOrEnd, 0});
        } else {
            tokens_.push_back({Kind::Literal, upper_case(c)});
        }
    }
}

bool FindPattern::matches(WideStringView name) const {
    if (matches_everything_) return true;
    const std::size_t last_dot = name.rfind(u'.');
    // Each entry holds -1 for unknown, or 0 or 1; 3 tokens and a 10-unit name need 4 * 11 = 44
    // entries.
    std::vector<signed char> memo((tokens_.size() + 1) * (name.size() + 1), -1);
    // A name without a dot passes its length as last_dot, so RunToLastDot may run to its end.
    return match_from(0, name, 0, last_dot == WideStringView::npos ? name.size() : last_dot, memo);
}

bool FindPattern::match_from(std::size_t token, WideStringView name, std::size_t at,
                             std::size_t last_dot, std::vector<signed char>& memo) const {
    signed char& known = memo[token * (name.size() + 1) + at];
    if (known >= 0) return known != 0;
    const bool at_end = at == name.size();
    bool result = false;
    if (token == tokens_.size()) {
        result = at_end;
    } else {
        const Token& t = tokens_[token];
        switch (t.kind) {
            case Kind::AnyRun:
                // The run either ends here or takes one more character and tries again.
                result = match_from(token + 1, name, at, last_dot, memo) ||
                         (!at_end && match_from(token, name, at + 1, last_dot, memo));
                break;
            case Kind::RunToLastDot:
                // Never runs over the name's last dot, so that "*.txt" ends at it.
                result = match_from(token + 1, name, at, last_dot, memo) ||
                         (at < last_dot && match_from(token, name, at + 1, last_dot, memo));
                break;
            case Kind::OneOrNoneAtDot:
                if (at_end || name[at] == u'.') {
                    // At a dot or the end the whole group of "?" matches nothing.
                    std::size_t after = token;
                    while (after < tokens_.size() && tokens_[after].kind == Kind::OneOrNoneAtDot) {
                        ++after;
                    }
                    result = match_from(after, name, at, last_dot, memo);
                } else {
                    result = match_from(token + 1, name, at + 1, last_dot, memo);
                }
                break;
            case Kind::DotOrEnd:
                // At the end of the name the dot is optional. So "*.?" matches "readme": the run
                // reaches the end (last_dot is 6), DotOrEnd matches the end, and the "?" matches
                // nothing.
                result = at_end ? match_from(token + 1, name, at, last_dot, memo)
                                : name[at] == u'.' &&
                                      match_from(token + 1, name, at + 1, last_dot, memo);
                break;
            case Kind::Literal:
                // t.upper was upper-cased when the pattern was built, so "A" and "a" match.
                result = !at_end && upper_case(name[at]) == t.upper &&
                         match_from(token + 1, name, at + 1, last_dot, memo);
                break;
        }
    }
    known = result ? 1 : 0;
    return result;
}

}  // namespace tunebrix::kernel
