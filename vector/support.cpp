/*
 * Implements the id pool, the counted two-way notification links, the scale conversions and small
 * text, hex, array and rectangle helpers. TIdPool keeps FRanges as alternating lows and highs in
 * ascending order. The parity of the index from LowerBound tells whether an id lies inside a range
 * (odd) or at or before a range's low (even). AllocId, ClaimId and FreeId grow, shrink, split or
 * merge ranges so they never touch. Each TNotifyLink holds pairs of a count and a peer: a count of
 * at least 1 means this link notifies the peer, and a count of 0 only records that the peer links
 * here. LinkTo, UnlinkFrom and DestroyNotify keep the lists on both sides in step.
 */
#include "vector/support.h"

#include "platform/exceptions.h"
#include "platform/float_text.h"
#include "platform/win_math.h"

#include <algorithm>
#include <limits>

namespace varnex {

// ---------------------------------------------------------------------------
// TIdPool

size_t TIdPool::LowerBound(int32_t id) const
{
    // This is valid only because FRanges stays sorted, with lows and highs alternating in
    // ascending order.
    return static_cast<size_t>(std::lower_bound(FRanges.begin(), FRanges.end(), id) - FRanges.begin());
}

int32_t TIdPool::AllocId()
{
    if (FRanges.empty()) {
        FRanges = {1, 1};
        return 1;
    }
    // When the first range starts at 1, the lowest free id is the one just above its high.
    if (FRanges[0] == 1) {
        if (FRanges[1] == std::numeric_limits<int32_t>::max())
            throw EListError(QStringLiteral("No free id left"));
        const int32_t id = FRanges[1] + 1;
        // Example: {1,3,5,8} allocates 4, which touches the low 5, so the two ranges merge into
        // {1,8}.
        if (FRanges.size() > 2 && FRanges[2] == id + 1) {
            // The new id closes the gap to the next range: merge the two.
            FRanges[1] = FRanges[3];
            FRanges.erase(FRanges.begin() + 2, FRanges.begin() + 4);
        } else {
            FRanges[1] = id;
        }
        return id;
    }
    // The first range starts above 1, so 1 is free: a range starting at 2 extends down to it,
    // otherwise {1,1} goes in front.
    if (FRanges[0] == 2)
        FRanges[0] = 1;
    else
        FRanges.insert(FRanges.begin(), {1, 1});
    return 1;
}

bool TIdPool::IdInUse(int32_t id) const
{
    if (id <= 0)
        return false;
    // Example with {3,6,10,10}: id 5 gives index 1, odd, so it is inside; id 8 gives index 2,
    // whose low 10 is not 8, so it is free.
    const size_t i = LowerBound(id);
    if (i >= FRanges.size())
        return false;
    if (i % 2 == 1)
        return true; // a high: the id lies inside the range
    return FRanges[i] == id;
}

bool TIdPool::ClaimId(int32_t id)
{
    if (id <= 0 || IdInUse(id))
        return false;
    // Ranges [lo, hi] around the gap the id falls into.
    const size_t i = LowerBound(id); // even: the low of the next range (or the end)
    // Here i is even, because an odd index or an exact low would have meant the id is in use;
    // FRanges[i-1] is the high of the previous range.
    const bool touchesPrev = i >= 2 && FRanges[i - 1] == id - 1;
    const bool touchesNext = i < FRanges.size() && FRanges[i] == id + 1;
    if (touchesPrev && touchesNext) {
        // Example: claiming 7 in {3,6,8,10} touches both sides, so erasing the high 6 and the low
        // 8 leaves {3,10}.
        FRanges.erase(FRanges.begin() + static_cast<ptrdiff_t>(i) - 1, FRanges.begin() + static_cast<ptrdiff_t>(i) + 1);
    } else if (touchesPrev) {
        FRanges[i - 1] = id;
    } else if (touchesNext) {
        FRanges[i] = id;
    } else {
        FRanges.insert(FRanges.begin() + static_cast<ptrdiff_t>(i), {id, id});
    }
    return true;
}

bool TIdPool::FreeId(int32_t id)
{
    if (!IdInUse(id))
        return false;
    size_t i = LowerBound(id);
    // Position of the range's low.
    const size_t lo = (i % 2 == 0) ? i : i - 1;
    int32_t& low = FRanges[lo];
    int32_t& high = FRanges[lo + 1];
    if (low == high) {
        FRanges.erase(FRanges.begin() + static_cast<ptrdiff_t>(lo), FRanges.begin() + static_cast<ptrdiff_t>(lo) + 2);
    } else if (id == low) {
        ++low;
    } else if (id == high) {
        --high;
    } else {
        // Split example: freeing 6 from {3,10} sets high to 5 and inserts {7,10}, giving
        // {3,5,7,10}. high is written before the insert because the insert may move the vector's
        // storage and leave the references dangling.
        const int32_t oldHigh = high;
        high = id - 1;
        FRanges.insert(FRanges.begin() + static_cast<ptrdiff_t>(lo) + 2, {id + 1, oldHigh});
    }
    return true;
}

// ---------------------------------------------------------------------------
// TNotifyLink

TNotifyLink::TNotifyLink(TObject* owner) : FOwner(owner)
{
    if (!owner)
        throw EInvalidOperation(QStringLiteral("Owner must exist"));
}

// Destruction runs DestroyNotify, so the peers drop their pairs with this link.
TNotifyLink::~TNotifyLink() { DestroyNotify(); }

int TNotifyLink::IndexOfLink(const TNotifyLink* other) const
{
    for (size_t i = 0; i < FLinks.size(); ++i)
        if (FLinks[i].Link == other)
            return static_cast<int>(i);
    return -1;
}

TNotifyLink* TNotifyLink::GetLink(int index) const
{
    if (index < 0 || index >= GetLinkCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FLinks[static_cast<size_t>(index)].Link;
}

int TNotifyLink::GetLinkRefCount(int index) const
{
    if (index < 0 || index >= GetLinkCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FLinks[static_cast<size_t>(index)].Count;
}

int TNotifyLink::LinkTo(TNotifyLink* other)
{
    // Self-links, null and any link involving an object being destroyed are refused with 0.
    if (FDestroying || !other || other == this || other->FDestroying)
        return 0;
    const int i = IndexOfLink(other);
    // An existing pair may be a count-0 back-reference; raising it to 1 turns it into a forward
    // link, as when B links to A after A has linked to B.
    if (i >= 0)
        return ++FLinks[static_cast<size_t>(i)].Count;
    FLinks.push_back({1, other});
    // The peer gets a count-0 pair so that it knows who links to it; if it already links here, its
    // own pair stays as it is.
    if (other->IndexOfLink(this) < 0)
        other->FLinks.push_back({0, this});
    return 1;
}

void TNotifyLink::RemovePair(const TNotifyLink* other)
{
    const int i = IndexOfLink(other);
    if (i >= 0)
        FLinks.erase(FLinks.begin() + i);
}

int TNotifyLink::UnlinkFrom(TNotifyLink* other)
{
    const int i = IndexOfLink(other);
    if (i < 0)
        return -1;
    auto& pair = FLinks[static_cast<size_t>(i)];
    // The count never drops below 0, so unlinking a bare back-reference reports 0.
    if (pair.Count > 0)
        --pair.Count;
    const int count = pair.Count;
    if (count == 0) {
        const int j = other->IndexOfLink(this);
        // Both pairs go only when neither side still links the other; if the peer still links
        // here, this side keeps its count-0 pair as the back-reference.
        if (j < 0 || other->FLinks[static_cast<size_t>(j)].Count == 0) {
            RemovePair(other);
            other->RemovePair(this);
        }
    }
    return count;
}

int TNotifyLink::Notify(const TNotifyLinkInfo& info)
{
    if (FDestroying)
        return 0;
    // Handlers may link or unlink: walk a snapshot and re-check each target.
    std::vector<TNotifyLink*> targets;
    targets.reserve(FLinks.size());
    for (const auto& pair : FLinks)
        if (pair.Count >= 1)
            targets.push_back(pair.Link);
    int told = 0;
    for (TNotifyLink* target : targets) {
        const int i = IndexOfLink(target);
        if (i < 0 || FLinks[static_cast<size_t>(i)].Count < 1)
            continue;
        if (!target->OnNotify || target->FDestroying)
            continue;
        target->OnNotify(target, this, info);
        ++told;
        // If a handler started destroying this link, the walk stops instead of telling further
        // targets.
        if (FDestroying)
            break;
    }
    return told;
}

int TNotifyLink::ControlNotify(TFlexControl* control, TFlexNotify kind)
{
    TNotifyLinkInfo info;
    info.Code = nlcControlNotify;
    info.Control = control;
    // The TFlexNotify value is stored as its integer.
    info.Notify = static_cast<int32_t>(kind);
    return Notify(info);
}

int TNotifyLink::PropNotify(TCustomProp* prop, bool before)
{
    TNotifyLinkInfo info;
    info.Code = before ? nlcPropBefore : nlcPropAfter;
    info.Prop = prop;
    return Notify(info);
}

void TNotifyLink::DestroyNotify()
{
    if (FDestroying)
        return;
    // The flag is set first, so LinkTo, Notify and any re-entrant DestroyNotify called from the
    // handlers below do nothing.
    FDestroying = true;
    TNotifyLinkInfo info;
    info.Code = nlcFree;
    // The link's own handler runs first, with no source, before any peer is told.
    if (OnFreeNotify)
        OnFreeNotify(this, nullptr, info);
    while (!FLinks.empty()) {
        // The pair is popped before the handler runs, so a handler that walks this link's list no
        // longer sees that peer.
        TNotifyLink* other = FLinks.back().Link;
        FLinks.pop_back();
        if (other->IndexOfLink(this) >= 0) {
            // A peer that is itself being destroyed is not told, but it still drops its pair with
            // this link.
            if (other->OnFreeNotify && !other->FDestroying)
                other->OnFreeNotify(other, this, info);
            other->RemovePair(this);
        }
    }
}

// ---------------------------------------------------------------------------
// Units

int32_t ApplyScale(int32_t value, int32_t scale) { return MulDiv(value, scale, 100000); }

// Example at scale 100: ApplyScale(5000, 100) = 5000*100/100000 = 5 pixels, and RemoveScale(5,
// 100) = 5*100000/100 = 5000 units.
int32_t RemoveScale(int32_t value, int32_t scale) { return MulDiv(value, 100000, scale); }

// ---------------------------------------------------------------------------
// Text and numbers

bool TextStartsWith(const QString& a, const QString& b)
{
    // "abc" against "ab" compares only "ab" and matches; when either string is empty, nothing is
    // compared and the result is true.
    const qsizetype n = std::min(a.size(), b.size());
    return QStringView(a).left(n) == QStringView(b).left(n);
}

bool ValueNeedsQuotes(QStringView text)
{
    if (text.isEmpty())
        return false;
    if (text[0] == QLatin1Char('(') || text[0] == QLatin1Char('{'))
        return true;
    for (QChar c : text)
        if (c.unicode() < 33 || c == QLatin1Char('\''))
            return true;
    return false;
}

QString NthWord(const QString& text, int n, QChar delimiter)
{
    if (n < 1)
        return QString();
    qsizetype start = 0;
    // Each pass skips one delimiter: for "a;b;c" and n 2, start ends at 2.
    for (int field = 1; field < n; ++field) {
        const qsizetype d = text.indexOf(delimiter, start);
        if (d < 0)
            return QString();
        start = d + 1;
    }
    const qsizetype end = text.indexOf(delimiter, start);
    // With no later delimiter the rest of the text is taken, so n 3 gives "c"; an empty field and
    // a missing field both give an empty string.
    return text.mid(start, end < 0 ? -1 : end - start);
}

QString ByteToHexPair(uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    // The high nibble comes first: 200 gives 12 and 8, so the result is "C8".
    const QChar pair[2] = {QLatin1Char(digits[value >> 4]), QLatin1Char(digits[value & 15])};
    return QString(pair, 2);
}

QStringView TrimBlanksLeft(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].unicode() <= 32)
        ++i;
    return text.mid(i);
}

QStringView TrimBlanksRight(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].unicode() <= 32)
        --n;
    return text.left(n);
}

QStringView TrimBlanks(QStringView text) { return TrimBlanksRight(TrimBlanksLeft(text)); }

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    // Lower-case letters give -1, so HexPairToByte refuses "ff".
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool TryHexPairToByte(QChar high, QChar low, uint8_t& value)
{
    const int h = HexDigitValue(high);
    const int l = HexDigitValue(low);
    if (h < 0 || l < 0)
        return false;
    // h and l are each 0..15, so the sum is at most 255 and fits the byte.
    value = static_cast<uint8_t>(h * 16 + l);
    return true;
}

uint8_t HexPairToByte(QChar high, QChar low)
{
    uint8_t value = 0;
    if (!TryHexPairToByte(high, low, value))
        throw EConvertError(QStringLiteral("'%1%2' is not a valid hex pair").arg(high).arg(low));
    return value;
}

QString FloatToInvariantText(double value) { return FormatInvariantFloat(value); }

double InvariantTextToFloat(const QString& text) { return ParseInvariantFloatOrThrow(text); }

int IntArrayIndexOf(int32_t value, const int32_t* array, int count)
{
    return IntArrayIndexOfFrom(value, array, 0, count);
}

int IntArrayIndexOfFrom(int32_t value, const int32_t* array, int start, int count)
{
    if (!array)
        return -1;
    // A negative start begins the scan at 0, and a count of 0 or less finds nothing.
    for (int i = std::max(start, 0); i < count; ++i)
        if (array[i] == value)
            return i;
    return -1;
}

int IntListLowerBound(int32_t value, const int32_t* array, int count)
{
    if (!array)
        return 0;
    // The scan is linear, so it returns the first item not below value whether or not the array is
    // sorted.
    for (int i = 0; i < count; ++i)
        if (array[i] >= value)
            return i;
    // A negative count gives 0.
    return std::max(count, 0);
}

bool ClassInheritsFrom(TClass cls, TClass base) { return cls && base && cls->InheritsFrom(base); }

TRect NormalizeRect(const TRect& r)
{
    // Each pair of sides is swapped as needed: Left 10 and Right 2 become Left 2 and Right 10.
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

} // namespace varnex
