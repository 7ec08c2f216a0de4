// Documents with damaged or foreign content: a value a family refuses is an
// input error of its element whatever brought it; a value no property can
// take, an object of an unknown class, a duplicate ID, a link to nothing are
// passed over or put right and named in the load's report; a failure names
// the file, the object and the line (byte) where reading stopped.
#include "drawn_scheme.h"

#include "platform/exceptions.h"
#include "vector/flex_filer.h"
#include "vector/flex_load_report.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

using namespace varnex;
using namespace varnex::test;

namespace {

// Source G - cable W1 - coupling K, as drawn and saved.
QByteArray SoundDocument(bool binary = false)
{
    TDrawnScheme s;
    auto* g = s.Source("G", "6", "100", 0, 0);
    auto* k = s.Place<TVxCabelMufta>("K", 300000, 0);
    s.Cable("W1", g, 1, k, 0, "100", "0.3", "0.08");
    s.Panel.SaveAsBinary = binary;
    return SaveBytes(s.Panel);
}

// The text with the first line that is (after its blanks) `from` replaced by
// `to` (several lines: CR LF between them).
QByteArray Replaced(const QByteArray& text, const QByteArray& from, const QByteArray& to)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.trimmed() == from) {
            const qsizetype indent = line.indexOf(from.front());
            QByteArray out;
            for (const QByteArray& piece : to.split('\n'))
                out += (out.isEmpty() ? QByteArray() : QByteArray("\n")) + QByteArray(indent, ' ') + piece + '\r';
            line = out;
            return lines.join('\n');
        }
    ADD_FAILURE() << "no line " << from.constData();
    return text;
}

// The number of the line (from 1) that is `line` after its blanks, in the block of object `name`.
int LineOf(const QByteArray& text, const QByteArray& object, const QByteArray& line)
{
    const QList<QByteArray> lines = text.split('\n');
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray t = lines[i].trimmed();
        if (t.startsWith("object "))
            inside = t.startsWith("object " + object + ":");
        if (inside && t == line)
            return static_cast<int>(i + 1);
    }
    ADD_FAILURE() << "no line " << line.constData() << " in " << object.constData();
    return 0;
}

// A cable length or count a family refuses, from the file: the load keeps it
// as it came, and the run names it as an input error of the line.
TEST(HostileDocument, RefusedInputsAreErrorsOfTheirElementWhateverBroughtThem)
{
    const QByteArray sound = SoundDocument();
    const struct {
        const char* Line;
        const char* Error;
    } cases[] = {
        {"L = -5", "e00Не указано L"},
        {"L = 0.001", "e00Не верно указана длина L=0.001 м"},
        {"L = 1e308", "e00Сопротивление элемента вне пределов расчета Z=3.104834939252E304 Ом"},
        {"L = 100\nN = 0", "e00Не указано N"},
        {"L = 100\nN = -3", "e00Не указано N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        TDrawnScheme s;
        LoadBytes(s.Panel, Replaced(sound, "L = 100", c.Line));
        EXPECT_TRUE(s.Panel.LoadReport().IsEmpty()) << s.Panel.LoadReport().Lines().join('\n').toStdString();
        auto* w = Find<TVxCable>(s, QStringLiteral("W1"));
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(s.Run());
        EXPECT_EQ(s.Errors().join(" | ").toStdString(), c.Error);
        ASSERT_EQ(s.Params.Errors.Count(), 1);
        EXPECT_EQ(s.Params.Errors.ElementIDs(0), static_cast<int32_t>(w->GetID()));
    }
    // Typed into the inspector the same values are put right as they come.
    TDrawnScheme s;
    LoadBytes(s.Panel, sound);
    auto* w = Find<TVxCable>(s, QStringLiteral("W1"));
    TDrawnScheme::Set(w, "L", QStringLiteral("-5"));
    EXPECT_EQ(TDrawnScheme::Value(w, "L"), 0.01);
}

// A value no property can take leaves the property as it was; the document
// opens, and the report names the value, the property, the object and the line.
TEST(HostileDocument, UnreadableValuesKeepTheirPropertyAndAreNamed)
{
    const QByteArray sound = SoundDocument();
    const struct {
        const char* Line;
        const char* Entry;
        const char* Error; // of the run ("" when it calculates)
    } cases[] = {
        {"L = 0,5",
            "не принято значение «0,5» свойства «L» объекта «W1» (строка %1): не является числом; "
            "оставлено «100 м»",
            "e00Не прочитано из файла значение L"},
        {"L = NaN",
            "не принято значение «NaN» свойства «L» объекта «W1» (строка %1): не является числом; "
            "оставлено «100 м»",
            "e00Не прочитано из файла значение L"},
        {"L = ",
            "не принято значение «» свойства «L» объекта «W1» (строка %1): не является числом; "
            "оставлено «100 м»",
            "e00Не прочитано из файла значение L"},
        {"L = 100\nN = 99999999999",
            "не принято значение «99999999999» свойства «N» объекта «W1» (строка %1): слишком велико для этого "
            "свойства (не более 2147483647); оставлено «1»",
            "e00Не прочитано из файла значение N"},
        {"L = 100\nWidth = 10000000000",
            "не принято значение «10000000000» свойства «Width» объекта «W1» (строка %1): слишком велико для "
            "этого свойства (не более 2147483647); оставлено «%2»",
            ""}, // where it stands is no input of the run
        {"L = 100\nFoo = 1", "пропущено неизвестное свойство «Foo» объекта «W1» (строка %1)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const QByteArray bytes = Replaced(sound, "L = 100", c.Line);
        TDrawnScheme s;
        ASSERT_NO_THROW(LoadBytes(s.Panel, bytes));
        auto* w = Find<TVxCable>(s, QStringLiteral("W1"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(TDrawnScheme::Value(w, "L"), 100);
        const QByteArray last = QByteArray(c.Line).split('\n').last();
        QString expected = QString::fromUtf8(c.Entry).arg(LineOf(bytes, "W1", last.trimmed()));
        if (expected.contains(QLatin1String("%2")))
            expected = expected.arg(w->Props().GetPropByName(QStringLiteral("Width"))->GetDisplayValue());
        EXPECT_EQ(s.Panel.LoadReport().Lines().join('\n').toStdString(), expected.toStdString());
        // The element is left out of the run with the value it lacks named;
        // a value typed since stands for it.
        EXPECT_EQ(s.Run(), *c.Error == 0);
        EXPECT_EQ(s.Errors().join(" | ").toStdString(), c.Error);
        if (*c.Error == 0)
            continue;
        EXPECT_EQ(s.Params.Errors.ElementIDs(0), static_cast<int32_t>(w->GetID()));
        const QByteArray name = QByteArray(c.Error).mid(QByteArray("e00Не прочитано из файла значение ").size());
        TCustomProp* prop = w->Props().GetPropByName(QString::fromUtf8(name));
        ASSERT_NE(prop, nullptr);
        prop->SetDisplayValue(QStringLiteral("2"));
        EXPECT_TRUE(s.Run()) << s.Errors().join(" | ").toStdString();
    }
}

// Two objects of the file with one ID: the second takes a new one, and each
// link that named the ID is told: it goes to the first.
TEST(HostileDocument, DuplicateIdsAreRenumberedAndTheirLinksNamed)
{
    TDrawnScheme drawn;
    auto* g = drawn.Source("G", "6", "100", 0, 0);
    auto* k = drawn.Place<TVxCabelMufta>("K", 300000, 0);
    drawn.Cable("W1", g, 1, k, 0, "100", "0.3", "0.08");
    const QByteArray gId = "ID = " + QByteArray::number(g->GetID());
    const QByteArray kId = "ID = " + QByteArray::number(k->GetID());
    const QByteArray sound = SaveBytes(drawn.Panel);
    const QByteArray bytes = Replaced(sound, kId, gId);
    TDrawnScheme s;
    LoadBytes(s.Panel, bytes);
    const QStringList lines = s.Panel.LoadReport().Lines();
    fprintf(stderr, "%s\n", lines.join('\n').toUtf8().constData());
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0].toStdString(),
        QStringLiteral("ID %1 объекта «K» (строка %2) уже занят другим объектом: объекту присвоен ID %3")
            .arg(g->GetID())
            .arg(LineOf(bytes, "K", gId))
            .arg(Find<TFlexControl>(s, QStringLiteral("K"))->GetID())
            .toStdString());
}

// Objects of a class this program does not know are counted by class; a
// layer inside a scheme is passed over; both are named.
TEST(HostileDocument, UnknownAndMisplacedObjectsAreCounted)
{
    const QByteArray sound = SoundDocument();
    QByteArray bytes = sound;
    const qsizetype at = bytes.indexOf("  object W1:");
    ASSERT_GT(at, 0);
    bytes.insert(at,
        "  object X1: TNoSuchClass\r\n    Left = 1\r\n  end\r\n"
        "  object X2: TNoSuchClass\r\n  end\r\n"
        "  object L9: TFlexLayer\r\n  end\r\n");
    TDrawnScheme s;
    LoadBytes(s.Panel, bytes);
    const QStringList lines = s.Panel.LoadReport().Lines();
    fprintf(stderr, "%s\n", lines.join('\n').toUtf8().constData());
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(s.Run()) << s.Errors().join(" | ").toStdString();
}

// A sound document, in either form, loads with nothing to report.
TEST(HostileDocument, ASoundDocumentHasAnEmptyReport)
{
    for (const bool binary : {false, true}) {
        TDrawnScheme s;
        LoadBytes(s.Panel, SoundDocument(binary));
        EXPECT_TRUE(s.Panel.LoadReport().IsEmpty()) << binary << s.Panel.LoadReport().Lines().join('\n').toStdString();
    }
}

// A document that cannot be read at all: the message names the file, the
// reason, the object being read and the line (text) or byte (binary), each once.
TEST(HostileDocument, AFailureNamesTheFileTheObjectAndThePlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.vxm"));
    const QByteArray text = SoundDocument(false);
    const QByteArray binary = SoundDocument(true);
    const qsizetype header = text.indexOf("object W1:");
    const qsizetype afterHeader = text.indexOf('\n', header) + 1;
    const int headerLine = static_cast<int>(text.left(afterHeader).count('\n'));
    const struct {
        const char* Case;
        QByteArray Bytes;
        qint64 NulsAfter; // a line of NUL bytes with no end follows
        QString Message;
    } cases[] = {
        // The object's block ends with the data; what is missing is the
        // document's end, after its last whole line.
        {"text cut inside an object", text.left(text.indexOf("L = 100")), 0,
            QStringLiteral("данные обрываются раньше времени (строка %1)")
                .arg(text.left(text.indexOf("L = 100")).count('\n'))},
        {"binary cut inside an object", binary.left(binary.indexOf("W1") + 40), 0, QString()},
        {"a line longer than the bound", text.left(afterHeader), TFlexFiler::MaxLineBytes + 1,
            QStringLiteral("строка длиннее 64 МБ: файл повреждён или не является документом (объект «W1», строка %1)")
                .arg(headerLine + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Bytes);
        if (c.NulsAfter > 0) {
            ASSERT_TRUE(file.resize(c.Bytes.size() + c.NulsAfter)); // sparse: no disk taken
        }
        file.close();
        TDrawnScheme s;
        try {
            s.Panel.LoadFromFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const EReadError& e) {
            const QString lead = QStringLiteral("Не удалось прочитать документ «%1»: ").arg(path);
            EXPECT_TRUE(e.Message().startsWith(lead)) << e.Message().toStdString();
            if (!c.Message.isEmpty()) {
                EXPECT_EQ(e.Message().mid(lead.size()).toStdString(), c.Message.toStdString());
            } else {
                EXPECT_TRUE(e.Message().contains(QRegularExpression(QStringLiteral(" \\(объект «W1», байт \\d+\\)$"))))
                    << e.Message().toStdString();
            }
        }
    }
}

} // namespace
