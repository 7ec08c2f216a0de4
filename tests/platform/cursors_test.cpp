// The screen cursor table: a cursor set to be made is made at its first use,
// once, and counts as set before then.
#include "platform/cursors.h"

#include <gtest/gtest.h>

using namespace varnex;

TEST(ScreenCursors, ACursorToBeMadeIsMadeAtItsFirstUseOnly)
{
    TScreenCursors::Clear();
    int made = 0;
    TScreenCursors::SetMade(200, [&made] {
        ++made;
        return QCursor(Qt::CrossCursor);
    });
    EXPECT_TRUE(TScreenCursors::Has(200));
    EXPECT_EQ(made, 0);
    EXPECT_EQ(TScreenCursors::Get(200).shape(), Qt::CrossCursor);
    EXPECT_EQ(TScreenCursors::Get(200).shape(), Qt::CrossCursor);
    EXPECT_EQ(made, 1);

    // One set outright replaces one still to be made, and the other way round.
    TScreenCursors::SetMade(201, [&made] {
        ++made;
        return QCursor(Qt::CrossCursor);
    });
    TScreenCursors::Set(201, QCursor(Qt::IBeamCursor));
    EXPECT_EQ(TScreenCursors::Get(201).shape(), Qt::IBeamCursor);
    TScreenCursors::SetMade(201, [] { return QCursor(Qt::SizeAllCursor); });
    EXPECT_EQ(TScreenCursors::Get(201).shape(), Qt::SizeAllCursor);
    EXPECT_EQ(made, 1);

    // A maker may ask for another cursor of the table.
    TScreenCursors::SetMade(202, [] { return TScreenCursors::Get(200); });
    EXPECT_EQ(TScreenCursors::Get(202).shape(), Qt::CrossCursor);

    TScreenCursors::SetMade(203, [&made] {
        ++made;
        return QCursor(Qt::CrossCursor);
    });
    TScreenCursors::Clear();
    EXPECT_FALSE(TScreenCursors::Has(203));
    EXPECT_EQ(TScreenCursors::Get(203).shape(), Qt::ArrowCursor);
    EXPECT_EQ(made, 1);
}
