#pragma once

// The files open now and the files closed recently, for the recent-file items
// of the File menu.

#include <QString>
#include <QStringList>
#include <functional>

namespace varnex {

class TOpenedLastFiles {
public:
    // Remembered closed files at most.
    static constexpr int MaxRecent = 20;

    explicit TOpenedLastFiles(int limit);

    // Puts an existing file on top of the recent list; a path whose file is
    // gone is taken out of the list instead.
    void Add(const QString& path);
    // A document with this path was opened: it leaves the recent list.
    void Open(const QString& path);
    // A document with this path was closed: it goes on top of the recent list.
    void Close(const QString& path);
    void RemoveRecent(const QString& path);
    // Drops the entries whose files are gone and keeps MaxRecent at most.
    void Validate();

    // The number of entries shown: at most Limit.
    int Count() const;
    QString Get(int i) const;
    // The menu caption of entry i.
    QString ShortName(int i) const;
    int Limit() const { return FLimit; }
    const QStringList& OpenList() const { return FOpenList; }
    const QStringList& RecentList() const { return FRecentList; }

    // Fired when the shown part of the list may have changed (not while Notify is false).
    std::function<void(TOpenedLastFiles* Sender)> OnChange;
    bool Notify = true;
    // Whether a file exists (a test may replace it).
    std::function<bool(const QString& path)> FileExists;

    // A display form of a path of at most about maxLength characters: its
    // first folders, then ".../" for the rest, then the file name.
    static QString ShortenFileName(const QString& path, int maxLength);

private:
    void Changed();
    bool Exists(const QString& path) const;
    QStringList FOpenList;
    QStringList FRecentList;
    int FLimit;
};

} // namespace varnex
