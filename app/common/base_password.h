#pragma once

// The reference database's password lives in the desktop's secret store, never
// in the options file. Where no secret store answers, it is kept in memory (in
// the options record) until the program exits, and is asked for again at the
// next start.

#include <QString>
#include <functional>
#include <optional>

namespace varnex {

// The secret store in use; tests replace it. Empty members mean the desktop's
// store (QtKeychain). Write returns true when the store took the value; Read
// gives nothing when the store has no value or does not answer.
struct TSecretStore {
    std::function<bool(const QString& key, const QString& value)> Write;
    std::function<std::optional<QString>(const QString& key)> Read;
};
TSecretStore& SecretStore();

// Puts the password into the secret store; false when no store took it (it is
// then kept in memory only).
bool StoreBasePassword(const QString& password);
// The stored password, or nothing.
std::optional<QString> LoadBasePassword();
// The last store failed: the password lasts only until the program exits.
bool BasePasswordInMemoryOnly();

} // namespace varnex
