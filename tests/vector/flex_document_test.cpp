/*
 * Tests saving and loading whole documents in text and binary form, refusing bad input, and
 * keeping object lifetimes sound. SaveDocument and LoadDocument pass a panel's document through a
 * memory stream, and Describe turns the scheme tree into text so two panels can be compared line
 * by line. Round-trip tests save the fixture's Panel, load the bytes into a second panel, and
 * require the same description and the same bytes on a second save. The lifetime tests check,
 * after each step, that every control pointer the panel keeps still resolves to a live object.
 */
#include "flex_test_util.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "vector/flex_filer.h"
#include "vector/flex_utils.h"
#include "vector/link_props.h"

#include <gtest/gtest.h>
#include <random>

using namespace varnex;
using namespace varnex::test;

namespace {

// Sets SaveAsBinary on the panel as a side effect, which the round-trip test relies on when it
// compares the copy's form with the saved one.
QByteArray SaveDocument(TFlexPanel& panel, bool binary)
{
    TMemoryStream stream;
    {
        // The filer lives in its own block so it is gone before the stream's bytes are copied out
        // below.
        TFlexFiler filer(stream);
        panel.SaveAsBinary = binary;
        panel.SaveToFiler(filer, false);
    }
    return QByteArray(static_cast<const char*>(stream.Memory()), static_cast<int>(stream.Size()));
}

void LoadDocument(TFlexPanel& panel, const QByteArray& bytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    // Rewinds after writing, otherwise the filer would start reading at the end of the stream.
    stream.SetPosition(0);
    TFlexFiler filer(stream);
    panel.LoadFromFiler(filer, 0);
}

// The tree below the schemes root as text: name, class, rect, layer per object.
// Objects made with a layer of their own under a parent that has another keep
// it only until the document is loaded again (a child takes its parent's
// layer), so random trees are compared without layers.
QString Describe(TFlexPanel& panel, bool layers = true)
{
    QString out;
    TPassControlRec rec;
    for (TFlexControl* c = BeginControlWalk(panel.Schemes(), rec); c; c = NextControlInWalk(rec)) {
        const TRect r = c->GetDocRect();
        // The first arg call fills %1 to %3 at once: the indent is one space per entry in the
        // walk's index path, then name and class. The later calls fill %4 onward in order, and
        // with layers off the layer shows as "[]".
        out += QString("%1%2:%3 %4 %5 %6 %7 [%8] id%9 tag%10\n")
                   .arg(QString(static_cast<int>(rec.Indexes.size()), ' '), c->GetName(), c->ClassName())
                   .arg(r.Left)
                   .arg(r.Top)
                   .arg(r.Right)
                   .arg(r.Bottom)
                   .arg(layers ? c->GetLayerName() : QString())
                   .arg(c->GetID())
                   .arg(c->GetTag());
    }
    return out;
}

// Adds nothing to FlexPanelTest; each test uses its Panel, Scheme() and Layer().
class FlexDocumentTest : public FlexPanelTest {};

TEST_F(FlexDocumentTest, ObjectBlockIndentsNestedBlocksAndWritesOnlyStoredProperties)
{
    auto* group = NewObject(nullptr, {0, 0, 20000, 10000});
    group->SetName("g");
    NewObject(group, {0, 0, 5000, 5000})->SetName("a");
    auto* b = NewObject(group, {0, 0, 5000, 5000});
    b->SetName("b");
    b->SetTag(4);
    b->SetTransparency(30);
    b->SetShowHint(false);
    b->SetHint("two\nlines");

    TMemoryStream stream;
    TFlexFiler filer(stream);
    // Saves only the group, so its header is at column zero, its children are indented by two
    // spaces and their properties by four.
    group->SaveToFiler(filer, 0);
    const QString text = QString::fromUtf8(static_cast<const char*>(stream.Memory()), static_cast<int>(stream.Size()));
    // Lines are written with CRLF ends, so splitting on them leaves clean lines.
    const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(lines.front(), "object g: TTestBox");
    EXPECT_TRUE(lines.contains("  object a: TTestBox"));
    EXPECT_TRUE(lines.contains("    Tag = 4"));
    EXPECT_TRUE(lines.contains("    Transparency = 30"));
    EXPECT_TRUE(lines.contains("    ShowHint = Нет"));
    EXPECT_TRUE(lines.contains("  end"));
    EXPECT_EQ(lines.back(), "end");
    // Defaults and never-stored properties stay out.
    EXPECT_FALSE(text.contains("Name ="));
    EXPECT_FALSE(text.contains("Visible"));
    EXPECT_FALSE(text.contains("Selectable"));
    EXPECT_FALSE(text.contains("UserData"));
    // Only b has a non-default tag, so exactly one Tag line is written.
    EXPECT_EQ(text.count("Tag ="), 1);
}

TEST_F(FlexDocumentTest, DocumentRoundTripsInBothForms)
{
    auto* second = Panel.Layers()->NewLayer();
    second->SetName("Upper");
    second->SetMoveable(false);
    auto* group = NewObject(nullptr, {1000, 2000, 30000, 40000});
    // Colons in the name must survive the "object name: class" header.
    group->SetName("g:with:colons");
    NewObject(group, {1000, 2000, 5000, 6000})->SetTag(7);
    auto* top = TTestPath::Create(&Panel, Scheme(), second);
    top->SetName("path");
    top->SetTag(-3);
    const QString before = Describe(Panel);

    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        const QByteArray bytes = SaveDocument(Panel, binary);
        // Saving clears Modified.
        EXPECT_FALSE(Panel.Modified);
        TRecordingHost host;
        TFlexPanel copy(&host);
        LoadDocument(copy, bytes);
        EXPECT_EQ(Describe(copy).toStdString(), before.toStdString());
        // The load takes the form, text or binary, from the bytes themselves.
        EXPECT_EQ(copy.SaveAsBinary, binary);
        EXPECT_FALSE(copy.Modified);
        ASSERT_EQ(copy.Layers()->GetChildCount(), 2);
        EXPECT_FALSE(copy.Layers()->GetLayer(1)->GetMoveable());
        // The copy must give back identical bytes, not just an equal tree.
        EXPECT_EQ(SaveDocument(copy, binary), bytes);
        // Nothing of the load is undoable.
        EXPECT_FALSE(copy.History()->Undo());
    }
}

TEST_F(FlexDocumentTest, BadDataIsRefusedAndThePanelStaysUsable)
{
    struct TCase {
        const char* Name;
        const char* Text;
        bool Throws;
    } cases[] = {
        {"ClipboardAsDocument", "clipboard\r\nend\r\n", true},
        {"Garbage", "hello\r\n", true},
        {"UnknownClassSkipped", "document D\r\n  object x: TNoSuchClass\r\n    Left = 1\r\n  end\r\nend\r\n", false},
        {"ObjectAtTopLevelRefused", "document D\r\n  object x: TTestBox\r\n  end\r\nend\r\n", false},
        {"HeaderWithoutClass", "document D\r\n  object x\r\n  end\r\nend\r\n", false},
        // Cut short: refused whole (the closing line is missing).
        {"Truncated", "document D\r\n  object Scheme1: TFlexScheme\r\n    object b: TTestBox\r\n", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Throws) {
            EXPECT_THROW(LoadDocument(Panel, c.Text), Exception);
            // Nothing partial: an empty new document.
            ASSERT_EQ(Panel.Schemes()->GetChildCount(), 1);
            EXPECT_EQ(Panel.Schemes()->GetChild(0)->GetChildCount(), 0);
            EXPECT_FALSE(Panel.Modified);
        } else {
            EXPECT_NO_THROW(LoadDocument(Panel, c.Text));
        }
        EXPECT_FALSE(Panel.IsLoading());
        EXPECT_EQ(Panel.History()->State(), hsIdle);
        // Each case starts again from a new document, so a failure cannot spill into the next
        // case.
        Panel.NewDocument();
        auto* box = NewObject();
        EXPECT_EQ(box->Parent(), Scheme());
        EXPECT_TRUE(Panel.History()->Undo()); // recording works again
    }
}

// ---------------------------------------------------------------- lifetime

TEST_F(FlexDocumentTest, RandomOperationsLeaveNoDanglingPointer)
{
    // A fixed seed makes any failing step repeat exactly.
    std::mt19937 rng(20261212);
    std::vector<uint32_t> ids;
    // Drops IDs whose objects were freed or renumbered, and returns nullptr once none are left; a
    // and b may be the same object.
    auto pick = [&]() -> TFlexControl* {
        while (!ids.empty()) {
            const size_t i = rng() % ids.size();
            if (TFlexControl* c = Panel.FindControlByID(ids[i]))
                return c;
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return nullptr;
    };
    auto* second = Panel.Layers()->NewLayer();
    for (int step = 0; step < 10000; ++step) {
        TFlexControl* a = pick();
        TFlexControl* b = pick();
        switch (rng() % 12) {
        case 0:
        case 1: {
            // Nests under a half the time, so trees grow deep as well as wide.
            TFlexControl* parent = a && rng() % 2 ? a : Scheme();
            ids.push_back(TTestBox::Create(&Panel, parent, rng() % 2 ? Layer() : second)->GetID());
            break;
        }
        case 2:
            if (a && b)
                b->AddChild(a);
            break;
        case 3:
            if (a)
                a->SetName(QString("n%1").arg(rng() % 50));
            break;
        case 4:
            // IDs in 1..300 collide often, which exercises renumbering and stale entries in ids.
            if (a)
                a->SetID(rng() % 300 + 1);
            break;
        case 5:
            if (a)
                a->Free();
            break;
        case 6:
            if (a)
                Panel.Select(a);
            // b may be null here, which clears the mouse control.
            Panel.SetMouseControl(b);
            Panel.SetHintControl(a);
            break;
        case 7:
            if (a && a->Parent())
                a->Parent()->ChangeChildOrder(a->Parent()->IndexOfChild(a), static_cast<int>(rng() % 4));
            break;
        case 8:
            if (a)
                a->SetDocRect({static_cast<int32_t>(rng() % 1000), 0, 2000, static_cast<int32_t>(rng() % 3000)});
            break;
        case 9: Panel.History()->Undo(); break;
        case 10: Panel.History()->Redo(); break;
        case 11:
            if (a && a->Parent())
                a->Parent()->ExtractChild(a);
            break;
        }
        // Every pointer the panel keeps names a live object of the panel.
        for (TFlexControl* p : {Panel.MouseControl(), Panel.HintControl(), Panel.EditPointControl()}) {
            if (p) {
                ASSERT_EQ(Panel.FindControlByID(p->GetID()), p) << step;
            }
        }
        for (int i = 0; i < Panel.GetSelectedCount(); ++i)
            ASSERT_EQ(Panel.FindControlByID(Panel.GetSelected(i)->GetID()), Panel.GetSelected(i)) << step;
        // No step may leave the history recording or replaying.
        ASSERT_EQ(Panel.History()->State(), hsIdle) << step;
    }
    // The document still saves and loads.
    const QByteArray bytes = SaveDocument(Panel, false);
    TFlexPanel copy;
    LoadDocument(copy, bytes);
    // Compared without layers, as Describe's comment explains.
    EXPECT_EQ(Describe(copy, false).toStdString(), Describe(Panel, false).toStdString());
}

TEST_F(FlexDocumentTest, DeepAndWideTreesAreMadeWalkedSavedLoadedAndFreed)
{
    // With history off, the 100000 creations below are not recorded.
    Panel.History()->SetActive(false);
    // A chain as deep as a document may be.
    TFlexControl* parent = Scheme();
    int level = 2; // the schemes root is level 1, the scheme 2
    // Boxes are added until the chain reaches MaxControlDepth, so MaxControlDepth - 2 boxes lie
    // below the scheme.
    while (level < MaxControlDepth) {
        parent = TTestBox::Create(&Panel, parent, Layer());
        ++level;
    }
    // A null parent makes a root control, and the next line picks it up as the last one.
    EXPECT_EQ(TTestBox::Create(&Panel, nullptr, nullptr)->Parent(), nullptr);
    TFlexControl* tooDeep = Panel.RootControls().back();
    // One more level would pass the limit, so AddChild refuses with -1.
    EXPECT_EQ(parent->AddChild(tooDeep), -1);
    // Freed so the walk counts and the save write only the tree.
    tooDeep->Free();
    // A flat list of many siblings.
    auto* flat = TTestBox::Create(&Panel, Scheme(), Layer());
    for (int i = 0; i < 100000; ++i)
        TTestBox::Create(&Panel, flat, Layer());

    int count = 0;
    TPassControlRec rec;
    for (TFlexControl* c = BeginControlWalk(Panel.Schemes(), rec); c; c = NextControlInWalk(rec))
        ++count;
    // Schemes root, scheme, chain, flat parent and its 100000 children.
    EXPECT_EQ(count, 1 + 1 + (MaxControlDepth - 2) + 1 + 100000);

    const QByteArray bytes = SaveDocument(Panel, true);
    TFlexPanel copy;
    copy.History()->SetActive(false);
    LoadDocument(copy, bytes);
    int copied = 0;
    for (TFlexControl* c = BeginControlWalk(copy.Schemes(), rec); c; c = NextControlInWalk(rec))
        ++copied;
    EXPECT_EQ(copied, count);
}

TEST_F(FlexDocumentTest, AFileNestedDeeperThanTheLimitIsRefusedWithAClearError)
{
    QString text = "document D\r\n  object Scheme1: TFlexScheme\r\n";
    // Each header opens a level and no end line closes it, so nesting goes five levels past the
    // limit.
    for (int i = 0; i < MaxControlDepth + 5; ++i)
        text += "object b: TTestBox\r\n";
    try {
        LoadDocument(Panel, text.toUtf8());
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains("nested deeper than 1000 levels")) << e.Message().toStdString();
    }
    // The failed load must not leave the panel in its loading state.
    EXPECT_FALSE(Panel.IsLoading());
    // The panel keeps working.
    Panel.NewDocument();
    EXPECT_NE(NewObject(), nullptr);
}

} // namespace
