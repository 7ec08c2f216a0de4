// The program's message boxes show their texts as they are written: a file
// name, a typed value or a row caption with "<b>" or "<img ...>" in it is
// shown to the letter, not taken for markup (which would drop the tag from the
// name the user is told about and set the rest in bold, or load a picture).

#include "app/common/dialogs.h"
#include "platform/user_feedback.h"
#include "platform/user_messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct TShownBox {
    QString Text;      // as the box shows it to the reader
    bool Seen = false; // a box was shown at all
};

// Runs show (which opens a message box and waits for its answer), reads
// what the box's label shows, writes its picture and closes it with its
// escape (or only) button.
TShownBox ReadMessageBox(const char* picture, const std::function<void()>& show)
{
    TShownBox shown;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        driver.stop();
        shown.Seen = true;
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            // What the reader sees: the plain text, or the text of the markup.
            const bool markup = label->textFormat() == Qt::RichText ||
                                (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (markup) {
                QTextDocument document;
                document.setHtml(label->text());
                shown.Text = document.toPlainText();
            } else {
                shown.Text = label->text();
            }
        }
        QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
        box->grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/%1").arg(QLatin1String(picture)));
        QAbstractButton* close = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
        ASSERT_NE(close, nullptr);
        close->click();
    });
    driver.start();
    show();
    return shown;
}

} // namespace

TEST(MessageBoxes, TextsWithTagsShownAsWritten)
{
    TUserFeedback::SetErrorHandler({});
    SetUserMessageHandler({});
    TUserFeedback::SetQuestionHandler({});
    const QString file = QStringLiteral("/home/user/<b>Участок <img src=\"x.png\">.vxm");
    const QString value = QStringLiteral("<b>12</b>");
    const struct {
        const char* Picture;
        QString Text; // the text given to the box
        std::function<void(const QString&)> Show;
    } cases[] = {
        {"message_markup_error.png",
            FileErrorMessage(file, TFileAction::Read, QStringLiteral("Stream read error")).Text,
            [](const QString& text) {
                ShowUserMessage({text, QString()});
            }},
        {"message_markup_value.png",
            ValueErrorMessage(QStringLiteral("Длина"), value,
                EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value)))
                .Text,
            [](const QString& text) {
                ShowUserMessage({text, QString()});
            }},
        {"message_markup_question.png", QStringLiteral("Удалить [%1]?").arg(value),
            [](const QString& text) { TUserFeedback::AskYesNo(text); }},
        {"message_markup_save_changes.png", QStringLiteral("Сохранить изменения в %1?").arg(file),
            [](const QString& text) { DesktopDialogs().AskSaveChanges(nullptr, text); }},
        {"message_markup_overwrite.png", QStringLiteral("Файл [%1] уже существует.\nЗаменить его?").arg(file),
            [&](const QString&) { DesktopDialogs().AskOverwrite(nullptr, file); }},
        {"message_markup_information.png", QStringLiteral("Записан файл %1").arg(file),
            [](const QString& text) { DesktopDialogs().ShowMessage(nullptr, text, QStringLiteral("Varnex")); }},
        {"message_markup_report.png", QStringLiteral("Отчёт записан в файл %1").arg(file),
            [](const QString& text) {
                DesktopDialogs().ShowReportMessage(nullptr, text, QStringLiteral("Отчёт"), QString());
            }},
        {"message_markup_delete.png", QStringLiteral("Удалить [%1]  ?").arg(value),
            [](const QString& text) { DesktopDialogs().AskYesNo(nullptr, text, QStringLiteral("Удаление")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Picture);
        ASSERT_TRUE(c.Text.contains(QStringLiteral("<b>"))) << c.Text.toStdString();
        const TShownBox shown = ReadMessageBox(c.Picture, [&] { c.Show(c.Text); });
        ASSERT_TRUE(shown.Seen);
        EXPECT_EQ(shown.Text, c.Text);
    }
}
