#pragma once

// File-name masks: "*" any run of characters (none included), "?" exactly one
// character, "[set]" one character of the set, "[!set]" one character not in
// it; a set lists characters and ranges ("[А-ЯA-Z_]"). Names and masks are
// compared upper-cased (Unicode upper case, Cyrillic included), so "КЛ*"
// matches "кл-1" as well as "КЛ-1".
//
// A mask is data typed by a user: it is never turned into a regular
// expression, never raises, and no mask can make a match slow. A "[" without
// its "]" stands for itself. A match walks the name once per run of
// characters between stars, taking each run at its leftmost place, so the
// work is at most the name's length times the mask's, whatever the mask.

#include <QString>
#include <vector>

namespace varnex {

class TFileMask {
public:
    TFileMask() = default;
    explicit TFileMask(const QString& mask);

    bool Matches(const QString& name) const;

private:
    struct TToken {
        enum TKind : unsigned char { Char, Any, Set };
        TKind Kind = Char;
        bool Negated = false;
        char16_t C = 0;
        // Set: inclusive ranges, one character as a range of one.
        std::vector<std::pair<char16_t, char16_t>> Ranges;

        bool Accepts(char16_t c) const;
    };
    // The runs of tokens split at the stars, in order: one more than the
    // stars; the first sits at the name's start, the last at its end.
    std::vector<std::vector<TToken>> FRuns{1};

    static bool RunMatchesAt(const std::vector<TToken>& run, const QString& name, qsizetype at);
};

// One-off match of a name against a mask (see TFileMask).
bool MatchesMask(const QString& name, const QString& mask);

} // namespace varnex
