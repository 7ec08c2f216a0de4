/*
 * Removes every quoted span first, then gathers each run of two or more ASCII letters, so letters
 * inside «», "" or [] never count.
 */
#include "tests/support/platform/latin_words.h"

#include <QRegularExpression>

namespace varnex::test {

QStringList LatinWords(QString text)
{
    static const QRegularExpression quoted(QStringLiteral("«[^»]*»|\"[^\"]*\"|\\[[^\\]]*\\]"));
    text.remove(quoted);
    QStringList words;
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    for (auto it = latin.globalMatch(text); it.hasNext();)
        words << it.next().captured(0);
    return words;
}

} // namespace varnex::test
