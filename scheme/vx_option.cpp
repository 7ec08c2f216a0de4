#include "scheme/vx_option.h"

#include <QLocale>

namespace varnex {

TVxOption AppOptions;
TStringList DesignationPrefixes;
QChar SavedDecimalSeparator = QLatin1Char('.');

TVxOption DefaultOptions()
{
    TVxOption options;
    // Relative to the program folder, and written back so: a program folder
    // copied or moved elsewhere opens its own catalogue.
    options.BasePath = QStringLiteral("base/ELEMENTS.FDB");
    return options;
}

void SetDefaultOptions()
{
    const QString point = QLocale().decimalPoint();
    SavedDecimalSeparator = point.isEmpty() ? QLatin1Char('.') : point.front();
    // Numbers shown and typed anywhere in the program use "." whatever the
    // user's locale; stored text already goes through the invariant helpers.
    QLocale::setDefault(QLocale::c());
    AppOptions = DefaultOptions();
}

double ThousandthsToFloat(int32_t value) { return value / 1000.0; }

} // namespace varnex
