/*
 * Exercises TPictureProp and TBrushProp inside a TPropList: frame grids over a picture, the byte
 * image of the Graphic value, buffered mode, pictures linked by file name, and undo through a
 * history. Helpers here build the pictures: a bitmap whose pixels name their own coordinates, and
 * one small picture of each graphic class. These pass through SaveStream, LoadStream and
 * SaveTextLines in text and binary form, so each property must come back unchanged after a save
 * and load. A temporary folder of sample files backs the link tests, and a history keyed by
 * property name backs the undo tests.
 */
#include "platform/exceptions.h"
#include "platform/graphic_icon.h"
#include "platform/graphic_jpeg.h"
#include "platform/metafile.h"
#include "platform/qt_canvas.h"
#include "platform/picture_stream.h"
#include "prop_test_util.h"
#include "test_files.h"
#include "vector/graphic_props.h"
#include "vector/linked_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// A bitmap whose pixel (x, y) has the colour RGB(x, y, 7), so that any piece
// of it tells where it came from.
TBitmap CoordinateBitmap(int32_t w, int32_t h)
{
    // Channels are cut to uint8_t, so pixels keep their places apart only up to 256 in each axis.
    // The largest bitmap used here is 40 by 30.
    TBitmap bmp(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            bmp.SetPixel(x, y, RGB(uint8_t(x), uint8_t(y), 7));
    return bmp;
}

std::unique_ptr<TGraphic> MakeGraphic(const QString& className)
{
    // At the last pixel, red reaches 230 and green reaches 225, so no channel wraps.
    QImage image(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 15, 100));
    // Each class gets the same 24 by 16 image, so sizes agree across classes.
    if (className == "TBitmap")
        return std::make_unique<TBitmap>(image);
    if (className == "TJPEGImage") {
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->Assign(image);
        return jpeg;
    }
    if (className == "TMetafile") {
        auto metafile = std::make_unique<TMetafile>();
        // The recording draws a filled ellipse, a 10 by 10 piece of the image and a diagonal line
        // on a 24 by 16 surface.
        metafile->Record(24, 16, [&image](TCanvas& c) {
            c.Brush().Color = clYellow;
            c.Ellipse(1, 1, 15, 15);
            c.Draw(12, 2, TBitmap(image.copy(0, 0, 10, 10)));
            c.MoveTo(0, 15);
            c.LineTo(23, 0);
        });
        return metafile;
    }
    // Any name not matched above, TIcon included, gives an icon.
    auto icon = std::make_unique<TIcon>();
    icon->Assign(image);
    return icon;
}

// The "Graphic = { ... }" lines of a saved list, as bytes.
QByteArray SavedGraphicBytes(const QStringList& lines)
{
    QByteArray bytes;
    // in is set once the opening line is seen and stays set through the following lines until one
    // of them ends with a closing brace.
    bool in = false;
    for (const QString& line : lines) {
        QString t = line.trimmed();
        if (t.startsWith("Graphic = {")) {
            in = true;
            // Eleven is the length of "Graphic = {", so only the hex that may follow it on the
            // same line is kept.
            t = t.mid(11);
        }
        if (!in)
            continue;
        const bool last = t.endsWith(u'}');
        if (last)
            t.chop(1);
        // Spaces are removed before each line's hex pairs are decoded. Without a Graphic line the
        // result stays empty.
        bytes += QByteArray::fromHex(t.remove(u' ').toLatin1());
        if (last)
            break;
    }
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------
// Frames

TEST(PictureProp, FramesOfABitmap)
{
    TPropList list;
    auto* p = list.Add<TPictureProp>("Picture");
    EXPECT_EQ(p->FrameSize(), (TSize{0, 0}));
    p->SetColumns(4); // frames apply to bitmaps only
    EXPECT_EQ(p->Columns(), 1);
    const TBitmap bmp = CoordinateBitmap(40, 30);
    p->SetGraphic(&bmp);
    p->SetColumns(4);
    p->SetRows(3);
    // Zero columns and negative rows are ignored, so the grid stays 4 by 3, as the checks below
    // require.
    p->SetColumns(0);
    p->SetRows(-2);
    EXPECT_EQ(p->Columns(), 4);
    EXPECT_EQ(p->Rows(), 3);
    EXPECT_TRUE(p->SupportsFrames());
    // A 40 by 30 bitmap split into 4 columns and 3 rows gives frames of 10 by 10.
    EXPECT_EQ(p->FrameSize(), (TSize{10, 10}));
    // Frames run along rows. Index 5 is column 5 % 4 = 1 and row 5 / 4 = 1, giving {10, 10, 20,
    // 20}. Index 12 is past the last of the 12 frames and, like -1, gives the whole picture.
    const std::pair<int32_t, TRect> frames[] = {
        {0, {0, 0, 10, 10}},
        {3, {30, 0, 40, 10}},
        {5, {10, 10, 20, 20}},
        {11, {30, 20, 40, 30}},
        {12, {0, 0, 40, 30}},
        {-1, {0, 0, 40, 30}},
    };
    for (const auto& [index, rect] : frames) {
        EXPECT_EQ(p->FrameRect(index), rect) << index;
        std::unique_ptr<TBitmap> frame = p->CreateFrameBitmap(*p->Graphic(), index);
        ASSERT_NE(frame, nullptr) << index;
        EXPECT_EQ(frame->Width(), rect.Width());
        // Through CoordinateBitmap, the first pixel of each frame holds its own left and top,
        // which proves which piece was cut.
        EXPECT_EQ(frame->GetPixel(0, 0), RGB(uint8_t(rect.Left), uint8_t(rect.Top), 7)) << index;
    }
    // Transparency goes with the frame.
    p->SetMaskColor(RGB(0, 0, 7));
    p->SetMasked(true);
    std::unique_ptr<TBitmap> frame = p->CreateFrameBitmap(*p->Graphic(), 5);
    EXPECT_TRUE(frame->Transparent());
    EXPECT_EQ(frame->TransparentColor(), RGB(0, 0, 7));
}

// Other pictures are one frame unless a fast buffer keeps them; a picture
// that cannot have frames puts the grid back to one.
TEST(PictureProp, FramesOfOtherPicturesNeedTheFastBuffer)
{
    TPropList list;
    auto* p = list.Add<TPictureProp>("Picture");
    const TBitmap bmp = CoordinateBitmap(40, 30);
    p->SetGraphic(&bmp);
    p->SetColumns(2);
    std::unique_ptr<TGraphic> jpeg = MakeGraphic("TJPEGImage");
    // Replacing the bitmap with a JPEG drops the two columns set before.
    p->SetGraphic(jpeg.get());
    EXPECT_FALSE(p->SupportsFrames());
    EXPECT_EQ(p->Columns(), 1);
    p->SetColumns(3);
    EXPECT_EQ(p->Columns(), 1);
    EXPECT_EQ(p->FrameSize(), (TSize{24, 16}));
    EXPECT_EQ(p->FrameRect(1), (TRect{0, 0, 24, 16}));
    // Without the fast buffer, no frame bitmap can be cut from a JPEG, so the result is null.
    EXPECT_EQ(p->CreateFrameBitmap(*p->Graphic(), 0), nullptr);

    p->SetFastBuffer(true);
    ASSERT_NE(p->Buffer(), nullptr);
    EXPECT_TRUE(p->Buffer()->Valid());
    p->SetColumns(3);
    p->SetRows(2);
    // With the buffer, 24 by 16 split into 3 columns and 2 rows gives 8 by 8. Index 4 is column 1,
    // row 1, giving {8, 8, 16, 16}.
    EXPECT_EQ(p->FrameSize(), (TSize{8, 8}));
    EXPECT_EQ(p->FrameRect(4), (TRect{8, 8, 16, 16}));

    // The grid of such a picture comes back from a file, although the fast
    // buffer that allows it is read after it.
    for (const bool binary : {false, true}) {
        TPropList copy;
        auto* q = copy.Add<TPictureProp>("Picture");
        LoadStream(copy, SaveStream(list, binary));
        EXPECT_EQ(q->GraphicClassName(), "TJPEGImage");
        EXPECT_TRUE(q->FastBuffer());
        EXPECT_EQ(q->Columns(), 3) << (binary ? "binary" : "text");
        EXPECT_EQ(q->Rows(), 2);
        // The copy's text save must match the original's line for line, grid and buffer included.
        EXPECT_EQ(SaveTextLines(copy), SaveTextLines(list));
    }
}

// ---------------------------------------------------------------------------
// Stream images

TEST(PictureProp, GraphicValueRoundTripsEveryClass)
{
    // Each literal becomes a QString, and SCOPED_TRACE below labels each failure with its class.
    for (const QString className : {"TBitmap", "TJPEGImage", "TIcon", "TMetafile"}) {
        SCOPED_TRACE(className.toStdString());
        std::unique_ptr<TGraphic> graphic = MakeGraphic(className);
        TPropList list;
        auto* p = list.Add<TPictureProp>("Picture");
        p->SetGraphic(graphic.get());
        const QByteArray image = GraphicStreamImage(*graphic);
        // The stream image starts with a length byte followed by the class name; both are checked
        // before the whole image is compared.
        ASSERT_EQ(uint8_t(image[0]), className.size());
        ASSERT_EQ(image.mid(1, className.size()), className.toLatin1());
        EXPECT_EQ(p->GetPropValue("Graphic").AsByteArray(), image);

        const QStringList lines = SaveTextLines(list);
        // The hex written under Graphic in the text save must decode to the same image.
        EXPECT_EQ(SavedGraphicBytes(lines), image);
        for (const bool binary : {false, true}) {
            TPropList copy;
            auto* q = copy.Add<TPictureProp>("Picture");
            LoadStream(copy, SaveStream(list, binary));
            ASSERT_NE(q->Graphic(), nullptr);
            EXPECT_EQ(QLatin1String(q->Graphic()->ClassName()), className);
            // Text and binary loads must both restore the same class and a byte-identical value.
            EXPECT_EQ(q->GetPropValue("Graphic").AsByteArray(), image) << (binary ? "binary" : "text");
        }
    }
}

// A metafile picture comes back from a saved document in the kind it was
// saved in, EMF or placeable WMF, and plays as before.
TEST(PictureProp, MetafileKeepsItsKindThroughTheDocument)
{
    // Renders a graphic at its own size onto white, so two renderings can be compared pixel by
    // pixel.
    auto played = [](const TGraphic& g) {
        QImage out(g.Width(), g.Height(), QImage::Format_RGB32);
        out.fill(0xFFFFFFFF);
        TQtCanvas canvas(&out);
        g.Draw(canvas, Rect(0, 0, g.Width(), g.Height()));
        return out;
    };
    for (const bool enhanced : {true, false}) {
        std::unique_ptr<TGraphic> graphic = MakeGraphic("TMetafile");
        static_cast<TMetafile&>(*graphic).SetEnhanced(enhanced);
        const QByteArray file = graphic->SaveToBytes();
        // The first four bytes of the saved file are pinned for each kind, so the byte comparison
        // after loading also proves the kind.
        ASSERT_EQ(file.left(4), enhanced ? QByteArray("\x01\x00\x00\x00", 4) : QByteArray("\xD7\xCD\xC6\x9A", 4));
        TPropList list;
        list.Add<TPictureProp>("Picture")->SetGraphic(graphic.get());
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(testing::Message() << (enhanced ? "EMF" : "WMF") << (binary ? " binary" : " text"));
            TPropList copy;
            auto* q = copy.Add<TPictureProp>("Picture");
            LoadStream(copy, SaveStream(list, binary));
            // A null cast here means the class changed on load, and ASSERT_NE stops the test
            // before the dereferences below.
            const auto* back = dynamic_cast<const TMetafile*>(q->Graphic());
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->Enhanced(), enhanced);
            EXPECT_EQ(back->SaveToBytes(), file);
            EXPECT_EQ(q->Width(), graphic->Width());
            EXPECT_EQ(played(*back), played(*graphic));
        }
    }
}

// The mask colour stored (even the default black) is the one the loaded
// bitmap leaves out, not the colour of its corner pixel.
TEST(PictureProp, StoredMaskColourHoldsOverTheBitmapsOwn)
{
    TPropList list;
    auto* p = list.Add<TPictureProp>("Picture");
    // The bitmap is white everywhere except one black pixel at (1, 1), so its corner colour
    // differs from the colour stored later.
    TBitmap bmp(4, 4);
    bmp.Fill(clWhite);
    bmp.SetPixel(1, 1, clBlack);
    p->SetGraphic(&bmp);
    EXPECT_EQ(p->MaskColor(), clWhite); // taken from the bitmap given
    p->SetMaskColor(clBlack);
    p->SetMasked(true);
    for (const bool binary : {false, true}) {
        TPropList copy;
        auto* q = copy.Add<TPictureProp>("Picture");
        LoadStream(copy, SaveStream(list, binary));
        // After a text or a binary load, the stored black wins over the white corner of the loaded
        // bitmap.
        EXPECT_EQ(q->MaskColor(), clBlack);
        EXPECT_TRUE(q->Masked());
        ASSERT_NE(q->Graphic(), nullptr);
        EXPECT_EQ(q->Graphic()->TransparentColor(), clBlack);
        EXPECT_TRUE(q->Graphic()->Transparent());
    }
}

// ---------------------------------------------------------------------------
// Buffered mode

TEST(PictureProp, BufferedPictureRefusesChangesAndComesBack)
{
    TPropList list;
    auto* p = list.Add<TPictureProp>("Picture");
    const TBitmap bmp = CoordinateBitmap(20, 10);
    p->SetGraphic(&bmp);
    p->SetMaskColor(RGB(0, 0, 7));
    p->SetMasked(true);
    p->SetFastBuffer(true);
    // The value and the text save are taken before buffering, so later steps can be compared
    // against them.
    const QByteArray image = p->GetPropValue("Graphic").AsByteArray();
    const QStringList saved = SaveTextLines(list);

    // Buffering drops the graphic object and turns the fast buffer off, yet the picture stays
    // loaded and keeps its width and value.
    p->SetBuffered(true);
    EXPECT_TRUE(p->Buffered());
    EXPECT_EQ(p->Graphic(), nullptr);
    EXPECT_FALSE(p->FastBuffer());
    EXPECT_TRUE(p->IsLoaded());
    EXPECT_EQ(p->Width(), 20);
    // Saving a buffered picture keeps it.
    EXPECT_EQ(p->GetPropValue("Graphic").AsByteArray(), image);

    // try/catch is used rather than EXPECT_THROW so that the exception's message can be checked as
    // well.
    try {
        p->SetGraphic(&bmp);
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Can't change buffered picture");
    }
    EXPECT_THROW(p->SetLinkName("a.bmp"), EInvalidOperation);
    // The refused link leaves the link name empty.
    EXPECT_EQ(p->LinkName(), "");

    // A value is taken: unbuffered for the change, buffered again after.
    const TBitmap other = CoordinateBitmap(6, 6);
    // The 6 by 6 image's width shows that the new value took effect.
    p->SetPropValue("Graphic", TVariant(GraphicStreamImage(other)));
    EXPECT_TRUE(p->Buffered());
    EXPECT_EQ(p->Width(), 6);
    // The first image goes back, so the drawing and the final save work on the original.
    p->SetPropValue("Graphic", TVariant(image));

    // Drawn from the kept image.
    QImage canvasImage(20, 10, QImage::Format_RGB32);
    canvasImage.fill(Qt::white);
    {
        TQtCanvas canvas(&canvasImage);
        p->Draw(canvas, false, {0, 0, 20, 10});
    }
    // Pixel (5, 3) of the coordinate bitmap is RGB(5, 3, 7) and is drawn through unchanged.
    EXPECT_EQ(QColor(canvasImage.pixel(5, 3)), QColor(5, 3, 7));
    EXPECT_EQ(QColor(canvasImage.pixel(0, 0)), QColor(Qt::white)); // the mask colour left out

    // Leaving buffered mode rebuilds the graphic together with its transparency.
    p->SetBuffered(false);
    ASSERT_NE(p->Graphic(), nullptr);
    EXPECT_TRUE(p->Graphic()->Transparent());
    EXPECT_EQ(p->Graphic()->TransparentColor(), RGB(0, 0, 7));
    // The fast buffer went off with buffering. Turning it on again makes the save match the one
    // taken earlier.
    p->SetFastBuffer(true);
    EXPECT_EQ(SaveTextLines(list), saved);
}

// ---------------------------------------------------------------------------
// Linked files

namespace {

// A folder with sub/Pics/A.BMP (a bitmap), sub/Pics/photo.JPG and a bitmap
// named like a JPEG file.
struct TLinkFolder {
    // QTemporaryDir removes the folder and its files when the struct is destroyed.
    QTemporaryDir Dir;
    QString Path;
    // QTemporaryDir replaces the XXXXXX in the template with a unique suffix. The folder goes
    // under the system temp path, or under inside when that is given.
    explicit TLinkFolder(const QString& inside = QString())
        : Dir(inside.isEmpty() ? QDir::tempPath() + "/varnex-links-XXXXXX" : inside + "/varnex-links-XXXXXX")
    {
        Path = Dir.path();
        EXPECT_TRUE(Dir.isValid());
        QDir(Path).mkpath("sub/Pics");
        // A.BMP is 5 by 4, photo.JPG is the 24 by 16 JPEG, and bitmap.jpg holds 3 by 3 bitmap data
        // under a JPEG name.
        CoordinateBitmap(5, 4).SaveToFile(Path + "/sub/Pics/A.BMP");
        MakeGraphic("TJPEGImage")->SaveToFile(Path + "/sub/Pics/photo.JPG");
        CoordinateBitmap(3, 3).SaveToFile(Path + "/sub/bitmap.jpg");
    }
};

} // namespace

TEST(LinkedFiles, ResolveNames)
{
    TLinkFolder f;
    const QString a = f.Path + "/sub/Pics/A.BMP";
    // Names resolve against f.Path with either slash, any letter case, trimmed blanks, and . or ..
    // parts. Each of these gives an empty string: a missing file, a folder, a path through a file,
    // a drive letter, a double-backslash share, or an empty name.
    const std::pair<QString, QString> cases[] = {
        {"sub/Pics/A.BMP", a},
        {"sub\\Pics\\A.BMP", a},
        {"SUB\\pics\\a.bmp", a},
        {"  sub\\PICS\\A.bmp ", a},
        {"sub/./Pics/../Pics/a.Bmp", a},
        {QString(f.Path + "/sub/Pics/A.BMP").replace(u'/', u'\\'), a},
        {f.Path + "/SUB/PICS/a.bmp", a},
        {"sub/Pics/missing.bmp", ""},
        {"sub/Pics", ""},
        {"sub/Pics/A.BMP/x", ""},
        {"C:\\sub\\Pics\\A.BMP", ""},
        {"\\\\server\\sub\\Pics\\A.BMP", ""},
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ResolveLinkedFileName(name, f.Path), expected) << name.toStdString();

    // bitmap.jpg gives TBitmap, so an existing file's class follows its contents rather than its
    // extension. For the missing files the extension decides, and .txt gives no class at all.
    EXPECT_EQ(GraphicClassForFile(f.Path + "/sub/bitmap.jpg"), "TBitmap");
    EXPECT_EQ(GraphicClassForFile(f.Path + "/sub/Pics/photo.JPG"), "TJPEGImage");
    EXPECT_EQ(GraphicClassForFile(f.Path + "/none.wmf"), "TMetafile");
    EXPECT_EQ(GraphicClassForFile(f.Path + "/none.txt"), "");
}

// Relative names start in the program's folder.
TEST(LinkedFiles, RelativeNamesStartInTheProgramFolder)
{
    TLinkFolder f(QCoreApplication::applicationDirPath());
    const QString relative = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(f.Path);
    // A relative link written in capitals with backslashes, resolved with no base folder given.
    const QString link = QString(relative + "/SUB/pics/a.bmp").replace(u'/', u'\\');
    EXPECT_EQ(ResolveLinkedFileName(link), f.Path + "/sub/Pics/A.BMP");
    TPropList list;
    auto* p = list.Add<TPictureProp>("Picture");
    p->SetLinkName(link);
    ASSERT_TRUE(p->IsLoaded());
    EXPECT_EQ(p->Width(), 5);
}

// A linked picture is stored by its name only. A file that cannot be read
// keeps its link (saved as it was) and shows nothing; once the file is there
// again, loading the document finds it.
TEST(LinkedFiles, MissingFileKeepsTheLink)
{
    TLinkFolder f;
    const QString link = QString(f.Path + "/sub/pics/a.bmp").replace(u'/', u'\\');
    TPropList list;
    auto* p = list.Add<TPictureProp>("Picture");
    auto* b = list.Add<TBrushProp>("Brush");
    p->SetMasked(true);
    p->SetMaskColor(clRed);
    p->SetLinkName(link);
    b->SetBitmapLinkName(link);
    ASSERT_TRUE(p->IsLoaded());
    ASSERT_NE(b->Bitmap(), nullptr);
    EXPECT_EQ(p->MaskColor(), clRed); // kept over the file's own
    EXPECT_TRUE(p->Graphic()->Transparent());
    EXPECT_EQ(p->Graphic()->TransparentColor(), clRed);
    EXPECT_EQ(b->Bitmap()->GetPixel(4, 3), RGB(4, 3, 7));
    const QStringList lines = SaveTextLines(list);
    // There is no Graphic line: the linked picture is saved by its link name only, along with the
    // mask settings.
    EXPECT_EQ(lines, (QStringList{"property Picture", "  Masked = Да", "  MaskColor = 255", "  LinkName = " + link,
                         "end", "property Brush", "  BitmapLinkName = " + link, "end"}));

    // Renaming the file away makes the link unreadable without changing its text.
    QFile::rename(f.Path + "/sub/Pics/A.BMP", f.Path + "/sub/Pics/gone.bmp");
    TPropList reloaded;
    auto* rp = reloaded.Add<TPictureProp>("Picture");
    auto* rb = reloaded.Add<TBrushProp>("Brush");
    LoadStream(reloaded, SaveStream(list, false));
    EXPECT_FALSE(rp->IsLoaded());
    EXPECT_EQ(rb->Bitmap(), nullptr);
    EXPECT_EQ(rp->LinkName(), link);
    EXPECT_EQ(rb->BitmapLinkName(), link);
    // The unreadable links are saved back exactly as before.
    EXPECT_EQ(SaveTextLines(reloaded), lines);

    QFile::rename(f.Path + "/sub/Pics/gone.bmp", f.Path + "/sub/Pics/A.BMP");
    TPropList again;
    auto* ap = again.Add<TPictureProp>("Picture");
    auto* ab = again.Add<TBrushProp>("Brush");
    // This loads from the binary save of the unloaded list, so the link alone, not any stored
    // data, brings the picture back.
    LoadStream(again, SaveStream(reloaded, true));
    EXPECT_TRUE(ap->IsLoaded());
    EXPECT_NE(ab->Bitmap(), nullptr);

    // A brush fills with bitmaps only: a JPEG file shows nothing, the name stays.
    ab->SetBitmapLinkName(f.Path + "/sub/Pics/photo.JPG");
    EXPECT_EQ(ab->Bitmap(), nullptr);
    ap->SetLinkName(f.Path + "/sub/Pics/photo.JPG");
    EXPECT_EQ(ap->GraphicClassName(), "TJPEGImage");
    // A file that is not a picture at all.
    QFile junk(f.Path + "/junk.bmp");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file starts with the two letters of a bitmap header but holds no bitmap, so loading
    // fails while the name is kept.
    junk.write("BMnot a bitmap");
    junk.close();
    ap->SetLinkName(f.Path + "/junk.bmp");
    EXPECT_FALSE(ap->IsLoaded());
    EXPECT_EQ(ap->LinkName(), f.Path + "/junk.bmp");
}

// Without a link name the picture stays, held by the document; a picture given
// as a value replaces a link.
TEST(LinkedFiles, UnlinkingEmbedsAndAValueReplacesTheLink)
{
    TLinkFolder f;
    TPropList list;
    auto* p = list.Add<TPictureProp>("Picture");
    auto* b = list.Add<TBrushProp>("Brush");
    p->SetLinkName(f.Path + "/sub/Pics/A.BMP");
    b->SetBitmapLinkName(f.Path + "/sub/Pics/A.BMP");
    // While the picture is linked, Graphic is not stored and reads as empty bytes.
    EXPECT_FALSE(p->IsPropStored("Graphic"));
    EXPECT_TRUE(p->GetPropValue("Graphic").AsByteArray().isEmpty());
    // Empty data does not unlink.
    p->SetPropValue("Graphic", TVariant());
    EXPECT_TRUE(p->IsLoaded());
    // Clearing the link keeps the loaded picture, and its data becomes stored in the document.
    p->SetLinkName("");
    b->SetBitmapLinkName("");
    EXPECT_TRUE(p->IsLoaded());
    EXPECT_NE(b->Bitmap(), nullptr);
    EXPECT_TRUE(p->IsPropStored("Graphic"));
    EXPECT_TRUE(b->IsPropStored("Bitmap"));

    p->SetLinkName(f.Path + "/sub/Pics/A.BMP");
    const TBitmap other = CoordinateBitmap(9, 2);
    // Setting a value clears the link and takes in the new 9 by 2 bitmap.
    p->SetPropValue("Graphic", TVariant(GraphicStreamImage(other)));
    EXPECT_EQ(p->LinkName(), "");
    EXPECT_EQ(p->Width(), 9);
}

// ---------------------------------------------------------------------------
// Undo

namespace {

// A property list whose changes are recorded in a history, by property name.
struct TUndoList {
    // History is declared before List, so it is built first and destroyed after List, which holds
    // a pointer to it.
    THistory History{nullptr};
    TPropList List;
    TUndoList()
    {
        History.SetActive(true);
        List.SetHistory(&History);
        // Each recorded action carries the property's name, and SourceId is set to 1 for every
        // action.
        History.OnSetActionSource = [](THistory*, THistoryAction* action, TObject* source) {
            auto* propAction = dynamic_cast<TPropHistoryAction*>(action);
            auto* prop = dynamic_cast<TCustomProp*>(source);
            if (propAction && prop) {
                propAction->SourceId = 1;
                propAction->PropName = prop->Name();
            }
        };
        // When undoing or redoing, this finds the property again by name; an action whose property
        // is gone is disabled. The lambda keeps this, so a TUndoList must not be copied or moved
        // once built.
        History.OnGetActionSource = [this](THistory*, THistoryAction* action, bool& enabled, TObject*& source) {
            if (auto* propAction = dynamic_cast<TPropHistoryAction*>(action))
                source = List.GetPropByName(propAction->PropName);
            enabled = source != nullptr;
        };
    }
};

} // namespace

// Undoing the first bitmap or picture brings back "none", and redo the picture.
TEST(GraphicPropsUndo, EmbeddedPictureFromNone)
{
    TUndoList u;
    auto* b = u.List.Add<TBrushProp>("Brush");
    auto* p = u.List.Add<TPictureProp>("Picture");
    const TBitmap bmp = CoordinateBitmap(8, 8);
    b->SetBitmap(&bmp);
    p->SetGraphic(&bmp);
    // Each set records one action, so undo runs the picture's action first, then the brush's.
    ASSERT_EQ(u.History.GetActionCount(), 2);

    ASSERT_TRUE(u.History.Undo());
    EXPECT_FALSE(p->IsLoaded());
    ASSERT_TRUE(u.History.Undo());
    EXPECT_EQ(b->Bitmap(), nullptr);
    // Redo runs forward: the brush bitmap comes back first, then the picture.
    ASSERT_TRUE(u.History.Redo());
    ASSERT_NE(b->Bitmap(), nullptr);
    EXPECT_EQ(b->Bitmap()->GetPixel(3, 5), RGB(3, 5, 7));
    ASSERT_TRUE(u.History.Redo());
    ASSERT_TRUE(p->IsLoaded());
    EXPECT_EQ(p->Width(), 8);
}

// Undoing a link brings back the embedded picture it replaced.
TEST(GraphicPropsUndo, LinkingUndoneRestoresTheEmbeddedPicture)
{
    TLinkFolder f;
    TUndoList u;
    auto* b = u.List.Add<TBrushProp>("Brush");
    auto* p = u.List.Add<TPictureProp>("Picture");
    const TBitmap bmp = CoordinateBitmap(8, 8);
    b->SetBitmap(&bmp);
    p->SetGraphic(&bmp);
    // The text save before linking, kept for comparison after both links are undone.
    const QStringList embedded = SaveTextLines(u.List);
    b->SetBitmapLinkName(f.Path + "/sub/Pics/A.BMP");
    p->SetLinkName(f.Path + "/sub/Pics/A.BMP");
    EXPECT_EQ(p->Width(), 5);
    const QStringList linked = SaveTextLines(u.List);
    // The two undos reverse the picture link first and then the brush link.
    ASSERT_TRUE(u.History.Undo());
    ASSERT_TRUE(u.History.Undo());
    EXPECT_EQ(SaveTextLines(u.List), embedded);
    EXPECT_EQ(p->Width(), 8);
    EXPECT_EQ(b->Bitmap()->Width(), 8);
    ASSERT_TRUE(u.History.Redo());
    ASSERT_TRUE(u.History.Redo());
    // Redoing both links gives back the linked text save exactly.
    EXPECT_EQ(SaveTextLines(u.List), linked);
    EXPECT_EQ(p->Width(), 5);
}
