#pragma once

// The reference-data module connected to a database file and set as the
// program's module for the time it lives (its header cannot stand beside the
// scheme elements' in one file: both name text alignments).

#include <QString>
#include <memory>

namespace varnex::test {

class TCatalogueModule {
public:
    explicit TCatalogueModule(const QString& databasePath);
    ~TCatalogueModule();
    bool Connected() const;
    QString ConnectError() const;
    void SetDefaultKey(const QString& caption, int key);

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
};

} // namespace varnex::test
