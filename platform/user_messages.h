#pragma once

// The one place where an error becomes the message a user reads. The errors
// of the lower layers keep their own texts (many are fixed English texts that
// callers and tests compare); what is shown is Russian: a file error names the
// file and says what is wrong with it, a conversion error names the value and
// the property, a database error names the database and says in plain words
// what happened, with the engine's own text kept in the details.

#include <QString>
#include <exception>
#include <functional>

namespace varnex {

// A message for the user: the text of the box and, where there is more to
// tell (the engine's or the system's own words), the details under it.
struct TUserMessage {
    QString Text;
    QString Details;
};

// What was being done with the file when the error came.
enum class TFileAction {
    Read,  // opened or loaded
    Write, // saved or exported
};

// The reason an error text gives, in Russian words: a known text of the lower
// layers (stream, picture, list, conversion and data set errors, the system's
// file errors) translated, a Russian text as it is, and an empty string for a
// text it does not know.
QString RussianReason(const QString& text);

// Any error as the user reads it, where the caller has nothing to add: a known
// text in Russian, an unknown one under "Ошибка программы" with the text itself
// in the details.
TUserMessage ErrorMessage(const QString& text);
TUserMessage ErrorMessage(const std::exception& e);

// An error while reading or writing a file: "Файл «…» повреждён: …" for a
// file whose content could not be read, "Не удалось открыть файл «…»: …",
// "Не удалось записать файл «…»: только для чтения" and the like otherwise.
TUserMessage FileErrorMessage(const QString& fileName, TFileAction action, const QString& text);
TUserMessage FileErrorMessage(const QString& fileName, TFileAction action, const std::exception& e);

// A value that a property refused, as every place that refuses one tells it
// (the inspector, a paste): "Значение «abc» свойства «Длина» не является
// числом", with what to type instead for a number. The value is taken from the
// error text when it quotes one and the caller gives none.
TUserMessage ValueErrorMessage(const QString& property, const QString& value, const std::exception& e);

// Why a value was refused, in the user's words and without the value itself:
// "не является числом", "не является номером объекта: нужно целое число от 1
// до 9", a Russian reason as it is; empty for an error it does not know. The
// load report of a document gives it for each value it passed over.
QString ValueRefusalReason(const QString& errorText);

// A database error: the database named, what happened in plain words (in use
// by another program, not found, not a database, no access, the server not
// answering, a wrong user name or password), the engine's text in the details.
TUserMessage DatabaseErrorMessage(const QString& database, const QString& engineText);

// A write refused for want of rights, said as what the user sees: the file
// read-only, its folder read-only, or no right to write there.
QString RefusedWriteReason(const QString& fileName);

// The plain words alone ("занята другой программой", "не найдена", ...), or an
// empty string when the engine's text says nothing the user can act on.
QString DatabaseReason(const QString& engineText);

// The error's text (Exception::Message for the program's own, what() as UTF-8
// for any other).
QString ErrorText(const std::exception& e);

// Shows the message in the error box, the details under its details button.
// TUserFeedback::ShowError shows its text through here, translated by
// ErrorMessage: whatever reaches the user that way is Russian.
void ShowUserMessage(const TUserMessage& message);

// Takes every message ShowUserMessage is given before the error handler of
// TUserFeedback (which then sees nothing); an empty function gives them back.
using TUserMessageHandler = std::function<void(const TUserMessage& message)>;
void SetUserMessageHandler(TUserMessageHandler handler);

} // namespace varnex
