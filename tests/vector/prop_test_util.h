#pragma once

// Helpers for the property tests: saving a property list to the stream in either
// form and loading it back, and a complex property with published sub-properties.

#include "vector/custom_prop.h"
#include "vector/flex_filer.h"
#include "vector/prop_binder.h"
#include "vector/value_props.h"

#include <QString>
#include <ostream>

// Readable test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace varnex::test {

// The text form of the list's properties (lines without their CR LF ends).
QStringList SaveTextLines(TPropList& list, bool saveAll = false, int indent = 0);
QByteArray SaveStream(TPropList& list, bool binary, bool saveAll = false);
// Loads every line of the stream into the list.
void LoadStream(TPropList& list, const QByteArray& bytes);

// A nested complex property: Size (default 8000, through accessors) and Title.
class TInnerTestProp : public TCustomProp {
    VARNEX_CLASS(TInnerTestProp, TCustomProp)
public:
    TInnerTestProp();
    const TPublishedProps* Published() const override;
    int32_t GetSize() const { return Size; }
    void SetSize(int32_t value) { ChangePropField(*this, Size, value); }
    int32_t Size = 8000;
    QString Title;
};

// A complex property with one sub-property of every kind.
class TOuterTestProp : public TCustomProp {
    VARNEX_CLASS(TOuterTestProp, TCustomProp)
public:
    TOuterTestProp();
    const TPublishedProps* Published() const override;

    int32_t Width = 1000; // default 1000
    bool Visible = true;  // default true
    int32_t Method = 0;   // enum, default 0
    int64_t Options = 0;  // set, default []
    uint32_t Mask = 0;    // long word, default 0
    double Ratio = 0;     // float, always stored
    QString Caption;      // string, stored when not empty
    QByteArray Data;      // data, stored when not empty
    TInnerTestProp Inner;
};

} // namespace varnex::test
