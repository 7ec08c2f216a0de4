/*
 * Reads and writes the program's options as an ini file. VisitOptionKeys names every key once and
 * is walked by a reader or a writer functor, whose overloads pick the ini call by the field's
 * type, so loading and saving share one table. The folder and unsaved-copy sections are read and
 * written apart from the table. The file also sorts and loads the prefix list, lists the frame
 * templates, and places the program's files beside the program or in the user's configuration
 * folder. Flags set at start-up decide later whether the database password is read from the secret
 * store or moved there at exit.
 */
#include "app/common/options_file.h"

#include "app/common/base_password.h"
#include "app/common/printer_setup.h"

#include "platform/exceptions.h"
#include "platform/ini_file.h"
#include "scheme/program_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace varnex {

// Holds the names of the frame templates, filled by LoadRamkaList(folder).
TStringList RamkaList;

namespace {

// Every key of the options file, in file order (in ELEMENT "LinePenWidth" comes
// before "ControlPenWidth"). The visitor is called with section, key and field.
template <class TRecord, class TVisitor>
void VisitOptionKeys(TRecord& o, TVisitor&& v)
{
    // Section and key names are spelled exactly as the file holds them. Changing one would stop
    // existing files from being read.
    v("FORM", "Maximaze", o.FormMaximized);
    v("FORM", "FormLeft", o.FormLeft);
    v("FORM", "FormTop", o.FormTop);
    v("FORM", "FormWidth", o.FormWidth);
    v("FORM", "FormHeighth", o.FormHeight);
    v("FORM", "FormWidthInspector", o.InspectorWidth);
    v("PAGE", "PageIndex", o.PageIndex);
    v("GRID", "Show", o.GridShow);
    v("GRID", "Snap", o.GridSnap);
    v("GRID", "Width", o.GridWidth);
    v("INSPECTOR", "WidthCol0", o.InspectorCol0Width);
    v("INSPECTOR", "FontName", o.InspectorFontName);
    v("INSPECTOR", "FontSize", o.InspectorFontSize);
    v("INSPECTOR", "FontBold", o.InspectorFontBold);
    v("SHEET", "Width", o.SheetWidth);
    v("SHEET", "Height", o.SheetHeight);
    v("SHEET", "Ramka", o.SheetRamka);
    v("SHEET", "CreateNewDoc", o.CreateNewDoc);
    v("ELEMENT", "LinePenWidth", o.LinePenWidth);
    v("ELEMENT", "ControlPenWidth", o.ControlPenWidth);
    v("ELEMENT", "EmptyName", o.EmptyName);
    v("ELEMENT", "AutoIndexName", o.AutoIndexName);
    v("PRINT", "Color", o.PrintColor);
    v("PRINT", "Background", o.PrintBackground);
    v("PRINT", "Printer", o.PrinterName);
    v("PRINT", "Width", o.PrintWidth);
    v("PRINT", "Height", o.PrintHeight);
    v("PRINT", "Orientation", o.PrintOrientation);
    v("PRINT", "MarginLeft", o.MarginLeft);
    v("PRINT", "MarginTop", o.MarginTop);
    v("PRINT", "MarginRight", o.MarginRight);
    v("PRINT", "MarginBottom", o.MarginBottom);
    v("RESOLVE", "UseMotor", o.UseMotor);
    v("RESOLVE", "K_ch", o.KCh);
    v("RESOLVE", "U_up", o.UUp);
    v("RESOLVE", "U_down", o.UDown);
    v("RESOLVE", "ShowError", o.ShowError);
    v("RESOLVE", "ShowMessage", o.ShowMessage);
    v("RESOLVE", "ShowResult", o.ShowResult);
    v("DEFAULT", "K_spr", o.KSpr);
    v("BASE", "path", o.BasePath);
    v("BASE", "host", o.BaseHost);
    v("BASE", "port", o.BasePort);
    v("BASE", "user", o.BaseUser);
    v("BASE", "pass", o.BasePass);
    v("SBORKA", "count", o.SborkaCount);
    v("SBORKA", "width", o.SborkaWidth);
    v("SBORKA", "right", o.SborkaRight);
    v("SBORKA", "kz", o.SborkaKZ);
    static const char* const fileKeys[] = {"File0", "File1", "File2", "File3", "File4"};
    // o.Files must hold no more than five entries, because fileKeys has only five names.
    for (size_t i = 0; i < o.Files.size(); ++i)
        v("FILES", fileKeys[i], o.Files[i]);
    v("REPORT", "FontName", o.ReportFontName);
    v("REPORT", "FontSize", o.ReportFontSize);
    v("REPORT", "FontBold", o.ReportFontBold);
}

// Beyond the table, sections of the program's own, each written whole with
// only what it holds (nothing when empty): the file dialogs' folders and the
// copies of unsaved documents still to be told.
const char* const FoldersSection = "FOLDERS";
const char* const UnsavedSection = "UNSAVED";
// At most this many copies are kept to be told.
constexpr int MaxRescued = 100;

template <class TRecord, class TVisitor>
void VisitFolderKeys(TRecord& o, TVisitor&& v)
{
    v("Documents", o.FolderDocuments);
    v("Reports", o.FolderReports);
    v("Pictures", o.FolderPictures);
    v("Print", o.FolderPrint);
}

void ReadOwnSections(const TIniFile& ini, TVxOption& o)
{
    const QString folders = QLatin1String(FoldersSection);
    VisitFolderKeys(
        o, [&](const char* key, QString& field) { field = ini.ReadString(folders, QLatin1String(key), field); });
    const QString unsaved = QLatin1String(UnsavedSection);
    // The count is clamped to 0..100: a negative count reads nothing, and 250 reads 100 entries.
    const int count = std::clamp(ini.ReadInteger(unsaved, QStringLiteral("Count"), 0), 0, MaxRescued);
    o.RescuedDocuments.clear();
    o.RescuedCopies.clear();
    for (int i = 0; i < count; ++i) {
        const QString copy = ini.ReadString(unsaved, QStringLiteral("Copy%1").arg(i), QString());
        // An entry with no copy is skipped, which keeps the two lists parallel but shifts later
        // entries. With Copy1 empty, entries 0 and 2 become 0 and 1.
        if (copy.isEmpty())
            continue;
        o.RescuedDocuments << ini.ReadString(unsaved, QStringLiteral("Document%1").arg(i), QString());
        o.RescuedCopies << copy;
    }
}

void WriteOwnSections(TIniFile& ini, const TVxOption& o)
{
    const QString folders = QLatin1String(FoldersSection);
    // The section is erased before writing, so a folder cleared since the last save does not
    // linger in the file.
    ini.EraseSection(folders);
    VisitFolderKeys(o, [&](const char* key, const QString& field) {
        if (!field.isEmpty())
            ini.WriteString(folders, QLatin1String(key), field);
    });
    const QString unsaved = QLatin1String(UnsavedSection);
    ini.EraseSection(unsaved);
    // Copies beyond the first 100 are not written and are lost at the next start.
    const int count = std::min(static_cast<int>(o.RescuedCopies.size()), MaxRescued);
    if (count == 0)
        return;
    ini.WriteInteger(unsaved, QStringLiteral("Count"), count);
    for (int i = 0; i < count; ++i) {
        // value(i) gives an empty document name when RescuedDocuments is shorter than
        // RescuedCopies.
        ini.WriteString(unsaved, QStringLiteral("Document%1").arg(i), o.RescuedDocuments.value(i));
        ini.WriteString(unsaved, QStringLiteral("Copy%1").arg(i), o.RescuedCopies[i]);
    }
}

// Each overload reads with the field's current value as the default, so a key missing from the
// file keeps the value set before. Options is used only to recognize the password field by its
// address.
struct TOptionReader {
    const TIniFile& Ini;
    const TVxOption& Options;

    void operator()(const char* section, const char* key, bool& field) const
    {
        field = Ini.ReadBool(QLatin1String(section), QLatin1String(key), field);
    }
    void operator()(const char* section, const char* key, int32_t& field) const
    {
        field = Ini.ReadInteger(QLatin1String(section), QLatin1String(key), field);
    }
    void operator()(const char* section, const char* key, uint8_t& field) const
    {
        // A Byte field: a number outside 0..255 keeps the field as it is.
        const int32_t value = Ini.ReadInteger(QLatin1String(section), QLatin1String(key), field);
        // For example, 300 or -1 leaves the field as it was.
        if (value >= 0 && value <= 255)
            field = static_cast<uint8_t>(value);
    }
    void operator()(const char* section, const char* key, QString& field) const
    {
        const QString value = Ini.ReadString(QLatin1String(section), QLatin1String(key), field);
        // An empty password key (how the file keeps it) leaves the password alone.
        if (&field == &Options.BasePass && value.isEmpty())
            return;
        field = value;
    }
};

struct TOptionWriter {
    TIniFile& Ini;
    const TVxOption& Options;

    void operator()(const char* section, const char* key, bool field) const
    {
        Ini.WriteBool(QLatin1String(section), QLatin1String(key), field);
    }
    void operator()(const char* section, const char* key, int32_t field) const
    {
        Ini.WriteInteger(QLatin1String(section), QLatin1String(key), field);
    }
    void operator()(const char* section, const char* key, uint8_t field) const
    {
        Ini.WriteInteger(QLatin1String(section), QLatin1String(key), field);
    }
    void operator()(const char* section, const char* key, const QString& field) const
    {
        // The database password goes to the secret store, never into this
        // file: its key is written empty (a password of an older file is
        // taken out).
        if (&field == &Options.BasePass) {
            Ini.WriteString(QLatin1String(section), QLatin1String(key), QString());
            return;
        }
        Ini.WriteString(QLatin1String(section), QLatin1String(key), field);
    }
};

// Case-insensitive order of the prefix lines, with "ё" right after "е" as in the
// Russian alphabet.
int PrefixOrderWeight(QChar c)
{
    // Codes are doubled so that "ё" can fit between two letters. "е" weighs 2·е, "ё" weighs 2·е+1,
    // and "ж" weighs 2·е+2, because ж follows е in Unicode.
    const char16_t u = c.toCaseFolded().unicode();
    if (u == u'ё')
        return u'е' * 2 + 1;
    return u * 2;
}

bool PrefixLess(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int wa = PrefixOrderWeight(a[i]);
        const int wb = PrefixOrderWeight(b[i]);
        if (wa != wb)
            return wa < wb;
    }
    // When one line is the start of the other, the shorter comes first: "ab" sorts before "abc".
    return a.size() < b.size();
}

// Set when reading the prefix file threw at start-up. It stops the exit from writing the emptied
// list over that file.
bool PrefixLoadFailed = false;
// The options file held a non-empty password, which is moved to the secret store at exit.
bool PasswordFromFile = false;
// The password is still to be read from the secret store. It is read at most once per run.
bool PasswordInStore = false;

void Warn(const QString& text) { qWarning("%s", qUtf8Printable(text)); }

} // namespace

void LoadOptions(TVxOption& options, const QString& fileName)
{
    const TIniFile ini(fileName);
    // A read error only warns, and loading goes on.
    if (!ini.LoadError().isEmpty())
        Warn(QStringLiteral("Cannot read the options file \"%1\". %2").arg(fileName, ini.LoadError()));
    VisitOptionKeys(options, TOptionReader{ini, options});
    ReadOwnSections(ini, options);
}

void LoadOptions(const QString& fileName) { LoadOptions(AppOptions, fileName); }

void SaveOptions(const TVxOption& options, const QString& fileName)
{
    TIniFile ini(fileName);
    // An existing file that cannot be read ends the save with EWriteError instead of being
    // written.
    if (!ini.LoadError().isEmpty())
        throw EWriteError(
            QStringLiteral("Cannot read file \"%1\" before saving it. %2").arg(fileName, ini.LoadError()));
    VisitOptionKeys(options, TOptionWriter{ini, options});
    WriteOwnSections(ini, options);
    ini.SetOwnerOnly(true);
    ini.UpdateFile();
}

void SaveOptions(const QString& fileName) { SaveOptions(AppOptions, fileName); }

void LoadPrefixList(TStringList& list, const QString& fileName)
{
    list.Clear();
    // A missing file gives an empty list, not an error.
    if (!QFileInfo::exists(fileName))
        return;
    TStringList loaded;
    loaded.LoadFromFile(fileName);
    std::vector<QString> lines;
    lines.reserve(static_cast<size_t>(loaded.Count()));
    for (int i = 0; i < loaded.Count(); ++i) {
        const QString& line = loaded.Strings(i);
        // A line without "=" has no name part either.
        if (line.trimmed().isEmpty() || loaded.Names(i).trimmed().isEmpty())
            continue;
        lines.push_back(line);
    }
    // The stable sort keeps lines of equal weight in file order. For example, "Ab=1" and "ab=1"
    // stay as the file has them.
    std::stable_sort(lines.begin(), lines.end(), PrefixLess);
    for (const QString& line : lines)
        list.Add(line);
}

void SavePrefixList(const TStringList& list, const QString& fileName) { list.SaveToFile(fileName); }

void LoadRamkaList(TStringList& list, const QString& folder)
{
    list.Clear();
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return;
    // Templates only: a folder named "x.rmk" is not one.
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.rmk")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        // "a.b.rmk" gives "a.b". A file named ".rmk" gives an empty name and is skipped.
        const QString name = entry.completeBaseName();
        if (!name.isEmpty())
            list.Add(name);
    }
}

void LoadRamkaList(const QString& folder) { LoadRamkaList(RamkaList, folder); }

QString WritableProgramFile(const QString& beside)
{
    const QFileInfo file(beside);
    const QFileInfo dir(file.absolutePath());
    // An existing file must itself be writable; a new file needs a folder that exists and is
    // writable.
    if (file.exists() ? file.isWritable() : (dir.isDir() && dir.isWritable()))
        return beside;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // For example, an unwritable "/opt/app/x.ini" becomes "x.ini" in the configuration folder.
    // When Qt gives no configuration location, the path beside the program is used.
    return config.isEmpty() ? beside : config + u'/' + file.fileName();
}

QString ReadableProgramFile(const QString& beside)
{
    const QString own = WritableProgramFile(beside);
    // The user's copy is read when it exists, otherwise the file beside the program.
    return QFileInfo::exists(own) ? own : beside;
}

void LoadProgramOptions()
{
    if (ExeDir.isEmpty())
        InitProgramPaths(ProgramFilePath());
    // Defaults are set first, and the file then overrides only the keys it holds.
    SetDefaultOptions();
    LoadRamkaList(FramesDir);
    const QString optionsFile = ReadableProgramFile(IniFileName);
    LoadOptions(optionsFile);
    // The password of a file written before the secret store is taken as it
    // stands and moves to the store at exit; otherwise the store's, once it
    // is needed.
    PasswordFromFile =
        !TIniFile(optionsFile).ReadString(QStringLiteral("BASE"), QStringLiteral("pass"), QString()).isEmpty();
    PasswordInStore = !PasswordFromFile;
    PrefixLoadFailed = false;
    try {
        LoadPrefixList(DesignationPrefixes, ReadableProgramFile(PrefixIniFile));
    } catch (const Exception& e) {
        PrefixLoadFailed = true;
        DesignationPrefixes.Clear();
        Warn(e.Message());
    }
}

void LoadStoredBasePassword()
{
    if (!PasswordInStore)
        return;
    const std::optional<QString> stored = LoadBasePassword();
    // The read waits for the store in an event loop of its own, where a call
    // that needed the password too may have read it already.
    if (!std::exchange(PasswordInStore, false))
        return;
    // When the store has no value, the password in the record stays as it was.
    if (stored)
        AppOptions.BasePass = *stored;
}

QStringList SaveProgramOptions()
{
    QStringList errors;
    // The printer's choices of this run (a printer never used changed nothing).
    if (PrinterMade())
        StorePrinterOptions();
    if (PasswordFromFile) {
        // The result is not checked here. On failure StoreBasePassword marks the password as held
        // in memory only.
        StoreBasePassword(AppOptions.BasePass);
        PasswordFromFile = false;
    }
    // Beside the program when its folder takes files, else in the user's
    // configuration folder.
    const auto target = [](const QString& beside) {
        const QString file = WritableProgramFile(beside);
        // Only a configuration folder path is created, and mkpath creates any folders it lacks.
        if (file != beside)
            QDir().mkpath(QFileInfo(file).absolutePath());
        return file;
    };
    try {
        SaveOptions(target(IniFileName));
    } catch (const Exception& e) {
        errors << e.Message();
    }
    // The prefix file is not written with the list emptied at start-up, so its content survives.
    if (PrefixLoadFailed) {
        errors << QStringLiteral("The prefix file \"%1\" was not saved: it could not be read at start-up.")
                      .arg(PrefixIniFile);
    } else {
        try {
            SavePrefixList(DesignationPrefixes, target(PrefixIniFile));
        } catch (const Exception& e) {
            errors << e.Message();
        }
    }
    // Each error is logged as well as returned, so the caller can show them to the user.
    for (const QString& error : errors)
        Warn(error);
    return errors;
}

} // namespace varnex
