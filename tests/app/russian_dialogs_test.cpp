// The toolkit's own dialogs as the program shows them, with its Russian
// translations loaded: the program's Save As dialog, the print dialog and a question
// with Yes, No and Cancel. Each is written as a PNG under the test output.

#include "app/common/dialogs.h"
#include "app/shell/document_type.h"
#include "platform/file_dialog_language.h"
#include "platform/streams.h"
#include "platform/toolkit_language.h"
#include "tests/support/platform/latin_words.h"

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
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace varnex;
using varnex::test::LatinWords;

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

// What a file dialog showed in its detail view, once its folder was read.
struct TShownFileDialog {
    QStringList Texts;                // its labels and buttons
    QStringList Headers;              // of the file list
    QMap<QString, QStringList> Files; // name: size, type, date
};

// Runs a file dialog (run opens it and waits for its answer), switches the
// dialog to its detail view as the user would, writes its picture and
// cancels it.
template <typename F>
TShownFileDialog ShootFileDialog(const char* picture, int files, F&& run)
{
    TShownFileDialog shown;
    int waited = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->setViewMode(QFileDialog::Detail);
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        const QAbstractItemModel* model = view ? view->model() : nullptr;
        // The folder is read in the background.
        if ((!model || model->rowCount(view->rootIndex()) < files) && ++waited < 250)
            return;
        driver.stop();
        dialog->resize(720, 420);
        Shoot(*dialog, picture);
        shown.Texts = VisibleTexts(*dialog);
        for (int column = 0; model && column < model->columnCount(view->rootIndex()); ++column)
            shown.Headers << model->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; model && row < model->rowCount(view->rootIndex()); ++row) {
            const auto cell = [&](int column) {
                return model->index(row, column, view->rootIndex()).data().toString();
            };
            shown.Files[cell(0)] = QStringList{cell(1), cell(2), cell(3)};
        }
        dialog->reject();
    });
    driver.start();
    EXPECT_EQ(run(), QString());
    return shown;
}

} // namespace

// The program's Save As dialogs in their detail view, over a folder with a
// folder, a document and a text file in it: the captions and buttons, the
// column headers, the type names, sizes and dates are Russian whatever the
// machine's language.
TEST_F(RussianDialogsTest, SaveAs)
{
    RegisterDocumentType();
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Проекты"));
    WriteFileBytes(dir.filePath(QStringLiteral("Участок 5.vxm")), "document Участок\n  Left = 0\n");
    WriteFileBytes(dir.filePath(QStringLiteral("заметки.txt")), "Кабель 3x95 мм\n");
    const QString written =
        QFileInfo(dir.filePath(QStringLiteral("заметки.txt"))).lastModified().toString(u"dd.MM.yyyy");
    const struct {
        const char* Name;
        const char* Size;
        const char* Type;
    } files[] = {
        {"Проекты", "", "Папка"},
        {"Участок 5.vxm", "35 байт", "Схема Varnex"},
        {"заметки.txt", "23 байта", "Текстовый документ"},
    };
    // A document's Save As shows its documents, the report's with all files.
    const TShownFileDialog document = ShootFileDialog("dialog_save_as.png", 2, [&] {
        return DesktopDialogs().GetSaveFileName(
            nullptr, QStringLiteral("*.vxm"), dir.filePath(QStringLiteral("Документ 1.vxm")));
    });
    QString allFiles = QStringLiteral("Все Файлы (*)");
    const TShownFileDialog report = ShootFileDialog("dialog_save_as_all_files.png", 3, [&] {
        return ChooseFileToSave(nullptr, QString(), dir.filePath(QStringLiteral("Отчёт.txt")),
            QStringLiteral("Текст (*.txt);;Все Файлы (*)"), &allFiles);
    });

    for (const char* expected : {"Перейти к:", "Имя файла:", "Типы файлов:", "Сохранить", "Отмена"})
        EXPECT_TRUE(document.Texts.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                          << document.Texts.join(" | ").toStdString();
    for (const char* english : {"Look in:", "File name:", "Files of type:", "Save", "Cancel"})
        EXPECT_FALSE(document.Texts.contains(QLatin1String(english))) << english;
    ASSERT_EQ(document.Headers.size(), 4);
    EXPECT_EQ(LatinWords(document.Headers.join(u' ')), QStringList()) << document.Headers.join(" | ").toStdString();

    static const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"));
    for (const TShownFileDialog* shown : {&document, &report}) {
        for (const auto& f : files) {
            const QString name = QString::fromUtf8(f.Name);
            if (shown == &document && name.endsWith(QStringLiteral(".txt"))) {
                EXPECT_FALSE(shown->Files.contains(name));
                continue;
            }
            const QStringList row = shown->Files.value(name);
            ASSERT_EQ(row.size(), 3) << f.Name;
            EXPECT_EQ(row[0], QString::fromUtf8(f.Size)) << f.Name;
            EXPECT_EQ(row[1], QString::fromUtf8(f.Type)) << f.Name;
            EXPECT_TRUE(date.match(row[2]).hasMatch()) << row[2].toStdString();
            EXPECT_TRUE(row[2].startsWith(written)) << row[2].toStdString();
        }
    }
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
