#include "app/common/shell_dialogs.h"
#include "platform/streams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QAbstractButton>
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
    ~DesktopSaveDialog() override { ResetShellDialogs(); }

    // Types the name into the dialog and accepts it; a question that comes
    // is recorded and answered Yes. Returns what the dialog gave.
    QString Run(const QString& filter, const QString& suggested, const QString& name)
    {
        ResetShellDialogs();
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
        return ShellDialogs().GetSaveFileName(nullptr, filter, suggested);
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

TEST(ShellDialogSuffix, TheFilterSuffixAndThePathWithIt)
{
    EXPECT_EQ(FilterSuffix(QStringLiteral("*.vxm")), QStringLiteral("vxm"));
    EXPECT_EQ(FilterSuffix(QStringLiteral("Картинки (*.bmp *.jpg)")), QString());
    EXPECT_EQ(FilterSuffix(QString()), QString());
    const struct {
        const char* Path;
        const char* Expected;
    } cases[] = {
        {"/d/plan", "/d/plan.vxm"},      {"/d/plan.vxm", "/d/plan.vxm"}, {"/d/plan.VXM", "/d/plan.VXM"},
        {"/d/plan.v2", "/d/plan.v2.vxm"}, {"/d.x/plan", "/d.x/plan.vxm"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithSuffix(QString::fromUtf8(c.Path), QStringLiteral("vxm")), QString::fromUtf8(c.Expected))
            << c.Path;
}

} // namespace
