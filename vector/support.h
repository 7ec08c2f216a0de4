#pragma once

// Small pieces the whole vector core shares: the id pool, two-way notification
// links, document-unit conversions, text, number, array, class and rectangle helpers.

#include "platform/geometry.h"
#include "platform/object.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace varnex {

class TCustomProp;
class TFlexControl;
enum TFlexNotify : int32_t;

// ---------------------------------------------------------------------------
// Id pool: the set of ids in use, as sorted closed ranges (low, high) stored flat
// (low0, high0, low1, high1, ...). Ranges neither overlap nor touch. Id 0 (and any
// id below it) is never used.
class TIdPool {
public:
    // The lowest free id, from 1; it is marked used.
    int32_t AllocId();
    bool IdInUse(int32_t id) const;
    // Marks an id used. False when it was used already (or is not a valid id).
    bool ClaimId(int32_t id);
    // Marks an id free. False when it was not used.
    bool FreeId(int32_t id);
    void Clear() { FRanges.clear(); }

    const std::vector<int32_t>& Ranges() const { return FRanges; }

private:
    // Index of the first item not below id.
    size_t LowerBound(int32_t id) const;
    std::vector<int32_t> FRanges;
};

// ---------------------------------------------------------------------------
// Notification links.

enum : int32_t {
    nlcFree = 1,          // a linked object is being freed
    nlcPropBefore = 2,    // a property is about to change
    nlcPropAfter = 3,     // a property has changed
    nlcControlNotify = 4, // a document object notifies
};

struct TNotifyLinkInfo {
    int32_t Code = 0;
    TCustomProp* Prop = nullptr;       // codes 2 and 3
    TFlexControl* Control = nullptr;   // code 4
    int32_t Notify = 0;                // code 4: the TFlexNotify value
};

class TNotifyLink;
using TNotifyLinkEvent = std::function<void(TNotifyLink* Sender, TNotifyLink* Source, const TNotifyLinkInfo& Info)>;

// A two-way counted link between objects. A link to another link makes this one
// notify the other; the other knows who links to it (a pair with count 0).
class TNotifyLink {
public:
    // Raises EInvalidOperation "Owner must exist" without an owner.
    explicit TNotifyLink(TObject* owner);
    ~TNotifyLink();
    TNotifyLink(const TNotifyLink&) = delete;
    TNotifyLink& operator=(const TNotifyLink&) = delete;

    TObject* Owner() const { return FOwner; }
    bool Destroying() const { return FDestroying; }

    // Returns the new count of this link to other (0 while destroying).
    int LinkTo(TNotifyLink* other);
    // Returns the new count, or -1 when not linked.
    int UnlinkFrom(TNotifyLink* other);
    int IndexOfLink(const TNotifyLink* other) const;
    int GetLinkCount() const { return static_cast<int>(FLinks.size()); }
    TNotifyLink* GetLink(int index) const;
    int GetLinkRefCount(int index) const;

    // Tells every linked object with a count of at least 1; returns how many were told.
    int Notify(const TNotifyLinkInfo& info);
    int ControlNotify(TFlexControl* control, TFlexNotify kind);
    int PropNotify(TCustomProp* prop, bool before);

    TNotifyLinkEvent OnNotify;
    TNotifyLinkEvent OnFreeNotify;

private:
    struct TPair {
        int Count;
        TNotifyLink* Link;
    };
    void DestroyNotify();
    void RemovePair(const TNotifyLink* other);

    TObject* FOwner;
    std::vector<TPair> FLinks;
    bool FDestroying = false;
};

// ---------------------------------------------------------------------------
// Document units: 1/1000 pixel at scale 100 (per cent).

int32_t ApplyScale(int32_t value, int32_t scale);  // document units -> screen pixels
int32_t RemoveScale(int32_t value, int32_t scale); // screen pixels -> document units
inline int32_t PixelsToUnits(int32_t value) { return value * 1000; }
inline int32_t UnitsToPixels(int32_t value) { return value / 1000; }

// ---------------------------------------------------------------------------
// Text and numbers.

// Compares the first n characters, n the shorter length; an empty string matches.
bool TextStartsWith(const QString& a, const QString& b);
// The value starts with "(" or "{", or holds a character below 33 or a single quote.
bool ValueNeedsQuotes(QStringView text);
// Trimming of the stream: characters up to the blank (code 32) at the ends go;
// anything above (a no-break space) is data.
QStringView TrimBlanksLeft(QStringView text);
QStringView TrimBlanksRight(QStringView text);
QStringView TrimBlanks(QStringView text);
// The value of an upper-case hex digit ("0"-"9", "A"-"F"), or -1.
int HexDigitValue(QChar c);
// The n-th field (from 1) of the text split at delimiter; empty when there are fewer.
QString NthWord(const QString& text, int n, QChar delimiter);
QString ByteToHexPair(uint8_t value);
// Decodes two upper-case hex digits; raises EConvertError on any other character.
uint8_t HexPairToByte(QChar high, QChar low);
bool TryHexPairToByte(QChar high, QChar low, uint8_t& value);
// Float text with "." whatever the locale (15 significant digits, shortest form).
QString FloatToInvariantText(double value);
// Raises EConvertError when the text is not a number.
double InvariantTextToFloat(const QString& text);

int IntArrayIndexOf(int32_t value, const int32_t* array, int count);
int IntArrayIndexOfFrom(int32_t value, const int32_t* array, int start, int count);
// Index of the first item not below value in an ascending array; count when all
// are smaller; 0 for no array.
int IntListLowerBound(int32_t value, const int32_t* array, int count);

// The class is base or descends from it; false for no class.
bool ClassInheritsFrom(TClass cls, TClass base);

inline int32_t RectWidth(const TRect& r) { return r.Right - r.Left; }
inline int32_t RectHeight(const TRect& r) { return r.Bottom - r.Top; }
TRect NormalizeRect(const TRect& r);

} // namespace varnex
