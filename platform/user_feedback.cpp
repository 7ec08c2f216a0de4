#include "platform/user_feedback.h"
#include "platform/message_box.h"
#include "platform/user_messages.h"

#include <QApplication>
#include <QMessageBox>

namespace varnex {

namespace {
TUserFeedback::TBeepHandler& BeepHandler()
{
    static TUserFeedback::TBeepHandler handler;
    return handler;
}
TUserFeedback::TErrorHandler& ErrorHandler()
{
    static TUserFeedback::TErrorHandler handler;
    return handler;
}
TUserMessageHandler& MessageHandler()
{
    static TUserMessageHandler handler;
    return handler;
}
TUserFeedback::TQuestionHandler& QuestionHandler()
{
    static TUserFeedback::TQuestionHandler handler;
    return handler;
}
} // namespace

void TUserFeedback::Beep()
{
    if (BeepHandler())
        BeepHandler()();
    else
        QApplication::beep();
}

// The lower layers' texts (English, or naming no file) come here too, from
// RunGuarded and whoever shows an error's text: the user reads them in Russian.
void TUserFeedback::ShowError(const QString& message) { ShowUserMessage(ErrorMessage(message)); }

void ShowUserMessage(const TUserMessage& message)
{
    if (MessageHandler()) {
        MessageHandler()(message);
        return;
    }
    if (ErrorHandler()) {
        ErrorHandler()(message.Text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message.Text, QMessageBox::Ok,
        QApplication::activeWindow());
    // A file name or a value in the text is shown as it is, not as markup.
    box.setTextFormat(Qt::PlainText);
    if (!message.Details.isEmpty())
        box.setDetailedText(message.Details);
    box.exec();
}

bool TUserFeedback::AskYesNo(const QString& text, const QString& caption, bool yesByDefault)
{
    const QString title = caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
    if (QuestionHandler())
        return QuestionHandler()(text, title);
    return ShowMessageBox(QApplication::activeWindow(), QMessageBox::Question, title, text,
               QMessageBox::Yes | QMessageBox::No,
               yesByDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

void TUserFeedback::SetBeepHandler(TBeepHandler handler) { BeepHandler() = std::move(handler); }
void TUserFeedback::SetErrorHandler(TErrorHandler handler) { ErrorHandler() = std::move(handler); }
void TUserFeedback::SetQuestionHandler(TQuestionHandler handler) { QuestionHandler() = std::move(handler); }
void SetUserMessageHandler(TUserMessageHandler handler) { MessageHandler() = std::move(handler); }

} // namespace varnex
