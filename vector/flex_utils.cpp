/*
 * Holds the helpers of the document-object layer that belong to no single object: a depth-first
 * walk over a tree of objects, rotation and mirroring of points and rectangles about a centre,
 * copying objects by saving them through a filer and loading them back, and the text form of
 * references to objects and their properties. A walk keeps all its state in the caller's
 * TPassControlRec: it starts with BeginControlWalk, advances with NextControlInWalk until that
 * returns null, and ends with EndControlWalk. BuildRefPath and ResolveRefPath share the two
 * document hooks, held in function-local statics that SetDocumentNameHook and SetFindDocumentHook
 * replace.
 */
#include "vector/flex_utils.h"

#include "platform/streams.h"
#include "platform/win_math.h"
#include "vector/custom_prop.h"
#include "vector/flex_control.h"
#include "vector/flex_filer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

namespace varnex {

// ---------------------------------------------------------------------------
// Walk

TFlexControl* BeginControlWalk(TFlexControl* root, TPassControlRec& rec)
{
    rec.Control = root;
    // The root gets its own entry, which stays 0; climbing stops once Indexes is back to this
    // single entry, so the walk never leaves the root's subtree.
    rec.Indexes.assign(1, 0);
    return root;
}

// Trace for root R with children A (holding A1) and B: Begin gives R with {0}; then A with {0,0};
// A1 with {0,0,0}; A1 has no children and A no second child, so {0,0} is left and the index is
// raised to give B with {0,1}; B has no next sibling, the climb reaches {0} and the walk returns
// null.
TFlexControl* NextControlInWalk(TPassControlRec& rec, bool skipChildren)
{
    TFlexControl* current = rec.Control;
    if (!current || rec.Indexes.empty())
        return rec.Control = nullptr;
    // skipChildren passes over the children of the control the last call returned, going straight
    // to its next sibling or an ancestor's.
    if (!skipChildren && current->GetChildCount() > 0) {
        rec.Indexes.push_back(0);
        return rec.Control = current->GetChild(0);
    }
    // Each entry is the position of the control on that level within its parent's children.
    // Children must not be added to or removed from a visited parent during the walk, or the
    // stored index names a different sibling.
    while (rec.Indexes.size() > 1) {
        TFlexControl* parent = current->Parent();
        int& index = rec.Indexes.back();
        if (parent && index + 1 < parent->GetChildCount()) {
            ++index;
            return rec.Control = parent->GetChild(index);
        }
        rec.Indexes.pop_back();
        current = parent;
    }
    // Emptied Indexes make any further call return null straight away.
    rec.Indexes.clear();
    return rec.Control = nullptr;
}

void EndControlWalk(TPassControlRec& rec)
{
    rec.Control = nullptr;
    rec.Indexes.clear();
}

// ---------------------------------------------------------------------------
// Rotation

namespace {

TPoint Turn(double dx, double dy, const TTransformInfo& info)
{
    // For Rotate 90, c rounds to 0 and s to -1, so a relative offset (10, 0) becomes (0, -10).
    const double a = -info.Rotate * std::numbers::pi / 180.0;
    // Exact for quarter turns, so that 90-degree steps never drift by rounding.
    double c = std::cos(a);
    double s = std::sin(a);
    if (info.Rotate % 90 == 0) {
        c = std::round(c);
        s = std::round(s);
    }
    // Far points stop at the ends of the 32-bit range instead of wrapping.
    auto clamped = [](double v) { return static_cast<int32_t>(Round(std::clamp(v, -2147483648.0, 2147483647.0))); };
    return {clamped(dx * c - dy * s), clamped(dx * s + dy * c)};
}

} // namespace

TPoint RotatePoint(const TPoint& point, const TTransformInfo& info)
{
    // Mirroring negates the X offset, which reflects the point across the vertical line through
    // the centre before it is turned. The offsets are taken in double so that the difference of
    // two extreme 32-bit coordinates cannot overflow.
    const double dx =
        info.Mirror ? static_cast<double>(info.Center.X) - point.X : static_cast<double>(point.X) - info.Center.X;
    const double dy = static_cast<double>(point.Y) - info.Center.Y;
    const TPoint t = Turn(dx, dy, info);
    // The sum is made in 64 bits and clamped. Example: centre (100, 100), point (110, 100), Rotate
    // 90 gives offset (0, -10) and the result (100, 90); with Mirror the offset is (-10, 0),
    // turned to (0, 10), giving (100, 110).
    auto sum = [](int64_t a, int64_t b) {
        return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
    };
    return {sum(t.X, info.Center.X), sum(t.Y, info.Center.Y)};
}

void RotatePoints(std::vector<TPoint>& points, const TTransformInfo& info)
{
    for (TPoint& p : points)
        p = RotatePoint(p, info);
}

TRect RotateRect(const TRect& rect, const TTransformInfo& info)
{
    // Only the two stored corners are turned; at other angles than quarter turns the result is not
    // the bound of the turned rectangle. Example: (0, 0, 10, 20) about (0, 0) by 90 turns the
    // corners to (0, 0) and (20, -10) and normalises to (0, -10, 20, 0).
    const TPoint a = RotatePoint(rect.TopLeft(), info);
    const TPoint b = RotatePoint(rect.BottomRight(), info);
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// ---------------------------------------------------------------------------
// Copying through a filer

bool CopyControlsThroughFiler(TFlexControl* source, TFlexControl* dest, TFlexFiler* filer, bool children)
{
    if (!source || !dest)
        return false;
    // The stream is declared before the filer that writes into it, so it is destroyed after that
    // filer.
    std::unique_ptr<TMemoryStream> stream;
    std::unique_ptr<TFlexFiler> ownFiler;
    if (!filer) {
        stream = std::make_unique<TMemoryStream>();
        ownFiler = std::make_unique<TFlexFiler>(*stream);
        filer = ownFiler.get();
    }
    // Every child is saved at level 0, as a top-level record of its own.
    if (children) {
        for (TFlexControl* child : source->Children())
            child->SaveToFiler(*filer, 0);
    } else {
        source->SaveToFiler(*filer, 0);
    }
    filer->Rewind();
    // When Source itself was saved, the first line written for it is read and dropped, so Dest
    // loads only what follows that line.
    if (!children) {
        QString header;
        filer->ReadLine(header);
    }
    dest->LoadFromFiler(*filer);
    // Once the loaded objects exist, the panel's reference list resolves all the references they
    // hold.
    if (TFlexControlOwner* panel = dest->Owner(); panel && panel->RefList())
        panel->RefList()->ResolveAll();
    // True whenever both objects were given, whatever the load found to read.
    return true;
}

// ---------------------------------------------------------------------------
// Reference paths

namespace {

TGetDocumentNameHook& DocumentNameHook()
{
    static TGetDocumentNameHook hook;
    return hook;
}

TFindDocumentHook& FindDocumentHookRef()
{
    static TFindDocumentHook hook;
    return hook;
}

} // namespace

void SetDocumentNameHook(TGetDocumentNameHook hook) { DocumentNameHook() = std::move(hook); }
void SetFindDocumentHook(TFindDocumentHook hook) { FindDocumentHookRef() = std::move(hook); }

QString GetDocumentName(TFlexControlOwner* panel)
{
    // A set hook replaces the default entirely; the panel's Name is used only without one.
    if (DocumentNameHook())
        return DocumentNameHook()(panel);
    return panel ? panel->Name : QString();
}

TFlexControlOwner* FindDocument(const QString& name)
{
    if (FindDocumentHookRef())
        return FindDocumentHookRef()(name);
    // Without a hook, any reference path that names a document fails to resolve.
    return nullptr;
}

namespace {

// An object's name as a reference path gives it: without control characters and backslashes.
QString RefPathName(TFlexControl* control)
{
    QString name;
    for (QChar c : control->GetName())
        if (c.unicode() >= 32 && c != QLatin1Char('\\'))
            name.append(c);
    return name;
}

} // namespace

QString BuildRefPath(TFlexControl* control, TCustomProp* prop, bool withDocument)
{
    if (!control)
        return QString();
    // Keeping backslashes out of the name keeps the path's separators unambiguous; a colon may
    // stay, since resolving reads the ID only up to the first colon.
    const QString name = RefPathName(control);
    QString path;
    // The property is written only when it belongs to this control's own property list. Example:
    // ID 12, name "Box", property "Width" gives \12:Box\Width.
    if (prop && prop->Owner() == &control->Props())
        path = QStringLiteral("\\%1:%2\\%3").arg(control->GetID()).arg(name, prop->Name());
    else
        path = QStringLiteral("\\%1:%2").arg(control->GetID()).arg(name);
    if (!withDocument)
        return path;
    QString doc = GetDocumentName(control->Owner());
    bool quote = false;
    // A name holding a space or control character, a quote or a backslash is quoted with its
    // quotes doubled: a document named A "x" gives "A ""x"""\12:Box.
    for (QChar c : doc)
        if (c.unicode() < 33 || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quote = true;
    if (quote) {
        doc.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + doc + QLatin1Char('"') + path;
    }
    return doc + path;
}

bool ResolveRefPath(const QString& text, TFlexControlOwner*& panel, TFlexControl*& control, TFlexControl* scope,
    TPropRefList* translate, TCustomProp*& prop)
{
    // Both outputs are cleared first, so every early return leaves no stale object or property
    // behind.
    control = nullptr;
    prop = nullptr;
    if (text.isEmpty())
        return true;
    // The panel is both input and output: when the text names a document it is replaced by the one
    // FindDocument returns, and it is left null when that finds nothing.
    if (!panel)
        return false;
    int pos = 0;
    QString document;
    const int length = static_cast<int>(text.size());
    // A doubled quote inside the quotes stands for one quote; the closing quote must be followed
    // at once by a backslash, or the text is rejected.
    if (text[0] == QLatin1Char('"')) {
        pos = 1;
        bool closed = false;
        while (pos < length) {
            if (text[pos] == QLatin1Char('"')) {
                if (pos + 1 < length && text[pos + 1] == QLatin1Char('"')) {
                    document.append(QLatin1Char('"'));
                    pos += 2;
                    continue;
                }
                closed = true;
                ++pos;
                break;
            }
            document.append(text[pos++]);
        }
        if (!closed || pos >= length || text[pos] != QLatin1Char('\\'))
            return false;
    } else if (text[0] != QLatin1Char('\\')) {
        // Unquoted, everything before the first backslash is the document name; text that starts
        // with a backslash names no document and keeps the given panel.
        const int slash = text.indexOf(QLatin1Char('\\'));
        if (slash < 0)
            return false;
        document = text.left(slash);
        pos = slash;
    }
    if (!document.isEmpty()) {
        panel = FindDocument(document);
        if (!panel)
            return false;
    }
    ++pos; // the "\"
    int end = pos;
    while (end < length && text[end] != QLatin1Char(':') && text[end] != QLatin1Char('\\'))
        ++end;
    bool ok = false;
    // The ID runs to the first colon or backslash; text that does not parse as a number gives ID
    // 0.
    uint32_t id = text.mid(pos, end - pos).toUInt(&ok);
    if (!ok)
        id = 0;
    // An ID that no object of the load had: it names an object that was
    // there before.
    bool before = false;
    // Only IDs from 1 to INT32_MAX are translated; any other ID is looked up unchanged and is
    // never taken as one from before the load.
    if (translate && id != 0 && id <= static_cast<uint32_t>(INT32_MAX)) {
        const int32_t translated = translate->TranslateId(static_cast<int32_t>(id));
        if (translated != 0)
            id = static_cast<uint32_t>(translated);
        else
            before = true;
    }
    control = panel->FindControlByID(id);
    // An object this load made may have taken the number of one that went
    // before: it is not the object the reference names.
    if (control && before && control->MadeInLoad() != 0 && control->MadeInLoad() == panel->LoadNumber())
        return false;
    // A paste may come from another document, whose IDs name other objects
    // here: a reference to an object the paste did not bring holds only for
    // the object of that ID that bears the name the reference gives.
    if (control && before && document.isEmpty() && panel->ResolvingReferences() && panel->LoadMode == 1 &&
        end < length && text[end] == QLatin1Char(':')) {
        int nameEnd = end + 1;
        while (nameEnd < length && text[nameEnd] != QLatin1Char('\\'))
            ++nameEnd;
        // Compared without blanks at the ends: a value line loses them.
        const QString name = RefPathName(control);
        if (QStringView(text).mid(end + 1, nameEnd - end - 1).trimmed() != QStringView(name).trimmed())
            return false;
    }
    // Found neither way in the panel, the ID is looked up from the top of the scope's tree, which
    // can hold objects the panel does not list.
    if (!control && scope) {
        TFlexControl* root = scope;
        while (root->Parent())
            root = root->Parent();
        control = root->FindByID(id);
    }
    if (!control)
        return false;
    pos = end;
    // The name part is passed over, up to the backslash of a property.
    if (pos < length && text[pos] == QLatin1Char(':')) {
        while (pos < length && text[pos] != QLatin1Char('\\'))
            ++pos;
    }
    if (pos < length && text[pos] == QLatin1Char('\\')) {
        // The property name is the whole rest of the text. A trailing backslash with nothing after
        // it names no property and succeeds; a named property that does not exist returns false
        // with the control still set.
        const QString propName = text.mid(pos + 1);
        if (propName.isEmpty())
            return true;
        prop = control->Props().GetPropByName(propName);
        return prop != nullptr;
    }
    return true;
}

} // namespace varnex
