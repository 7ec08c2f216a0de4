#pragma once

#include "platform/exceptions.h"

namespace varnex {

// A value read from a stream that its property refused where no load report
// takes it (a paste): the conversion error as raised, with the property and
// the value it was about, for the message the user reads.
class ERefusedValue : public EConvertError {
public:
    ERefusedValue(const QString& message, const QString& property, const QString& value)
        : EConvertError(message), FProperty(property), FValue(value)
    {}
    const QString& Property() const noexcept { return FProperty; }
    const QString& Value() const noexcept { return FValue; }

private:
    QString FProperty;
    QString FValue;
};

} // namespace varnex
