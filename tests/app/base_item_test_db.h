#pragma once

// The reference-data module for tests that include the scheme's element
// headers: those cannot include the data-set headers in the same file (the
// text shapes and the controls both declare taLeftJustify, taCenter and
// taRightJustify), so the module is made and used through these functions.

#include <QString>

namespace varnex {
class TFlexControl;
class TfmDB;
} // namespace varnex

namespace varnex::test {

// A module connected to the database file (the options point at it); the
// caller frees it with DeleteCatalogue.
TfmDB* NewConnectedCatalogue(const QString& path);
void DeleteCatalogue(TfmDB* db);
void LoadCatalogueRow(TfmDB* db, TFlexControl* control, const QString& table, const QString& caption, int key);

} // namespace varnex::test
