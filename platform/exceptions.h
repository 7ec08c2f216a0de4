#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

namespace varnex {

// Root of every error the program raises. Carries a message text that is shown
// to the user as it stands; what() gives the same text in UTF-8.
class Exception : public std::exception {
public:
    explicit Exception(const QString& message) : FMessage(message), FUtf8(message.toUtf8()) {}
    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

#define VARNEX_DECLARE_EXCEPTION(Name, Base)                                                                           \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
    }

// Stream and file errors.
VARNEX_DECLARE_EXCEPTION(EStreamError, Exception);
VARNEX_DECLARE_EXCEPTION(EReadError, EStreamError);
VARNEX_DECLARE_EXCEPTION(EWriteError, EStreamError);
VARNEX_DECLARE_EXCEPTION(EFOpenError, EStreamError);
// Class registration and stored class names.
VARNEX_DECLARE_EXCEPTION(EFilerError, EStreamError);
// Text to value conversion failed.
VARNEX_DECLARE_EXCEPTION(EConvertError, Exception);
// List index or list content error.
VARNEX_DECLARE_EXCEPTION(EListError, Exception);
// An operation that the object's state does not allow.
VARNEX_DECLARE_EXCEPTION(EInvalidOperation, Exception);
// Malformed input data (files, clipboard, paths).
VARNEX_DECLARE_EXCEPTION(EDataError, Exception);

// The fixed texts shared by the stream code.
inline const char* const SStreamReadError = "Stream read error";
inline const char* const SStreamWriteError = "Stream write error";

} // namespace varnex
