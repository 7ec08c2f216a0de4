/*
 * Sets up a private lock folder for the embedded engine and attaches one database file through the
 * client library's own calls, keeping only the attachment handle. Attach first drops any earlier
 * attachment, and the destructor detaches, so one object holds at most one attachment at a time.
 */
#include "database/fb_engine.h"

#include "database/fb_client.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace varnex {

QString UseOwnEngineLockFolder()
{
    const QString set = qEnvironmentVariable("FIREBIRD_LOCK");
    if (!set.isEmpty())
        return set;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // With no runtime folder known, nothing is set and the engine keeps its default.
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/firebird");
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    // Setting the variable makes later engine loads in this process use the folder.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    return folder;
}

TFbEngineAttachment::~TFbEngineAttachment() { Detach(); }

bool TFbEngineAttachment::Attach(const std::string& path, const std::string& user, const std::string& password)
{
    Detach();
    const TFbClient* client = FbClient();
    if (!client || path.empty())
        return false;
    // The request: user, password and the connection's character set, as the
    // program's own connection asks.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    const auto add = [&dpb](int tag, const std::string& value) {
        // Each entry's length takes a single byte, so a longer value cannot be encoded and fails
        // the whole attach.
        if (value.size() > 255)
            return false;
        dpb += static_cast<char>(tag);
        dpb += static_cast<char>(value.size());
        dpb += value;
        return true;
    };
    if (!add(isc_dpb_user_name, user) || !add(isc_dpb_password, password) || !add(isc_dpb_lc_ctype, "UTF8"))
        return false;
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    client->AttachDatabase(status, 0, path.c_str(), &handle, static_cast<short>(dpb.size()), dpb.data());
    if (FbFailed(status) || handle == 0)
        return false;
    FHandle = handle;
    return true;
}

void TFbEngineAttachment::Detach()
{
    if (FHandle == 0)
        return;
    ISC_STATUS_ARRAY status{};
    // A local copy is handed to the call, and the member is cleared whether or not the client
    // library could be loaded.
    isc_db_handle handle = FHandle;
    if (const TFbClient* client = FbClient())
        client->DetachDatabase(status, &handle);
    FHandle = 0;
}

} // namespace varnex
