#include "scheme/reference_data.h"

#include "database/fb_read_statement.h"
#include "platform/exceptions.h"
#include "platform/user_messages.h"
#include "scheme/program_paths.h"
#include "scheme/prop_dictionary.h"
#include "scheme/vx_option.h"
#include "scheme/vx_prop.h"
#include "vector/flex_control.h"
#include "vector/value_props.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace varnex {

TfmDB* fmDB = nullptr;

namespace {

const QString DefaultsName = QStringLiteral("Default.ini");
// The catalogue the program folder holds, relative to it.
const QString DefaultCatalogue = QStringLiteral("base/ELEMENTS.FDB");

// A "caption=key" line's key: a positive integer after trimming, else 0.
int LineKey(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 1) // no "=", or nothing before it
        return 0;
    bool ok = false;
    const int key = line.mid(eq + 1).trimmed().toInt(&ok, 10);
    return ok && key > 0 ? key : 0;
}

// What the engine's error says, as a sentence of its own ("База данных
// повреждена или не является базой данных."), with the engine's own words
// for the details.
TUserMessage EngineFailure(const QString& engineText)
{
    const QString reason = DatabaseReason(engineText);
    TUserMessage said = ErrorMessage(engineText);
    // Our own words on the first line (the engine's below them) say more
    // than the plain reason read from the engine's text.
    const QString first = engineText.section(u'\n', 0, 0);
    const bool ownWords = !first.isEmpty() && first[0].script() == QChar::Script_Cyrillic;
    if (ownWords)
        said = {first + u'.', engineText};
    else if (!reason.isEmpty())
        said = {QStringLiteral("База данных ") + reason + u'.', engineText};
    else if (RussianReason(engineText).isEmpty())
        said.Text = QStringLiteral("База данных ответила ошибкой.");
    if (!said.Text.isEmpty())
        said.Text[0] = said.Text[0].toUpper();
    return said;
}

} // namespace

// A table's statement, prepared at its first read and kept while the
// connection lasts, and the captions of its columns, found once.
struct TfmDB::TTableQuery {
    QString Sql;
    std::unique_ptr<TFbReadStatement> Statement;
    bool ThroughQtSql = false; // a column the statement cannot read: Qt SQL reads the table
    QStringList Columns;       // column names of the result, in order
    QStringList Fields;        // the same in capitals
    QStringList Captions;      // the dictionary caption of each ("" for none)
};

TfmDB::TfmDB() { LoadDefaults(); }

TfmDB::~TfmDB()
{
    try {
        SaveDefaults();
    } catch (const Exception& e) {
        qWarning("%s", qUtf8Printable(e.Message()));
    }
    Disconnect();
}

// ---------------------------------------------------------------------------
// Connection

QString TfmDB::DatabasePath(const QString& Option)
{
    QString path = Option.trimmed();
    path.replace(u'\\', u'/');
    if (TFbDatabase::IsServerPath(path))
        return path;
    const QString shipped = ExeDir + DefaultCatalogue;
    if (path.isEmpty())
        path = shipped;
    else if (!QDir::isAbsolutePath(path))
        path = QDir::cleanPath(ExeDir + path);
    return QDir::cleanPath(path) == QDir::cleanPath(shipped) ? OwnCatalogue(shipped) : path;
}

QString TfmDB::OwnCatalogueCopyPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return data.isEmpty() ? QString() : data + u'/' + DefaultCatalogue;
}

QString TfmDB::OwnCatalogue(const QString& shipped)
{
    const QFileInfo file(shipped);
    if (!file.isFile() || file.isWritable())
        return shipped;
    const QString own = OwnCatalogueCopyPath();
    if (own.isEmpty())
        return shipped;
    if (QFileInfo::exists(own))
        return own;
    // Copied under a name of this process and renamed: a start that ends
    // half-way leaves no half file under the catalogue's name, and of two
    // starts at once the first rename wins (a rename never replaces a file).
    const QString part = own + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    QFile::remove(part);
    const bool made = QDir().mkpath(QFileInfo(own).absolutePath()) && QFile::copy(shipped, part) &&
                      QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner) && QFile::rename(part, own);
    QFile::remove(part);
    if (made || QFileInfo::exists(own))
        return own;
    qWarning("The reference database %s could not be copied to %s", qUtf8Printable(shipped), qUtf8Printable(own));
    return shipped;
}

bool TfmDB::Connect()
{
    DropConnection();
    FConnectError.clear();
    FConnectErrorDetails.clear();
    const QString path = DatabasePath(AppOptions.BasePath);
    if (!TFbDatabase::IsServerPath(path) && !QFileInfo(path).isFile()) {
        FConnectError = QStringLiteral("Справочная база данных не найдена: %1").arg(path);
        return false;
    }
    FDatabase.SetDatabaseName(path);
    FDatabase.SetUserName(AppOptions.BaseUser);
    FDatabase.SetPassword(AppOptions.BasePass);
    try {
        FDatabase.Open();
        // A file that opens but is not ours (or lost its tables) is no reference database.
        QSqlQuery probe(FDatabase.Connection());
        if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TBLSOURCE'")) ||
            !probe.next() || probe.value(0).toInt() != 1)
            throw EDatabaseError(QStringLiteral("в файле нет таблиц справочника"));
    } catch (const Exception& e) {
        FDatabase.Close();
        // The engine's own words go to the details; the message says plainly
        // what happened.
        const TUserMessage said = EngineFailure(e.Message());
        FConnectError = QStringLiteral("Справочная база данных не подключена: %1\n%2").arg(path, said.Text);
        FConnectErrorDetails = said.Details;
        return false;
    }
    FLost = false;
    // The file as it is now: a later lookup tells whether it is still the one.
    struct stat st {};
    if (!TFbDatabase::IsServerPath(path) && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        FFile.Valid = true;
        FFile.Device = st.st_dev;
        FFile.Inode = st.st_ino;
        FFile.Size = st.st_size;
    }
    return true;
}

bool TfmDB::WaitConnected()
{
    if (FPendingConnect && !Connected()) {
        const std::function<void()> connect = std::move(FPendingConnect);
        FPendingConnect = nullptr;
        connect();
    }
    if (Connected()) {
        // The engine goes on reading a file that was deleted or replaced
        // from what it has open, and anything written to it is lost with it.
        const QString change = FileChange();
        if (!change.isEmpty())
            LoseConnection(change, QString());
    } else if (FLost && Connect()) {
        if (OnConnectionChanged)
            OnConnectionChanged();
    }
    return Connected();
}

QString TfmDB::FileChange()
{
    if (!FFile.Valid)
        return QString();
    const QByteArray name = QFile::encodeName(FDatabase.DatabaseName());
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == EACCES ? QStringLiteral("Нет доступа к файлу базы данных.")
                               : QStringLiteral("Файл базы данных удалён или переименован.");
    if (static_cast<unsigned long long>(st.st_dev) != FFile.Device ||
        static_cast<unsigned long long>(st.st_ino) != FFile.Inode)
        return QStringLiteral("Файл базы данных заменён другим файлом.");
    if (st.st_size < FFile.Size)
        return QStringLiteral("Файл базы данных укорочен: база данных повреждена.");
    if (::access(name.constData(), R_OK) != 0)
        return QStringLiteral("Нет доступа к файлу базы данных.");
    FFile.Size = st.st_size;
    return QString();
}

void TfmDB::LoseConnection(const QString& reason, const QString& details)
{
    const QString path = FDatabase.DatabaseName();
    DropConnection();
    FLost = true;
    const TUserMessage message{
        QStringLiteral("Связь со справочной базой данных потеряна: %1\n%2\nЗначения из справочника не загружаются; "
                       "программа подключится к базе данных снова при следующем обращении к справочнику.")
            .arg(path, reason),
        details};
    // From the event loop, after the lookup: it may run in the middle of a
    // gesture on the canvas.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [message] { ShowUserMessage(message); });
    else
        ShowUserMessage(message);
    if (OnConnectionChanged)
        OnConnectionChanged();
}

void TfmDB::DropConnection()
{
    FQueries.clear();
    FDatabase.Close();
    FFile = TFileMark();
}

void TfmDB::Disconnect()
{
    DropConnection();
    FLost = false;
}

// ---------------------------------------------------------------------------
// Defaults

QString TfmDB::DefaultsFileName()
{
    const QString beside = ExeDir + DefaultsName;
    const QFileInfo dir(ExeDir.isEmpty() ? QStringLiteral(".") : ExeDir);
    const QFileInfo file(beside);
    if (file.exists() ? file.isWritable() : (dir.isDir() && dir.isWritable()))
        return beside;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return config.isEmpty() ? beside : config + u'/' + DefaultsName;
}

void TfmDB::LoadDefaults()
{
    FDefaults.Clear();
    FDefaultsUnread.clear();
    QString fileName = DefaultsFileName();
    // The user's own copy first; the one beside the program gives the defaults.
    if (!QFileInfo::exists(fileName))
        fileName = ExeDir + DefaultsName;
    if (!QFileInfo::exists(fileName))
        return;
    TStringList lines;
    try {
        lines.LoadFromFile(fileName);
    } catch (const Exception& e) {
        // The keys are lost for this run only: the file keeps them.
        FDefaultsUnread = fileName;
        qWarning("%s", qUtf8Printable(e.Message()));
        return;
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines.Strings(i);
        const int key = LineKey(line);
        // A hand-edited "Кабель = 3" names the class "Кабель".
        const QString caption = line.left(line.indexOf(u'=')).trimmed();
        if (key > 0 && !caption.isEmpty())
            FDefaults.Add(caption + u'=' + QString::number(key));
    }
}

void TfmDB::SaveDefaults()
{
    // What was not read cannot be written back: the file would lose its keys.
    if (!FDefaultsUnread.isEmpty())
        throw EWriteError(QStringLiteral("Файл \"%1\" не был прочитан и не перезаписан").arg(FDefaultsUnread));
    std::vector<QString> lines;
    for (int i = 0; i < FDefaults.Count(); ++i)
        if (LineKey(FDefaults.Strings(i)) > 0)
            lines.push_back(FDefaults.Strings(i));
    std::stable_sort(lines.begin(), lines.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    TStringList out;
    for (const QString& line : lines)
        out.Add(line);
    const QString fileName = DefaultsFileName();
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    out.SaveToFile(fileName);
}

void TfmDB::SetDefaultKey(const QString& Caption, int Key)
{
    // Stored as one "caption=key" line: a caption that would split the line,
    // or be cut at its "=", would be read back as some other caption's key.
    if (Caption.isEmpty() || Caption.contains(u'=') || Caption.contains(u'\r') || Caption.contains(u'\n'))
        return;
    const QString line = Caption + u'=' + QString::number(Key);
    const int index = FDefaults.IndexOfName(Caption);
    if (index >= 0)
        FDefaults.SetStrings(index, line);
    else
        FDefaults.Add(line);
}

int TfmDB::DefaultKey(const QString& Caption) const
{
    const int index = FDefaults.IndexOfName(Caption);
    return index >= 0 ? LineKey(FDefaults.Strings(index)) : 0;
}

// ---------------------------------------------------------------------------
// Catalogue rows

const QStringList& TfmDB::TableNames()
{
    static const QStringList names = {
        QStringLiteral("TBLSOURCE"),
        QStringLiteral("TBLREAKTOR"),
        QStringLiteral("TBLREAKTORDOUBLE"),
        QStringLiteral("TBLTRANSFORMATOR"),
        QStringLiteral("TBLTRANS_2"),
        QStringLiteral("TBLCOMMUTATOR"),
        QStringLiteral("TBLTRANSCOM"),
        QStringLiteral("TBLINVERTOR"),
        QStringLiteral("TBLCable"),
        QStringLiteral("tblDest"),
        QStringLiteral("TBLMOTOR"),
        QStringLiteral("TBLCONDENSATOR"),
        QStringLiteral("tblDestTwo"),
        QStringLiteral("tblNode"),
    };
    return names;
}

QString TfmDB::KnownTableName(const QString& TableName)
{
    for (const QString& name : TableNames())
        if (name.compare(TableName, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

TfmDB::TTableQuery& TfmDB::QueryFor(const QString& table)
{
    std::shared_ptr<TTableQuery>& q = FQueries[table];
    if (!q) {
        q = std::make_shared<TTableQuery>();
        q->Sql = QStringLiteral("SELECT * FROM %1 WHERE KEY1 = ? AND CLASS1 = ?").arg(table);
    }
    return *q;
}

bool TfmDB::ReadRow(
    const QString& table, const QString& ClassCaption, int Key, QStringList& fields, std::vector<QVariant>& values)
{
    TTableQuery& tq = QueryFor(table);
    if (!tq.ThroughQtSql && !tq.Statement) {
        auto statement = std::make_unique<TFbReadStatement>(FDatabase);
        if (statement->Prepare(tq.Sql))
            tq.Statement = std::move(statement);
        else
            tq.ThroughQtSql = true;
    }
    if (tq.Statement) {
        if (!tq.Statement->Prepared() && !tq.Statement->Prepare(tq.Sql))
            throw EDatabaseError(QStringLiteral("Cannot prepare the catalogue query"));
        if (!tq.Statement->ReadFirst({Key, ClassCaption}, values))
            return false;
        fields = tq.Statement->Columns();
    } else {
        // The query, and with it its transaction, ends here.
        QSqlQuery query(FDatabase.Connection());
        query.setForwardOnly(true);
        if (!query.prepare(tq.Sql))
            RaiseSqlError(QStringLiteral("Cannot prepare the catalogue query"), query);
        query.bindValue(0, Key);
        query.bindValue(1, ClassCaption);
        if (!query.exec())
            RaiseSqlError(QStringLiteral("The catalogue query failed"), query);
        if (!query.next())
            return false;
        const QSqlRecord record = query.record();
        values.reserve(static_cast<size_t>(record.count()));
        for (int i = 0; i < record.count(); ++i) {
            fields << record.fieldName(i);
            values.push_back(query.value(i));
        }
    }
    return true;
}

void TfmDB::LoadElementParams(TFlexControl* Element, const QString& TableName, const QString& ClassCaption, int Key)
{
    if (Element)
        LoadElementParams(Element->Props(), TableName, ClassCaption, Key);
}

void TfmDB::LoadElementParams(TPropList& Props, const QString& TableName, const QString& ClassCaption, int Key)
{
    if (Key <= 0 || !WaitConnected())
        return;
    const QString table = KnownTableName(TableName);
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("Unknown reference table \"%1\"").arg(TableName));
    // The row in memory before any property changes.
    QStringList fields;
    std::vector<QVariant> values;
    try {
        if (!ReadRow(table, ClassCaption, Key, fields, values))
            return;
    } catch (const EDatabaseError& e) {
        const TUserMessage said = EngineFailure(e.Message());
        LoseConnection(said.Text, said.Details);
        return;
    }
    TTableQuery& tq = QueryFor(table);
    if (tq.Columns != fields) {
        tq.Columns = fields;
        tq.Fields.clear();
        tq.Captions.clear();
        for (const QString& field : fields) {
            tq.Fields << field.toUpper();
            tq.Captions << PropCaptionByField(tq.Fields.last());
        }
    }

    for (int i = 0; i < tq.Fields.size(); ++i) {
        const QString& field = tq.Fields[i];
        const QVariant& value = values[static_cast<size_t>(i)];
        if (field == QLatin1String("KEY1") || field == QLatin1String("CLASS1"))
            continue;
        if (field == QLatin1String("TYPE1")) {
            TCustomProp* prop = Props.GetPropByName(QStringLiteral("Тип"));
            if (prop && prop->InheritsFrom(TTypeProp::StaticClass()))
                static_cast<TTypeProp*>(prop)->SetValue(value.toString().trimmed());
            continue;
        }
        const QString& caption = tq.Captions[i];
        if (caption.isEmpty())
            continue;
        TCustomProp* prop = Props.GetPropByName(caption);
        if (!prop)
            continue;
        const bool isNull = !value.isValid() || value.isNull();
        if (prop->InheritsFrom(TEnumProp::StaticClass())) {
            auto* e = static_cast<TEnumProp*>(prop);
            // A text that is not an item gives the first item.
            const QString text = value.toString().trimmed();
            const QStringList& items = e->Items();
            int index = 0;
            for (int k = 0; k < items.size(); ++k)
                if (items[k].compare(text, Qt::CaseInsensitive) == 0) {
                    index = k;
                    break;
                }
            e->SetEnumIndex(index);
        } else if (prop->InheritsFrom(TDoubleProp::StaticClass())) {
            static_cast<TDoubleProp*>(prop)->SetValue(isNull ? 0.0 : value.toDouble());
        } else if (prop->InheritsFrom(TIntProp::StaticClass())) {
            const double v = isNull ? 0.0 : value.toDouble();
            static_cast<TIntProp*>(prop)->SetValue(
                static_cast<int32_t>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0)));
        }
    }
}

} // namespace varnex
