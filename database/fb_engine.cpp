#include "database/fb_engine.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <dlfcn.h>
#include <ibase.h>

namespace varnex {

namespace {

// The two calls of the client library, taken from the library that Qt SQL's
// Firebird driver loads too (so both use the one engine of the process).
struct TClient {
    decltype(&isc_attach_database) Attach = nullptr;
    decltype(&isc_detach_database) Detach = nullptr;
};

const TClient* Client()
{
    static const TClient client = [] {
        TClient c;
        // Kept loaded for the life of the process, as the driver keeps it.
        if (void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL)) {
            c.Attach = reinterpret_cast<decltype(&isc_attach_database)>(dlsym(library, "isc_attach_database"));
            c.Detach = reinterpret_cast<decltype(&isc_detach_database)>(dlsym(library, "isc_detach_database"));
        }
        return c;
    }();
    return client.Attach && client.Detach ? &client : nullptr;
}

bool Failed(const ISC_STATUS_ARRAY status) { return status[0] == 1 && status[1] != 0; }

} // namespace

QString UseOwnEngineLockFolder()
{
    const QString set = qEnvironmentVariable("FIREBIRD_LOCK");
    if (!set.isEmpty())
        return set;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/firebird");
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    return folder;
}

TFbEngineAttachment::~TFbEngineAttachment() { Detach(); }

bool TFbEngineAttachment::Attach(const std::string& path, const std::string& user, const std::string& password)
{
    Detach();
    const TClient* client = Client();
    if (!client || path.empty())
        return false;
    // The request: user, password and the connection's character set, as the
    // program's own connection asks.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    const auto add = [&dpb](int tag, const std::string& value) {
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
    client->Attach(status, 0, path.c_str(), &handle, static_cast<short>(dpb.size()), dpb.data());
    if (Failed(status) || handle == 0)
        return false;
    FHandle = handle;
    return true;
}

void TFbEngineAttachment::Detach()
{
    if (FHandle == 0)
        return;
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = FHandle;
    if (const TClient* client = Client())
        client->Detach(status, &handle);
    FHandle = 0;
}

} // namespace varnex
