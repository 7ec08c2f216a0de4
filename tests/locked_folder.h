#pragma once

// Test helper: a folder that refuses new entries for the lifetime of the object.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace varnex::test {

// Makes a folder refuse new entries: read-only, and immutable as well when the
// tests run as root (who writes into read-only folders).
class TLockedFolder {
public:
    explicit TLockedFolder(const QString& path) : FPath(path)
    {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (CanCreate())
            SetImmutable(true);
        FLocked = !CanCreate();
    }
    ~TLockedFolder()
    {
        if (FImmutable)
            SetImmutable(false);
        QFile::setPermissions(FPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool Locked() const { return FLocked; }

private:
    bool CanCreate() const
    {
        const QString probe = FPath + "/probe";
        QFile f(probe);
        const bool ok = f.open(QIODevice::WriteOnly);
        f.close();
        QFile::remove(probe);
        return ok;
    }
    void SetImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                FImmutable = on;
        }
        ::close(fd);
    }

    QString FPath;
    bool FImmutable = false;
    bool FLocked = false;
};

} // namespace varnex::test
