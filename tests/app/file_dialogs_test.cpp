#include "app/common/dialogs.h"
#include "app/common/shell_dialogs.h"
#include "platform/streams.h"
#include "scheme/vx_option.h"
#include "tests/support/scheme/options_reset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// The desktop's save dialog driven as a person would: a name typed without
// the suffix, Enter; the question that comes is recorded and answered.
class DesktopSaveDialog : public ::testing::Test {
protected:
    // Types the name into the dialog and accepts it; a question that comes
    // is recorded and answered Yes. Returns what the dialog gave.
    QString Run(const QString& filter, const QString& suggested, const QString& name)
    {
        bool typed = false;
        int waited = 0;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (box->property("answered").toBool())
                    return;
                box->setProperty("answered", true);
                Questions << box->text();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (edit && !typed) {
                typed = true;
                edit->setText(name);
                // (Queued: the question runs a loop of its own, in which this
                // timer goes on.)
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            } else if (dialog && ++waited > 500) {
                dialog->reject();
            }
        });
        driver.start();
        return DesktopDialogs().GetSaveFileName(nullptr, filter, suggested);
    }

    QTemporaryDir Dir;
    QStringList Questions;
};

TEST_F(DesktopSaveDialog, ANameTypedWithoutTheSuffixIsAskedAboutWithIt)
{
    WriteFileBytes(Dir.filePath(QStringLiteral("plan.vxm")), "kept\n");
    const QString result =
        Run(QStringLiteral("*.vxm"), Dir.filePath(QStringLiteral("Документ 1.vxm")), QStringLiteral("plan"));
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].contains(QStringLiteral("plan.vxm"))) << Questions[0].toStdString();
    EXPECT_EQ(result, Dir.filePath(QStringLiteral("plan.vxm")));
}

// The desktop's dialogs open in the folder they are given: the open dialog
// in the folder, the save dialog given a folder (no name) there too, with no
// name filled in.
TEST_F(DesktopSaveDialog, TheDialogsOpenInTheFolderGiven)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Участок 2")));
    const QString folder = QDir(Dir.path()).filePath(QStringLiteral("Участок 2"));
    QStringList seen;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            seen << dialog->directory().absolutePath() + QLatin1Char('|') + (edit ? edit->text() : QString());
            dialog->reject();
        }
    });
    driver.start();
    EXPECT_TRUE(DesktopDialogs().GetOpenFileName(nullptr, QStringLiteral("*.vxm"), folder).isEmpty());
    EXPECT_TRUE(DesktopDialogs().GetSaveFileName(nullptr, QStringLiteral("*.bmp"), folder).isEmpty());
    EXPECT_EQ(seen, (QStringList{folder + QLatin1Char('|'), folder + QLatin1Char('|')}));
}

// The kinds' folders: the one last used while it exists, else the fallback,
// else the home folder; a cancelled dialog changes nothing.
TEST(DialogFolders, TheLastFolderOfEachKindWhileItExists)
{
    const test::TOptionsReset reset;
    QTemporaryDir dir;
    const QString a = QDir(dir.path()).filePath(QStringLiteral("a"));
    const QString b = QDir(dir.path()).filePath(QStringLiteral("b"));
    ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(b));
    EXPECT_EQ(DialogFolder(TFileKind::Reports), QDir::homePath());
    EXPECT_EQ(DialogFolder(TFileKind::Reports, b), b);
    EXPECT_EQ(DialogPath(TFileKind::Reports, QStringLiteral("Потери.txt"), b), b + QStringLiteral("/Потери.txt"));
    RememberDialogFolder(TFileKind::Reports, a + QStringLiteral("/r.xlsx"));
    RememberDialogFolder(TFileKind::Pictures, QString());
    EXPECT_EQ(DialogFolder(TFileKind::Reports, b), a);
    EXPECT_EQ(AppOptions.FolderReports, a);
    // Each kind its own.
    EXPECT_EQ(DialogFolder(TFileKind::Pictures), QDir::homePath());
    EXPECT_EQ(DialogFolder(TFileKind::Documents, b), b);
    EXPECT_EQ(DialogFolder(TFileKind::Print), QDir::homePath());
    // Gone: the fallback again; a relative folder from a hand-edited file counts not.
    ASSERT_TRUE(QDir(a).removeRecursively());
    EXPECT_EQ(DialogFolder(TFileKind::Reports, b), b);
    AppOptions.FolderReports = QStringLiteral(".");
    EXPECT_EQ(DialogFolder(TFileKind::Reports), QDir::homePath());
}

TEST(ShellDialogSuffix, TheFilterSuffixAndThePathWithIt)
{
    EXPECT_EQ(FilterSuffix(QStringLiteral("*.vxm")), QStringLiteral("vxm"));
    EXPECT_EQ(FilterSuffix(QStringLiteral("Картинки (*.bmp *.jpg)")), QString());
    EXPECT_EQ(FilterSuffix(QString()), QString());
    const struct {
        const char* Path;
        const char* Expected;
    } cases[] = {
        {"/d/plan", "/d/plan.vxm"},
        {"/d/plan.vxm", "/d/plan.vxm"},
        {"/d/plan.VXM", "/d/plan.VXM"},
        {"/d/plan.v2", "/d/plan.v2.vxm"},
        {"/d.x/plan", "/d.x/plan.vxm"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithSuffix(QString::fromUtf8(c.Path), QStringLiteral("vxm")), QString::fromUtf8(c.Expected))
            << c.Path;
}

} // namespace
