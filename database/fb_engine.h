#pragma once

// An attachment of a database file through the Firebird client library's own
// interface, apart from Qt SQL, kept only to start the embedded engine early.
//
// The first attachment of a process starts the embedded engine, and that
// takes longer than making the program's windows. This one can be made in a
// thread of its own at the very start of the process, before the application
// object exists and while it is being made (it uses nothing of Qt), so that
// the program's own connection (TFbDatabase) finds the engine started and the
// file open. Nothing is reported: the program's own connection tells what is
// wrong. Only for a file of this machine: a server's path starts no engine
// here.

#include <QString>

#include <string>

namespace varnex {

// Gives the embedded engine a lock folder of this user (FIREBIRD_LOCK) unless
// the environment names one already: "firebird" in the user's runtime folder,
// made with access for the user alone. The engine reads the variable when it
// loads, at the first attachment of the process, so this is called before
// that and before any other thread runs. The Debian packages leave the
// engine's own default, /tmp/firebird, to the firebird user and group with
// mode 0770, where the engine of any other user is refused. Two processes
// with different lock folders still never share a file: the engine holds the
// database file itself locked while it has it open. Gives the folder in use;
// empty when none is set and none could be made (the engine keeps its default).
QString UseOwnEngineLockFolder();

class TFbEngineAttachment {
public:
    TFbEngineAttachment() = default;
    TFbEngineAttachment(const TFbEngineAttachment&) = delete;
    TFbEngineAttachment& operator=(const TFbEngineAttachment&) = delete;
    ~TFbEngineAttachment();

    // Attaches the file (the path in the file system's encoding) in the
    // calling thread. False when the client library cannot be loaded, a value
    // is too long for the request, or the file cannot be attached.
    bool Attach(const std::string& path, const std::string& user, const std::string& password);
    void Detach();
    bool Attached() const { return FHandle != 0; }

private:
    unsigned int FHandle = 0;
};

} // namespace varnex
