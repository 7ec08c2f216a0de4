// The catalogue as an ordinary user's program sees it. Run by
// tests/program/ordinary_user.sh under a user of its own, with the program
// folder in VARNEX_USER_PROGRAM_DIR and the catalogue the program must open
// in VARNEX_USER_CATALOGUE (the folder's own for a copied program folder, the
// user's private copy for an installed, read-only one).
#include "database/fb_engine.h"
#include "platform/user_messages.h"
#include "scheme/reference_data.h"
#include "scheme/vx_option.h"
#include "scheme/vx_prop.h"
#include "support/scheme/options_reset.h"
#include "vector/custom_prop.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

TEST(OrdinaryUser, TheCatalogueOpensATypeIsReadAndARowEdited)
{
    const QString folder = qEnvironmentVariable("VARNEX_USER_PROGRAM_DIR");
    const QString expected = qEnvironmentVariable("VARNEX_USER_CATALOGUE");
    if (folder.isEmpty() || expected.isEmpty())
        GTEST_SKIP() << "run as an ordinary user by tests/program/ordinary_user.sh";
    // Before the engine loads, as the program does at its start.
    ASSERT_FALSE(UseOwnEngineLockFolder().isEmpty());
    const test::TOptionsReset reset(folder + QStringLiteral("/varnex"));
    // The user's folders are the program's.
    const QString testName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Varnex"));
    const auto restoreName = qScopeGuard([&] { QCoreApplication::setApplicationName(testName); });
    EXPECT_EQ(TfmDB::DatabasePath(AppOptions.BasePath).toStdString(), expected.toStdString());

    TPropList props;
    TTypeProp* type = props.Add<TTypeProp>(QStringLiteral("Тип"));
    T_OmKm_Prop* r0 = props.Add<T_OmKm_Prop>(QStringLiteral("Ro"));
    TfmDB db;
    ASSERT_TRUE(db.Connect()) << db.ConnectError().toStdString();
    EXPECT_EQ(db.Database().DatabaseName().toStdString(), expected.toStdString());
    db.LoadElementParams(props, QStringLiteral("TBLCable"), QStringLiteral("Кабель"), 3);
    EXPECT_EQ(type->GetValue(), QStringLiteral("КГЭШ 3x16+1x10"));
    EXPECT_EQ(r0->GetValue(), 1.37);

    // The row changed through the program's connection is in the file it opened.
    EXPECT_EQ(db.Database().ExecWrite(QStringLiteral("UPDATE TBLCable SET R0 = ? WHERE KEY1 = ?"), {2.5, 3}), 1);
    db.Disconnect();
    ASSERT_TRUE(db.Connect()) << db.ConnectError().toStdString();
    db.LoadElementParams(props, QStringLiteral("TBLCable"), QStringLiteral("Кабель"), 3);
    EXPECT_EQ(r0->GetValue(), 2.5);
    EXPECT_TRUE(QFileInfo(expected).isWritable());

    // The catalogue made unreadable while the program runs: the engine would
    // go on with the file it has open; the lookup tells the user once, the
    // next ones try to connect again, and it is read again once it is back.
    QList<TUserMessage> shown;
    SetUserMessageHandler([&](const TUserMessage& m) { shown << m; });
    const auto handlerBack = qScopeGuard([] { SetUserMessageHandler({}); });
    const auto lookup = [&] {
        r0->SetValue(0);
        db.LoadElementParams(props, QStringLiteral("TBLCable"), QStringLiteral("Кабель"), 3);
        QCoreApplication::processEvents();
        return r0->GetValue();
    };
    ASSERT_TRUE(QFile::setPermissions(expected, QFileDevice::Permissions()));
    EXPECT_EQ(lookup(), 0);
    EXPECT_EQ(lookup(), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].Text.startsWith(QStringLiteral("Связь со справочной базой данных потеряна: ") + expected +
                                         QStringLiteral("\nНет доступа к файлу базы данных.\n")))
        << shown[0].Text.toStdString();
    ASSERT_TRUE(QFile::setPermissions(expected, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(lookup(), 2.5);
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(shown.size(), 1);
}

} // namespace
