/*
 * Reads font metrics in design units through a QRawFont whose pixel size equals its units per em,
 * and keeps them. FontMetrics maps the substituted, lower-cased face and the bold and italic bits
 * to one table, made on first request under a mutex. Each table's TImpl keeps character widths in
 * an array for codes below 0x500 and in a hash map above, filling either on the first Widths call
 * for that character. MostNegativeA and MostNegativeC share one scan of the 256 Cp1251 characters.
 * IsOutlineFont answers from a test hook when one is set, otherwise from the Qt font database.
 */
#include "platform/font_metrics.h"

#include "platform/codec.h"
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <array>
#include <cmath>
#include <map>
#include <mutex>

namespace varnex {

struct TFontMetricsTable::TImpl {
    QRawFont Raw; // at a pixel size of the em square: pixels are design units
    static constexpr char16_t TableSize = 0x500;
    // Mutable so the const Widths can fill the cache; Known marks read entries, since an all-zero
    // entry is a valid result.
    mutable std::array<TCharWidths, TableSize> Table{};
    mutable std::array<bool, TableSize> Known{};
    mutable std::unordered_map<char16_t, TCharWidths> Widths;
    mutable bool ExtremesDone = false;
    // The minima start at 0, so they are never positive.
    mutable int32_t MostNegativeA = 0;
    mutable int32_t MostNegativeC = 0;

    // All-zero widths when the raw font is invalid, the character has no glyph or the advance
    // cannot be read.
    TCharWidths Read(char16_t c) const
    {
        TCharWidths w;
        if (!Raw.isValid())
            return w;
        const QList<quint32> glyphs = Raw.glyphIndexesForString(QString(QChar(c)));
        if (glyphs.isEmpty())
            return w;
        const quint32 glyph = glyphs.first();
        QPointF advance;
        if (!Raw.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics))
            return w;
        w.Advance = int32_t(std::lround(advance.x()));
        const QRectF ink = Raw.boundingRect(glyph);
        // A glyph without ink gets A and C of 0, so B is the whole advance.
        if (ink.isEmpty()) {
            // A blank: no ink; A takes the whole advance as GDI reports it.
            w.A = 0;
            w.C = 0;
            return w;
        }
        w.A = int32_t(std::lround(ink.left()));
        // C is the advance past the ink's right edge; it turns negative when the ink overhangs.
        w.C = w.Advance - int32_t(std::lround(ink.right()));
        return w;
    }
};

TFontMetricsTable::TFontMetricsTable(const TFont& font) : F(std::make_shared<TImpl>())
{
    TFont probe = font;
    // The height only serves to obtain a QRawFont; the pixel size is then set to the em, so with
    // an em of 2048 every coordinate read is in design units.
    probe.Height = -100;
    QRawFont raw = QRawFont::fromFont(MakeQFont(probe));
    if (!raw.isValid())
        return;
    const int em = int(std::lround(raw.unitsPerEm()));
    if (em <= 0)
        return;
    raw.setPixelSize(em);
    F->Raw = raw;
    FEmSquare = em;
    FAscent = int32_t(std::lround(raw.ascent()));
    FDescent = int32_t(std::lround(raw.descent()));
    FLeading = std::max(0, int32_t(std::lround(raw.leading())));
}

const TCharWidths& TFontMetricsTable::Widths(char16_t c) const
{
    // Latin and Cyrillic straight from a table, the rest through the map.
    if (c < TImpl::TableSize) {
        if (!F->Known[c]) {
            F->Table[c] = F->Read(c);
            F->Known[c] = true;
        }
        return F->Table[c];
    }
    auto it = F->Widths.find(c);
    if (it == F->Widths.end())
        it = F->Widths.emplace(c, F->Read(c)).first;
    return it->second;
}

int32_t TFontMetricsTable::MostNegativeA() const
{
    // The first call of either accessor runs the scan for both minima.
    if (!F->ExtremesDone) {
        for (int byte = 0; byte < 256; ++byte) {
            const TCharWidths& w = Widths(Cp1251ToChar(static_cast<unsigned char>(byte)).unicode());
            F->MostNegativeA = std::min(F->MostNegativeA, w.A);
            F->MostNegativeC = std::min(F->MostNegativeC, w.C);
        }
        F->ExtremesDone = true;
    }
    return F->MostNegativeA;
}

int32_t TFontMetricsTable::MostNegativeC() const
{
    MostNegativeA();
    return F->MostNegativeC;
}

namespace {

std::mutex& TablesMutex()
{
    static std::mutex m;
    return m;
}

std::function<bool(const TFont&)>& OutlineHook()
{
    static std::function<bool(const TFont&)> hook;
    return hook;
}

} // namespace

const TFontMetricsTable& FontMetrics(const TFont& font)
{
    // Keyed by the face actually used and the two styles that change outlines.
    static std::map<std::pair<QString, int>, std::unique_ptr<TFontMetricsTable>> tables;
    // Substituted and lower-cased, so "Arial" and "liberation sans" share one table; only bold and
    // italic bits enter the key. The mutex guards the map alone, not the tables' width caches.
    const QString face = SubstituteFontFace(font.Name).toLower();
    const int style = font.Style & (fsBold | fsItalic);
    std::lock_guard lock(TablesMutex());
    auto& slot = tables[{face, style}];
    if (!slot)
        slot = std::make_unique<TFontMetricsTable>(font);
    return *slot;
}

bool IsOutlineFont(const TFont& font)
{
    // A set hook takes precedence over the font database.
    if (const auto& hook = OutlineHook())
        return hook(font);
    const QFont qfont = MakeQFont(font);
    const QString family = QFontInfo(qfont).family();
    return QFontDatabase::isScalable(family) && !QFontDatabase::isBitmapScalable(family);
}

void SetOutlineFontTestHook(std::function<bool(const TFont&)> hook) { OutlineHook() = std::move(hook); }

} // namespace varnex
