/*
 * Runs gtest checks over the reference catalogue through a TFbDatabase connection.
 * CheckCatalogueRows walks each table of TableClasses, checks its columns against the property
 * dictionary, wraps each row in a TRow and passes it to CheckRow. CheckRow picks the family's
 * rules by table name and collects fault texts from Required, ConsumerCurrents and WindingCurrent,
 * so one row reports all of its faults in one failure. CheckDefaultIni reads Default.ini and looks
 * up the row it names for each class caption. Both checks share the one table map, so a class
 * added there needs rows and a Default.ini entry.
 */
#pragma once

// Checks of the catalogue the build puts into the reference database: every
// row passes the input checks of the element family that loads it, every
// column fills a property of the dictionary, and Default.ini names a row of
// every class. They run on any connection (a file, a server).
#include "database/fb_query.h"
#include "platform/string_list.h"
#include "scheme/prop_dictionary.h"
#include "scheme/vx_prop.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>

namespace varnex::test {

namespace catalogue_detail {

// The class captions each table holds rows for: every element class but the jumper.
inline const QHash<QString, QStringList>& TableClasses()
{
    // Built once, on the first call. Both checks iterate it in QHash order, not in the order
    // written here.
    static const QHash<QString, QStringList> classes = {
        {"TBLSOURCE", {"Питающая подстанция", "Источник"}},
        {"TBLREAKTOR", {"Реактор одинарный"}},
        {"TBLREAKTORDOUBLE", {"Реактор сдвоенный"}},
        {"TBLTRANSFORMATOR", {"Передвижная подстанция", "Трансформатор"}},
        {"TBLTRANS_2", {"Трансформатор с расщепленной обмоткой"}},
        {"TBLCOMMUTATOR",
            {"Распределительное устройство", "Авт. фидерн. выключатель", "Пускатель ручной", "Магнитный пускатель"}},
        {"TBLTRANSCOM", {"Аппарат пусковой"}},
        {"TBLINVERTOR", {"Част. преобразователь"}},
        {"TBLCable", {"Кабель"}},
        {"tblDest", {"Лебедка", "Скребковая лебедка", "Кабельная лебедка", "Конвейер", "Самоходный вагон", "Вентилятор",
                        "Бункер-перегружатель", "Электросверло", "Буровая машина", "Насос", "Светильник",
                        "Линия освещения", "Сирена", "Нагребная машина", "Эл.приемник", "Участок"}},
        {"TBLMOTOR", {"Двигатель"}},
        {"TBLCONDENSATOR", {"Батарея статических конденсаторов"}},
        {"tblDestTwo", {"Комбайн"}},
        {"tblNode", {"Кабельная муфта", "Тройниковая муфта", "Муфта", "Кабельный ящик", "Кабельная коробка",
                        "Выкатная ячейка", "Шина"}},
    };
    return classes;
}

// Reads fields of the dataset's current row by name. It holds a reference, so it follows the
// dataset as it moves and must not outlive it.
class TRow {
public:
    explicit TRow(const TDataSet& data) : FData(data) {}
    double operator[](const char* field) const { return FData.FieldByName(field)->AsFloat(); }
    QString Text(const char* field) const { return FData.FieldByName(field)->AsString(); }

private:
    const TDataSet& FData;
};

// The required-input rule: a value the family needs must be greater than 0.
inline void Required(const TRow& row, std::initializer_list<const char*> fields, QStringList& faults)
{
    // The test is written as !(value > 0), so a NaN fails as well as 0 or a negative value.
    for (const char* f : fields)
        if (!(row[f] > 0))
            faults << QStringLiteral("%1 не указано").arg(f);
}

// A consumer's current checks: the rated current within 0.7 of the current
// that its rated data give, the starting current 0 or not below the rated one.
inline void ConsumerCurrents(const TRow& row, const QString& n, QStringList& faults)
{
    // The suffix selects the drive: PNOM with n "1" reads PNOM1, and the empty suffix reads the
    // plain columns.
    auto v = [&](const char* name) { return row[(QString(name) + n).toLatin1().constData()]; };
    const double p = v("PNOM"), u = v("UNOM"), cos = v("COSF"), kpd = v("KPD"), inom = v("INOM"), ipusk = v("IPUSK");
    // For example, P 55, U 660, cos 0.85 and KPD 90 give 62.9.
    const double calc = p * 1000 / u / cos / kpd / std::sqrt(3.0) * 100;
    // Callers reach this point only after Required has passed, so every divisor is positive. The
    // deviation is measured against calc: 110 against 62.9 gives 0.75, which is a fault, while 20
    // gives 0.68, which passes.
    const double deviation = calc == 0 ? 0 : std::fabs((calc - inom) / calc);
    // The starting current is checked only when the rated current passed, so a row reports at most
    // one current fault.
    if (deviation > 0.7)
        faults << QStringLiteral("Iном%1 %2 при расчетном %3").arg(n).arg(inom).arg(calc);
    else if (ipusk > 0 && ipusk < inom)
        faults << QStringLiteral("Iпуск%1 < Iном").arg(n);
    if (cos > 1)
        faults << QStringLiteral("cos ф%1 > 1").arg(n);
}

// Rated currents of a transformer winding follow from its power: S / (√3 U).
inline void WindingCurrent(
    const TRow& row, const char* s, const char* u, const char* i, double share, QStringList& faults)
{
    // The share splits the power between windings. With a tolerance of 2%, an expected 1000
    // accepts stored values from 980 to 1020. This runs even when Required has already failed.
    const double expected = row[s] * 1000 * share / (std::sqrt(3.0) * row[u]);
    if (std::fabs(row[i] - expected) > 0.02 * expected)
        faults << QStringLiteral("%1 = %2, по мощности %3").arg(i).arg(row[i]).arg(expected);
}

// Returns the row's faults as text, empty when the row passes. tblNode has no branch, so its rows
// get only the caller's class and column checks.
inline QStringList CheckRow(const QString& table, const TRow& row)
{
    QStringList faults;
    if (table == "TBLSOURCE") {
        Required(row, {"UIST", "IKZ", "SIST"}, faults);
    } else if (table == "TBLREAKTOR") {
        Required(row, {"INOM", "UNOM", "X"}, faults);
    } else if (table == "TBLREAKTORDOUBLE") {
        Required(row, {"PKZ", "KSV", "X", "INOM"}, faults);
    } else if (table == "TBLTRANSFORMATOR" || table == "TBLTRANSCOM") {
        Required(row, {"SNOM", "UNOMVN", "UNOMNN", "UKZ"}, faults);
        // PKZ/SNOM may not exceed UKZ/100. For example, UKZ 5.5 gives 0.003025, and PKZ 7 at SNOM
        // 100 gives 0.0049, which is a fault. A PKZ of 0 never fails.
        const double reactiveShare = std::pow(row["UKZ"] / 100, 2) - std::pow(row["PKZ"] / row["SNOM"], 2);
        if (reactiveShare < 0)
            faults << "Pкз больше допустимого";
        WindingCurrent(row, "SNOM", "UNOMVN", "INOMVN", 1, faults);
        WindingCurrent(row, "SNOM", "UNOMNN", "INOMNN", 1, faults);
    } else if (table == "TBLTRANS_2") {
        Required(row, {"SNOM", "UNOMVN", "UNOMNN1", "UNOMNN2", "UKZ", "UNN"}, faults);
        // Only the first split winding is compared, at half the rated power.
        WindingCurrent(row, "SNOM", "UNOMNN1", "INOMNN1", 0.5, faults);
    } else if (table == "TBLCOMMUTATOR") {
        Required(row, {"UNOM", "INOM"}, faults);
    } else if (table == "TBLINVERTOR") {
        Required(row, {"PNOM", "UNOM", "INOM"}, faults);
    } else if (table == "TBLCable") {
        Required(row, {"R0", "X0", "ID"}, faults);
        // A text column must name one of the items its dictionary property offers.
        if (!TMaterialProp().Items().contains(row.Text("MATERIAL")))
            faults << "материал " + row.Text("MATERIAL");
        if (!TAreaSectionProp().Items().contains(row.Text("F")))
            faults << "сечение " + row.Text("F");
    } else if (table == "tblDest" || table == "TBLMOTOR") {
        Required(row, {"PNOM", "UNOM", "COSF", "KPD", "KSPR"}, faults);
        // ConsumerCurrents divides by these values, so it runs only when all of them are positive.
        if (faults.isEmpty())
            ConsumerCurrents(row, "", faults);
        if (table == "TBLMOTOR" && !TConnectMotorProp().Items().contains(row.Text("CONNMOT")))
            faults << "подключение " + row.Text("CONNMOT");
    } else if (table == "TBLCONDENSATOR") {
        Required(row, {"QNOM", "UNOM"}, faults);
    } else if (table == "tblDestTwo") {
        Required(row, {"PNOM1", "UNOM1", "COSF1", "KPD1", "KSPR1"}, faults);
        // The second drive counts as present when any of its five values is non-zero, and then all
        // five become required.
        const bool second =
            row["PNOM2"] != 0 || row["UNOM2"] != 0 || row["COSF2"] != 0 || row["KPD2"] != 0 || row["KSPR2"] != 0;
        if (second)
            Required(row, {"PNOM2", "UNOM2", "COSF2", "KPD2", "KSPR2"}, faults);
        if (faults.isEmpty())
            ConsumerCurrents(row, "1", faults);
        // The second drive is checked only when the first passed, so faults never mix the two.
        if (faults.isEmpty() && second)
            ConsumerCurrents(row, "2", faults);
    }
    return faults;
}

} // namespace catalogue_detail

// Every row of every table passes its family's checks; every class has rows.
inline void CheckCatalogueRows(TFbDatabase& db)
{
    using namespace catalogue_detail;

    // Counted over all tables, so that an empty or truncated catalogue cannot pass the loops
    // without checking anything.
    int rows = 0;
    QSet<QString> classesSeen;
    for (auto it = TableClasses().begin(); it != TableClasses().end(); ++it) {
        const QString& table = it.key();
        TFbQuery query(&db);
        // Sorting by key keeps the order of reported failures repeatable.
        query.SetSQL(QStringLiteral("SELECT * FROM %1 ORDER BY KEY1").arg(table));
        query.Open();
        // Every column but the keys fills a property the dictionary knows.
        for (int f = 3; f < query.FieldCount(); ++f)
            EXPECT_FALSE(PropCaptionByField(query.Fields(f)->FieldName()).isEmpty())
                << table.toStdString() << "." << query.Fields(f)->FieldName().toStdString();
        for (query.First(); !query.Eof(); query.Next()) {
            ++rows;
            // CLASS1 must be one of this table's own captions, and TYPE1 must have no leading or
            // trailing spaces.
            const QString cls = query.FieldByName("CLASS1")->AsString();
            const QString type = query.FieldByName("TYPE1")->AsString();
            EXPECT_TRUE(it.value().contains(cls)) << table.toStdString() << ": " << cls.toStdString();
            EXPECT_EQ(type, type.trimmed());
            classesSeen.insert(cls);
            const QStringList faults = CheckRow(table, TRow(query));
            EXPECT_TRUE(faults.isEmpty())
                << table.toStdString() << " \"" << type.toStdString() << "\": " << faults.join("; ").toStdString();
        }
        // The generator gives keys after the catalogue's own.
        QSqlQuery q(db.Connection());
        // On failure, ASSERT returns from the function at once and skips the remaining tables and
        // the class coverage check.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT MAX(KEY1) FROM %1").arg(table)) && q.next());
        // The generator, read with step 0, must equal the largest key. An empty table gives a NULL
        // maximum, which toLongLong turns into 0.
        EXPECT_EQ(db.GenId(QStringLiteral("GEN_%1_ID").arg(table), 0), q.value(0).toLongLong()) << table.toStdString();
    }
    EXPECT_GT(rows, 100);
    // Each caption of the map must have appeared in at least one row.
    for (const QStringList& classes : TableClasses())
        for (const QString& cls : classes)
            EXPECT_TRUE(classesSeen.contains(cls)) << "no row for " << cls.toStdString();
}

// Default.ini names an existing row of every class.
inline void CheckDefaultIni(TFbDatabase& db)
{
    using namespace catalogue_detail;

    TStringList defaults;
    // The directory macro is joined to the file name at compile time.
    defaults.LoadFromFile(QStringLiteral(VARNEX_CATALOGUE_DIR "/Default.ini"));
    int classes = 0;
    for (auto it = TableClasses().begin(); it != TableClasses().end(); ++it)
        for (const QString& cls : it.value()) {
            ++classes;
            // An empty value means the class has no entry, and ASSERT then stops the check.
            const QString key = defaults.Values(cls);
            ASSERT_FALSE(key.isEmpty()) << cls.toStdString();
            QSqlQuery q(db.Connection());
            // The table name is inserted as text because it cannot be bound. A count of exactly 1
            // means the key and the class together name one row.
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE KEY1 = ? AND CLASS1 = ?").arg(it.key()));
            // toInt gives 0 for text that is not a number, and such a key then finds no row.
            q.bindValue(0, key.toInt());
            q.bindValue(1, cls);
            ASSERT_TRUE(q.exec() && q.next());
            EXPECT_EQ(q.value(0).toInt(), 1) << cls.toStdString() << "=" << key.toStdString();
        }
    // Any extra or duplicate line in Default.ini makes its count exceed the number of captions.
    EXPECT_EQ(defaults.Count(), classes);
}

} // namespace varnex::test
