// Fuzz target of the files the program reads beside itself at start-up and
// writes back at exit: the options file (every key of the options record),
// "Prefix.ini" (the designation prefixes) and "Default.ini" (the default
// catalogue key of each element class). The first byte picks the file, the
// rest is its content. Whatever a file holds, reading never throws for the
// options, and what is written back reads as what was read: the options
// record, the prefix list and the default keys survive a save and a load, and
// a second save writes the same bytes.
#include "app/common/options_file.h"
#include "platform/exceptions.h"
#include "platform/string_list.h"
#include "scheme/program_paths.h"
#include "scheme/reference_data.h"
#include "scheme/vx_option.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace varnex;

namespace {

QTemporaryDir* Folder = nullptr;

void Fail(const char* what, const QByteArray& detail = {})
{
    std::fprintf(stderr, "program files fuzz: %s\n%s\n", what, detail.constData());
    std::abort();
}

QString FileIn(const char* name) { return QDir(Folder->path()).filePath(QLatin1String(name)); }

void Write(const QString& fileName, const QByteArray& bytes)
{
    QFile::remove(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("cannot write the input file");
}

QByteArray Read(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        Fail("cannot read back a written file");
    return file.readAll();
}

void Options(const QByteArray& bytes)
{
    const QString fileName = FileIn("Varnex.ini");
    Write(fileName, bytes);
    TVxOption loaded = DefaultOptions();
    LoadOptions(loaded, fileName);
    // Written over the file read (its other sections stay) and into a new one.
    const QString fresh = FileIn("Fresh.ini");
    QFile::remove(fresh);
    try {
        SaveOptions(loaded, fileName);
        SaveOptions(loaded, fresh);
    } catch (const Exception& e) {
        Fail("the options could not be written", qUtf8Printable(e.Message()));
    }
    for (const QString& written : {fileName, fresh}) {
        TVxOption again = DefaultOptions();
        LoadOptions(again, written);
        // The password goes to the secret store, never into the file.
        again.BasePass = loaded.BasePass;
        if (!(again == loaded))
            Fail("the options read back differently", Read(written));
    }
    const QByteArray first = Read(fileName);
    SaveOptions(loaded, fileName);
    if (Read(fileName) != first)
        Fail("a second save of the options wrote other bytes", first);
}

void Prefixes(const QByteArray& bytes)
{
    const QString fileName = FileIn("Prefix.ini");
    Write(fileName, bytes);
    TStringList loaded;
    try {
        LoadPrefixList(loaded, fileName);
    } catch (const Exception&) {
        return; // a file that cannot be read is told and left alone
    }
    SavePrefixList(loaded, fileName);
    TStringList again;
    LoadPrefixList(again, fileName);
    if (again.ToStringList() != loaded.ToStringList())
        Fail("the prefixes read back differently", Read(fileName));
}

void Defaults(const QByteArray& bytes)
{
    const QString fileName = FileIn("Default.ini");
    Write(fileName, bytes);
    QByteArray first;
    {
        TfmDB db; // reads Default.ini, and writes it back when it ends
        for (const QString& line : db.Defaults().ToStringList())
            if (db.DefaultKey(line.left(line.indexOf(u'='))) <= 0)
                Fail("a default key read has no key", line.toUtf8());
    }
    first = Read(fileName);
    {
        TfmDB db;
    }
    if (Read(fileName) != first)
        Fail("the default keys read back differently", first);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir folder;
    Folder = &folder;
    ExeDir = folder.path() + u'/';
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 100000)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    switch (data[0] % 3) {
    case 0: Options(bytes); break;
    case 1: Prefixes(bytes); break;
    default: Defaults(bytes); break;
    }
    return 0;
}
