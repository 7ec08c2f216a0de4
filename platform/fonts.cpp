#include "platform/fonts.h"

#include "platform/canvas.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace varnex {

const std::vector<std::pair<QString, QString>>& FontSubstitutions()
{
    // Faces the drawings name, mapped to installed faces with the same metrics
    // (Liberation) or, where none exists, a close one (DejaVu).
    static const std::vector<std::pair<QString, QString>> table = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")},
    };
    return table;
}

QString SubstituteFontFace(const QString& face)
{
    for (const auto& [from, to] : FontSubstitutions())
        if (face.compare(from, Qt::CaseInsensitive) == 0)
            return to;
    return face;
}

namespace {

// The em height of the default font when a height of 0 is asked for (8 points at 96 pixels per inch).
constexpr int DefaultEmPixels = 11;
constexpr int MaxEmPixels = 20000;

QFont BaseFont(const TFont& font)
{
    QFont f(SubstituteFontFace(font.Name));
    f.setBold((font.Style & fsBold) != 0);
    f.setItalic((font.Style & fsItalic) != 0);
    f.setUnderline((font.Style & fsUnderline) != 0);
    f.setStrikeOut((font.Style & fsStrikeOut) != 0);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    int strategy = QFont::NoAntialias | QFont::NoSubpixelAntialias;
    f.setStyleStrategy(QFont::StyleStrategy(strategy));
    if (font.Pitch == fpFixed) {
        f.setFixedPitch(true);
        f.setStyleHint(QFont::Monospace, QFont::StyleStrategy(strategy));
    }
    return f;
}

} // namespace

QFont MakeQFont(const TFont& font)
{
    QFont f = BaseFont(font);
    int em = DefaultEmPixels;
    if (font.Height < 0) {
        em = font.Height == INT32_MIN ? MaxEmPixels : -font.Height;
    } else if (font.Height > 0) {
        // A cell height: find the em height whose ascent + descent give it.
        QFont probe = f;
        probe.setPixelSize(1000);
        QFontMetricsF m(probe);
        double cell = m.ascent() + m.descent();
        em = cell > 0 ? int(std::lround(font.Height * 1000.0 / cell)) : font.Height;
    }
    f.setPixelSize(std::clamp(em, 1, MaxEmPixels));
    return f;
}

} // namespace varnex
