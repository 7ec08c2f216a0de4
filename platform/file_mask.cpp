/*
 * Matches file names against a mask without regard to letter case, by upper-casing both. The
 * constructor splits the mask at each star into runs of tokens. A token is one plain character, a
 * question mark for any one character, or a bracket set of characters and ranges that a leading
 * "!" negates. Matches pins the first run to the name's start and the last run to its end. It then
 * places each middle run at its leftmost fit between them.
 */
#include "platform/file_mask.h"

#include <algorithm>

namespace varnex {

// A set returns !Negated at the first range holding c and Negated if none does, so "[!A-C]"
// accepts "D" but not "B".
bool TFileMask::TToken::Accepts(char16_t c) const
{
    switch (Kind) {
    case Char: return c == C;
    case Any: return true;
    case Set:
        for (const auto& [from, to] : Ranges)
            if (c >= from && c <= to)
                return !Negated;
        return Negated;
    }
    return false;
}

TFileMask::TFileMask(const QString& mask)
{
    // Sets are upper-cased as well, so "[a-c]" becomes "[A-C]" and is compared with the
    // upper-cased name.
    const QString m = mask.toUpper();
    const qsizetype n = m.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = m[i].unicode();
        if (c == u'*') {
            // Each star begins a new run, so "**" leaves an empty run between the stars, and an
            // empty run fits anywhere.
            FRuns.emplace_back();
            ++i;
            continue;
        }
        TToken token;
        if (c == u'?') {
            token.Kind = TToken::Any;
            ++i;
        } else if (c == u'[') {
            // The set's end: the first "]" after the set's first character
            // (so "[]]" is a set of "]"); none means a plain "[".
            qsizetype j = i + 1;
            // The set's first character comes after the "!", so "[!]]" is a negated set holding
            // "]".
            const bool negated = j < n && m[j] == u'!';
            if (negated)
                ++j;
            const qsizetype first = j;
            qsizetype close = -1;
            for (qsizetype k = first + 1; k < n; ++k)
                if (m[k] == u']') {
                    close = k;
                    break;
                }
            if (close < 0) {
                token.C = c;
                ++i;
            } else {
                token.Kind = TToken::Set;
                token.Negated = negated;
                for (qsizetype k = first; k < close;) {
                    const char16_t from = m[k].unicode();
                    // A range needs a character on each side of "-" inside the set, so "[A-]"
                    // holds "A" and "-". Reversed bounds are swapped, so "[Z-A]" is the same as
                    // "[A-Z]".
                    if (k + 2 < close && m[k + 1] == u'-') {
                        const char16_t to = m[k + 2].unicode();
                        token.Ranges.emplace_back(std::min(from, to), std::max(from, to));
                        k += 3;
                    } else {
                        token.Ranges.emplace_back(from, from);
                        ++k;
                    }
                }
                i = close + 1;
            }
        } else {
            token.C = c;
            ++i;
        }
        FRuns.back().push_back(std::move(token));
    }
}

// Does no bounds check; callers make sure at plus the run's length is within the name.
bool TFileMask::RunMatchesAt(const std::vector<TToken>& run, const QString& name, qsizetype at)
{
    for (size_t k = 0; k < run.size(); ++k)
        if (!run[k].Accepts(name[at + static_cast<qsizetype>(k)].unicode()))
            return false;
    return true;
}

bool TFileMask::Matches(const QString& name) const
{
    const QString s = name.toUpper();
    const qsizetype n = s.size();
    const auto lengthOf = [](const std::vector<TToken>& run) { return static_cast<qsizetype>(run.size()); };
    const std::vector<TToken>& head = FRuns.front();
    // With no star, the name must have exactly the run's length: "A?C" takes "ABC" but not "ABCD".
    if (FRuns.size() == 1)
        return lengthOf(head) == n && RunMatchesAt(head, s, 0);
    // The run before the first star at the start, the one after the last star at the end.
    const std::vector<TToken>& tail = FRuns.back();
    // The length test comes first so both runs stay inside the name and do not overlap: "AB*BC"
    // needs four characters, so "ABC" fails.
    if (lengthOf(head) + lengthOf(tail) > n || !RunMatchesAt(head, s, 0) || !RunMatchesAt(tail, s, n - lengthOf(tail)))
        return false;
    qsizetype from = lengthOf(head);
    const qsizetype to = n - lengthOf(tail);
    // The runs between stars, each at its leftmost place after the one
    // before: a later place never helps the runs that follow.
    for (size_t r = 1; r + 1 < FRuns.size(); ++r) {
        const std::vector<TToken>& run = FRuns[r];
        const qsizetype len = lengthOf(run);
        qsizetype at = from;
        // For "*A*B*" on "XAYB", the first middle run "A" fits at 1, the search resumes at 2, and
        // "B" fits at 3.
        while (at + len <= to && !RunMatchesAt(run, s, at))
            ++at;
        if (at + len > to)
            return false;
        from = at + len;
    }
    return true;
}

// Parses the mask again on each call.
bool MatchesMask(const QString& name, const QString& mask) { return TFileMask(mask).Matches(name); }

} // namespace varnex
