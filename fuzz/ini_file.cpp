// Fuzz target of the ini-file reader: any bytes load without a crash, every
// section and key reads, and what is saved reads back as the same sections,
// keys and values, also after values have been written.
#include "platform/ini_file.h"

#include <QList>
#include <QPair>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace varnex;

namespace {

using TModel = QList<QPair<QString, QList<QPair<QString, QString>>>>;

TModel Model(const TIniFile& ini)
{
    TModel model;
    for (const QString& section : ini.ReadSections()) {
        QList<QPair<QString, QString>> keys;
        for (const QString& key : ini.ReadSection(section)) {
            keys.append({key, ini.ReadString(section, key, QString())});
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
        }
        model.append({section, keys});
    }
    return model;
}

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "ini fuzz: %s\n", what);
        std::abort();
    }
}

TModel Reloaded(const TIniFile& ini)
{
    TIniFile back;
    back.LoadFromBytes(ini.SaveToBytes());
    return Model(back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TIniFile ini;
    ini.LoadFromBytes(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const TModel model = Model(ini);
    Check(Reloaded(ini) == model, "saved file reads back differently");

    // Write into the sections found (a value made of the input), and a new section.
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size) / 2);
    int n = 0;
    for (const auto& [section, keys] : model) {
        try {
            ini.WriteString(section, keys.isEmpty() ? QStringLiteral("NewKey") : keys.front().first, value);
            ini.WriteInteger(section, QStringLiteral("Count"), n++);
        } catch (const std::exception&) {
            // names that could not be read back are refused
        }
    }
    ini.WriteString(QStringLiteral("FUZZ"), QStringLiteral("v"), value);
    QString expected = value;
    expected.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Check(ini.ReadString(QStringLiteral("FUZZ"), QStringLiteral("v"), QString()) == TIniFile::Trimmed(expected),
        "written value reads back differently");
    Check(Reloaded(ini) == Model(ini), "saved file reads back differently after writes");
    return 0;
}
