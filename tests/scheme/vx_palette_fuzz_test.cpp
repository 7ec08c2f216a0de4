// Random edits over every class of the palette, the bus bar and the fittings:
// place, link cables and jumpers to any of their terminals, turn the classes
// that lie or stand, lengthen and shorten bars, type hostile values, delete,
// cut, copy, paste, duplicate, move, undo, redo, calculate, save and load.
// After every step: nothing refers to an object that is gone, every line end
// held by an element sits on one of its link points, every recorded step is
// undone to the bytes before it and redone to the bytes after it, and a saved
// document loads to the same text in both forms.

#include "random_edits.h"

#include "scheme/vx_bus_bar.h"
#include "scheme/vx_class_table.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_fittings.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_primitives.h"
#include "scheme/vx_label_text.h"

#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

using namespace varnex;
using namespace varnex::test;

namespace {

class TPaletteFuzz : public TRandomEdits {
public:
    // Registers the element, label and point classes before any lookup. It then builds Classes
    // from every non-line row of the class table, followed by the bar and the two fittings. A
    // table row whose class the lookup does not find is skipped.
    explicit TPaletteFuzz(uint32_t seed) : TRandomEdits(seed, 14)
    {
        RegisterSchemeElementClasses();
        RegisterLabelAndPointClasses();
        // Line rows are left out of Classes, so lines enter a document only through the cable,
        // jumper and paste edits, never by placing a class.
        for (const TVxClassDescription& d : VxClassDescriptions())
            if (!d.IsLine)
                if (TFlexControlClass cls = FindControlClass(QString::fromLatin1(d.ClassName)))
                    Classes.push_back(cls);
        Classes.push_back(ControlClassOf<TVxShina>());
        Classes.push_back(ControlClassOf<TVxArmaturaZeml>());
        Classes.push_back(ControlClassOf<TVxArmaturaRazr>());
    }

    // The pool that Step places from. EveryClassDocument places one object of each entry, in this
    // order.
    std::vector<TFlexControlClass> Classes;
    // A loaded damaged document: its line ends may lie anywhere.
    bool CheckLinksOnly = false;

    // An object with link points (an element, a bar or a fitting).
    TFlexControl* AnyLinkable()
    {
        // Keeps only elements or fittings that are not lines and have at least one link point.
        // This keeps the Rand(GetLinkPointCount()) bound in the linking edit above zero.
        std::vector<TFlexControl*> linkable;
        for (TFlexControl* c : DocumentObjects(S.Panel))
            if ((dynamic_cast<TVxElementBase*>(c) || dynamic_cast<TVxArmatura*>(c)) && !dynamic_cast<TVxLineBase*>(c) &&
                c->GetLinkPointCount() > 0)
                linkable.push_back(c);
        return AnyOf(linkable);
    }

    // Returns one of a fixed set of awkward inputs: zero, negatives, fractions, nan and inf, 1e400
    // (past the double range), 1e-300, and 2147483648 and -2147483649 (one past each end of the
    // 32-bit int range). It also includes an empty string, non-numeric text and Cyrillic words.
    QString Hostile()
    {
        static const char* texts[] = {"0", "-5", "1", "3", "0.001", "6", "100", "1000", "0.4", "nan", "inf", "1e400",
            "1e-300", "abc", "", "2147483648", "-2147483649", "7", "Вертикально", "Горизонтально", "Треугольник",
            "Справо", "КТПВ-630/6"};
        return QString::fromUtf8(texts[Rand(int(std::size(texts)))]);
    }

    // Performs one random edit. Anything it logs goes to Log, and whether it records a single
    // history step goes to OneStep, for the caller's undo and redo checks.
    void Step()
    {
        TFlexPanel& p = S.Panel;
        // When the active scheme holds more than 60 children, the edit is always kind 6. Otherwise
        // Rand(17) yields 0..16, so kinds that share a case (0-1, 2-3, 6-7, 10-11) are twice as
        // likely as the others.
        const int kind = S.Panel.ActiveScheme()->GetChildCount() > 60 ? 6 : Rand(17);
        switch (kind) {
        case 0:
        case 1: {
            // Positions lie on a 1000-unit grid, x from 0 to 499000 and y from 0 to 399000.
            const TFlexControlClass cls = Classes[size_t(Rand(int(Classes.size())))];
            Log << QStringLiteral("place %1").arg(QString::fromLatin1(cls->ClassName()));
            // One step (a short-circuit point added to it is another).
            OneStep = true;
            TFlexControl* c = p.CreateControl(cls, Rand(500) * 1000, Rand(400) * 1000, false, S.DataLayer());
            // A null result from CreateControl is tolerated. Roughly one placed element in three
            // also gets a short-circuit point, which makes the edit two history steps, so OneStep
            // is cleared.
            if (c && Rand(3) == 0)
                if (auto* e = dynamic_cast<TVxElementBase*>(c)) {
                    OneStep = false;
                    e->AddPointKZ();
                }
            break;
        }
        case 2:
        case 3: {
            // Each end is left free with chance 1/6, so cables and jumpers with one or both ends
            // unattached are exercised too. A free end's point index is 0.
            TFlexControl* a = Rand(6) ? AnyLinkable() : nullptr;
            TFlexControl* b = Rand(6) ? AnyLinkable() : nullptr;
            const int pa = a ? Rand(a->GetLinkPointCount()) : 0;
            const int pb = b ? Rand(b->GetLinkPointCount()) : 0;
            // One link in three is a jumper; the rest are cables, all with the same three value
            // strings.
            const bool jumper = Rand(3) == 0;
            Log << QStringLiteral("%1 %2:%3 %4:%5")
                       .arg(jumper ? "jumper" : "cable")
                       .arg(a ? a->GetID() : 0)
                       .arg(pa)
                       .arg(b ? b->GetID() : 0)
                       .arg(pb);
            if (jumper)
                S.Link<TVxPeremych>(QStringLiteral("J"), a, pa, b, pb);
            else
                S.Cable(QStringLiteral("W"), a, pa, b, pb, QStringLiteral("100"), QStringLiteral("0.2"),
                    QStringLiteral("0.08"));
            break;
        }
        case 4: {
            // Turn something that lies or stands, or lengthen or shorten a bar.
            std::vector<TEnumProp*> turns;
            // Collects every element whose Положение property is an enum. These are the objects
            // that can be turned.
            for (TVxElementBase* e : All<TVxElementBase>(p))
                if (auto* o = dynamic_cast<TEnumProp*>(e->Props().GetPropByName(QStringLiteral("Положение"))))
                    turns.push_back(o);
            auto bars = All<TVxShina>(p);
            // A bar is chosen when bars exist and either nothing can be turned or a coin flip says
            // so.
            if (!bars.empty() && (turns.empty() || Rand(2))) {
                TVxShina* bar = bars[size_t(Rand(int(bars.size())))];
                // The count, 0..6, goes in as display text, so it is parsed like typed input.
                // CheckLinks later requires width == StepUnits * count and CountProp ==
                // GetCount(); for a count of 3, the width must be 3 * StepUnits.
                const int n = Rand(7);
                Log << QStringLiteral("bar %1 count %2").arg(bar->GetID()).arg(n);
                OneStep = true;
                bar->CountProp->SetDisplayValue(QString::number(n));
            } else if (!turns.empty()) {
                TEnumProp* o = turns[size_t(Rand(int(turns.size())))];
                const int index = Rand(o->Items().size());
                Log << QStringLiteral("turn %1").arg(index);
                OneStep = true;
                o->SetEnumIndex(index);
            }
            break;
        }
        case 5: {
            // A hostile value typed into any visible property of an element.
            auto* e = Any<TVxElementBase>();
            if (!e)
                break;
            std::vector<TCustomProp*> visible;
            // Candidates are visible, writable, non-complex properties other than the ID.
            for (int i = 0; i < e->Props().Count(); ++i) {
                TCustomProp* prop = e->Props().GetProp(i);
                // (A typed "ID" is the vector core's: its history finds objects by it.)
                if (prop->HasStyle(psVisible) && !prop->IsReadOnly() && prop->PropType() != ptComplex &&
                    prop != e->IDProp)
                    visible.push_back(prop);
            }
            if (visible.empty())
                break;
            TCustomProp* prop = visible[size_t(Rand(int(visible.size())))];
            const QString text = Hostile();
            Log << QStringLiteral("set %1 %2 = %3").arg(e->GetID()).arg(prop->Name(), text);
            // A property that throws on the typed value counts as a refusal and is only logged.
            // Any value it accepts must still pass the checks after the step.
            try {
                prop->SetDisplayValue(text);
            } catch (const std::exception&) {
                Log << "refused";
            }
            break;
        }
        case 6:
        case 7: {
            // Builds a fresh selection of one to three picks. Three in four are linkable objects
            // and one in four is a line. Null picks are skipped, and a pick may repeat, so the
            // command can meet an empty selection.
            p.UnselectAll();
            for (int i = 0, n = 1 + Rand(3); i < n; ++i) {
                TFlexControl* c = Rand(4) ? AnyLinkable() : static_cast<TFlexControl*>(Any<TVxLineBase>());
                if (c)
                    p.Select(c);
            }
            // The selection command receives true only for kind 6, the kind that is forced once
            // the scheme is crowded.
            SelectionCommand(kind == 6);
            break;
        }
        case 8:
            Log << "paste";
            OneStep = true;
            S.Panel.PasteSelection();
            break;
        case 9:
            if (TFlexControl* e = AnyLinkable()) {
                Log << QStringLiteral("move %1").arg(e->GetID());
                // Moves by -20000..19999 on each axis, so links held by the moved object must
                // follow it.
                e->SetLeft(e->GetLeft() + Rand(40000) - 20000);
                e->SetTop(e->GetTop() + Rand(40000) - 20000);
            }
            break;
        case 10:
        case 11:
            Log << "undo";
            // Undo shares two cases and redo has one, so undo is twice as likely and the history
            // is walked back more than forward.
            p.History()->Undo();
            break;
        case 12:
            Log << "redo";
            p.History()->Redo();
            break;
        case 13: {
            Log << "run";
            // Calculating must leave the saved text unchanged apart from sizes, and must add no
            // history steps. If the action index is 5 before, it must still be 5 after.
            const QByteArray before = SaveDocumentBytes(p, false);
            const int index = p.History()->ActionIndex();
            try {
                S.Run();
            } catch (const std::exception& e) {
                ADD_FAILURE() << Trail() << " run raised " << e.what();
            }
            EXPECT_SAME_TEXT(WithoutSizes(SaveDocumentBytes(p, false)), WithoutSizes(before), Trail());
            EXPECT_EQ(p.History()->ActionIndex(), index) << Trail();
            break;
        }
        case 14: {
            Log << "save and load";
            // Each form is saved, loaded into a fresh scheme and saved again. The binary form is
            // compared by size only; the text form is compared line for line without sizes. The
            // loaded copy is then link-checked in full and calculated.
            for (bool binary : {false, true}) {
                const QByteArray bytes = SaveDocumentBytes(p, binary);
                TDrawnScheme loaded;
                LoadDocumentBytes(loaded.Panel, bytes);
                const QByteArray again = SaveDocumentBytes(loaded.Panel, binary);
                if (binary)
                    EXPECT_EQ(again.size(), bytes.size()) << Trail();
                else
                    EXPECT_SAME_TEXT(WithoutSizes(again), WithoutSizes(bytes), Trail() + " (loaded)");
                CheckLinks(loaded.Panel, "loaded");
                loaded.Run();
            }
            break;
        }
        case 15:
            if (auto* e = Any<TVxElementBase>()) {
                Log << QStringLiteral("label on %1").arg(e->GetID());
                e->CreateDefaultLabel();
            }
            break;
        case 16:
            if (auto* w = Any<TVxLineBase>()) {
                Log << QStringLiteral("delete line %1").arg(w->GetID());
                // Deletes a single line through the selection, as one history step.
                p.UnselectAll();
                p.Select(w);
                OneStep = true;
                S.Panel.DeleteSelection();
            }
            break;
        }
    }

    // Nothing refers to an object that is gone; a line end held by an element
    // sits on one of the element's link points, and the element counts it.
    void CheckLinks(TFlexPanel& panel, const char* where = "")
    {
        // The set gives lookup by address. Any line end pointing outside it refers to an object
        // that is gone.
        const std::vector<TFlexControl*> list = DocumentObjects(panel);
        const std::set<const TFlexControl*> all(list.begin(), list.end());
        for (TFlexControl* c : list) {
            auto* line = dynamic_cast<TFlexConnector*>(c);
            if (!line)
                continue;
            // Checks both ends of every connector. An end with no linked control is free and is
            // skipped.
            for (TLinkPointProp* link : {line->LinkAProp, line->LinkBProp}) {
                TFlexControl* target = link->LinkedControl();
                if (!target)
                    continue;
                // ASSERT returns from CheckLinks at the first dangling end, since the remaining
                // checks would dereference it.
                ASSERT_TRUE(all.count(target)) << Trail() << " " << where << " line " << line->GetID();
                // For damaged loads only dangling references are checked, not where the ends sit.
                // The size checks below still run.
                if (CheckLinksOnly)
                    continue;
                bool onPoint = false;
                // Stops at the first link point of the target whose position equals the end's
                // point exactly.
                for (int i = 0; i < target->GetLinkPointCount() && !onPoint; ++i)
                    onPoint = TDrawnScheme::LinkPointOf(target, i) == link->LinkPoint();
                EXPECT_TRUE(onPoint) << Trail() << " " << where << " line " << line->GetID() << " end at "
                                     << link->LinkPoint().X << "," << link->LinkPoint().Y << " on "
                                     << target->ClassType()->ClassName << " " << target->GetID() << " "
                                     << target->GetWidth() << "x" << target->GetHeight();
                // The target must also list this end among its links. A point that merely matches
                // in position is not enough.
                EXPECT_GE(target->IndexOfLink(link->LinkPointRef()), 0) << Trail() << " " << where;
            }
        }
        // A second pass checks sizes once all references are known to be live.
        for (TFlexControl* c : list) {
            // The size of a class of the table is its row's (never stretched).
            if (const TVxClassDescription* d = FindVxClassDescription(c->ClassType()->ClassName)) {
                if (d->IsLine)
                    continue;
                const auto* o = dynamic_cast<TEnumProp*>(c->Props().GetPropByName(QStringLiteral("Положение")));
                // A class without a Положение enum is measured against the row's size for index 0.
                const int index = o ? o->EnumIndex() : 0;
                EXPECT_EQ(c->GetWidth(), d->Width(index)) << Trail() << " " << where << " " << d->ClassName;
                EXPECT_EQ(c->GetHeight(), d->Height(index)) << Trail() << " " << where << " " << d->ClassName;
            }
            if (auto* bar = dynamic_cast<TVxShina*>(c)) {
                // A bar of 4 must be exactly 4 * StepUnits wide, and its count property must agree
                // with GetCount.
                EXPECT_EQ(bar->GetWidth(), TVxShina::StepUnits * bar->GetCount()) << Trail() << " " << where;
                EXPECT_EQ(bar->CountProp->GetValue(), bar->GetCount()) << Trail() << " " << where;
            }
        }
    }
};

// Four runs; VARNEX_FUZZ_SEEDS asks for more.
uint32_t SeedCount()
{
    // qEnvironmentVariableIntValue yields 0 when the variable is unset or not a number. Any
    // non-positive result falls back to 4 runs.
    const int n = qEnvironmentVariableIntValue("VARNEX_FUZZ_SEEDS");
    return n > 0 ? uint32_t(n) : 4u;
}

TEST(PaletteFuzz, RandomEditsOverEveryClassKeepTheDocumentWhole)
{
    // Seeds run from 11 upward, so the default runs use seeds 11, 12, 13 and 14. Each seed gets a
    // fresh fuzzer and scheme, so the runs share no state.
    for (uint32_t seed = 11; seed < 11 + SeedCount(); ++seed) {
        SCOPED_TRACE(seed);
        TPaletteFuzz f(seed);
        TFlexPanel& p = f.S.Panel;
        // The history capacity is raised before any edit is made.
        p.History()->SetCapacity(1000000);
        // (Sizes aside: an auto-sized label is not fitted again to a name an
        // undo brings back; the elements' sizes are checked apart.)
        for (int step = 0; step < 300 && !::testing::Test::HasFailure(); ++step)
            f.StepUndoneAndRedone([&] { f.Step(); }, [&](const char* where) { f.CheckLinks(p, where); }, WithoutSizes);
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Damaged documents holding every class.

// One object of every class of the palette, a bar and the fittings, joined by
// cables and jumpers, with labels and short-circuit points.
void EveryClassDocument(TPaletteFuzz& f)
{
    // Objects are laid out in rows of seven, 80000 units apart. The object at i = 9 lands at x =
    // 20000 + 2*80000 = 180000 and y = 60000 + 80000 = 140000.
    TDrawnScheme& s = f.S;
    std::vector<TFlexControl*> objects;
    int i = 0;
    for (TFlexControlClass cls : f.Classes) {
        TFlexControl* c =
            s.Panel.CreateControl(cls, 20000 + (i % 7) * 80000, 60000 + (i / 7) * 80000, false, s.DataLayer());
        ++i;
        // ASSERT_NE returns from the helper on the first class that cannot be created.
        ASSERT_NE(c, nullptr);
        // The name is the class name without its first three characters, plus 1; TVxShina would
        // give Shina1.
        c->SetName(QString::fromLatin1(cls->ClassName()).mid(3) + QStringLiteral("1"));
        // Elements also get a default label and a short-circuit point, so the saved document
        // contains both kinds of child.
        if (auto* e = dynamic_cast<TVxElementBase*>(c)) {
            e->CreateDefaultLabel();
            e->AddPointKZ();
        }
        objects.push_back(c);
    }
    // Every turnable object is set to its last orientation, so turned sizes are also stored.
    for (TFlexControl* c : objects)
        if (auto* o = dynamic_cast<TEnumProp*>(c->Props().GetPropByName(QStringLiteral("Положение"))))
            o->SetEnumIndex(o->Items().size() - 1);
    // Links neighbours in pairs (0-1, 2-3, and so on), each at its last link point; an odd last
    // object stays unlinked. Pairs starting at k = 0, 4, 8 become labelled cables and those at k =
    // 2, 6 become jumpers.
    for (size_t k = 0; k + 1 < objects.size(); k += 2) {
        TFlexControl* a = objects[k];
        TFlexControl* b = objects[k + 1];
        const int pa = a->GetLinkPointCount() - 1, pb = b->GetLinkPointCount() - 1;
        if (k % 4 == 0)
            s.Cable(QStringLiteral("W%1").arg(k), a, pa, b, pb, QStringLiteral("100"), QStringLiteral("0.2"),
                 QStringLiteral("0.08"))
                ->CreateDefaultLabel();
        else
            s.Link<TVxPeremych>(QStringLiteral("J%1").arg(k), a, pa, b, pb);
    }
}

// A damaged document loads what it can or is refused with an exception; what
// it loaded refers to nothing that is gone, keeps the classes' sizes, saves,
// loads again and calculates or says why not.
void LoadDamaged(const QByteArray& bytes, const std::string& trail)
{
    // Every failure in this load is tagged with the trail that describes the damage.
    SCOPED_TRACE(trail);
    // A fuzzer is made only for its scheme and CheckLinks; its seed is never used to edit.
    TPaletteFuzz f(1);
    try {
        LoadDocumentBytes(f.S.Panel, bytes);
    } catch (const std::exception&) {
        // Refusing the document with an exception is an accepted outcome.
        return; // refused
    }
    // Damaged line ends may lie anywhere, so only dangling references and class sizes are checked.
    f.CheckLinksOnly = true;
    f.CheckLinks(f.S.Panel, "loaded");
    const QByteArray again = SaveDocumentBytes(f.S.Panel, false);
    TDrawnScheme reloaded;
    LoadDocumentBytes(reloaded.Panel, again);
    // Whatever was loaded must save to the same text after one more round trip, sizes aside.
    EXPECT_EQ(WithoutSizes(SaveDocumentBytes(reloaded.Panel, false)), WithoutSizes(again));
    try {
        f.S.Run();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "run raised " << e.what();
    }
}

TEST(PaletteFuzz, DamagedDocumentsOfEveryClassLoadWholeOrAreRefused)
{
    // One document is built and saved in each form. A fixed generator seed makes the 60 damaged
    // copies per form the same on every run.
    TPaletteFuzz source(2);
    EveryClassDocument(source);
    std::mt19937 rng(4243);
    for (bool binary : {false, true}) {
        const QByteArray whole = SaveDocumentBytes(source.S.Panel, binary);
        for (int k = 0; k < 60; ++k) {
            QByteArray bytes = whole;
            const qsizetype at = qsizetype(rng() % uint32_t(bytes.size()));
            // Even k cuts the bytes at a random offset. Odd k overwrites four random bytes, and
            // the trail then names only the first offset drawn.
            if (k % 2 == 0)
                bytes.truncate(at);
            else
                for (int n = 0; n < 4; ++n)
                    bytes[qsizetype(rng() % uint32_t(bytes.size()))] = char(rng() % 256);
            LoadDamaged(bytes,
                std::string(binary ? "binary" : "text") + (k % 2 ? " damaged near " : " cut at ") + std::to_string(at));
        }
    }
}

// Every stored value of every class, replaced in the text by values out of
// its range or of another kind: each property name at once in every object
// of the palette's classes that stores it.
TEST(PaletteFuzz, WrongValuesOfEveryStoredPropertyOfEveryClass)
{
    // Builds byName, mapping each stored property name to the text line numbers where it appears
    // inside TVx objects.
    TPaletteFuzz source(3);
    EveryClassDocument(source);
    const QByteArray whole = SaveDocumentBytes(source.S.Panel, false);
    const QList<QByteArray> lines = whole.split('\n');
    // The lines of each property name in the objects of the palette's classes.
    std::map<QByteArray, std::vector<qsizetype>> byName;
    bool inElement = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray t = lines[i].trimmed();
        // An object header switches the scan: properties count only while the class after the
        // colon starts with TVx.
        if (t.startsWith("object ")) {
            inElement = t.mid(t.indexOf(':') + 1).trimmed().startsWith("TVx");
            continue;
        }
        // Lines without " = ", or starting with it, are not property lines.
        const qsizetype eq = t.indexOf(" = ");
        if (inElement && eq > 0)
            byName[t.left(eq)].push_back(i);
    }
    // More than 25 distinct names are required, so a change in the save format that stops this
    // scan from finding properties fails the test.
    EXPECT_GT(byName.size(), 25u);
    // The values cover the 32-bit int extremes, a double near its maximum, zero, -1, non-numeric
    // text, an empty value and a backslash-form text.
    const char* values[] = {"-1", "0", "2147483647", "-2147483648", "1e308", "abc", "", "\\9999:Nothing\\Name"};
    for (const auto& [name, at] : byName)
        for (const char* value : values) {
            QList<QByteArray> damaged = lines;
            // Every line carrying the name gets the value at once. The text after " = " is
            // replaced, and a trailing carriage return is kept for CRLF text.
            for (qsizetype i : at)
                damaged[i] = lines[i].left(lines[i].indexOf(" = ") + 3) + value + (lines[i].endsWith('\r') ? "\r" : "");
            // Each pair of name and value is loaded separately, so one refusal does not hide
            // another.
            LoadDamaged(damaged.join('\n'), name.toStdString() + " = " + value);
        }
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Painting stays inside the refresh rectangle: every class of the palette, the
// bar, the fittings, the primitives and the frame pieces, at 50, 100 and 300
// per cent, highlighted and not, with the thinnest and the thickest pen, and
// with hostile sizes and texts where the object takes them.

struct TPaintCase {
    // A named paint case: the class to create and a setup that puts the created object into its
    // hostile state.
    std::string Name;
    TFlexControlClass Class;
    std::function<void(TFlexControl*)> Setup;
};

std::vector<TPaintCase> PaintCases()
{
    RegisterSchemeElementClasses();
    std::vector<TPaintCase> cases;
    // Returns a setup that gives the object a box at 40000,40000 of the given size. A zero width
    // or height yields a flat or empty box.
    auto rect = [](int32_t w, int32_t h) {
        return [w, h](TFlexControl* c) { c->SetDocRect({40000, 40000, 40000 + w, 40000 + h}); };
    };
    // Returns a setup for text objects. Without auto-size, the box is fixed at 50000 by 20000, so
    // a huge font must be clipped within it.
    auto text = [](const char* value, int32_t size, bool autoSize) {
        return [value, size, autoSize](TFlexControl* c) {
            auto* t = dynamic_cast<TFlexText*>(c);
            t->SetAutoSize(autoSize);
            t->SetText(QString::fromUtf8(value));
            t->FontProp->SetSize(size);
            if (!autoSize)
                t->SetDocRect({40000, 40000, 90000, 60000});
        };
    };
    // Each non-line table class gets a long type name and 12345.6 in whichever of the listed
    // rating properties it has.
    for (const TVxClassDescription& d : VxClassDescriptions())
        if (!d.IsLine)
            if (TFlexControlClass cls = FindControlClass(QString::fromLatin1(d.ClassName)))
                cases.push_back({d.ClassName, cls, [](TFlexControl* c) {
                                     if (auto* e = dynamic_cast<TVxElementBase*>(c))
                                         e->TypeProp->SetValue(QStringLiteral("ТИП-1000/6 широкий"));
                                     for (const char* name : {"P ном", "I ном", "S ном", "S ист", "U ист", "U ном"})
                                         if (TCustomProp* p = c->Props().GetPropByName(QString::fromUtf8(name)))
                                             p->SetDisplayValue(QStringLiteral("12345.6"));
                                 }});
    cases.push_back(
        {"bar of 1", ControlClassOf<TVxShina>(), [](TFlexControl* c) { dynamic_cast<TVxShina*>(c)->SetCount(1); }});
    cases.push_back(
        {"bar of 4", ControlClassOf<TVxShina>(), [](TFlexControl* c) { dynamic_cast<TVxShina*>(c)->SetCount(4); }});
    // Both fittings are painted in directions 0, 1 and 2.
    for (int direction = 0; direction < 3; ++direction) {
        cases.push_back({"earthing switch " + std::to_string(direction), ControlClassOf<TVxArmaturaZeml>(),
            [direction](TFlexControl* c) { dynamic_cast<TVxArmaturaZeml*>(c)->SetDirection(direction); }});
        cases.push_back({"arrester " + std::to_string(direction), ControlClassOf<TVxArmaturaRazr>(),
            [direction](TFlexControl* c) { dynamic_cast<TVxArmaturaRazr*>(c)->SetDirection(direction); }});
    }
    cases.push_back({"box", ControlClassOf<TFlexBoxNoLink>(), rect(60000, 40000)});
    cases.push_back({"flat box", ControlClassOf<TFlexBoxNoLink>(), rect(60000, 0)});
    cases.push_back({"empty box", ControlClassOf<TFlexBoxNoLink>(), rect(0, 0)});
    cases.push_back({"ellipse", ControlClassOf<TFlexEllipseNoLink>(), rect(60000, 40000)});
    cases.push_back({"thin ellipse", ControlClassOf<TFlexEllipseNoLink2>(), rect(1, 40000)});
    cases.push_back({"triangle", ControlClassOf<TFlexTriangleNoLink>(), rect(60000, 40000)});
    cases.push_back({"curve", ControlClassOf<TFlexCurveNoLink>(), [](TFlexControl* c) {
                         c->SetPoints({{40000, 40000}, {100000, 80000}, {70000, 40000}});
                     }});
    cases.push_back({"frame line", ControlClassOf<TRLine>(), [](TFlexControl* c) {
                         c->SetPoints({{40000, 40000}, {100000, 40000}});
                     }});
    cases.push_back({"border line", ControlClassOf<TRLineTemp>(), [](TFlexControl* c) {
                         c->SetPoints({{40000, 40000}, {40000, 100000}});
                     }});
    cases.push_back({"frame box", ControlClassOf<TRBox>(), rect(60000, 30000)});
    cases.push_back({"text", ControlClassOf<TFlexTextNoLink>(), text("Текст", 9000, true)});
    cases.push_back({"empty text", ControlClassOf<TFlexTextNoLink>(), text("", 9000, true)});
    cases.push_back({"caption", ControlClassOf<TRCaption>(), text("Разраб.", 9000, true)});
    cases.push_back({"empty caption", ControlClassOf<TRCaption>(), text("", 9000, true)});
    cases.push_back({"field with a huge font", ControlClassOf<TRText>(), text("Иванов И.И.", 72000, false)});
    cases.push_back({"empty field", ControlClassOf<TRText>(), text("", 9000, false)});
    return cases;
}

TEST(PaletteFuzz, PaintingStaysInsideTheRefreshRectangle)
{
    // Each case runs at 3 scales, highlighted or not, and with a thin or thick pen: 12
    // combinations per case.
    for (const TPaintCase& c : PaintCases())
        for (int32_t scale : {50, 100, 300})
            for (bool highlight : {false, true})
                for (bool thick : {false, true}) {
                    SCOPED_TRACE(c.Name + " at " + std::to_string(scale) + (highlight ? " highlighted" : "") +
                                 (thick ? " thick" : ""));
                    // Each combination starts from a fresh scheme, so no paint state carries over.
                    TDrawnScheme s;
                    s.Panel.SetScale(scale);
                    TFlexControl* o = s.Panel.CreateControl(c.Class, 40000, 40000, false, s.DataLayer());
                    ASSERT_NE(o, nullptr);
                    c.Setup(o);
                    // The thick pen is 11000 units wide and is applied only to objects with a Pen
                    // property.
                    if (thick)
                        if (auto* pen = dynamic_cast<TPenProp*>(o->Props().GetPropByName(QStringLiteral("Pen"))))
                            pen->SetWidth(11000);
                    if (auto* h = dynamic_cast<IFlexControl*>(o))
                        h->SetHighlight(highlight);
                    s.Panel.UnselectAll();
                    // The third argument scales with zoom: 130 at 50 per cent, 260 at 100 and 780
                    // at 300.
                    const TPaintedInk ink = PaintedInk(s, o, 260 * scale / 100);
                    const QRect &allowed = ink.Allowed, &where = ink.Where;
                    // Any ink outside the allowed rectangle fails the case, and the message
                    // reports both rectangles.
                    EXPECT_EQ(ink.Outside, 0)
                        << "refresh " << allowed.x() << "," << allowed.y() << " " << allowed.width() << "x"
                        << allowed.height() << "; ink outside " << where.x() << "," << where.y() << " " << where.width()
                        << "x" << where.height();
                }
}

} // namespace
