/*
 * Tests the shape libraries. A TFlexLibraries set owns libraries on one hidden panel. Each library
 * holds items whose children are shapes, and SaveLibrary and LoadLibrary move them to and from a
 * text or binary file. The tests build libraries in a temporary folder through the fixture's
 * helpers, save them and compare the bytes read back. They then load wrong, cut and damaged files
 * and check that a failed load raises and leaves the library as it was. Later tests place items on
 * the fixture's page panel with InsertLibItem, and the last one frees objects from panel handlers
 * while an item is taken in.
 */
#include "shapes/flex_library.h"

#include "library_classes.h"
#include "locked_folder.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_filer.h"
#include "vector/flex_panel.h"
#include "vector/flex_test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <set>

namespace varnex::test {
namespace {

// Gives the file's whole contents, or an empty array when it cannot be opened, so a missing file
// compares as empty instead of stopping the test here.
QByteArray FileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's contents. ASSERT_TRUE in a void helper returns only from this helper, so a
// failed open skips the write and records a failure, but the calling test goes on.
void WriteBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Members are destroyed in reverse order, so Libraries, declared after Dir, is gone before Dir
// removes the folder with the files it wrote.
class FlexLibraryTest : public FlexPanelTest {
protected:
    // The program's classes: graphics, document objects, shapes and items.
    FlexLibraryTest() { RegisterLibraryClasses(); }

    // Removed with its contents when the fixture ends; every Path() lies inside it, so no test
    // sees another's files.
    QTemporaryDir Dir;
    // A set of libraries of each test's own, apart from the program's FlexLibraries(), so counts
    // and panels start empty each time.
    TFlexLibraries Libraries;

    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }

    // An item holding boxes at the given rects.
    TFlexLibItem* AddItem(TFlexLibrary* library, std::initializer_list<TRect> rects)
    {
        // NewItem adds the item to the library; each box is made on the hidden panel with the item
        // as its parent, so the item holds its parts.
        TFlexLibItem* item = library->NewItem();
        for (const TRect& r : rects) {
            auto* box = TTestBox::Create(Libraries.Panel(), item, nullptr);
            box->SetDocRect(r);
        }
        return item;
    }
    // A library in a file with two items: one of two boxes, one of a path.
    TFlexLibrary* TwoItemLibrary(const QString& file)
    {
        // New on a path that does not exist yet writes an empty library there at once; the items
        // added below leave it modified, as the saving test checks.
        TFlexLibrary* library = Libraries.New(file);
        library->SetName(QStringLiteral("Parts"));
        // A 5000 by 5000 box at the origin and a 5000 by 8000 box at x 10000; the round trip
        // checks that second rect after loading.
        AddItem(library, {{0, 0, 5000, 5000}, {10000, 0, 15000, 8000}});
        TFlexLibItem* item = library->NewItem();
        auto* path = TTestPath::Create(Libraries.Panel(), item, nullptr);
        path->SetDocRect({0, 0, 20000, 10000});
        return library;
    }
};

// The program's libraries: one hidden panel, made on first use, that lives
// until the program ends (the test binary's exit frees it after the rest).
TEST_F(FlexLibraryTest, TheProgramsLibrariesLiveOnOneHiddenPanel)
{
    // Two calls give the same object, which is what makes it the program's one set.
    TFlexLibraries& libraries = FlexLibraries();
    EXPECT_EQ(&libraries, &FlexLibraries());
    EXPECT_EQ(libraries.Panel()->Name, QStringLiteral("FlexLibraries"));
    EXPECT_FALSE(libraries.Panel()->ShowDocFrame());
    TFlexLibrary* library = libraries.New();
    // A shape in an item so the library is not empty; like any library made by New, it hangs under
    // the hidden panel's Schemes container.
    TTestBox::Create(libraries.Panel(), library->NewItem(), nullptr)->SetDocRect({0, 0, 1000, 1000});
    EXPECT_EQ(library->Parent(), libraries.Panel()->Schemes());
}

TEST_F(FlexLibraryTest, NewOnAMissingFileWritesAnEmptyLibraryAtOnce)
{
    const QString file = Path("new.lib");
    // No file exists yet, so New writes one with the default name Library1 and the library is not
    // modified afterwards.
    TFlexLibrary* library = Libraries.New(file);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->LibFileName(), file);
    EXPECT_FALSE(library->Modified());
    const QByteArray bytes = FileBytes(file);
    // An empty library is just the header line and the end line, both ended by CRLF, with no
    // object line in between.
    EXPECT_TRUE(bytes.startsWith("library Library1\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.endsWith("\r\nend\r\n")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("object"));
    EXPECT_EQ(Libraries.GetCount(), 1);
}

// A library saved onto a path that holds no regular file (here a pipe) is
// refused: the pipe stays a pipe and the library stays modified.
TEST_F(FlexLibraryTest, ASaveOntoAPipeIsRefusedAndTheLibraryStaysModified)
{
    TFlexLibrary* library = TwoItemLibrary(Path("parts.lib"));
    const QString pipe = Path("pipe.lib");
    // mkfifo makes a named pipe readable and writable by the owner only. Pointing the library at
    // it must make the save throw EWriteError, leave the library modified and leave the pipe where
    // it was, not a regular file.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    library->SetLibFileName(pipe);
    EXPECT_THROW(Libraries.SaveLibrary(library), EWriteError);
    EXPECT_TRUE(library->Modified());
    EXPECT_FALSE(QFileInfo(pipe).isFile());
}

TEST_F(FlexLibraryTest, SavedTextHasTheHeaderPropertiesIndentedItemsAndEnd)
{
    const QString file = Path("two.lib");
    TFlexLibrary* library = TwoItemLibrary(file);
    EXPECT_TRUE(library->Modified());
    ASSERT_TRUE(Libraries.SaveLibrary(library));
    EXPECT_FALSE(library->Modified());
    // Splitting on CRLF leaves an empty last element after the final line ending, so the last two
    // elements are "end" and "".
    const QStringList lines = QString::fromUtf8(FileBytes(file)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.front(), QStringLiteral("library Parts"));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("end"));
    EXPECT_TRUE(lines.back().isEmpty());
    QStringList objectLines;
    for (const QString& l : lines)
        if (l.trimmed().startsWith(QStringLiteral("object ")))
            objectLines << l;
    // Items sit two spaces in and their shapes four, one step per level; items are numbered
    // LibItem1 and LibItem2 in order, while both boxes keep the same name TestBox.
    EXPECT_EQ(objectLines,
        QStringList({QStringLiteral("  object LibItem1: TFlexLibItem"), QStringLiteral("    object TestBox: TTestBox"),
            QStringLiteral("    object TestBox: TTestBox"), QStringLiteral("  object LibItem2: TFlexLibItem"),
            QStringLiteral("    object TestPath: TTestPath")}));
    // An item has no position, ID or layer of its own in the file.
    for (const QString& l : lines) {
        // Exactly four leading spaces are an item's own property lines, at the depth of its child
        // object lines; deeper lines belong to the shapes.
        if (l.startsWith(QStringLiteral("    ")) && !l.startsWith(QStringLiteral("     "))) {
            EXPECT_FALSE(l.startsWith(QStringLiteral("    Left")) || l.startsWith(QStringLiteral("    ID")) ||
                         l.startsWith(QStringLiteral("    Layer")))
                << l.toStdString();
        }
    }
}

TEST_F(FlexLibraryTest, RoundTripGivesTheSameItemsAndTheSameText)
{
    const QString file = Path("round.lib");
    TFlexLibrary* library = TwoItemLibrary(file);
    // The first item's anchor is moved off its default, with a negative Y, so the round trip shows
    // that the anchor and its signed coordinates are stored.
    library->GetItem(0)->AnchorProp->SetEnabled(true);
    library->GetItem(0)->AnchorProp->SetPosX(2500);
    library->GetItem(0)->AnchorProp->SetPosY(-700);
    ASSERT_TRUE(Libraries.SaveLibrary(library));
    const QByteArray saved = FileBytes(file);

    // A second, separate set, so the load starts from nothing that the first set holds.
    TFlexLibraries other;
    TFlexLibrary* loaded = other.New(file);
    EXPECT_EQ(loaded->GetName(), QStringLiteral("Parts"));
    EXPECT_FALSE(loaded->Modified());
    EXPECT_EQ(other.Panel()->History()->GetActionCount(), 0); // loading is no step to undo
    // Reading the file again replaces the items; it does not add to them.
    ASSERT_TRUE(other.LoadLibrary(loaded));
    ASSERT_EQ(loaded->GetItemCount(), 2);
    // Items have no stored ID: each read one gets a new one.
    EXPECT_NE(loaded->GetItem(0)->GetID(), 0u);
    EXPECT_NE(loaded->GetItem(1)->GetID(), 0u);
    EXPECT_NE(loaded->GetItem(0)->GetID(), loaded->GetItem(1)->GetID());
    ASSERT_EQ(loaded->GetItemCount(), 2);
    TFlexLibItem* item = loaded->GetItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->AnchorProp->Enabled());
    EXPECT_EQ(item->AnchorProp->GetDisplayValue(), QStringLiteral("(Anchor)"));
    EXPECT_EQ(item->AnchorProp->PosX(), 2500);
    EXPECT_EQ(item->AnchorProp->PosY(), -700);
    ASSERT_EQ(item->GetChildCount(), 2);
    EXPECT_EQ(item->GetChild(1)->GetDocRect(), (TRect{10000, 0, 15000, 8000}));
    EXPECT_EQ(loaded->GetItem(1)->GetChild(0)->ClassName(), std::string("TTestPath"));

    // Saving the loaded library under another name must give the first save's bytes exactly, so a
    // load neither loses nor reorders anything.
    const QString copy = Path("copy.lib");
    loaded->SetLibFileName(copy);
    ASSERT_TRUE(other.SaveLibrary(loaded));
    EXPECT_EQ(FileBytes(copy), saved);
}

// Label names the generated test; Text is the whole file written before the load.
struct THeaderCase {
    const char* Label;
    QByteArray Text;
    const char* Name; // the library's name after loading
};

class LibraryHeader : public FlexLibraryTest, public ::testing::WithParamInterface<THeaderCase> {};

TEST_P(LibraryHeader, NameIsTheTrimmedTextAfterTheFirstBlank)
{
    const QString file = Path("header.lib");
    WriteBytes(file, GetParam().Text);
    // Made without a file and named Before, then pointed at the file, so a header with no name
    // shows whether the old name stays.
    TFlexLibrary* library = Libraries.New();
    library->SetName(QStringLiteral("Before"));
    library->SetLibFileName(file);
    ASSERT_TRUE(Libraries.LoadLibrary(library));
    EXPECT_EQ(library->GetName(), QString::fromUtf8(GetParam().Name));
}

// Cases: a bare library keyword keeps "Before"; blanks around the name are trimmed; a UTF-8 name
// comes back unchanged; LF-only line ends load as well as CRLF. The lambda turns each Label into
// the test's name.
INSTANTIATE_TEST_SUITE_P(Variants, LibraryHeader,
    ::testing::Values(THeaderCase{"NoName", "library\r\nend\r\n", "Before"},
        THeaderCase{"BlanksAround", "library   Frames  \r\nend\r\n", "Frames"},
        THeaderCase{"Cyrillic", "library \xd0\xa0\xd0\xb0\xd0\xbc\xd0\xba\xd0\xb8\r\nend\r\n",
            "\xd0\xa0\xd0\xb0\xd0\xbc\xd0\xba\xd0\xb8"},
        THeaderCase{"LineFeedsOnly", "library Lf\nend\n", "Lf"}),
    [](const ::testing::TestParamInfo<THeaderCase>& info) { return std::string(info.param.Label); });

TEST_F(FlexLibraryTest, BinaryFormLoadsAsTheTextForm)
{
    const QString file = Path("text.lib");
    TFlexLibrary* library = TwoItemLibrary(file);
    // The text save gives the reference bytes the binary form must come back to.
    ASSERT_TRUE(Libraries.SaveLibrary(library));

    // The filer lives in its own block, so it is gone before the stream's bytes are taken.
    TMemoryStream binary;
    {
        TFlexFiler filer(binary);
        filer.SetBinaryMode(true);
        library->SaveToFiler(filer, 0);
        filer.SetBinaryMode(false);
    }
    const QString binFile = Path("binary.lib");
    WriteBytes(binFile, binary.ToByteArray());
    TFlexLibraries other;
    // The file ends in .lib like a text one, so New must tell the binary form by its content;
    // saving it again writes text, which must equal the first save.
    TFlexLibrary* loaded = other.New(binFile);
    loaded->SetLibFileName(Path("back.lib"));
    ASSERT_TRUE(other.SaveLibrary(loaded));
    EXPECT_EQ(FileBytes(Path("back.lib")), FileBytes(file));
}

struct TCorruptCase {
    const char* Label;
    QByteArray Text;
};

class CorruptLibrary : public FlexLibraryTest, public ::testing::WithParamInterface<TCorruptCase> {};

TEST_P(CorruptLibrary, RaisesAndLeavesTheLibraryAsItWas)
{
    // The good save gives the bytes the library must still produce after the failed load; only
    // then is the file overwritten with the case's bytes.
    const QString file = Path("lib.lib");
    TFlexLibrary* library = TwoItemLibrary(file);
    ASSERT_TRUE(Libraries.SaveLibrary(library));
    const QByteArray before = FileBytes(file);
    WriteBytes(file, GetParam().Text);
    // Either exception passes: a data error with its fixed message or a read error with any
    // non-empty message. Any other exception type escapes and fails the test.
    try {
        Libraries.LoadLibrary(library);
        ADD_FAILURE() << "no exception";
    } catch (const EDataError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Data format error"));
    } catch (const EReadError& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(library->GetName(), QStringLiteral("Parts"));
    ASSERT_EQ(library->GetItemCount(), 2);
    EXPECT_EQ(library->GetItem(0)->GetChildCount(), 2);
    // Nothing of the bad file stayed behind in the hidden panel.
    EXPECT_EQ(Libraries.Panel()->RootControls().size(), 0u);
    // Saving elsewhere must reproduce the earlier bytes, proving the failed load changed nothing
    // in the library.
    library->SetLibFileName(Path("again.lib"));
    ASSERT_TRUE(Libraries.SaveLibrary(library));
    EXPECT_EQ(FileBytes(Path("again.lib")), before);
}

// Cases: a document header in place of a library, an empty file, bytes that are no text, a text
// library cut inside a shape, and a binary header followed by too few bytes. The binary one is 12
// header bytes plus 2, hence its length of 14.
INSTANTIATE_TEST_SUITE_P(Files, CorruptLibrary,
    ::testing::Values(TCorruptCase{"Document", "document Doc\r\nend\r\n"}, TCorruptCase{"Empty", ""},
        TCorruptCase{"Garbage", QByteArray("\x01\x02\x03\xff\xfe", 5)},
        TCorruptCase{"CutShort",
            "library Other\r\n  object LibItem1: TFlexLibItem\r\n"
            "    object TestBox1: TTestBox\r\n      Left = 1\r\n"},
        TCorruptCase{"BinaryCutShort", QByteArray("flexbinary\r\n\x01\x02", 14)}),
    [](const ::testing::TestParamInfo<TCorruptCase>& info) { return std::string(info.param.Label); });

// The text form (false) or the binary form (true): a test each, so that the
// shards share them.
class FlexLibraryFormTest : public FlexLibraryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FlexLibraryFormTest, FileCutOrDamagedAtAnyPlaceRaisesOrLoadsAndNeverHalfLoads)
{
    // The library saved in the form, then cut at every place and damaged at
    // every place: a load either raises and leaves the library as it was, or
    // succeeds with a library that saves and loads again to the same text.
    TFlexLibrary* library = TwoItemLibrary(Path("parts.lib"));
    // The anchor is enabled so the item's own properties are among the bytes that get cut and
    // damaged.
    library->GetItem(0)->AnchorProp->SetEnabled(true);
    TMemoryStream text, binary;
    {
        TFlexFiler filer(text);
        library->SaveToFiler(filer, 0);
    }
    {
        TFlexFiler filer(binary);
        filer.SetBinaryMode(true);
        library->SaveToFiler(filer, 0);
        filer.SetBinaryMode(false);
    }
    // The text form of any library serves as a fingerprint of its contents for the comparisons
    // below.
    auto saveText = [](TFlexLibrary* l) {
        TMemoryStream stream;
        {
            TFlexFiler filer(stream);
            l->SaveToFiler(filer, 0);
        }
        return stream.ToByteArray();
    };
    const QByteArray before = saveText(library);
    // A raise must leave the library saving exactly as before, so nothing is half loaded. A
    // success must return true, must not be a case marked as having to fail, and must save, load
    // into a fresh set and save again to the same text. The library is then loaded back to its old
    // state for the next try. ASSERT in the lambda ends only this try.
    auto tryLoad = [&](const QByteArray& bytes, bool mustFail, const std::string& label) {
        SCOPED_TRACE(label);
        bool loaded = false;
        try {
            loaded = Libraries.LoadLibraryFromBytes(library, bytes);
        } catch (const Exception&) {
            ASSERT_EQ(saveText(library), before);
            return;
        }
        ASSERT_TRUE(loaded);
        ASSERT_FALSE(mustFail);
        const QByteArray saved = saveText(library);
        TFlexLibraries other;
        TFlexLibrary* again = other.New();
        ASSERT_NO_THROW(other.LoadLibraryFromBytes(again, saved));
        ASSERT_EQ(saveText(again), saved);
        // Back to the library as it was for the next file.
        ASSERT_TRUE(Libraries.LoadLibraryFromBytes(library, before));
    };
    {
        const QByteArray whole = GetParam() ? binary.ToByteArray() : text.ToByteArray();
        // The binary form starts with "flex". For text, any cut that keeps no byte of the closing
        // end word must fail: if a 100-byte file ends in "end\r\n", end is 95, cuts 0 to 95 must
        // fail, and cuts 96 to 99 may load or raise.
        const bool isBinary = whole.startsWith("flex");
        const qsizetype end = isBinary ? -1 : whole.lastIndexOf("end");
        // cut is the count of bytes kept, from an empty file up to all but the last byte.
        for (qsizetype cut = 0; cut < whole.size(); ++cut)
            tryLoad(whole.left(cut), !isBinary && cut <= end,
                (isBinary ? "binary cut at " : "text cut at ") + std::to_string(cut));
        // Each byte in turn is overwritten, by a line break in text and by zero in binary; no
        // damage must fail, only none may half load.
        for (qsizetype at = 0; at < whole.size(); ++at) {
            QByteArray damaged = whole;
            damaged[at] = isBinary ? '\0' : '\n';
            tryLoad(damaged, false, (isBinary ? "binary damaged at " : "text damaged at ") + std::to_string(at));
        }
    }
    EXPECT_EQ(saveText(library), before);
    EXPECT_EQ(Libraries.Panel()->RootControls().size(), 0u);
}

// Bool gives false then true, named Text and Binary.
INSTANTIATE_TEST_SUITE_P(Forms, FlexLibraryFormTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Binary" : "Text"); });

TEST_F(FlexLibraryTest, NewWithAnUnreadableFileKeepsNoLibrary)
{
    const QString file = Path("bad.lib");
    WriteBytes(file, "not a library\r\n");
    int changes = 0;
    Libraries.OnChange = [&](TFlexLibraries*) { ++changes; };
    // New must throw on an unreadable file, keep no library, never fire OnChange, and leave the
    // file's bytes as they were.
    EXPECT_THROW(Libraries.New(file), EDataError);
    EXPECT_EQ(Libraries.GetCount(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(FileBytes(file), QByteArray("not a library\r\n"));
}

TEST_F(FlexLibraryTest, FailedSaveKeepsThePreviousFile)
{
    const QString sub = Dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString file = sub + QStringLiteral("/lib.lib");
    TFlexLibrary* library = Libraries.New(file);
    const QByteArray before = FileBytes(file);
    // An item added after the first write, so the library is modified and the save has something
    // new to write.
    AddItem(library, {{0, 0, 1000, 1000}});
    TLockedFolder locked(sub);
    // The skip covers file systems where Locked() reports the folder still writable.
    if (!locked.Locked())
        GTEST_SKIP() << "this file system lets every user write into a read-only folder";
    // The save must throw, the library must stay modified, and the file must keep the empty
    // library written by New.
    EXPECT_THROW(Libraries.SaveLibrary(library), EStreamError);
    EXPECT_TRUE(library->Modified());
    EXPECT_EQ(FileBytes(file), before);
}

TEST_F(FlexLibraryTest, ForeignLibraryIsNeitherLoadedNorSaved)
{
    TFlexLibraries other;
    TFlexLibrary* foreign = other.New();
    foreign->SetLibFileName(Path("foreign.lib"));
    // A library of another set is refused by this one: both calls give false and no file is
    // written; a null library is refused too.
    EXPECT_FALSE(Libraries.SaveLibrary(foreign));
    EXPECT_FALSE(Libraries.LoadLibrary(foreign));
    EXPECT_FALSE(QFile::exists(Path("foreign.lib")));
    EXPECT_FALSE(Libraries.LoadLibrary(nullptr));
}

TEST_F(FlexLibraryTest, PlacedItemPartsLieAtTheirOffsetsFromThePointAndAreSelected)
{
    TFlexLibrary* library = Libraries.New();
    TFlexLibItem* item = AddItem(library, {{0, 0, 4000, 4000}, {10000, 0, 14000, 3000}});
    // The page then already holds one shape, so placing two parts gives three children.
    NewObject(); // something already on the page
    // The parts lie at (0,0) and (10000,0) in the item; placed at (5000,5000) they land at
    // (5000,5000) and (15000,5000).
    ASSERT_TRUE(InsertLibItem(item, &Panel, 5000, 5000));
    // Only the two placed parts are selected, not the shape already on the page.
    ASSERT_EQ(Panel.GetSelectedCount(), 2);
    std::set<std::pair<int32_t, int32_t>> places;
    for (int i = 0; i < 2; ++i) {
        TFlexControl* part = Panel.GetSelected(i);
        EXPECT_EQ(part->Parent(), Scheme());
        EXPECT_EQ(part->Layer(), Layer());
        places.insert({part->GetLeft(), part->GetTop()});
    }
    EXPECT_EQ(places, (std::set<std::pair<int32_t, int32_t>>{{5000, 5000}, {15000, 5000}}));
    // The parts go straight into the scheme, not wrapped in a group, and the item keeps its own
    // parts as copies are placed.
    EXPECT_EQ(Scheme()->GetChildCount(), 3); // no group stays behind
    EXPECT_EQ(item->GetChildCount(), 2);     // the item keeps its parts
}

TEST_F(FlexLibraryTest, PlacingTwiceGivesUniqueNamesAndIDs)
{
    TFlexLibrary* library = Libraries.New();
    TFlexLibItem* item = AddItem(library, {{0, 0, 4000, 4000}, {10000, 0, 14000, 3000}});
    ASSERT_TRUE(InsertLibItem(item, &Panel, 0, 0));
    ASSERT_TRUE(InsertLibItem(item, &Panel, 30000, 0));
    ASSERT_EQ(Scheme()->GetChildCount(), 4);
    std::set<QString> names;
    std::set<uint32_t> ids;
    for (TFlexControl* c : Scheme()->Children()) {
        // Names are compared in lower case, so two that differ only in case count as one and fail
        // the size check.
        names.insert(c->GetName().toLower());
        EXPECT_NE(c->GetID(), 0u);
        ids.insert(c->GetID());
        EXPECT_EQ(Panel.FindControlByID(c->GetID()), c);
    }
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(ids.size(), 4u);
}

// Every shape kind this build registers, one per item, survives a save and a
// load to the byte, and each item places its shape on a page.
TEST_F(FlexLibraryTest, EveryShapeKindRoundTripsAndPlaces)
{
    const char* const kinds[] = {"TFlexBox", "TFlexEllipse", "TFlexArc", "TFlexPicture", "TFlexRegularPolygon",
        "TFlexTriangle", "TFlexCurve", "TFlexConnector", "TFlexText"};
    const QString file = Path("kinds.lib");
    TFlexLibrary* library = Libraries.New(file);
    int made = 0;
    for (const char* kind : kinds) {
        // An unregistered class gives null and is skipped, so made counts only the kinds this
        // build knows.
        TFlexControlClass cls = FindControlClass(QLatin1String(kind));
        if (!cls)
            continue;
        TFlexLibItem* item = library->NewItem();
        TFlexControl* shape = ::varnex::CreateControl(cls, Libraries.Panel(), item, nullptr);
        shape->SetDocRect({0, 0, 30000, 20000});
        // A curve with no points after SetDocRect gets a node and an end node so it has points to
        // store.
        if (shape->GetPointCount() == 0 && QLatin1String(kind) == QLatin1String("TFlexCurve"))
            shape->SetPointsEx({{0, 0}, {30000, 20000}}, {ptNode, ptEndNode});
        ++made;
    }
    if (made == 0)
        GTEST_SKIP() << "no shape class is registered in this build";
    ASSERT_TRUE(Libraries.SaveLibrary(library));
    const QByteArray saved = FileBytes(file);
    for (const char* kind : kinds) {
        if (FindControlClass(QLatin1String(kind))) {
            // Each registered kind must appear as the class at the end of an object line.
            EXPECT_TRUE(saved.contains(QByteArray(": ") + kind + "\r\n")) << kind;
        }
    }

    TFlexLibraries other;
    TFlexLibrary* loaded = other.New(file);
    ASSERT_EQ(loaded->GetItemCount(), made);
    loaded->SetLibFileName(Path("kinds2.lib"));
    ASSERT_TRUE(other.SaveLibrary(loaded));
    EXPECT_EQ(FileBytes(Path("kinds2.lib")), saved);

    for (int i = 0; i < loaded->GetItemCount(); ++i) {
        // Item i is placed at x 1000 times i, so the fourth lands at 3000; each holds one shape,
        // placed and selected alone.
        ASSERT_TRUE(InsertLibItem(loaded->GetItem(i), &Panel, 1000 * i, 2000));
        ASSERT_EQ(Panel.GetSelectedCount(), 1);
        EXPECT_EQ(Panel.GetSelected(0)->ClassName(), loaded->GetItem(i)->GetChild(0)->ClassName());
        EXPECT_EQ(Panel.GetSelected(0)->GetLeft(), 1000 * i);
    }
    EXPECT_EQ(Scheme()->GetChildCount(), made);
}

TEST_F(FlexLibraryTest, PlacingIsOneStepOfTheHistory)
{
    TFlexLibrary* library = Libraries.New();
    TFlexLibItem* item = AddItem(library, {{0, 0, 4000, 4000}, {10000, 0, 14000, 3000}});
    NewObject();
    // The count is taken after NewObject, so only the placing is measured: one action for both
    // parts.
    const int before = Panel.History()->GetActionCount();
    ASSERT_TRUE(InsertLibItem(item, &Panel, 5000, 5000));
    EXPECT_EQ(Panel.History()->GetActionCount(), before + 1);
    // Undo takes both parts away together, leaving only the first shape.
    ASSERT_TRUE(Panel.History()->Undo());
    EXPECT_EQ(Scheme()->GetChildCount(), 1);
    ASSERT_TRUE(Panel.History()->Redo());
    ASSERT_EQ(Scheme()->GetChildCount(), 3);
    std::set<std::pair<int32_t, int32_t>> places;
    // Child 0 is the shape made first; children 1 and 2 are the placed parts, back at their places
    // after the redo.
    for (int i = 1; i < 3; ++i)
        places.insert({Scheme()->GetChild(i)->GetLeft(), Scheme()->GetChild(i)->GetTop()});
    EXPECT_EQ(places, (std::set<std::pair<int32_t, int32_t>>{{5000, 5000}, {15000, 5000}}));
}

TEST_F(FlexLibraryTest, NothingToPlaceLeavesThePanelUntouched)
{
    TFlexLibrary* library = Libraries.New();
    TFlexLibItem* empty = library->NewItem();
    TFlexLibItem* item = AddItem(library, {{0, 0, 1000, 1000}});
    TTestBox* existing = NewObject();
    Panel.Select(existing);
    // Four refusals: no item, an item with no parts, a shape that is not an item, and no panel.
    // Each gives false, adds nothing and keeps the selection.
    EXPECT_FALSE(InsertLibItem(nullptr, &Panel, 0, 0));
    EXPECT_FALSE(InsertLibItem(empty, &Panel, 0, 0));
    EXPECT_FALSE(InsertLibItem(existing, &Panel, 0, 0)); // not an item
    EXPECT_FALSE(InsertLibItem(item, nullptr, 0, 0));
    EXPECT_EQ(Scheme()->GetChildCount(), 1);
    EXPECT_TRUE(Panel.IsSelected(existing));
}

} // namespace
// An item taken into a library lets go of the references in it; a handler of
// the hidden panel told of the move, or of a reference let go, frees the item,
// a part of it or the library: the rest is not touched (the address sanitizer
// tells) and the libraries go on working.
TEST_F(FlexLibraryTest, AHandlerFreeingWhatIsTakenInLeavesTheRestUntouched)
{
    enum TVictim { vItem, vFirstPart, vSecondPart, vLibrary };
    // Four victims, each freed at one of two moments, makes eight rounds, each on fresh libraries.
    for (int victim : {vItem, vFirstPart, vSecondPart, vLibrary})
        for (bool onReference : {false, true}) {
            SCOPED_TRACE(
                testing::Message() << "victim " << victim << (onReference ? " at a reference" : " at the move"));
            // Made first, the target is also victims[3], so the library round frees the very
            // library taking the item in.
            TFlexLibrary* target = Libraries.New();
            TFlexLibrary* source = Libraries.New();
            TFlexLibItem* item = AddItem(source, {{0, 0, 1000, 1000}, {2000, 0, 3000, 1000}});
            TFlexControl* first = item->GetChild(0);
            TFlexControl* second = item->GetChild(1);
            // Both parts refer to the source library; moving the item into a library lets go of
            // these references, which fires OnPropChanged for Reference.
            first->SetReference(source);
            second->SetReference(source);
            ASSERT_EQ(second->GetReference(), source);
            TFlexControl* const victims[] = {item, first, second, target};
            TFlexPanel* panel = Libraries.Panel();
            bool freed = false;
            // Frees at most once a round, since the handlers can fire more than once during one
            // AddChild.
            auto freeVictim = [&] {
                if (!freed) {
                    freed = true;
                    victims[victim]->Free();
                }
            };
            panel->OnNotify = [&](TFlexPanel*, TFlexControl* c, TFlexNotify n) {
                if (!onReference && n == fnParent && c == item)
                    freeVictim();
            };
            panel->OnPropChanged = [&](TFlexPanel*, TFlexControl* c, TCustomProp* prop) {
                if (onReference && c == first && prop->Name() == QLatin1String("Reference"))
                    freeVictim();
            };
            // AddChild gives the item's index, or -1 when the item or the target is gone by the
            // end.
            const int index = target->AddChild(item);
            // Handlers are cleared before ClearDocument so clearing cannot fire them again.
            panel->OnNotify = nullptr;
            panel->OnPropChanged = nullptr;
            EXPECT_TRUE(freed);
            // When a part other than the one being reported on is freed, the item still lands at 0
            // with every reference let go; freeing the item or the library gives -1, and the first
            // part freed at its own reference checks no index.
            if (victim == vSecondPart || (victim == vFirstPart && !onReference)) {
                ASSERT_EQ(index, 0);
                for (TFlexControl* c : item->Children())
                    EXPECT_EQ(c->GetReference(), nullptr);
            } else if (victim != vFirstPart) {
                EXPECT_EQ(index, -1);
            }
            EXPECT_EQ(Libraries.GetCount(), victim == vLibrary ? 1 : 2);
            // Clearing the hidden panel removes every library, so the next round starts from none.
            panel->ClearDocument();
            EXPECT_EQ(Libraries.GetCount(), 0);
        }
}

} // namespace varnex::test
