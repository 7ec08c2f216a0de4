#pragma once

// Test helpers of the document core: the fixture of a panel on the recording
// host (tests/support/vector/), a stream that fails, and the loops that free
// objects from the panel's handlers.

#include "platform/streams.h"
#include "tests/support/vector/test_document.h"
#include "vector/flex_containers.h"
#include "vector/flex_control.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/flex_utils.h"

#include <QImage>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

// Readable failure messages for the types these tests compare.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
namespace varnex {
inline void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << "," << p.Y << ")"; }
} // namespace varnex

namespace varnex::test {

// A stream that takes no byte after the first Limit: a full disk at any
// write position.
class TFailingStream : public TMemoryStream {
public:
    explicit TFailingStream(int64_t limit) : Limit(limit) {}
    int64_t Limit;
    int64_t Write(const void* buffer, int64_t count) override
    {
        const int64_t room = std::max<int64_t>(0, Limit - Position());
        return TMemoryStream::Write(buffer, std::min(count, room));
    }
};

// A panel on a recording host, with one scheme and one layer.
class FlexPanelTest : public ::testing::Test, public TTestDocument {};

// The panel handlers that tell of an object: OnPropChanged, OnNotify and
// OnPropBeforeChanged. SetNoticeHandler puts the one of that index, passing
// the object it is told of to told; ClearNoticeHandlers takes all three off.
constexpr int NoticeHandlerKinds = 3;
inline void SetNoticeHandler(TFlexPanel& panel, int kind, std::function<void(TFlexControl*)> told)
{
    if (kind == 0)
        panel.OnPropChanged = [told](TFlexPanel*, TFlexControl* c, TCustomProp*) { told(c); };
    else if (kind == 1)
        panel.OnNotify = [told](TFlexPanel*, TFlexControl* c, TFlexNotify) { told(c); };
    else
        panel.OnPropBeforeChanged = [told](TFlexPanel*, TFlexControl* c, TCustomProp*) { told(c); };
}
inline void ClearNoticeHandlers(TFlexPanel& panel)
{
    panel.OnPropChanged = nullptr;
    panel.OnNotify = nullptr;
    panel.OnPropBeforeChanged = nullptr;
}

// Makes an object (make) and changes it (change) once per notice the change
// sends, with a panel handler of each kind (OnPropChanged, OnNotify,
// OnPropBeforeChanged) that frees the object at that notice, until the change
// sends fewer; after each run the whole history is undone and redone. What
// follows a freeing notice must touch nothing of the object (the sanitizer
// tells). Notices about an object still being made are not counted.
inline void FreeAtEveryNotice(TFlexPanel& panel, const std::function<TFlexControl*(TFlexPanel&)>& make,
    const std::function<void(TFlexControl*)>& change)
{
    for (int handler = 0; handler < NoticeHandlerKinds; ++handler) {
        SCOPED_TRACE(handler);
        for (int notice = 1;; ++notice) {
            SCOPED_TRACE(notice);
            panel.NewDocument();
            TFlexControl* control = make(panel);
            int count = 0;
            bool freed = false;
            auto told = [&](TFlexControl* c) {
                if (!freed && c == control && !c->HasState(fsCreating) && ++count == notice) {
                    freed = true;
                    control->Free();
                }
            };
            SetNoticeHandler(panel, handler, told);
            change(control);
            ClearNoticeHandlers(panel);
            if (!freed)
                break; // the change made fewer notices
            while (panel.History()->Undo()) {}
            while (panel.History()->Redo()) {}
        }
    }
}

// The objects of the panel's document: its schemes and layers and all they hold.
inline size_t CountDocumentObjects(TFlexPanel& panel)
{
    size_t count = 0;
    for (TFlexControl* root :
        {static_cast<TFlexControl*>(panel.Schemes()), static_cast<TFlexControl*>(panel.Layers())}) {
        TPassControlRec rec;
        for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec))
            ++count;
    }
    return count;
}

// Makes objects (make gives back what their creator gave back) once per
// notice the making sends about an object that was not there before, with a
// panel handler of each kind (OnPropChanged, OnNotify, OnPropBeforeChanged)
// that frees at that notice the new object or, with freeParent, the object it
// is being made in (never a root of the document), until the making sends
// fewer. The creator gives back nullptr when its object went, touches nothing
// of it (the sanitizer tells), and the panel goes on working: the history
// undoes and redoes, and the document saves and loads again.
inline void FreeWhileMadeAtEveryNotice(
    TFlexPanel& panel, const std::function<TFlexControl*(TFlexPanel&)>& make, bool freeParent)
{
    for (int handler = 0; handler < NoticeHandlerKinds; ++handler) {
        SCOPED_TRACE(handler);
        for (int notice = 1;; ++notice) {
            SCOPED_TRACE(notice);
            panel.NewDocument();
            panel.History()->Clear();
            std::set<const TFlexControl*> before;
            for (TFlexControl* root :
                {static_cast<TFlexControl*>(panel.Schemes()), static_cast<TFlexControl*>(panel.Layers())}) {
                TPassControlRec rec;
                for (TFlexControl* c = BeginControlWalk(root, rec); c; c = NextControlInWalk(rec))
                    before.insert(c);
            }
            const size_t rootsBefore = panel.RootControls().size();
            int count = 0;
            bool freed = false;
            auto told = [&](TFlexControl* c) {
                if (freed || !c || before.count(c))
                    return;
                TFlexControl* victim = freeParent ? c->Parent() : c;
                if (!victim || victim == panel.Schemes() || victim == panel.Layers())
                    return;
                if (++count == notice) {
                    freed = true;
                    victim->Free();
                }
            };
            SetNoticeHandler(panel, handler, told);
            TFlexControl* made = make(panel);
            ClearNoticeHandlers(panel);
            if (!freed) {
                EXPECT_NE(made, nullptr);
                break; // the making sent fewer notices
            }
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(panel.History()->State(), hsIdle);
            while (panel.History()->Undo()) {}
            // The object freed while it was made was never there for the
            // user: no step brings it back, parentless or in the document
            // (a parent freed meanwhile comes back as it went).
            EXPECT_EQ(panel.RootControls().size(), rootsBefore);
            if (!freeParent) {
                EXPECT_EQ(CountDocumentObjects(panel), before.size());
            }
            while (panel.History()->Redo()) {}
            TMemoryStream stream;
            {
                TFlexFiler filer(stream);
                panel.SaveToFiler(filer, false);
            }
            stream.SetPosition(0);
            TFlexFiler filer(stream);
            panel.LoadFromFiler(filer, 0);
        }
    }
    panel.NewDocument();
}

} // namespace varnex::test
