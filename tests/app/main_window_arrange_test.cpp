// The window menu's arrangements of the document windows.

#include "main_window_fixture.h"

#include "app/shell/document_window.h"
#include "app/shell/main_window.h"
#include "app/common/shell_dialogs.h"
#include "platform/user_feedback.h"
#include "scheme/vx_option.h"
#include "tests/support/scheme/options_reset.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

// Each test starts with the main window shown and three new unnamed documents in it, so Subs()
// returns those three windows in the order they were opened.
class MainWindowArrangeTest : public ::testing::Test, protected TMainWindowFixture {
protected:
    MainWindowArrangeTest()
    {
        ShowWindow();
        for (int i = 0; i < 3; ++i)
            Window->OpenDocument(QString());
        // Settle lets the sub-windows' queued show and layout events run before any test reads a
        // geometry.
        Settle();
    }
    QList<QMdiSubWindow*> Subs() const { return Window->MdiArea()->subWindowList(QMdiArea::CreationOrder); }
    QRect Area() const { return Window->MdiArea()->viewport()->rect(); }
    // UpdateInterface runs first because the check right after it needs the action's enabled state
    // to be current; a disabled action fails the test instead of being triggered.
    void Trigger(QAction* action)
    {
        Window->UpdateInterface();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        Settle();
    }
};

TEST_F(MainWindowArrangeTest, TilesInRowsAndInColumnsFillTheArea)
{
    Trigger(Window->acWindowTileHorizontal);
    QList<QMdiSubWindow*> subs = Subs();
    ASSERT_EQ(subs.size(), 3);
    // Tiling in rows stacks the windows, each top one pixel under the previous bottom; with an
    // area 600 pixels high the tops come out near 0, 200 and 400.
    int top = 0;
    for (QMdiSubWindow* sub : subs) {
        EXPECT_FALSE(sub->isMaximized());
        EXPECT_EQ(sub->geometry().left(), 0);
        EXPECT_NEAR(sub->geometry().width(), Area().width(), 2);
        EXPECT_EQ(sub->geometry().top(), top);
        EXPECT_NEAR(sub->geometry().height(), Area().height() / 3, 1);
        top = sub->geometry().bottom() + 1;
    }
    // The area's scroll bars may come or go by a pixel as the windows move.
    EXPECT_NEAR(top, Area().height(), 2);

    Trigger(Window->acWindowTileVertical);
    // Tiling in columns does the same across the width: each left edge is one pixel past the
    // previous right edge.
    int left = 0;
    for (QMdiSubWindow* sub : Subs()) {
        EXPECT_EQ(sub->geometry().top(), 0);
        EXPECT_NEAR(sub->geometry().height(), Area().height(), 2);
        EXPECT_EQ(sub->geometry().left(), left);
        left = sub->geometry().right() + 1;
    }
    EXPECT_NEAR(left, Area().width(), 2);

    Trigger(Window->acWindowCascade);
    // For a cascade the test checks only that each later window sits lower than the one before it.
    EXPECT_LT(Subs()[0]->geometry().top(), Subs()[1]->geometry().top());
    EXPECT_LT(Subs()[1]->geometry().top(), Subs()[2]->geometry().top());
}

TEST_F(MainWindowArrangeTest, MinimisedWindowsAreLinedUpAlongTheBottom)
{
    Trigger(Window->acWindowMinimizeAll);
    for (QMdiSubWindow* sub : Subs())
        EXPECT_TRUE(sub->isMinimized());
    // Scattered, then arranged.
    Subs()[0]->move(300, 20);
    Subs()[2]->move(40, 100);
    Trigger(Window->acWindowArrange);
    // previous starts as an invalid rect, so the first icon must sit at the left edge; each later
    // icon must start one pixel past the previous one's right edge without overlapping it.
    QRect previous;
    for (QMdiSubWindow* sub : Subs()) {
        const QRect g = sub->geometry();
        EXPECT_NEAR(g.bottom(), Area().bottom(), 2);
        if (previous.isValid()) {
            EXPECT_FALSE(g.intersects(previous));
            EXPECT_EQ(g.left(), previous.right() + 1);
        } else {
            EXPECT_EQ(g.left(), 0);
        }
        previous = g;
    }
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

} // namespace
