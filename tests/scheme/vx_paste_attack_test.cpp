// Random copy, cut and paste between two drawn schemes: lines copied with and
// without the elements they are linked to, labels and short-circuit points
// without their elements, elements moved, deleted and made again between the
// copy and the paste, the same clipboard pasted twice and into the other
// document, undo and redo in between. After every step of either document:
// nothing refers to an object that is gone, a line end held by an object lies
// on one of its link points, every recorded step is undone to the bytes
// before it and redone to the bytes after it, and a damaged clipboard is
// pasted in part or refused without a trace.

#include "random_edits.h"

#include "scheme/vx_element_classes.h"
#include "scheme/vx_label_text.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <array>
#include <memory>
#include <set>

using namespace varnex;
using namespace varnex::test;

namespace {

class TPasteAttack {
public:
    explicit TPasteAttack(uint32_t seed)
    {
        RegisterSchemeElementClasses();
        RegisterLabelAndPointClasses();
        for (int i = 0; i < 2; ++i) {
            Docs[size_t(i)] = std::make_unique<TRandomEdits>(seed * 2 + uint32_t(i), 16);
            Docs[size_t(i)]->S.Panel.History()->SetCapacity(1000000);
        }
    }

    std::array<std::unique_ptr<TRandomEdits>, 2> Docs;
    int Current = 0;

    TRandomEdits& F() { return *Docs[size_t(Current)]; }
    TVxFlexPanel& P() { return F().S.Panel; }
    int Rand(int n) { return F().Rand(n); }

    QString AnyName()
    {
        static const char* names[] = {"", "A", "B", "XS-1", "W"};
        return QString::fromLatin1(names[Rand(int(std::size(names)))]);
    }

    // An object of the current document that a user may select.
    TFlexControl* AnySelectable()
    {
        std::vector<TFlexControl*> list;
        for (TFlexControl* c : DocumentObjects(P()))
            if (dynamic_cast<TVxElementBase*>(c) || dynamic_cast<TVxLinkTextBase*>(c) || dynamic_cast<TVxPointKZ*>(c))
                list.push_back(c);
        return F().AnyOf(list);
    }

    void Step()
    {
        TRandomEdits& f = F();
        TVxFlexPanel& p = P();
        const int kind = p.ActiveScheme()->GetChildCount() > 50 ? 4 : Rand(17);
        switch (kind) {
        case 0:
        case 1: {
            f.Log << QStringLiteral("[%1] place").arg(Current);
            auto* e = f.S.Place<TVxCabelMufta>(AnyName(), Rand(20) * 20000, Rand(15) * 20000);
            if (e && Rand(3) == 0)
                e->CreateDefaultLabel();
            if (e && Rand(4) == 0)
                e->AddPointKZ();
            break;
        }
        case 2:
        case 3: {
            auto* a = Rand(5) ? f.Any<TVxElementBase>() : nullptr;
            auto* b = Rand(5) ? f.Any<TVxElementBase>() : nullptr;
            if (a && dynamic_cast<TVxLineBase*>(a))
                a = nullptr;
            if (b && dynamic_cast<TVxLineBase*>(b))
                b = nullptr;
            const int pa = a ? Rand(a->GetLinkPointCount()) : 0;
            const int pb = b ? Rand(b->GetLinkPointCount()) : 0;
            f.Log << QStringLiteral("[%1] cable %2:%3 %4:%5")
                         .arg(Current)
                         .arg(a ? a->GetID() : 0)
                         .arg(pa)
                         .arg(b ? b->GetID() : 0)
                         .arg(pb);
            auto* w = f.S.Link(AnyName(), a, pa, b, pb);
            if (w && Rand(3) == 0)
                w->CreateDefaultLabel();
            break;
        }
        case 4:
        case 5:
        case 6: {
            p.UnselectAll();
            for (int i = 0, n = 1 + Rand(4); i < n; ++i) {
                TFlexControl* c = Rand(3) ? AnySelectable() : static_cast<TFlexControl*>(f.Any<TVxLineBase>());
                if (c && c->IsSelectable())
                    p.Select(c);
            }
            f.Log << QStringLiteral("[%1] select %2").arg(Current).arg(p.GetSelectedCount());
            f.SelectionCommand(kind == 4);
            break;
        }
        case 7:
        case 8: {
            // The same clipboard again, or the other document's.
            const bool other = Rand(2) == 0;
            if (other)
                f.S.Host.Clipboard = Docs[size_t(1 - Current)]->S.Host.Clipboard;
            f.Log << QStringLiteral("[%1] paste%2").arg(Current).arg(other ? " from the other" : "");
            f.OneStep = true;
            p.PasteSelection();
            break;
        }
        case 9:
            if (auto* e = f.Any<TVxElementBase>(); e && !dynamic_cast<TVxLineBase*>(e)) {
                f.Log << QStringLiteral("[%1] move %2").arg(Current).arg(e->GetID());
                e->SetLeft(e->GetLeft() + (Rand(2) ? 0 : Rand(40000) - 20000));
                e->SetTop(e->GetTop() + Rand(40000) - 20000);
            }
            break;
        case 10:
            if (auto* e = f.Any<TVxElementBase>()) {
                f.Log << QStringLiteral("[%1] rename %2").arg(Current).arg(e->GetID());
                e->SetName(AnyName());
            }
            break;
        case 11:
        case 12:
            f.Log << QStringLiteral("[%1] undo").arg(Current);
            p.History()->Undo();
            break;
        case 13:
            f.Log << QStringLiteral("[%1] redo").arg(Current);
            p.History()->Redo();
            break;
        case 15:
        case 16: {
            // A clipboard cut short or with bytes damaged: the paste makes
            // what it can, or is refused and leaves the document and its
            // history as they were.
            QByteArray bytes = f.S.Host.Clipboard;
            if (bytes.isEmpty())
                break;
            const qsizetype at = qsizetype(Rand(int(bytes.size())));
            if (kind == 15)
                bytes.truncate(at);
            else
                bytes[at] = char(Rand(256));
            f.Log
                << QStringLiteral("[%1] damaged paste at %2 of %3").arg(Current).arg(at).arg(f.S.Host.Clipboard.size());
            const QByteArray kept = f.S.Host.Clipboard;
            f.S.Host.Clipboard = bytes;
            const QByteArray before = SaveDocumentBytes(p, false);
            const int index = p.History()->ActionIndex();
            f.OneStep = true;
            try {
                p.PasteSelection();
            } catch (const std::exception&) {
                f.Log << "refused";
                EXPECT_SAME_TEXT(SaveDocumentBytes(p, false), before, f.Trail() + " (refused paste)");
                // (The steps an undo left to redo are dropped by a refused
                // paste as by any new step.)
                EXPECT_EQ(p.History()->ActionIndex(), index) << f.Trail();
            }
            f.S.Host.Clipboard = kept;
            break;
        }
        case 14: {
            f.Log << QStringLiteral("[%1] save and load").arg(Current);
            const QByteArray text = SaveDocumentBytes(p, false);
            TDrawnScheme loaded;
            LoadDocumentBytes(loaded.Panel, text);
            EXPECT_SAME_TEXT(
                WithoutSizes(SaveDocumentBytes(loaded.Panel, false)), WithoutSizes(text), f.Trail() + " (loaded)");
            CheckLinks(loaded.Panel, "loaded");
            break;
        }
        }
    }

    // Nothing refers to an object that is gone; a line end held by an object
    // lies on one of its link points.
    void CheckLinks(TFlexPanel& panel, const char* where)
    {
        TRandomEdits& f = F();
        const std::vector<TFlexControl*> list = DocumentObjects(panel);
        const std::set<const TFlexControl*> all(list.begin(), list.end());
        for (TFlexControl* c : list) {
            if (auto* label = dynamic_cast<TVxLabelText*>(c)) {
                TFlexControl* target = label->LinkedControl();
                EXPECT_TRUE(!target || all.count(target)) << f.Trail() << " " << where << " label " << label->GetID();
            }
            if (auto* point = dynamic_cast<TVxPointKZ*>(c)) {
                TFlexControl* owner = point->OwnerControl();
                EXPECT_TRUE(!owner || all.count(owner)) << f.Trail() << " " << where << " point " << point->GetID();
            }
            auto* line = dynamic_cast<TFlexConnector*>(c);
            if (!line)
                continue;
            for (TLinkPointProp* link : {line->LinkAProp, line->LinkBProp}) {
                TFlexControl* target = link->LinkedControl();
                if (!target)
                    continue;
                ASSERT_TRUE(all.count(target)) << f.Trail() << " " << where << " line " << line->GetID();
                bool onPoint = false;
                for (int i = 0; i < target->GetLinkPointCount() && !onPoint; ++i)
                    onPoint = TDrawnScheme::LinkPointOf(target, i) == link->LinkPoint();
                EXPECT_TRUE(onPoint) << f.Trail() << " " << where << " line " << line->GetID() << " end at "
                                     << link->LinkPoint().X << "," << link->LinkPoint().Y << " on " << target->GetID();
                EXPECT_GE(target->IndexOfLink(link->LinkPointRef()), 0) << f.Trail() << " " << where;
            }
        }
    }

    void Run(int steps)
    {
        for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step) {
            if (Rand(6) == 0)
                Current = 1 - Current;
            TRandomEdits& f = F();
            f.StepUndoneAndRedone([&] { Step(); },
                [&](const char* where) {
                    CheckLinks(P(), where);
                    EXPECT_TRUE(P().StateBlue.IsEmpty()) << f.Trail();
                },
                WithoutSizes);
        }
    }
};

uint32_t SeedCount()
{
    const int n = qEnvironmentVariableIntValue("VARNEX_FUZZ_SEEDS");
    return n > 0 ? uint32_t(n) : 2u;
}

TEST(PasteAttack, RandomCopyCutAndPasteBetweenTwoDocumentsKeepBothWhole)
{
    const uint32_t first = uint32_t(qEnvironmentVariableIntValue("VARNEX_FUZZ_FIRST_SEED")) + 1;
    for (uint32_t seed = first; seed < first + SeedCount(); ++seed) {
        SCOPED_TRACE(seed);
        TPasteAttack attack(seed);
        attack.Run(300);
    }
}

} // namespace
