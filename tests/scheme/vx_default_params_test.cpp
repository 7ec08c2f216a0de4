// A new element or line takes the catalogue row of its class's default key.

#include "drawn_scheme.h"

#include "catalogue_module.h"
#include "reference_db_copy.h"
#include "tests/support/scheme/options_reset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

TEST(DefaultParams, NewCableAndSourceTakeTheirDefaultRows)
{
    QTemporaryDir programDir, configDir;
    TOptionsReset reset(programDir.filePath(QStringLiteral("varnex")));
    TReferenceDbCopy copy;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configDir.path().toUtf8());
    {
        TCatalogueModule db(copy.Path);
        ASSERT_TRUE(db.Connected()) << db.ConnectError().toStdString();
        db.SetDefaultKey(QStringLiteral("Кабель"), 3);
        TDrawnScheme s;
        auto* w = dynamic_cast<TVxCable*>(s.Panel.CreateControl(ControlClassOf<TVxCable>(), 0, 0));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->TypeProp->GetValue(), QStringLiteral("КГЭШ 3x16+1x10"));
        EXPECT_EQ(w->RoProp->GetValue(), 1.37);
        EXPECT_EQ(w->XoProp->GetValue(), 0.09);
        EXPECT_EQ(w->LProp->GetValue(), 100); // not a catalogue value
        // A class without a default key keeps its zeros.
        auto* g = dynamic_cast<TVxSource*>(s.Panel.CreateControl(ControlClassOf<TVxSource>(), 0, 0));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->UProp->GetValue(), 0);
    }
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

} // namespace
