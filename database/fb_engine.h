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

#include <string>

namespace varnex {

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
