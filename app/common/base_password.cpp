#include "app/common/base_password.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace varnex {

namespace {

const QString Service = QStringLiteral("Varnex");
const QString BasePassKey = QStringLiteral("BASE/pass");
bool InMemoryOnly = false;

// Runs a keychain job to its end (a store that does not answer in 10 s counts
// as none). The user's input waits meanwhile: a click or key handled inside
// this loop would act on a password that is half read or half stored.
void RunJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool KeychainWrite(const QString& key, const QString& value)
{
    QKeychain::WritePasswordJob job(Service);
    job.setKey(key);
    job.setTextData(value);
    RunJob(job);
    return job.error() == QKeychain::NoError;
}

std::optional<QString> KeychainRead(const QString& key)
{
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(key);
    RunJob(job);
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    return job.textData();
}

} // namespace

TSecretStore& SecretStore()
{
    static TSecretStore store;
    return store;
}

bool StoreBasePassword(const QString& password)
{
    const bool stored =
        SecretStore().Write ? SecretStore().Write(BasePassKey, password) : KeychainWrite(BasePassKey, password);
    InMemoryOnly = !stored;
    return stored;
}

std::optional<QString> LoadBasePassword()
{
    return SecretStore().Read ? SecretStore().Read(BasePassKey) : KeychainRead(BasePassKey);
}

bool BasePasswordInMemoryOnly() { return InMemoryOnly; }

} // namespace varnex
