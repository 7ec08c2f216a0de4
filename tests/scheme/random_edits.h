#pragma once

// What the random-edit tests of a drawn scheme share: the random choices, the
// log a failure shows, the document's objects, the commands on a selection,
// and the undo and redo of every step that records something.

#include "document_text.h"
#include "drawn_scheme.h"

#include "tests/support/vector/test_document.h"
#include "vector/flex_history.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace varnex::test {

// Every object below c, c first, each before its children.
inline void CollectTree(TFlexControl* c, std::vector<TFlexControl*>& list)
{
    list.push_back(c);
    for (TFlexControl* child : c->Children())
        CollectTree(child, list);
}

// The objects of a panel's document, the schemes first.
inline std::vector<TFlexControl*> DocumentObjects(TFlexPanel& panel)
{
    std::vector<TFlexControl*> list;
    CollectTree(panel.Schemes(), list);
    return list;
}

class TRandomEdits {
public:
    // The failure messages show the last trailLength entries of the log.
    TRandomEdits(uint32_t seed, qsizetype trailLength) : Rng(seed), FTrailLength(trailLength) {}

    std::mt19937 Rng;
    TDrawnScheme S;
    QStringList Log;
    // The step was one command of the user's: at most one undo step.
    bool OneStep = false;

    int Rand(int n) { return n > 0 ? int(Rng() % uint32_t(n)) : 0; }

    std::string Trail() const
    {
        return Log.mid(std::max<qsizetype>(0, Log.size() - FTrailLength)).join(" | ").toStdString();
    }

    // The objects of class T in a panel's document (the scheme's when none).
    template <class T>
    std::vector<T*> All(TFlexPanel& panel)
    {
        std::vector<T*> result;
        for (TFlexControl* c : DocumentObjects(panel))
            if (auto* t = dynamic_cast<T*>(c))
                result.push_back(t);
        return result;
    }
    template <class T>
    std::vector<T*> All()
    {
        return All<T>(S.Panel);
    }
    // One of them, or none.
    template <class T>
    T* AnyOf(const std::vector<T*>& list)
    {
        return list.empty() ? nullptr : list[size_t(Rand(int(list.size())))];
    }
    template <class T>
    T* Any()
    {
        return AnyOf(All<T>());
    }

    // A command on the selection as one step: delete, cut, copy or duplicate
    // by a random offset; with mostlyDelete, delete in one case of two first.
    void SelectionCommand(bool mostlyDelete)
    {
        TFlexPanel& p = S.Panel;
        const int what = mostlyDelete && Rand(2) ? 0 : Rand(4);
        Log << QStringLiteral("selected %1, command %2").arg(p.GetSelectedCount()).arg(what);
        OneStep = true;
        if (what == 0)
            S.Panel.DeleteSelection();
        else if (what == 1)
            S.Panel.CutSelection();
        else if (what == 2)
            S.Panel.CopySelection();
        else
            S.Panel.DuplicateSelection(Rand(100000) - 50000, Rand(100000) - 50000);
    }

    // One step and its checks. A step of one command records at most one
    // undo step; the steps a step records are undone to the text before it
    // and redone to the text after it (both as compared gives them: whole, or
    // without sizes). check runs after the step, the undo and the redo, told
    // "", "undone" and "redone".
    void StepUndoneAndRedone(const std::function<void()>& step, const std::function<void(const char* where)>& check,
        QByteArray (*compared)(const QByteArray&) = nullptr)
    {
        TFlexPanel& p = S.Panel;
        const auto text = [&] {
            const QByteArray bytes = SaveDocumentBytes(p, false);
            return compared ? compared(bytes) : bytes;
        };
        const QByteArray before = SaveDocumentBytes(p, false);
        const int index = p.History()->ActionIndex();
        const qsizetype logged = Log.size();
        OneStep = false;
        step();
        check("");
        if (OneStep) {
            EXPECT_LE(p.History()->ActionIndex(), index + 1) << Trail();
        }
        const bool historyMove =
            Log.size() > logged && (Log.back() == QLatin1String("undo") || Log.back() == QLatin1String("redo"));
        const int after = p.History()->ActionIndex();
        if (historyMove || after <= index)
            return;
        const QByteArray changed = SaveDocumentBytes(p, false);
        for (int i = index; i < after; ++i)
            p.History()->Undo();
        EXPECT_SAME_TEXT(text(), compared ? compared(before) : before, Trail() + " (undone)");
        check("undone");
        for (int i = index; i < after; ++i)
            p.History()->Redo();
        EXPECT_SAME_TEXT(text(), compared ? compared(changed) : changed, Trail() + " (redone)");
        check("redone");
    }

private:
    qsizetype FTrailLength;
};

} // namespace varnex::test
