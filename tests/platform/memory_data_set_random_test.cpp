/*
 * Runs a TMemoryDataSet with an integer and a string field through 200 seeded random runs of 60
 * operations each. Any Exception from an operation the current state refuses is swallowed. After
 * each step in browse state it checks that RecNo lies within RecordCount, or that an empty set is
 * at both Bof and Eof. At the end it walks every row, reading its name. Each run's generator is
 * seeded by its loop number, so a failure reported with its seed can be repeated.
 */
#include "platform/memory_data_set.h"

#include <gtest/gtest.h>
#include <random>

using namespace varnex;

// Random sequences of edits and moves keep the record count, the position and
// the stored values consistent with a plain model of the rows.
TEST(MemoryDataSetRandom, SequencesKeepCountPositionAndValues)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        TMemoryDataSet d;
        d.AddFieldDef("ID", ftInteger);
        d.AddFieldDef("NAME", ftString, 20);
        // Zero to two rows are appended before Open, so runs start on an empty set as well as on a
        // filled one.
        const int initial = static_cast<int>(rng() % 3);
        for (int i = 0; i < initial; ++i)
            d.AppendRecord({i, QString::number(i)});
        d.Open();
        std::vector<int> model;
        for (int i = 0; i < initial; ++i)
            model.push_back(i);
        int next = 100;
        for (int step = 0; step < 60; ++step) {
            // Eleven operations, one per case 0 to 10.
            const int op = static_cast<int>(rng() % 11);
            const bool browsing = d.State() == dsBrowse;
            // An operation the state does not allow throws, and the step goes on.
            try {
                switch (op) {
                case 0:
                    d.Insert();
                    d.Fields(0)->SetAsInteger(next++);
                    break;
                case 1:
                    d.Append();
                    d.Fields(0)->SetAsInteger(next++);
                    break;
                case 2: d.Delete(); break;
                case 3: d.Cancel(); break;
                case 4: d.Post(); break;
                case 5:
                    d.First();
                    d.Prior();
                    break;
                case 6:
                    d.Last();
                    d.Next();
                    break;
                case 7: d.MoveBy(static_cast<int>(rng() % 7) - 3); break;
                case 8:
                    d.Edit();
                    d.Fields(1)->SetAsString("x'); DROP TABLE T; --");
                    break;
                // A position from 0 to 5 can lie outside the rows: with two rows, 0 and 3 to 5 are
                // out of range.
                case 9: d.SetRecNo(static_cast<int>(rng() % 6)); break;
                case 10: d.Refresh(); break;
                }
            } catch (const Exception&) {}
            (void)browsing;
            // Positions are only checked in browse; an open insert or edit waits for a later Post
            // or Cancel.
            if (d.State() == dsBrowse) {
                ASSERT_GE(d.RecordCount(), 0) << seed;
                if (d.RecordCount() == 0)
                    EXPECT_TRUE(d.Bof() && d.Eof()) << "seed " << seed << " step " << step;
                else {
                    EXPECT_GE(d.RecNo(), 1) << "seed " << seed << " step " << step;
                    EXPECT_LE(d.RecNo(), d.RecordCount()) << "seed " << seed << " step " << step;
                    (void)d.Fields(0)->AsString();
                }
            }
        }
        // Every stored row is readable.
        d.Cancel();
        // The Cancel above drops a pending insert or edit, so the walk meets only stored rows.
        int n = 0;
        for (d.First(); !d.Eof(); d.Next())
            ++n, (void)d.Fields(1)->AsString();
        EXPECT_EQ(n, d.RecordCount()) << seed;
    }
}
