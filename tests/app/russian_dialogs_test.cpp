// The toolkit's own dialogs as the program shows them, with its Russian
// translations loaded: the Save As dialog, the print dialog and a question
// with Yes, No and Cancel. Each is written as a PNG under the test output.

#include "platform/toolkit_language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The texts of the visible labels and buttons of a dialog, without "&".
QStringList VisibleTexts(QWidget& dialog)
{
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text().remove(u'&');
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty())
            texts << button->text().remove(u'&');
    return texts;
}

// Shows the dialog without a loop of its own, writes its picture and closes it.
void Shoot(QWidget& dialog, const char* name)
{
    dialog.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/%1").arg(QLatin1String(name))));
}

class RussianDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (InstallToolkitTranslations().isEmpty())
            FAIL() << "qtbase_ru.qm not found in " << ToolkitTranslationFolders().join(", ").toStdString();
    }
};

} // namespace

TEST_F(RussianDialogsTest, SaveAs)
{
    QTemporaryDir dir;
    QFileDialog dialog(nullptr, QString(), dir.filePath(QStringLiteral("Документ 1.vxm")), QStringLiteral("*.vxm"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog) ||
                QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    dialog.resize(640, 420);
    Shoot(dialog, "dialog_save_as.png");
    const QStringList texts = VisibleTexts(dialog);
    for (const char* expected : {"Перейти к:", "Имя файла:", "Типы файлов:", "Сохранить", "Отмена"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << "\n" << texts.join(" | ").toStdString();
    for (const char* english : {"Look in:", "File name:", "Files of type:", "Save", "Cancel"})
        EXPECT_FALSE(texts.contains(QLatin1String(english))) << english;
    dialog.reject();
}

TEST_F(RussianDialogsTest, Print)
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    Shoot(dialog, "dialog_print.png");
    const QStringList texts = VisibleTexts(dialog);
    for (const char* expected : {"Печать", "Отмена"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << "\n" << texts.join(" | ").toStdString();
    for (const char* english : {"Print", "Cancel", "Properties", "Options >>"})
        EXPECT_FALSE(texts.contains(QLatin1String(english))) << english;
    dialog.reject();
}

TEST_F(RussianDialogsTest, YesNoCancelQuestionAndDetails)
{
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Varnex"),
        QStringLiteral("Сохранить изменения в документе «Документ 1»?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    Shoot(question, "dialog_yes_no_cancel.png");
    const QStringList texts = VisibleTexts(question);
    for (const char* expected : {"Да", "Нет", "Отмена"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << "\n" << texts.join(" | ").toStdString();
    question.reject();

    // An error with the engine's words under its details button.
    QMessageBox error(QMessageBox::Critical, QStringLiteral("Varnex"),
        QStringLiteral("База данных «/opt/varnex/base/ELEMENTS.FDB» занята другой программой"), QMessageBox::Ok);
    error.setDetailedText(QStringLiteral("lock time-out on wait transaction"));
    Shoot(error, "dialog_error_details.png");
    const QStringList errorTexts = VisibleTexts(error);
    EXPECT_FALSE(errorTexts.contains(QStringLiteral("Show Details..."))) << errorTexts.join(" | ").toStdString();
    EXPECT_FALSE(errorTexts.filter(QRegularExpression(QStringLiteral("^Показать подробности"))).isEmpty())
        << errorTexts.join(" | ").toStdString();
    error.reject();
}
