// Random edits of a drawn scheme (elements, lines, value labels and
// short-circuit points: create, link, delete, cut, paste, duplicate, move,
// type values, calculate, undo, redo, save and load), with the document's
// invariants checked after every step: nothing refers to an object that is
// gone, every edit is undone to the saved bytes and redone to them, a run
// changes neither the document nor its history.

#include "random_edits.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace varnex;
using namespace varnex::test;

namespace {

// Drives random edits of one drawn scheme, S, from a given seed. The label and point classes are
// registered on each construction, so every instance can make those objects, including the fresh
// one made for each damaged load.
class TSchemeFuzz : public TRandomEdits {
public:
    explicit TSchemeFuzz(uint32_t seed) : TRandomEdits(seed, 12) { RegisterLabelAndPointClasses(); }

    // Picks one text to type into a property. Ordinary values of the drawn scheme are mixed with
    // ones a parser may refuse or turn into extreme or non-finite numbers: nan, inf, 1e400 beyond
    // the double range, 1e-320 below the normal double range, a non-number, an empty text,
    // 2147483648 (one past the largest 32-bit int) and negative zero.
    QString HostileNumber()
    {
        static const char* texts[] = {"0", "-5", "1", "0.001", "6", "100", "1000", "0.2", "0.08", "nan", "inf", "-inf",
            "1e400", "1e-300", "1e300", "abc", "", "2147483648", "-0", "1e-320"};
        // The index is drawn below std::size(texts), so the bound follows the list when entries
        // are added.
        return QString::fromLatin1(texts[Rand(int(std::size(texts)))]);
    }

    // Makes one random edit on S, for StepUndoneAndRedone to undo, redo and check. Kinds 0-4
    // create objects, 5-6 act on a random selection, 7 pastes, 8 and 15 move, 9-10 type a value,
    // 11 calculates, 12-13 walk the history and 14 round-trips the document.
    void Step()
    {
        TFlexPanel& p = S.Panel;
        // A document of a few dozen objects: beyond that, objects go.
        const int kind = S.Panel.ActiveScheme()->GetChildCount() > 40 ? 5 : Rand(16);
        switch (kind) {
        case 0: {
            Log << "source";
            // Positions are multiples of 1000, from 0..399000 across and 0..299000 down.
            S.Source(
                QStringLiteral("G"), QStringLiteral("6"), QStringLiteral("100"), Rand(400) * 1000, Rand(300) * 1000);
            break;
        }
        case 1:
            Log << "coupling";
            S.Place<TVxCabelMufta>(QStringLiteral("M"), Rand(400) * 1000, Rand(300) * 1000);
            break;
        case 2: {
            // An end is left free when Rand(5) gives 0 or no element exists, so cables with one or
            // no linked end are made too. A free end is logged as ID 0.
            auto* a = Rand(5) ? Any<TVxElementBase>() : nullptr;
            auto* b = Rand(5) ? Any<TVxElementBase>() : nullptr;
            Log << QStringLiteral("cable %1 %2").arg(a ? a->GetID() : 0).arg(b ? b->GetID() : 0);
            S.Cable(QStringLiteral("W"), a, Rand(6), b, Rand(6), QStringLiteral("1000"), QStringLiteral("0.2"),
                QStringLiteral("0.08"));
            break;
        }
        case 3:
            if (auto* e = Any<TVxElementBase>()) {
                Log << QStringLiteral("point on %1").arg(e->GetID());
                OneStep = true;
                e->AddPointKZ();
            }
            break;
        case 4:
            if (auto* e = Any<TVxElementBase>()) {
                Log << QStringLiteral("label on %1").arg(e->GetID());
                // Any property of the element can be labelled, by an index below Props().Count().
                // The offsets are drawn from -10000..9999, the flags from 0/1, and the last small
                // value from -1..1.
                TCustomProp* prop = e->Props().GetProp(Rand(e->Props().Count()));
                CreateLabelText(e, prop, Rand(20000) - 10000, nullptr, Rand(2), Rand(2), Rand(2), Rand(2), Rand(3) - 1,
                    Rand(20000) - 10000);
            } else if (auto* w = Any<TVxLineBase>()) {
                Log << QStringLiteral("line label on %1").arg(w->GetID());
                w->CreateDefaultLabel();
            }
            break;
        case 5:
        case 6: {
            // The selection is rebuilt from scratch, so the command acts only on the one to three
            // objects drawn here. A zero from Rand(4) picks a line instead of an element, and when
            // nothing was found a short-circuit point may be tried.
            p.UnselectAll();
            for (int i = 0, n = 1 + Rand(3); i < n; ++i) {
                TFlexControl* c = Rand(4) ? static_cast<TFlexControl*>(Any<TVxElementBase>())
                                          : static_cast<TFlexControl*>(Any<TVxLineBase>());
                if (!c && Rand(2))
                    c = Any<TVxPointKZ>();
                if (c)
                    p.Select(c);
            }
            // Kind 5 passes true and kind 6 false. The selection may be empty when the document
            // holds none of these objects.
            SelectionCommand(kind == 5);
            break;
        }
        case 7:
            Log << "paste";
            OneStep = true;
            S.Panel.PasteSelection();
            break;
        case 8:
            if (auto* e = Rand(2) ? static_cast<TFlexControl*>(Any<TVxElementBase>())
                                  : static_cast<TFlexControl*>(Any<TVxPointKZ>())) {
                Log << QStringLiteral("move %1").arg(e->GetID());
                // The shift is -20000..19999 on each axis, so a move can take an object to
                // negative coordinates.
                e->SetLeft(e->GetLeft() + Rand(40000) - 20000);
                e->SetTop(e->GetTop() + Rand(40000) - 20000);
            }
            break;
        case 9:
        case 10: {
            TFlexControl* c = Rand(2) ? static_cast<TFlexControl*>(Any<TVxElementBase>())
                                      : static_cast<TFlexControl*>(Any<TVxLineBase>());
            if (!c)
                break;
            // The name is looked up on whichever object was drawn. An object without that property
            // ends the step unchanged, and Name and Тип get number-like texts too.
            static const char* names[] = {"U ист", "S ист", "I кз", "L", "N", "Ro", "Xo", "I д", "Name", "Тип"};
            TCustomProp* prop = c->Props().GetPropByName(QString::fromUtf8(names[Rand(int(std::size(names)))]));
            if (!prop)
                break;
            const QString text = HostileNumber();
            Log << QStringLiteral("set %1 %2 = %3").arg(c->GetID()).arg(prop->Name(), text);
            // A refused text still counts as a step: the caller's undo, redo and panel checks then
            // run on whatever the failed set left.
            try {
                // A refused text raises, as in the inspector.
                prop->SetDisplayValue(text);
            } catch (const std::exception&) {
                Log << "refused";
            }
            break;
        }
        case 11: {
            Log << "run";
            // Bytes, history position, action count and Modified are taken before the run, so the
            // run is shown to change nothing that can be undone or saved.
            const QByteArray before = SaveDocumentBytes(p, false);
            const int index = p.History()->ActionIndex();
            const int count = p.History()->GetActionCount();
            const bool modified = p.Modified;
            S.Run();
            // An auto-sized label takes the width of its new text (its stored
            // size is fitted again to the text after a load).
            EXPECT_SAME_TEXT(WithoutSizes(SaveDocumentBytes(p, false)), WithoutSizes(before), Trail());
            EXPECT_EQ(p.History()->ActionIndex(), index) << Trail();
            EXPECT_EQ(p.History()->GetActionCount(), count) << Trail();
            EXPECT_EQ(p.Modified, modified) << Trail();
            // Hostile values must not reach the calculation as nan or inf. For every node of the
            // last run, both fault currents and the real part of the line voltage stay finite.
            for (TVirtNode* n : VirtMash().Nodes)
                EXPECT_TRUE(std::isfinite(n->I3) && std::isfinite(n->I2) && std::isfinite(n->ULine.Re))
                    << Trail() << " node " << n->Index;
            break;
        }
        case 12:
            Log << "undo";
            p.History()->Undo();
            break;
        case 13:
            Log << "redo";
            p.History()->Redo();
            break;
        case 14: {
            Log << "save and load";
            // Both forms are saved from the same state before either load, so each round trip
            // starts from identical content.
            const QByteArray text = SaveDocumentBytes(p, false);
            const QByteArray binary = SaveDocumentBytes(p, true);
            for (bool asBinary : {false, true}) {
                TDrawnScheme loaded;
                LoadDocumentBytes(loaded.Panel, asBinary ? binary : text);
                // The binary form is compared by length only. The text form is compared with sizes
                // stripped, as after a run.
                if (asBinary)
                    EXPECT_EQ(SaveDocumentBytes(loaded.Panel, true).size(), binary.size()) << Trail();
                else
                    EXPECT_SAME_TEXT(WithoutSizes(SaveDocumentBytes(loaded.Panel, false)), WithoutSizes(text), Trail());
                CheckLinks(loaded.Panel);
                // The loaded copy is also calculated; its return value is not checked here.
                loaded.Run();
            }
            break;
        }
        case 15:
            if (auto* label = Any<TVxLinkTextBase>()) {
                Log << QStringLiteral("drag label %1").arg(label->GetID());
                // Only the horizontal position changes, by -10000..9999.
                label->SetLeft(label->GetLeft() + Rand(20000) - 10000);
            }
            break;
        }
    }

    // Nothing refers to an object that is not in the document.
    void CheckLinks(TFlexPanel& panel)
    {
        // Builds the set of every object the document holds. For each label, short-circuit point
        // and connector, whatever it links to must be null or in that set. An object that matches
        // several casts is checked under each.
        const std::vector<TFlexControl*> list = DocumentObjects(panel);
        const std::set<const TFlexControl*> all(list.begin(), list.end());
        for (TFlexControl* c : list) {
            if (auto* label = dynamic_cast<TVxLabelText*>(c)) {
                TFlexControl* target = label->LinkedControl();
                EXPECT_TRUE(!target || all.count(target)) << Trail() << " label " << label->GetID();
                // A linked property must also be one of the target's own properties: IndexOf below
                // 0 means it belongs elsewhere.
                if (target && label->LinkedProp()) {
                    EXPECT_GE(target->Props().IndexOf(label->LinkedProp()), 0) << Trail();
                }
            }
            if (auto* point = dynamic_cast<TVxPointKZ*>(c)) {
                TFlexControl* owner = point->OwnerControl();
                EXPECT_TRUE(!owner || all.count(owner)) << Trail() << " point " << point->GetID();
            }
            if (auto* line = dynamic_cast<TFlexConnector*>(c)) {
                // Both ends of a connector are checked. A free end has a null linked control and
                // passes.
                for (TLinkPointProp* link : {line->LinkAProp, line->LinkBProp}) {
                    TFlexControl* target = link->LinkedControl();
                    EXPECT_TRUE(!target || all.count(target)) << Trail() << " line " << line->GetID();
                }
            }
        }
    }

    // Passed as the check to StepUndoneAndRedone. StateBlue must be empty, links must hold, and
    // each element's highlight must equal whether it is selected.
    void CheckPanel()
    {
        TVxFlexPanel& p = S.Panel;
        EXPECT_TRUE(p.StateBlue.IsEmpty()) << Trail();
        CheckLinks(p);
        for (TVxElementBase* e : All<TVxElementBase>())
            EXPECT_EQ(e->GetHighlight(), p.IsSelected(e)) << Trail() << " element " << e->GetID();
    }
};

// Each step that records something is undone to the bytes before it and
// redone to the bytes after it.
TEST(SchemeFuzz, RandomEditsKeepTheDocumentWhole)
{
    // Three fixed seeds make failures repeatable, and SCOPED_TRACE adds the seed to each message.
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        TSchemeFuzz f(seed);
        TFlexPanel& p = f.S.Panel;
        // The large capacity keeps history capacity from shortening the undo chain over the 400
        // steps.
        p.History()->SetCapacity(1000000);
        // The loop stops at the first failure, so the trail of logged steps ends at the step that
        // broke.
        for (int step = 0; step < 400 && !::testing::Test::HasFailure(); ++step)
            f.StepUndoneAndRedone([&] { f.Step(); }, [&](const char*) { f.CheckPanel(); });
    }
}

} // namespace

namespace {

// A document cut short or with bytes damaged anywhere (both stream forms)
// loads what it can or is refused with an exception: nothing refers to an
// object that was not made, and what was loaded calculates or says why not.
TEST(SchemeFuzz, DamagedDocumentsLoadWholeOrAreRefused)
{
    RegisterLabelAndPointClasses();
    TDrawnScheme s;
    // The sample holds each kind of object the fuzz makes: a source, a coupling, a cable joining
    // them, a point on each element, a name label on the coupling and a label on the source's S
    // property.
    auto* g = s.Source(QStringLiteral("G"), QStringLiteral("6"), QStringLiteral("100"));
    auto* m = s.Place<TVxCabelMufta>(QStringLiteral("M"), 200000, 0);
    s.Cable(QStringLiteral("W1"), g, 1, m, 0, QStringLiteral("1000"), QStringLiteral("0.2"), QStringLiteral("0.08"));
    g->AddPointKZ();
    m->AddPointKZ();
    CreateLabelText(m, m->NameProp, 0, nullptr, false, false, false, true);
    CreateLabelText(g, g->SProp, 0, nullptr, true, true, false, true, -1, 12000);
    // The fixed seed makes each damaged position repeatable, and the trace names it.
    std::mt19937 rng(48);
    for (bool binary : {false, true}) {
        const QByteArray whole = SaveDocumentBytes(s.Panel, binary);
        for (int k = 0; k < 120; ++k) {
            QByteArray bytes = whole;
            // at lies in 0..size-1. Even k cuts the document there (at 0 nothing is left); odd k
            // overwrites one byte with a random value, which may equal the old one.
            const qsizetype at = qsizetype(rng() % uint32_t(bytes.size()));
            if (k % 2 == 0)
                bytes.truncate(at);
            else
                bytes[at] = char(rng() % 256);
            SCOPED_TRACE(
                std::string(binary ? "binary" : "text") + (k % 2 ? " damaged at " : " cut at ") + std::to_string(at));
            // A fresh fixture for each attempt, so nothing from an earlier load stays behind.
            TSchemeFuzz f(1);
            try {
                LoadDocumentBytes(f.S.Panel, bytes);
            } catch (const std::exception&) {
                // A refused load passes; only what loads is checked.
                continue; // refused
            }
            f.CheckLinks(f.S.Panel);
            try {
                // The calculation may refuse a partial scheme with an exception. Only the links
                // are required to hold.
                f.S.Run();
            } catch (const std::exception&) {}
        }
    }
}

} // namespace
