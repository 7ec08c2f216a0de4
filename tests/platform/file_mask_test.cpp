// File-name masks: stars, question marks and sets, compared upper-cased;
// masks are user data and never raise.

#include "platform/file_mask.h"

#include <QRandomGenerator>
#include <QString>
#include <gtest/gtest.h>

#include <vector>

using namespace varnex;

namespace {

struct TMaskCase {
    const char* Mask;
    const char* Name;
    bool Matches;
};

TEST(FileMask, TableOfMasks)
{
    const TMaskCase cases[] = {
        {"*", "", true},
        {"*", "QF-1/2", true}, // a star crosses "/" and "\\": names are not paths
        {"*", "a\\b", true},
        {"", "", true},
        {"", "A", false},
        {"?", "", false},
        {"?", "Я", true},
        {"??", "Я", false},
        {"QF-*", "qf-12", true},
        {"QF-*", "QF", false},
        {"QF*", "QF-1/2", true},
        {"*-1", "Кл-1", true},
        {"*-1", "Кл-10", false},
        {"К*Л", "кабель л", true},
        {"К*Л", "кабель", false},
        {"*А*Б*", "xаyбz", true},
        {"*А*Б*", "xбyаz", false},
        {"A*A", "A", false}, // the two anchored runs may not share the one letter
        {"A*A", "AA", true},
        {"**", "abc", true},
        {"a**b", "ab", true},
        {"*?", "", false},
        {"*?", "x", true},
        {"?*?", "x", false},
        {"[АБ]*", "ав-1", true},
        {"[АБ]*", "Бур", true},
        {"[АБ]*", "Вал", false},
        {"[!А]*", "Бур", true},
        {"[!А]*", "ав", false},
        {"[!А]*", "", false},
        {"[А-Г]1", "в1", true},
        {"[А-Г]1", "д1", false},
        {"[Г-А]1", "б1", true}, // a range written backwards is the same range
        {"[a-c0-9_]", "_", true},
        {"[a-c0-9_]", "7", true},
        {"[a-c0-9_]", "d", false},
        {"[-a]", "-", true},
        {"[a-]", "-", true},
        {"[]]", "]", true},
        {"[!]]", "]", false},
        {"[*]", "*", true}, // inside a set a star is a character
        {"[*]", "x", false},
        {"[?]", "?", true},
        {"[?]", "x", false},
        // An unclosed "[" stands for itself, and what follows keeps its meaning.
        {"QF[1", "qf[1", true},
        {"QF[1", "qf1", false},
        {"[", "[", true},
        {"[!", "[!", true},
        {"[*", "[abc", true},
        {"[a]]", "a]", true},
    };
    for (const TMaskCase& c : cases) {
        const QString mask = QString::fromUtf8(c.Mask);
        const QString name = QString::fromUtf8(c.Name);
        EXPECT_EQ(MatchesMask(name, mask), c.Matches) << c.Mask << " / " << c.Name;
        EXPECT_EQ(TFileMask(mask).Matches(name), c.Matches) << c.Mask << " / " << c.Name;
    }
}

TEST(FileMask, CyrillicCapitalsAndStarMatchEitherCase)
{
    const TFileMask mask(QStringLiteral("КЛ*"));
    for (const char* name : {"КЛ-1", "кл-2", "Кл", "кЛ 10 кВ", "клапан"})
        EXPECT_TRUE(mask.Matches(QString::fromUtf8(name))) << name;
    for (const char* name : {"К-1", "ЛК", "ВКЛ", "", "K Л"})
        EXPECT_FALSE(mask.Matches(QString::fromUtf8(name))) << name;
    // The mask's own letters may be small as well.
    EXPECT_TRUE(MatchesMask(QStringLiteral("ТП-1"), QStringLiteral("тп*")));
    EXPECT_TRUE(MatchesMask(QStringLiteral("ёлка"), QStringLiteral("Ё*")));
}

// What a mask means, computed the slow and obvious way: every split of the
// name tried against the tokens (quadratic table), for comparison.
bool ReferenceMatch(const QString& name, const QString& mask)
{
    const QString s = name.toUpper();
    const QString m = mask.toUpper();
    struct TTok {
        int Kind; // 0 char, 1 any, 2 set, 3 star
        QChar C;
        bool Neg = false;
        QString Set; // pairs from,to
    };
    std::vector<TTok> toks;
    for (int i = 0; i < m.size();) {
        if (m[i] == u'*') {
            toks.push_back({3, {}, false, {}});
            ++i;
        } else if (m[i] == u'?') {
            toks.push_back({1, {}, false, {}});
            ++i;
        } else if (m[i] == u'[') {
            int j = i + 1;
            const bool neg = j < m.size() && m[j] == u'!';
            if (neg)
                ++j;
            const int close = m.indexOf(u']', j + 1);
            if (close < 0) {
                toks.push_back({0, m[i], false, {}});
                ++i;
                continue;
            }
            TTok t{2, {}, neg, {}};
            for (int k = j; k < close;) {
                if (k + 2 < close && m[k + 1] == u'-') {
                    t.Set += std::min(m[k], m[k + 2]);
                    t.Set += std::max(m[k], m[k + 2]);
                    k += 3;
                } else {
                    t.Set += m[k];
                    t.Set += m[k];
                    ++k;
                }
            }
            toks.push_back(t);
            i = close + 1;
        } else {
            toks.push_back({0, m[i], false, {}});
            ++i;
        }
    }
    const auto accepts = [](const TTok& t, QChar c) {
        if (t.Kind == 0)
            return t.C == c;
        if (t.Kind == 1)
            return true;
        bool in = false;
        for (int k = 0; k + 1 < t.Set.size(); k += 2)
            in = in || (c >= t.Set[k] && c <= t.Set[k + 1]);
        return in != t.Neg;
    };
    const size_t n = static_cast<size_t>(s.size());
    // can[i][j]: the first i tokens match the first j characters.
    std::vector<std::vector<char>> can(toks.size() + 1, std::vector<char>(n + 1, 0));
    can[0][0] = 1;
    for (size_t i = 1; i <= toks.size(); ++i)
        for (size_t j = 0; j <= n; ++j) {
            const TTok& t = toks[i - 1];
            if (t.Kind == 3)
                can[i][j] = can[i - 1][j] || (j > 0 && can[i][j - 1]);
            else
                can[i][j] = j > 0 && can[i - 1][j - 1] && accepts(t, s[static_cast<qsizetype>(j - 1)]);
        }
    return can[toks.size()][n];
}

TEST(FileMask, AgreesWithExhaustiveMatchingOnRandomMasks)
{
    // A small alphabet, so that runs repeat and overlap and the leftmost
    // placing of each run is put to the test.
    const QString nameChars = QStringLiteral("abAБб-");
    const QString maskChars = QStringLiteral("abAБб-*?*[]!");
    QRandomGenerator random(50);
    const auto draw = [&](const QString& from, int maxLen) {
        QString s;
        const int len = random.bounded(maxLen + 1);
        for (int i = 0; i < len; ++i)
            s += from[random.bounded(static_cast<int>(from.size()))];
        return s;
    };
    int matched = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString mask = draw(maskChars, 8);
        const QString name = draw(nameChars, 10);
        const bool expected = ReferenceMatch(name, mask);
        matched += expected;
        ASSERT_EQ(MatchesMask(name, mask), expected) << mask.toStdString() << " / " << name.toStdString();
    }
    // Both outcomes were exercised in numbers.
    EXPECT_GT(matched, 1000);
    EXPECT_LT(matched, 19000);
}

} // namespace
