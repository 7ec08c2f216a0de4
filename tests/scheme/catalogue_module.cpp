/*
 * Implements TCatalogueModule. The constructor sets AppOptions.BasePath before it builds TImpl.
 * TImpl owns a TfmDB and a TValueRestorer given fmDB and that TfmDB's address, then connects the
 * TfmDB.
 */
#include "catalogue_module.h"

#include "platform/scope_guard.h"
#include "scheme/reference_data.h"
#include "scheme/vx_option.h"

namespace varnex::test {

struct TCatalogueModule::TImpl {
    TfmDB Db;
    // Declared after Db, so it is destroyed before Db.
    TValueRestorer<TfmDB*> Module{fmDB, &Db};
    bool Connected = false;
};

TCatalogueModule::TCatalogueModule(const QString& databasePath)
{
    AppOptions.BasePath = databasePath;
    F = std::make_unique<TImpl>();
    // A failed connection does not throw. Callers ask Connected and ConnectError instead.
    F->Connected = F->Db.Connect();
}

TCatalogueModule::~TCatalogueModule() = default;

bool TCatalogueModule::Connected() const { return F->Connected; }

QString TCatalogueModule::ConnectError() const { return F->Db.ConnectError(); }

void TCatalogueModule::SetDefaultKey(const QString& caption, int key) { F->Db.SetDefaultKey(caption, key); }

} // namespace varnex::test
