// What the file dialogs show of the files: type names, sizes and dates in
// Russian whatever the default locale says, numbers with ".".

#include "platform/file_dialog_language.h"
#include "platform/streams.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

} // namespace

// The types come from the MIME database's Russian descriptions, whichever
// locale is the default: the program keeps it C for its numbers, and a
// machine may have any.
TEST(FileDialogLanguage, TypeNamesAreRussianWhateverTheDefaultLocale)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Папка с файлами"));
    WriteFileBytes(dir.filePath(QStringLiteral("заметки.txt")), "plain words\n");
    WriteFileBytes(dir.filePath(QStringLiteral("NOTES.TXT")), "plain words\n");
    WriteFileBytes(dir.filePath(QStringLiteral("data.qzx7")), QByteArray("\x00\x01\x02\xff\xfe", 5));
    const struct {
        const char* Name;
        const char* Type;
    } cases[] = {
        {"Папка с файлами", "Папка"},
        {"заметки.txt", "Текстовый документ"},
        {"NOTES.TXT", "Текстовый документ"},
        // Types the database describes in no Russian (or does not know) are
        // named after the suffix.
        {"data.qzx7", nullptr},
    };
    const QLocale saved;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    for (const QLocale& locale :
        {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        SCOPED_TRACE(locale.name().toStdString());
        for (const auto& c : cases) {
            const QString type = RussianFileType(QFileInfo(dir.filePath(QString::fromUtf8(c.Name))));
            if (c.Type) {
                EXPECT_EQ(type, QString::fromUtf8(c.Type)) << c.Name;
            } else {
                // Unknown, as the database says in Russian, or after the suffix.
                EXPECT_TRUE(type == QStringLiteral("Неизвестно") || type == QStringLiteral("Файл «qzx7»"))
                    << type.toStdString();
            }
        }
        EXPECT_EQ(RussianFileType(QFileInfo(QStringLiteral("/"))), QStringLiteral("Диск"));
    }
}

// The program's own types, from its MIME package: taken before what the
// database says (a document is text to the database while the package is not
// installed), the pattern matched as the database does, without case.
TEST(FileDialogLanguage, RegisteredTypesComeFirst)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("own.xml"));
    WriteFileBytes(package, R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-test-drawing">
    <comment>Test drawing</comment>
    <comment xml:lang="de">Testzeichnung</comment>
    <comment xml:lang="ru">чертёж для проверки</comment>
    <glob pattern="*.tdrw"/>
    <glob pattern="*.tdr2"/>
    <sub-class-of type="text/plain"><comment xml:lang="ru">не описание типа</comment></sub-class-of>
  </mime-type>
  <mime-type type="application/x-test-english">
    <comment>English only</comment>
    <glob pattern="*.teng"/>
  </mime-type>
</mime-info>
)");
    EXPECT_EQ(AddFileTypes(package), 1);
    EXPECT_EQ(AddFileTypes(dir.filePath(QStringLiteral("missing.xml"))), 0);
    const struct {
        const char* Name;
        const char* Type;
    } cases[] = {
        {"план.tdrw", "Чертёж для проверки"},
        {"PLAN.TDR2", "Чертёж для проверки"},
        {"plan.tdrw.txt", "Текстовый документ"},
        // A type with no Russian description is not taken: the database names it.
        {"plan.teng", "Текстовый документ"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.Name));
        WriteFileBytes(path, "text\n");
        EXPECT_EQ(RussianFileType(QFileInfo(path)), QString::fromUtf8(c.Type)) << c.Name;
    }
}

TEST(FileDialogLanguage, SizesInRussianWithThePoint)
{
    constexpr qint64 KB = 1024;
    const struct {
        qint64 Bytes;
        const char* Shown;
    } cases[] = {
        {0, "0 байт"},
        {1, "1 байт"},
        {2, "2 байта"},
        {4, "4 байта"},
        {5, "5 байт"},
        {12, "12 байт"},
        {14, "14 байт"},
        {22, "22 байта"},
        {111, "111 байт"},
        {1023, "1023 байта"},
        {1025, "1 КБ"},
        {KB, "1 КБ"},
        {1500, "1.46 КБ"},
        {1536, "1.5 КБ"},
        {KB * KB - 1, "1 МБ"},
        {KB * KB * 12 + KB * KB / 2, "12.5 МБ"},
        {KB * KB * KB * 5, "5 ГБ"},
        {std::numeric_limits<qint64>::max(), "8 ЭБ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RussianFileSize(c.Bytes), QString::fromUtf8(c.Shown)) << c.Bytes;
}

TEST(FileDialogLanguage, DatesInRussianOrder)
{
    const QLocale saved;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(RussianFileDate(QDateTime(QDate(2026, 12, 14), QTime(15, 3, 59))), QStringLiteral("14.12.2026 15:03"));
    EXPECT_EQ(RussianFileDate(QDateTime(QDate(2009, 1, 2), QTime(0, 0))), QStringLiteral("02.01.2009 00:00"));
    EXPECT_EQ(RussianFileDate(QDateTime()), QString());
}
