// The picture property: an embedded or linked graphic, its frame grid, masked
// drawing, the fast 32-bit buffer and the buffered mode.

#include "platform/exceptions.h"
#include "platform/picture_stream.h"
#include "platform/scope_guard.h"
#include "vector/graphic_props.h"
#include "vector/graphic_props_publish.h"
#include "vector/linked_files.h"

namespace varnex {

namespace {

const TBitmap* AsBitmap(const TGraphic* graphic) { return dynamic_cast<const TBitmap*>(graphic); }

} // namespace

TPictureProp::TPictureProp() { SetPropType(ptComplex); }

TPictureProp::~TPictureProp() = default;

// Setters that would replace the graphic call this first. While the picture is buffered, FGraphic
// is null and only FBufferedImage holds the picture, so such a change is refused with
// EInvalidOperation.
void TPictureProp::CheckNotBuffered() const
{
    if (FBuffered)
        throw EInvalidOperation(QStringLiteral("Can't change buffered picture"));
}

// In buffered mode FGraphic has been reset, so the stored bytes decide whether a picture is
// loaded.
bool TPictureProp::IsLoaded() const
{
    if (FBuffered)
        return !FBufferedImage.isEmpty();
    return FGraphic && !FGraphic->Empty();
}

// FGraphicIsBitmap is refreshed by NoteGraphic on every change that is not suppressed, so frames
// follow the current graphic's class.
bool TPictureProp::SupportsFrames() const { return FGraphicIsBitmap; }

// Buffered bytes are returned as they are, without decoding them and encoding them again.
QByteArray TPictureProp::StreamImage() const
{
    if (FBuffered)
        return FBufferedImage;
    if (!FGraphic || FGraphic->Empty())
        return QByteArray();
    return GraphicStreamImage(*FGraphic);
}

// A linked picture gives no bytes here, so its content is published only through LinkName.
QByteArray TPictureProp::GraphicValue() const { return FLinkName.isEmpty() ? StreamImage() : QByteArray(); }

// ---------------------------------------------------------------- changes

void TPictureProp::ApplyMaskToGraphic(bool maskColorToo)
{
    // A null graphic (for example an unreadable linked file) is left alone, so callers need not
    // check it first.
    if (!FGraphic)
        return;
    // While this flag is set, PictureChanged returns at once. Changing the transparency therefore
    // cannot start another round of change handling.
    TValueRestorer<bool> quiet(FIgnoreChange, true);
    // The property's mask colour is pushed only to bitmaps. Other graphics only take the Masked
    // flag.
    if (maskColorToo)
        if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get()))
            bitmap->SetTransparentColor(FMaskColor);
    FGraphic->SetTransparent(FMasked);
}

void TPictureProp::NoteGraphic(bool noteMaskColor)
{
    // An empty graphic is recorded as no graphic: empty class name, not a bitmap and size 0 x 0.
    const TGraphic* g = FGraphic && !FGraphic->Empty() ? FGraphic.get() : nullptr;
    FGraphicClass = g ? QString::fromLatin1(g->ClassName()) : QString();
    FGraphicIsBitmap = AsBitmap(g) != nullptr;
    FWidth = g ? g->Width() : 0;
    FHeight = g ? g->Height() : 0;
    if (noteMaskColor && FGraphicIsBitmap) {
        const TColor c = g->TransparentColor();
        // clNone leaves FMaskColor unchanged. Any other colour keeps only its low 24 bits, for
        // example 0xAA00FF00 is stored as 0x0000FF00.
        if (c != clNone)
            FMaskColor = TColor(uint32_t(c) & 0xFFFFFFu);
    }
}

void TPictureProp::PictureChanged(bool noteMaskColor)
{
    if (FIgnoreChange)
        return;
    // A change that arrives while buffered drops the graphic and then raises through
    // CheckNotBuffered.
    if (FBuffered) {
        FGraphic.reset();
        CheckNotBuffered();
    }
    NoteGraphic(noteMaskColor);
    // When frames do not apply to the new graphic, the grid falls back to 1 x 1, so FrameSize and
    // FrameRect cover the whole picture.
    if (!FramesApply()) {
        FColumns = 1;
        FRows = 1;
    }
    // The fast buffer is rebuilt from the new graphic before listeners are told of the change.
    RefreshFastBuffer();
    DoChanged();
}

void TPictureProp::SetGraphic(const TGraphic* graphic)
{
    CheckNotBuffered();
    if (IsReadOnly())
        return;
    if (!BeforeChange())
        return;
    // A picture given explicitly is held by the document, not by a file.
    FLinkName.clear();
    // The document keeps its own copy, so the caller's graphic stays with the caller. An empty
    // graphic is stored as none.
    FGraphic = graphic && !graphic->Empty() ? graphic->Clone() : nullptr;
    // The mask colour is not pushed here. Instead PictureChanged(true) takes the given bitmap's
    // own transparent colour into FMaskColor.
    ApplyMaskToGraphic(false);
    PictureChanged(true);
}

void TPictureProp::SetGraphicValue(const QByteArray& image)
{
    if (image == GraphicValue())
        return;
    // A linked picture comes from its file; only a picture given here replaces it.
    if (!FLinkName.isEmpty() && image.isEmpty())
        return;
    if (IsReadOnly())
        return;
    // Buffered pictures are taken out of the buffer for the change and put back after.
    // A handler told of the change may free the property.
    TLiveGuard alive(LiveTracker());
    // The guard restores the earlier buffered state on every exit: the early return after
    // BeforeChange, the normal end and an exception. It skips the restore when the property was
    // freed meanwhile.
    const bool wasBuffered = FBuffered;
    SetBuffered(false);
    TScopeGuard rebuffer([this, wasBuffered, &alive] {
        if (alive)
            SetBuffered(wasBuffered);
    });

    if (!BeforeChange())
        return;
    FLinkName.clear();
    FGraphic.reset();
    // The old graphic is already gone here. If decoding throws, PictureChanged still runs, so the
    // recorded class, size and grid match the now empty picture before the exception goes on.
    try {
        if (!image.isEmpty()) {
            std::unique_ptr<TGraphic> graphic = GraphicFromStreamImage(image);
            if (graphic && !graphic->Empty()) {
                FGraphic = std::move(graphic);
                // As stored: the property's mask settings apply to the picture.
                ApplyMaskToGraphic(true);
            }
        }
    } catch (...) {
        PictureChanged(false);
        throw;
    }
    PictureChanged(false);
}

void TPictureProp::SetLinkName(const QString& value)
{
    if (FLinkName == value)
        return;
    CheckNotBuffered();
    if (IsReadOnly())
        return;
    if (!BeforeChange())
        return;
    // The name is stored even when loading fails, in which case LoadLinkedGraphic's result leaves
    // the property with no graphic.
    FLinkName = value;
    // A file that cannot be read now shows nothing and keeps its name, to be
    // found again next time. Without a name the picture stays, embedded.
    if (!value.isEmpty()) {
        FGraphic = LoadLinkedGraphic(value);
        ApplyMaskToGraphic(true);
    }
    PictureChanged(false);
}

void TPictureProp::SetColumns(int32_t value)
{
    // While a value is loaded, the grid is taken as stored: the fast buffer
    // that allows it for other pictures comes later in the block.
    const bool loading = Owner() && Owner()->LoadingValue();
    // Values below 1 are always ignored. Outside loading, the grid changes only while frames apply
    // to the current graphic.
    if (value < 1 || (!FramesApply() && !loading))
        return;
    ChangePropField(*this, FColumns, value);
}

void TPictureProp::SetRows(int32_t value)
{
    const bool loading = Owner() && Owner()->LoadingValue();
    if (value < 1 || (!FramesApply() && !loading))
        return;
    ChangePropField(*this, FRows, value);
}

void TPictureProp::SetMasked(bool value)
{
    if (FMasked == value || IsReadOnly())
        return;
    if (!BeforeChange())
        return;
    // Only the flag is handed to the graphic. The fast buffer is repainted because it holds the
    // picture as already masked.
    FMasked = value;
    ApplyMaskToGraphic(false);
    RefreshFastBuffer();
    DoChanged();
}

void TPictureProp::SetMaskColor(TColor value)
{
    if (FMaskColor == value || IsReadOnly())
        return;
    if (!BeforeChange())
        return;
    FMaskColor = value;
    ApplyMaskToGraphic(true);
    RefreshFastBuffer();
    DoChanged();
}

void TPictureProp::SetFastBuffer(bool value)
{
    if (FFastBuffer == value || IsReadOnly())
        return;
    if (!BeforeChange())
        return;
    FFastBuffer = value;
    RefreshFastBuffer();
    DoChanged();
}

// ---------------------------------------------------------------- buffers

void TPictureProp::RefreshFastBuffer()
{
    // Without the option or a non-empty graphic the buffer is freed, and Draw then takes the
    // ordinary drawing path.
    if (!FFastBuffer || !FGraphic || FGraphic->Empty()) {
        FBuffer.reset();
        return;
    }
    if (!FBuffer)
        FBuffer = std::make_unique<TAlphaBuffer>();
    // Painting may touch the graphic; suppressing changes keeps a repaint from calling
    // RefreshFastBuffer again.
    TValueRestorer<bool> quiet(FIgnoreChange, true);
    BufferPaint(*FBuffer, *FGraphic);
}

void TPictureProp::BufferPaint(TAlphaBuffer& buffer, const TGraphic& graphic)
{
    // A handler that clears useDefault has painted the buffer itself, and the default full-size
    // paint is skipped.
    bool useDefault = true;
    if (OnBufferPaint)
        OnBufferPaint(this, buffer, useDefault, graphic, -1);
    if (!useDefault)
        return;
    const int32_t w = graphic.Width(), h = graphic.Height();
    buffer.PaintGraphic(w, h, [&graphic, w, h](TCanvas& canvas) { graphic.Draw(canvas, {0, 0, w, h}); });
}

void TPictureProp::SetBuffered(bool value)
{
    if (FBuffered == value)
        return;
    // Buffering turns the fast buffer off, and leaving the buffered mode does not turn it back on.
    // The graphic is kept only as its stream bytes.
    if (value) {
        FFastBuffer = false;
        FBuffer.reset();
        FBufferedImage = FGraphic && !FGraphic->Empty() ? GraphicStreamImage(*FGraphic) : QByteArray();
        FGraphic.reset();
        FBuffered = true;
        return;
    }
    FBuffered = false;
    // The bytes are moved out, so FBufferedImage is empty in unbuffered mode. The decoded picture
    // then gets the property's mask settings again.
    const QByteArray image = std::exchange(FBufferedImage, QByteArray());
    if (!image.isEmpty()) {
        FGraphic = GraphicFromStreamImage(image);
        ApplyMaskToGraphic(true);
    }
}

// ---------------------------------------------------------------- frames

TSize TPictureProp::FrameSize() const
{
    if (!IsLoaded())
        return {};
    // Integer division: a 100 x 50 picture with 3 columns and 2 rows gives 33 x 25 frames, and the
    // last pixel column lies in no frame.
    if (FramesApply())
        return {FWidth / FColumns, FHeight / FRows};
    return {FWidth, FHeight};
}

TRect TPictureProp::FrameRect(int32_t index) const
{
    const TRect whole{0, 0, FWidth, FHeight};
    if (!IsLoaded() || !FramesApply() || index < 0)
        return whole;
    const TSize size = FrameSize();
    // Frames run row by row. With 3 columns, index 4 is column 1, row 1; for the picture above
    // that is {33, 25, 66, 50}. A negative index or a row past the grid gives the whole picture.
    const int32_t column = index % FColumns, row = index / FColumns;
    if (row >= FRows)
        return whole;
    return {column * size.cx, row * size.cy, (column + 1) * size.cx, (row + 1) * size.cy};
}

std::unique_ptr<TBitmap> TPictureProp::CreateFrameBitmap(const TGraphic& graphic, int32_t index) const
{
    const TBitmap* bitmap = AsBitmap(&graphic);
    if (!bitmap || bitmap->Empty())
        return nullptr;
    // The frame is clipped to the bitmap's own bounds. A frame wholly outside them gives no
    // bitmap, and Draw then uses the whole picture.
    const TRect r = IntersectRect(FrameRect(index), bitmap->BoundsRect());
    if (r.IsEmpty())
        return nullptr;
    auto frame = std::make_unique<TBitmap>(bitmap->Image().copy(r.Left, r.Top, r.Width(), r.Height()));
    frame->SetTransparentColor(bitmap->TransparentColor());
    frame->SetTransparent(bitmap->Transparent());
    return frame;
}

void TPictureProp::Draw(
    TCanvas& canvas, bool frame, const TRect& rect, TAlphaBuffer* targetBuffer, bool masked, int32_t frameIndex)
{
    if (rect.IsEmpty())
        return;
    // The fast path is taken only when the caller supplies a target buffer. It scales either the
    // chosen frame or the whole picture into rect.
    if (FFastBuffer && FBuffer && FBuffer->Valid() && targetBuffer) {
        FBuffer->StretchTo(*targetBuffer, rect, frame ? FrameRect(frameIndex) : TRect{0, 0, FWidth, FHeight});
        return;
    }
    // A buffered picture is drawn from a picture made for the purpose.
    std::unique_ptr<TGraphic> temporary;
    const TGraphic* graphic = FGraphic.get();
    // A buffered picture is decoded for each draw and given the same mask settings that
    // SetBuffered(false) would apply.
    if (FBuffered && !FBufferedImage.isEmpty()) {
        temporary = GraphicFromStreamImage(FBufferedImage);
        if (auto* bitmap = dynamic_cast<TBitmap*>(temporary.get()))
            bitmap->SetTransparentColor(FMaskColor);
        if (temporary)
            temporary->SetTransparent(FMasked);
        graphic = temporary.get();
    }
    if (!graphic || graphic->Empty())
        return;

    TValueRestorer<bool> quiet(FIgnoreChange, true);
    std::unique_ptr<TBitmap> frameBitmap;
    // Frames are cut only from bitmaps with a grid larger than 1 x 1.
    if (frame && AsBitmap(graphic) && (FColumns > 1 || FRows > 1))
        frameBitmap = CreateFrameBitmap(*graphic, frameIndex);
    if (frameBitmap)
        graphic = frameBitmap.get();

    const std::optional<TRegion> saved = IntersectClipRegion(canvas, TRegion(rect));
    // The clip region saved before narrowing to rect is put back on every return, including the
    // early return for a fully transparent bitmap.
    TScopeGuard restore([&canvas, &saved] { canvas.SelectClipRegion(saved); });
    if (const TBitmap* bitmap = AsBitmap(graphic)) {
        // The masked drawing clips further to the bitmap's opaque pixels and then stretches the
        // bitmap. Otherwise DrawMasked is given clNone.
        if (masked && bitmap->Transparent()) {
            const std::optional<TRegion> opaque =
                BitmapOpaqueRegion(*bitmap, bitmap->Width(), bitmap->Height(), bitmap->TransparentColor(), rect);
            if (!opaque)
                return; // every pixel transparent
            IntersectClipRegion(canvas, *opaque);
            canvas.StretchDraw(rect, *bitmap);
        } else {
            canvas.DrawMasked(rect, *bitmap, bitmap->BoundsRect(), clNone);
        }
        return;
    }
    graphic->Draw(canvas, rect);
}

// ---------------------------------------------------------------- published

QString TPictureProp::GetDisplayValue() { return QStringLiteral("----->"); }

const TPublishedProps* TPictureProp::Published() const
{
    using C = TPictureProp;
    // The table is built on the first call and shared by every instance. Graphic is stored only
    // for a loaded picture that is not linked, and LinkName only when it is not empty.
    static const TPublishedProps table = {
        WithStored<C>(PublishAccessors("Graphic", pkData, &C::GraphicValue, &C::SetGraphicValue),
            [](const C& p) { return p.IsLoaded() && p.FLinkName.isEmpty(); }),
        WithDefault(PublishAccessors("Columns", pkInteger, &C::Columns, &C::SetColumns), 1),
        WithDefault(PublishAccessors("Rows", pkInteger, &C::Rows, &C::SetRows), 1),
        WithDefault(PublishAccessors("Masked", pkBoolean, &C::Masked, &C::SetMasked), 0),
        WithDefault(PublishAccessors("MaskColor", pkInteger, &C::MaskColor, &C::SetMaskColor), 0),
        WithStored<C>(PublishAccessors("LinkName", pkString, &C::LinkName, &C::SetLinkName),
            [](const C& p) { return !p.FLinkName.isEmpty(); }),
        WithDefault(PublishAccessors("FastBuffer", pkBoolean, &C::FastBuffer, &C::SetFastBuffer), 0),
    };
    return &table;
}

} // namespace varnex
