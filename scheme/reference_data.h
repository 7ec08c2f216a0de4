#pragma once

// The reference-data module: the one connection to the reference database,
// the default catalogue key of every element class ("Default.ini"), and the
// loading of one catalogue row into an element's properties.

#include "database/fb_database.h"
#include "platform/string_list.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

namespace varnex {

class TFlexControl;
class TPropList;

class TfmDB {
public:
    // Reads Default.ini.
    TfmDB();
    // Writes Default.ini (a failure is reported as a warning, nothing is
    // raised) and closes the connection.
    ~TfmDB();
    TfmDB(const TfmDB&) = delete;
    TfmDB& operator=(const TfmDB&) = delete;

    // Opens the database that the options name (BASE "path", "user", "pass").
    // False when it cannot be opened: the program goes on without catalogue
    // values and ConnectError() holds the one message to show: the database
    // named and what happened in plain words; ConnectErrorDetails() the
    // engine's own text.
    bool Connect();
    // Closes the connection; a connection closed so is not lost.
    void Disconnect();
    bool Connected() const { return FDatabase.Connected(); }
    // The connection that was made went while the program ran (the file
    // deleted, replaced, cut short or made unreadable, the engine's error on
    // a read): the user was told once, and the next lookup connects again.
    bool ConnectionLost() const { return FLost; }
    // Called whenever the connection is lost or made again on a lookup.
    std::function<void()> OnConnectionChanged;
    // A connection on its way (the engine starting beside the window): what
    // needs the catalogue calls WaitConnected, which makes it at once, so
    // that nothing goes on without catalogue values only because the engine
    // had not started yet. Null when none is on its way.
    void SetPendingConnect(std::function<void()> connect) { FPendingConnect = std::move(connect); }
    bool ConnectPending() const { return static_cast<bool>(FPendingConnect); }
    // Connected(), after making the pending connection (once) first. An open
    // connection whose file has gone or changed under it is dropped here,
    // told once (a lost connection); a lost one is made again.
    bool WaitConnected();
    const QString& ConnectError() const { return FConnectError; }
    const QString& ConnectErrorDetails() const { return FConnectErrorDetails; }
    TFbDatabase& Database() { return FDatabase; }

    // "caption=key" lines; keys are positive. SaveDefaults raises EWriteError,
    // and leaves the file alone, when the last LoadDefaults could not read it.
    void LoadDefaults();
    void SaveDefaults();
    void SetDefaultKey(const QString& Caption, int Key);
    // The default key of a class caption; 0 when there is none.
    int DefaultKey(const QString& Caption) const;
    const TStringList& Defaults() const { return FDefaults; }
    // Where Default.ini is read and written: the program folder when it can be
    // written there, else the user's configuration folder.
    static QString DefaultsFileName();

    // Copies the catalogue row of the class with the key into the element's
    // properties. Does nothing while not connected (after WaitConnected) or
    // for a key below 1. The table must be one of TableNames() (EDatabaseError
    // otherwise). A read that fails loses the connection: the user is told
    // once, the properties are left as they are, and the next lookup
    // connects again.
    void LoadElementParams(TFlexControl* Element, const QString& TableName, const QString& ClassCaption, int Key);
    void LoadElementParams(TPropList& Props, const QString& TableName, const QString& ClassCaption, int Key);

    // The reference tables of the element families.
    static const QStringList& TableNames();
    // The table's name as TableNames() spells it; empty for an unknown table.
    static QString KnownTableName(const QString& TableName);

    // The database path of an option value: "/" for "\", a relative path taken
    // from the program folder, the program folder's base/ELEMENTS.FDB when
    // empty; a server path ("host:path", "host/port:path") as it stands apart
    // from the separators. The program folder's own catalogue, when this user
    // may not write it (an installed program), gives the user's private copy
    // instead (OwnCatalogueCopyPath), made from it when there is none yet;
    // any other file is used as it is.
    static QString DatabasePath(const QString& Option);
    // Where the user's copy of the program folder's catalogue lives:
    // base/ELEMENTS.FDB in the user's data folder.
    static QString OwnCatalogueCopyPath();

private:
    static QString OwnCatalogue(const QString& shipped);
    void DropConnection();
    // Why the open connection's file is no longer the one it opened (gone,
    // another file, shorter, unreadable); empty while it is.
    QString FileChange();
    // Drops the connection and tells the user once why: reason is a Russian
    // sentence, details the engine's own words.
    void LoseConnection(const QString& reason, const QString& details);

    struct TTableQuery;
    TTableQuery& QueryFor(const QString& table);
    // The row of the class with the key into fields and values; false when
    // there is none. Raises EDatabaseError when the read fails.
    bool ReadRow(
        const QString& table, const QString& ClassCaption, int Key, QStringList& fields, std::vector<QVariant>& values);

    TFbDatabase FDatabase;
    QString FConnectError;
    QString FConnectErrorDetails;
    TStringList FDefaults;
    QString FDefaultsUnread; // the Default.ini that could not be read
    QHash<QString, std::shared_ptr<TTableQuery>> FQueries;
    std::function<void()> FPendingConnect;
    bool FLost = false;
    // The local file the connection opened: its identity, and the largest
    // size seen (the engine only ever makes its file longer).
    struct TFileMark {
        bool Valid = false;
        unsigned long long Device = 0;
        unsigned long long Inode = 0;
        long long Size = 0;
    } FFile;
};

// The module created at start-up; null until then.
extern TfmDB* fmDB;

} // namespace varnex
