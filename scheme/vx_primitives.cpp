/*
 * Turns the standard shapes into scheme primitives: objects with no link points, with most
 * inherited properties hidden, and with palette captions. TNoLinkShape keeps the outline pen's
 * colour tied to a highlight flag. It also keeps the "Толщина" and "Стиль" mirrors and the hidden
 * pen in step both ways, through PropChanged and PenToMirrors. A guard object is re-checked after
 * each call that can run notifications, so no later step runs once the object has ended its life.
 * RegisterPrimitiveClasses must run for the classes to be known to the registry and palette.
 */
#include "scheme/vx_primitives.h"

#include "platform/live_guard.h"
#include "scheme/vx_control_base.h"
#include "scheme/vx_element_classes.h"
#include "vector/paint_context.h"

#include <algorithm>

namespace varnex {

namespace {

// Must match the items TPenWidthProp adds, "1" to "11": item index i stands for a pen i + 1 pixels
// wide.
constexpr int32_t PenWidthItems = 11;
// The highest "Стиль": dash-dot-dot. The clear and inside-frame pens have no item.
constexpr int32_t LastLineStyle = psDashDotDot;

// Linear search; the lists are a few entries long.
bool Contains(const std::vector<TCustomProp*>& props, TCustomProp* prop)
{
    return std::find(props.begin(), props.end(), prop) != props.end();
}

} // namespace

QString PrimitivesGroupCaption() { return QStringLiteral("Примитивы"); }

bool PrimitivePaletteCaption(int index, const QString& caption, QString& result)
{
    // Index 0 is the group caption shared by every primitive, so "Группа" reads the same for all
    // of them.
    if (index == 0) {
        result = PrimitivesGroupCaption();
        return true;
    }
    if (index == 1) {
        result = caption;
        return true;
    }
    return false;
}

// Out-of-range indexes are clamped first: index 3 gives 4000, index 20 gives 11000 and index -1
// gives 1000.
int32_t PenWidthOfIndex(int32_t index) { return (std::clamp(index, 0, PenWidthItems - 1) + 1) * 1000; }

int32_t IndexOfPenWidth(int32_t width)
{
    // Adding 500 before the integer division rounds to the nearest pixel. For example, 2499 gives
    // 2 pixels and item 1, and 2500 gives 3 pixels and item 2. Widths under 500 give 0 pixels,
    // which clamps to item 0. The 64-bit sum cannot overflow near INT32_MAX.
    const int64_t pixels = (int64_t(width) + 500) / 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(pixels - 1, 0, PenWidthItems - 1));
}

// ---------------------------------------------------------------------------
// TNoLinkShape

template <class Base>
TPenProp* TNoLinkShape<Base>::OutlinePen()
{
    // Decided at compile time: a base with a PenProp member gives its pen, and any other base
    // gives null, which turns off the highlight colour and the mirrors.
    if constexpr (requires(Base & b) { b.PenProp; })
        return this->PenProp;
    else
        return nullptr;
}

template <class Base>
void TNoLinkShape<Base>::CreateProperties()
{
    // The base must create its properties first so that the loop below can see and hide them.
    Base::CreateProperties();
    // The inherited properties are hidden but for the shown ones; they are
    // stored as before.
    const std::vector<TCustomProp*> shown = ShownProps();
    TPropList& props = this->Props();
    // Runs before Group, Class and the mirrors are added, so their own styles stay untouched. Only
    // the visible bit is changed, so storage of the hidden properties is unaffected.
    for (int i = 0; i < props.Count(); ++i) {
        TCustomProp* prop = props.GetProp(i);
        const bool visible = prop == this->NameProp || Contains(shown, prop);
        prop->SetStyle(static_cast<uint8_t>(visible ? prop->Style() | psVisible : prop->Style() & ~psVisible));
    }
    GroupProp = this->template AddProp<TGroupProp>(QStringLiteral("Группа"));
    ClassProp = this->template AddProp<TClassProp>(QStringLiteral("Элемент"));
    for (TPaletteCaptionProp* caption :
        {static_cast<TPaletteCaptionProp*>(GroupProp), static_cast<TPaletteCaptionProp*>(ClassProp)})
        caption->OnGetPaletteCaption = [this](int32_t index, QString& text) {
            return this->ControlClass()->GetPaletteCaption(index, text);
        };
    // The mirrors exist only while OutlinePen is non-null at this point. A text primitive
    // therefore has neither, and PenToMirrors returns early for it.
    if (HasPenMirrors()) {
        ThicknessProp = this->template AddProp<TPenWidthProp>(QStringLiteral("Толщина"));
        LineStyleProp = this->template AddProp<TPenStyleProp>(QStringLiteral("Стиль"));
    }
}

template <class Base>
void TNoLinkShape<Base>::InitControl()
{
    TLiveGuard alive(this->LiveTracker());
    Base::InitControl();
    if (!alive)
        return;
    // Setting the flag to the opposite value first makes SetHighlight(false) pass its equality
    // check and call ApplyHighlight. The pen then starts with the normal colour whatever colour
    // the base gave it.
    FHighlight = true;
    SetHighlight(false);
    if (alive)
        PenToMirrors();
}

template <class Base>
void TNoLinkShape<Base>::SetHighlight(bool value)
{
    // Repeating the current value does nothing, so the pen is not rewritten.
    if (value == FHighlight)
        return;
    FHighlight = value;
    ApplyHighlight();
}

template <class Base>
void TNoLinkShape<Base>::ApplyHighlight()
{
    ChangePenQuietly(this, OutlinePen(), FHighlight ? VxHighlightColor : VxNormalColor);
}

template <class Base>
void TNoLinkShape<Base>::PenToMirrors()
{
    TPenProp* pen = OutlinePen();
    // Texts and pictures, which have no pen or mirrors, stop here.
    if (!pen || !ThicknessProp || !LineStyleProp)
        return;
    TLiveGuard alive(this->LiveTracker());
    // The mirrors follow the pen without steps of their own: the change of
    // the pen (or of the mirror that set it) is the step.
    const int32_t index = IndexOfPenWidth(pen->Width());
    // The index is written only when it differs, so a pen change does not trigger a needless
    // mirror change.
    if (ThicknessProp->EnumIndex() != index)
        this->WithoutOwnUndo(ThicknessProp, [&] { ThicknessProp->SetEnumIndex(index); });
    // The first SetEnumIndex may run notifications that end the object's life; the style mirror
    // must then not be touched.
    if (!alive)
        return;
    // Pen styles above dash-dot-dot (clear, inside-frame) show as its item, the last one.
    const int32_t style = std::min<int32_t>(pen->PenStyle(), LastLineStyle);
    if (LineStyleProp->EnumIndex() != style)
        this->WithoutOwnUndo(LineStyleProp, [&] { LineStyleProp->SetEnumIndex(style); });
}

template <class Base>
void TNoLinkShape<Base>::PropChanged(TPropList* props, TCustomProp* prop)
{
    TLiveGuard alive(this->LiveTracker());
    Base::PropChanged(props, prop);
    // The base's handling may have ended the object's life; no member may be used after that.
    if (!alive)
        return;
    TPenProp* pen = OutlinePen();
    if (!pen)
        return;
    // A pen change, whether typed, loaded or made through a mirror, refreshes both mirrors. The
    // colour is then forced back to the one the highlight flag calls for.
    if (prop == pen) {
        PenToMirrors();
        // The pen's colour is the highlight's (a document may bring another).
        if (alive && pen->Color() != (FHighlight ? VxHighlightColor : VxNormalColor))
            ApplyHighlight();
    } else if (prop && prop == ThicknessProp) {
        // Mirror to pen: for example, item 4 sets a width of 5000. Nothing is set when the width
        // already matches, so no change is sent back.
        const int32_t width = PenWidthOfIndex(ThicknessProp->EnumIndex());
        if (pen->Width() != width)
            pen->SetWidth(width);
    } else if (prop && prop == LineStyleProp) {
        // Clamped so that an item index outside 0 to dash-dot-dot is never cast to a pen style.
        const int32_t style = std::clamp<int32_t>(LineStyleProp->EnumIndex(), 0, LastLineStyle);
        if (pen->PenStyle() != style)
            pen->SetPenStyle(static_cast<TPenStyle>(style));
    }
}

template <class Base>
void TNoLinkShape<Base>::PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored)
{
    // The base decides first; only the pen's Color sub-value is then excluded, and its other parts
    // keep the base's answer.
    Base::PropStored(props, prop, subName, isStored);
    // The pen's colour only shows the selection.
    if (prop && prop == OutlinePen() && subName.compare(QStringLiteral("Color"), Qt::CaseInsensitive) == 0)
        isStored = false;
}

template <class Base>
void TNoLinkShape<Base>::PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass)
{
    Base::PropHistoryAction(props, prop, actionClass);
    // The pen changes through "Толщина" and "Стиль" (their steps undo it) or
    // with the highlight (a view state).
    if (prop && prop == OutlinePen())
        actionClass = nullptr;
}

// The member bodies are defined only in this file, so each shape used as a primitive needs an
// explicit instantiation here.
template class TNoLinkShape<TFlexBox>;
template class TNoLinkShape<TFlexText>;
template class TNoLinkShape<TFlexEllipse>;
template class TNoLinkShape<TFlexTriangle>;
template class TNoLinkShape<TFlexCurve>;
template class TNoLinkShape<TFlexPicture>;

// ---------------------------------------------------------------------------

void TFlexBoxNoLink::InitControl()
{
    TLiveGuard alive(LiveTracker());
    TNoLinkShape<TFlexBox>::InitControl();
    if (!alive)
        return;
    // The height is set only if setting the width left the object alive.
    SetWidth(100000);
    if (alive)
        SetHeight(100000);
}

void TFlexTextNoLink::InitControl()
{
    TLiveGuard alive(LiveTracker());
    TNoLinkShape<TFlexText>::InitControl();
    // The default text is applied only while the object is still alive after the base
    // initialisation.
    if (alive)
        SetText(QStringLiteral("Текст"));
}

void TFlexBackgroundNoLink::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context)
{
    // Without the background option in the paint context nothing of the picture is drawn.
    if (!context.PaintsBackgroundPictures())
        return;
    TFlexPictureNoLink::Paint(canvas, paintRect, context);
}

void RegisterPrimitiveClasses()
{
    // Eight classes are registered; the background and the second ellipse are not added to the
    // palette below.
    RegisterControlClass(ControlClassOf<TFlexTextNoLink>());
    RegisterControlClass(ControlClassOf<TFlexBoxNoLink>());
    RegisterControlClass(ControlClassOf<TFlexEllipseNoLink>());
    RegisterControlClass(ControlClassOf<TFlexTriangleNoLink>());
    RegisterControlClass(ControlClassOf<TFlexCurveNoLink>());
    RegisterControlClass(ControlClassOf<TFlexPictureNoLink>());
    RegisterControlClass(ControlClassOf<TFlexBackgroundNoLink>());
    RegisterControlClass(ControlClassOf<TFlexEllipseNoLink2>());
    // The palette offers the first six.
    for (TFlexControlClass cls : {ControlClassOf<TFlexTextNoLink>(), ControlClassOf<TFlexBoxNoLink>(),
             ControlClassOf<TFlexEllipseNoLink>(), ControlClassOf<TFlexTriangleNoLink>(),
             ControlClassOf<TFlexCurveNoLink>(), ControlClassOf<TFlexPictureNoLink>()})
        AddPaletteClass(pgPrimitives, cls);
}

} // namespace varnex
