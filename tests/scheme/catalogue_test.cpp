/*
 * Runs each catalogue check on its own fresh copy of the reference database, which is opened as a
 * file.
 */
#include "catalogue_checks.h"
#include "reference_db_copy.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

TEST(Catalogue, EveryRowPassesItsFamilysChecks)
{
    TReferenceDbCopy copy;
    TFbDatabase db;
    db.SetDatabaseName(copy.Path);
    db.Open();
    CheckCatalogueRows(db);
}

TEST(Catalogue, DefaultIniNamesARowOfEveryClass)
{
    TReferenceDbCopy copy;
    TFbDatabase db;
    db.SetDatabaseName(copy.Path);
    db.Open();
    CheckDefaultIni(db);
}
