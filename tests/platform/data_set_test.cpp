/*
 * Tests an in-memory data set, its fields, and the data source and data link layer that watches
 * it. The fixture defines three fields, appends five records and only then opens the set, and most
 * tests walk a table of steps checking record number, end flags, edit state or link notifications
 * after each one. A recording link logs every notification in order, so tests compare the exact
 * sequence a link hears. The last test runs random operations against a plain vector of keys with
 * a three-row link window attached, checking that all three agree after every step.
 */
#include "platform/memory_data_set.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

using namespace varnex;

namespace {

// Five records: ID 1..5, NAME "a".."e", VALUE 1.5 x ID.
class DataSetTest : public ::testing::Test {
protected:
    // Field definitions come first, then records, then Open: the set refuses new definitions once
    // records exist.
    void SetUp() override
    {
        Data.AddFieldDef("ID", ftInteger);
        Data.AddFieldDef("NAME", ftString, 20);
        Data.AddFieldDef("VALUE", ftFloat);
        for (int i = 1; i <= 5; ++i)
            Data.AppendRecord({i, QString(QChar(u'a' + i - 1)), 1.5 * i});
        Data.Open();
    }

    // In the untouched fixture ID equals the record number, so tests use it to check where the
    // cursor is.
    int Id() const { return Data.FieldByName("ID")->AsInteger(); }
    // Walks from the first record to Eof and leaves the cursor there, so a caller must reposition
    // afterwards; moving off a modified record also posts it.
    QString Names()
    {
        QString s;
        Data.First();
        while (!Data.Eof()) {
            s += Data.FieldByName("NAME")->AsString();
            Data.Next();
        }
        return s;
    }

    TMemoryDataSet Data;
};

// Records what a data link is told, one line per notification.
class TRecordingLink : public TDataLink {
public:
    // One line per notification, so tests check both the order and the count of calls.
    QStringList Log;
    int UpdateDataCalls = 0;
    // When true, FocusControl clears the field pointer, which marks the focus as taken so no
    // further link is asked.
    bool TakeFocus = false;
    // Runs inside the scroll notification, letting a test act mid-dispatch, for instance by
    // destroying another link.
    std::function<void()> OnScrolled;

protected:
    void ActiveChanged() override { Log << QStringLiteral("active %1").arg(Active()); }
    void DataSetChanged() override { Log << "changed"; }
    void DataSetScrolled(int distance) override
    {
        Log << QStringLiteral("scrolled %1").arg(distance);
        if (OnScrolled)
            OnScrolled();
    }
    void EditingChanged() override { Log << QStringLiteral("editing %1").arg(Editing()); }
    void LayoutChanged() override { Log << "layout"; }
    void RecordChanged(TField* field) override { Log << "record " + (field ? field->FieldName() : QString("-")); }
    void UpdateData() override { ++UpdateDataCalls; }
    // The field is passed by reference; setting it to null is how a link reports that it took the
    // focus.
    void FocusControl(TField*& field) override
    {
        Log << "focus " + field->FieldName();
        if (TakeFocus)
            field = nullptr;
    }
};

} // namespace

TEST_F(DataSetTest, MovesSetTheRecordNumberAndTheEndFlags)
{
    struct TStep {
        const char* Move;
        int Distance;
        int RecNo;
        bool Bof;
        bool Eof;
        int Moved;
    };
    // Moved is what MoveBy returns, the distance actually travelled: "by 10" from record 2 of 5
    // moves only 3 and sets Eof, and "by -9" from record 3 moves -2 and sets Bof. First, Last and
    // SetRecNo leave moved at 0, and SetRecNo(99) clamps to record 5 without setting Eof, unlike
    // running past the end.
    const TStep steps[] = {
        {"open", 0, 1, true, false, 0},
        {"prior", -1, 1, true, false, 0},
        {"next", 1, 2, false, false, 1},
        {"by", 10, 5, false, true, 3},
        {"next", 1, 5, false, true, 0},
        {"by", -2, 3, false, false, -2},
        {"by", -9, 1, true, false, -2},
        {"last", 0, 5, false, true, 0},
        {"prior", -1, 4, false, false, -1},
        {"first", 0, 1, true, false, 0},
        {"recno", 4, 4, false, false, 0},
        {"recno", 99, 5, false, false, 0},
    };
    for (const TStep& s : steps) {
        const QString move = s.Move;
        int moved = 0;
        if (move == "prior" || move == "next" || move == "by")
            moved = Data.MoveBy(s.Distance);
        else if (move == "last")
            Data.Last();
        else if (move == "first")
            Data.First();
        else if (move == "recno")
            Data.SetRecNo(s.Distance);
        // The trace is pushed after the move so any failure below names the step.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(move).arg(s.Distance).toStdString());
        EXPECT_EQ(Data.RecNo(), s.RecNo);
        EXPECT_EQ(Id(), s.RecNo);
        EXPECT_EQ(Data.Bof(), s.Bof);
        EXPECT_EQ(Data.Eof(), s.Eof);
        EXPECT_EQ(moved, s.Moved);
    }
}

TEST_F(DataSetTest, EmptyAndClosedDataSets)
{
    TMemoryDataSet empty;
    empty.AddFieldDef("X", ftInteger);
    // A closed data set raises on navigation rather than doing nothing.
    EXPECT_THROW(empty.First(), EDatabaseError);
    EXPECT_EQ(empty.RecordCount(), 0);
    empty.Open();
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.IsEmpty());
    // An open empty set is at record 0 with both end flags set, and a move goes nowhere.
    EXPECT_EQ(empty.RecNo(), 0);
    EXPECT_EQ(empty.MoveBy(1), 0);
    // A field of an empty set reads as null instead of raising.
    EXPECT_TRUE(empty.Fields(0)->IsNull());
    EXPECT_THROW(empty.Delete(), EDatabaseError);
    // Editing an empty data set appends its first record.
    empty.Edit();
    EXPECT_EQ(empty.State(), dsInsert);
    empty.Fields(0)->SetAsInteger(7);
    empty.Post();
    EXPECT_EQ(empty.RecordCount(), 1);
    EXPECT_EQ(empty.Fields(0)->AsInteger(), 7);

    Data.Close();
    EXPECT_EQ(Data.State(), dsInactive);
    // Closing drops the field objects; Open rebuilds them from the definitions, and the five
    // records survive the close.
    EXPECT_EQ(Data.FieldCount(), 0);
    Data.Open();
    EXPECT_EQ(Data.RecordCount(), 5);
    EXPECT_THROW(Data.FieldByName("NOPE"), EDatabaseError);
    // FindField matches names regardless of case, while FieldByName raises on a name that does not
    // exist.
    EXPECT_EQ(Data.FindField("name"), Data.Fields(1));
}

TEST_F(DataSetTest, EditPostAndCancel)
{
    Data.SetRecNo(2);
    TField* name = Data.FieldByName("NAME");
    // In browse state a field refuses writes, so Edit must come first.
    EXPECT_THROW(name->SetAsString("x"), EDatabaseError); // browsing
    Data.Edit();
    EXPECT_EQ(Data.State(), dsEdit);
    // Modified starts false on Edit and is set by the first field write.
    EXPECT_FALSE(Data.Modified());
    name->SetAsString("B'2");
    EXPECT_TRUE(Data.Modified());
    EXPECT_EQ(name->AsString(), "B'2");
    // Cancel restores the value the record held before Edit.
    Data.Cancel();
    EXPECT_EQ(name->AsString(), "b");
    EXPECT_EQ(Data.State(), dsBrowse);

    Data.Edit();
    name->SetAsString("B2");
    Data.Post();
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(Data.RecNo(), 2);
    // Post keeps the cursor on the edited record; the written value shows in place of "b".
    EXPECT_EQ(Names(), "aB2cde");

    // A move posts a modified record and cancels an unmodified one.
    Data.SetRecNo(3);
    Data.Edit();
    name->SetAsString("C");
    Data.Next();
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(Names(), "aB2Cde");
}

TEST_F(DataSetTest, InsertAppendAndDelete)
{
    Data.SetRecNo(3);
    // Insert adds the blank record at once, before Post, so the count is already 6; it takes
    // record number 3 and pushes "c" to 4.
    Data.Insert();
    EXPECT_EQ(Data.RecordCount(), 6);
    EXPECT_EQ(Data.RecNo(), 3);
    EXPECT_TRUE(Data.FieldByName("NAME")->IsNull());
    Data.FieldByName("NAME")->SetAsString("x");
    Data.Post();
    EXPECT_EQ(Data.RecNo(), 3);
    EXPECT_EQ(Names(), "abxcde");

    Data.SetRecNo(2);
    // Append places the new record after the last one whatever the current record was, so it is
    // number 7 with Eof set.
    Data.Append();
    EXPECT_TRUE(Data.Eof());
    EXPECT_EQ(Data.RecNo(), 7);
    Data.Cancel(); // unmodified: gone, back on the last record
    EXPECT_EQ(Data.RecordCount(), 6);
    EXPECT_EQ(Data.RecNo(), 6);

    Data.Append();
    Data.Prior(); // an unmodified new record is dropped before the move
    EXPECT_EQ(Data.RecordCount(), 6);
    EXPECT_EQ(Data.RecNo(), 5);

    Data.SetRecNo(6);
    // Deleting the last record leaves the cursor on the new last record.
    Data.Delete();
    EXPECT_EQ(Data.RecNo(), 5);
    Data.SetRecNo(1);
    Data.Delete();
    // From "abxcde", deleting record 6 and then record 1 leaves "bxcd".
    EXPECT_EQ(Names(), "bxcd");
    Data.Insert();
    Data.Delete(); // deleting a record being inserted cancels it
    EXPECT_EQ(Data.RecordCount(), 4);

    // A read-only set raises on every change and its fields report they cannot be modified.
    Data.SetReadOnly(true);
    EXPECT_THROW(Data.Edit(), EDatabaseError);
    EXPECT_THROW(Data.Append(), EDatabaseError);
    EXPECT_THROW(Data.Delete(), EDatabaseError);
    EXPECT_FALSE(Data.Fields(0)->CanModify());
}

TEST_F(DataSetTest, FieldValuesAsTextAndNumbers)
{
    TField* id = Data.FieldByName("ID");
    TField* name = Data.FieldByName("NAME");
    TField* value = Data.FieldByName("VALUE");
    // Numeric fields align right and string fields left; a string field's display width follows
    // its size.
    EXPECT_EQ(id->Alignment(), taRightJustify);
    EXPECT_EQ(name->Alignment(), taLeftJustify);
    EXPECT_EQ(name->Size(), 20);
    EXPECT_EQ(name->DisplayWidth(), 20);
    // The label defaults to the field name until one is set.
    EXPECT_EQ(value->DisplayLabel(), "VALUE");
    value->SetDisplayLabel("Значение");
    EXPECT_EQ(value->DisplayLabel(), "Значение");

    EXPECT_EQ(value->DisplayText(), "1.5");
    EXPECT_EQ(value->AsInteger(), 2); // 1.5 rounds to even
    EXPECT_EQ(id->AsFloat(), 1.0);
    EXPECT_TRUE(id->IsValidChar(u'7'));
    EXPECT_FALSE(id->IsValidChar(u'.'));
    // A float field accepts a comma as well as a dot, and "2,25" below is read as 2.25.
    EXPECT_TRUE(value->IsValidChar(u','));
    EXPECT_FALSE(value->IsValidChar(u'x'));

    Data.Edit();
    struct TCase {
        TField* Field;
        QString Text;
        QString Shown; // empty: the text raises EConvertError and the value stays
    };
    // Worked cases: " 1e-7 " is trimmed and shown as "1E-7"; "4.2" is not an integer and
    // "99999999999" is out of integer range, so both raise and leave the value as it was; empty
    // text sets the field to null.
    const TCase cases[] = {
        {value, "2,25", "2.25"},
        {value, " 1e-7 ", "1E-7"},
        {value, "abc", ""},
        {value, "", ""},
        {id, "42", "42"},
        {id, "4.2", ""},
        {id, "99999999999", ""},
        {name, "Ш'1;\"", "Ш'1;\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        const QString before = c.Field->EditText();
        // An empty Shown together with non-empty Text marks a case expected to raise; the
        // empty-text case takes the other branch and must come out null with empty text.
        if (c.Shown.isEmpty() && !c.Text.isEmpty()) {
            EXPECT_THROW(c.Field->SetEditText(c.Text), EConvertError);
            EXPECT_EQ(c.Field->EditText(), before);
        } else {
            c.Field->SetEditText(c.Text);
            EXPECT_EQ(c.Field->EditText(), c.Shown);
            EXPECT_EQ(c.Field->IsNull(), c.Text.isEmpty());
        }
    }
    // A cleared field reads as 0 and as an empty string.
    value->Clear();
    EXPECT_EQ(value->AsFloat(), 0.0);
    EXPECT_EQ(value->AsString(), "");

    // OnSetText takes the editor text instead.
    QString seen;
    name->OnSetText = [&](TField* f, const QString& text) {
        seen = text;
        f->SetAsString(text.toUpper());
    };
    name->SetEditText("abc");
    EXPECT_EQ(seen, "abc");
    EXPECT_EQ(name->AsString(), "ABC");

    // Read-only on the field alone blocks writes even while the set is in edit state.
    name->SetReadOnly(true);
    EXPECT_THROW(name->SetAsString("z"), EDatabaseError);
    name->SetReadOnly(false);
    name->SetFieldKind(fkCalculated);
    // A calculated field cannot be modified even when it is not read-only.
    EXPECT_FALSE(name->CanModify());
}

TEST_F(DataSetTest, LinkKeepsAWindowAroundTheCurrentRecord)
{
    TDataSource source;
    TRecordingLink link;
    // The buffer count is set before attaching, so the window has three rows from its first
    // activation.
    link.SetBufferCount(3);
    link.SetDataSource(&source);
    EXPECT_FALSE(link.Active());
    // The link turns active only when its source gets a data set, and it hears exactly one
    // activation.
    source.SetDataSet(&Data);
    EXPECT_TRUE(link.Active());
    EXPECT_EQ(link.Log, QStringList{"active 1"});
    EXPECT_EQ(link.RecordCount(), 3);
    EXPECT_EQ(link.ActiveRecord(), 0);

    struct TStep {
        int Distance;
        int FirstRecord;
        int ActiveRecord;
        const char* Log;
    };
    // Scrolled reports how far the window's first row moved, not the cursor: the first two steps
    // move the active row from 0 to 2 within the window (scrolled 0), and later steps shift the
    // window. From first 2, active 2 (record 5), moving -3 reaches record 2, so the window starts
    // at 1 with the active row at 0: scrolled -1.
    const TStep steps[] = {
        {1, 0, 1, "scrolled 0"},
        {1, 0, 2, "scrolled 0"},
        {1, 1, 2, "scrolled 1"},
        {1, 2, 2, "scrolled 1"},
        {-3, 1, 0, "scrolled -1"},
        {-1, 0, 0, "scrolled -1"},
    };
    for (const TStep& s : steps) {
        link.Log.clear();
        // The link's MoveBy returns the distance actually moved.
        EXPECT_EQ(link.MoveBy(s.Distance), s.Distance);
        EXPECT_EQ(link.FirstRecord(), s.FirstRecord);
        EXPECT_EQ(link.ActiveRecord(), s.ActiveRecord);
        EXPECT_EQ(link.Log, QStringList{s.Log});
    }

    // The fields read another record of the window for a moment; the next
    // notification puts them back on the current one.
    link.SetActiveRecord(2);
    // The window starts at record index 0 here, so row 2 is the record with ID 3.
    EXPECT_EQ(Id(), 3);
    EXPECT_EQ(link.ActiveRecord(), 2);
    link.SetActiveRecord(0);
    EXPECT_EQ(Id(), 1);

    // Last: the window ends at the last record; a larger buffer shows them all.
    Data.Last();
    // After Last the window covers records 3 to 5, with the current one in its last row.
    EXPECT_EQ(link.FirstRecord(), 2);
    EXPECT_EQ(link.ActiveRecord(), 2);
    // A buffer larger than the record count shrinks the window to all five records and places the
    // active row on the current record.
    link.SetBufferCount(10);
    EXPECT_EQ(link.FirstRecord(), 0);
    EXPECT_EQ(link.RecordCount(), 5);
    EXPECT_EQ(link.ActiveRecord(), 4);
    link.SetBufferCount(0);
    // The buffer count never drops below one.
    EXPECT_EQ(link.BufferCount(), 1);

    EXPECT_EQ(link.MoveBy(0), 0);
    link.Log.clear();
    // Closing tells the link once that it is inactive and empties its window.
    Data.Close();
    EXPECT_EQ(link.Log, QStringList{"active 0"});
    EXPECT_EQ(link.RecordCount(), 0);
}

TEST_F(DataSetTest, LinkHearsEditingFieldChangesAndUpdates)
{
    TDataSource source(&Data);
    TRecordingLink link;
    link.SetDataSource(&source);
    link.Log.clear();

    // Edit through the link starts edit state, reports editing and a whole-record change; the "-"
    // stands for no particular field.
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(link.Log, (QStringList{"editing 1", "record -"}));
    link.Log.clear();
    // A field write notifies the links with that field.
    Data.FieldByName("NAME")->SetAsString("z");
    EXPECT_EQ(link.Log, QStringList{"record NAME"});
    link.Log.clear();
    // Post asks each link once to write its control values back, then reports that editing ended
    // and the data changed.
    Data.Post();
    EXPECT_EQ(link.UpdateDataCalls, 1);
    EXPECT_EQ(link.Log, (QStringList{"editing 0", "changed"}));

    // A read-only link does not start editing.
    link.SetReadOnly(true);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(Data.State(), dsBrowse);

    // Focus goes to the links in turn until one takes it.
    TRecordingLink second;
    second.SetDataSource(&source);
    link.TakeFocus = true;
    link.Log.clear();
    second.Log.clear();
    // The first attached link takes the focus, so the second is never asked.
    Data.FieldByName("ID")->FocusControl();
    EXPECT_EQ(link.Log, QStringList{"focus ID"});
    EXPECT_TRUE(second.Log.isEmpty());

    // While controls are disabled they hear nothing; enabling tells them once.
    link.Log.clear();
    Data.DisableControls();
    Data.Next();
    Data.Edit();
    Data.Cancel();
    EXPECT_TRUE(link.Log.isEmpty());
    Data.EnableControls();
    EXPECT_EQ(link.Log, QStringList{"changed"});

    // A disabled source makes its links inactive.
    link.Log.clear();
    source.SetEnabled(false);
    EXPECT_EQ(link.Log, QStringList{"active 0"});
    // Re-enabling the source makes its links active again.
    source.SetEnabled(true);
    EXPECT_TRUE(link.Active());
}

TEST_F(DataSetTest, LinksSourcesAndDataSetsMayGoInAnyOrder)
{
    auto source = std::make_unique<TDataSource>(&Data);
    auto link = std::make_unique<TRecordingLink>();
    auto other = std::make_unique<TRecordingLink>();
    link->SetDataSource(source.get());
    other->SetDataSource(source.get());

    // A link that drops another during a notification: the dropped one is not called.
    link->OnScrolled = [&] { other.reset(); };
    // Next fires a scroll notification; the first link destroys the other mid-dispatch, and the
    // dispatch must skip the destroyed link rather than call it.
    Data.Next();
    EXPECT_EQ(other, nullptr);

    // The source goes first: the link is left without one.
    source.reset();
    EXPECT_EQ(link->DataSource(), nullptr);
    EXPECT_FALSE(link->Active());

    // The data set goes first: its sources are left without one.
    auto data = std::make_unique<TMemoryDataSet>();
    data->AddFieldDef("A", ftString, 5);
    data->Open();
    TDataSource second(data.get());
    link->OnScrolled = nullptr;
    link->SetDataSource(&second);
    link->Log.clear();
    // Destroying the data set detaches it from its source, and the link hears only that it went
    // inactive.
    data.reset();
    EXPECT_EQ(second.DataSet(), nullptr);
    EXPECT_EQ(link->Log, QStringList{"active 0"});
    // A link whose source has no data set moves nothing.
    EXPECT_EQ(link->MoveBy(1), 0);
}

TEST(MemoryDataSet, NonSequencedFlagAndManyRecords)
{
    TMemoryDataSet data;
    data.AddFieldDef("N", ftInteger);
    data.AddFieldDef("S", ftString, 10);
    constexpr int count = 100000;
    // Capacity is reserved before appending a hundred thousand records.
    data.ReserveRecords(count);
    for (int i = 0; i < count; ++i)
        data.AppendRecord({i, QStringLiteral("r")});
    // No field definition may be added once the set holds records.
    EXPECT_THROW(data.AddFieldDef("LATE", ftInteger), EDatabaseError);
    data.SetSequenced(false);
    EXPECT_FALSE(data.IsSequenced());
    data.Open();
    EXPECT_EQ(data.RecordCount(), count);
    data.SetRecNo(77777);
    // N counts from 0, so record number 77777 holds 77776.
    EXPECT_EQ(data.Fields(0)->AsInteger(), 77776);
    data.Last();
    EXPECT_EQ(data.Fields(0)->AsInteger(), count - 1);
    // ClearRecords on an open set leaves it empty with Eof set.
    data.ClearRecords();
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_TRUE(data.Eof());
}

// Random moves, edits, inserts, appends, cancels and deletes against a plain
// list of keys, with a three-record window watching: the data set, the window
// and the list must agree after every step.
TEST(MemoryDataSet, RandomEditingAgreesWithAPlainList)
{
    // Fixed seeds keep every run reproducible.
    for (quint32 seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        TMemoryDataSet data;
        data.AddFieldDef("ID", ftInteger);
        data.AddFieldDef("NAME", ftString, 20);
        std::vector<int> keys;
        int nextKey = 1;
        // Zero to three starting records, so the empty-set paths are reached too.
        for (int i = 0, n = random.bounded(4); i < n; ++i) {
            keys.push_back(nextKey);
            data.AppendRecord({nextKey++, QStringLiteral("r")});
        }
        data.Open();
        TDataSource source(&data);
        TRecordingLink link;
        link.SetBufferCount(3);
        link.SetDataSource(&source);
        // Index into keys of the current record, or -1 while the list is empty.
        int current = keys.empty() ? -1 : 0;
        auto id = [&] { return data.FieldByName("ID")->AsInteger(); };

        for (int step = 0; step < 400; ++step) {
            const int n = static_cast<int>(keys.size());
            const int op = random.bounded(10);
            SCOPED_TRACE(QStringLiteral("step %1 op %2").arg(step).arg(op).toStdString());
            switch (op) {
            case 0:
                data.First();
                current = n ? 0 : -1;
                break;
            case 1:
                data.Last();
                current = n - 1;
                break;
            case 2: {
                const int d = random.bounded(-4, 5);
                data.MoveBy(d);
                if (n)
                    current = std::clamp(current + d, 0, n - 1);
                break;
            }
            case 3:
                if (n) {
                    const int recNo = random.bounded(1, n + 1);
                    data.SetRecNo(recNo);
                    current = recNo - 1;
                }
                break;
            case 4: // edit and post, or cancel
                if (n) {
                    data.Edit();
                    data.FieldByName("ID")->SetAsInteger(nextKey);
                    data.FieldByName("NAME")->SetAsString(QString(30, u'\''));
                    if (random.bounded(2)) {
                        data.Post();
                        // The model's key changes only on Post; Cancel leaves the list as it was.
                        keys[static_cast<size_t>(current)] = nextKey++;
                    } else {
                        data.Cancel();
                    }
                }
                break;
            case 5:
            case 6: { // insert before the current record, or append
                const bool append = op == 6;
                append ? data.Append() : data.Insert();
                data.FieldByName("ID")->SetAsInteger(nextKey);
                if (random.bounded(3)) {
                    data.Post();
                    // Insert goes before the current record (index 0 on an empty list) and append
                    // goes to the end; the posted record becomes current.
                    const int at = append ? n : std::max(current, 0);
                    keys.insert(keys.begin() + at, nextKey++);
                    current = at;
                } else {
                    data.Cancel();
                    // A cancelled insert leaves the cursor on the record that was current, while a
                    // cancelled append only lands on some record, so the model reads the position
                    // back from the data set.
                    if (!append || n == 0)
                        current = n ? std::max(current, 0) : -1;
                    else
                        current = data.RecNo() - 1; // somewhere on a record
                }
                break;
            }
            case 7:
            case 8:
                if (n) {
                    data.Delete();
                    keys.erase(keys.begin() + current);
                    // The cursor keeps its index unless the last record was deleted, then steps
                    // back one; with one record left, current becomes -1 and the list is empty.
                    current = std::min(current, n - 2);
                } else {
                    EXPECT_THROW(data.Delete(), EDatabaseError);
                }
                break;
            // Refresh must keep the position and the records unchanged.
            case 9: data.Refresh(); break;
            }
            ASSERT_EQ(data.RecordCount(), static_cast<int>(keys.size()));
            // An empty set has no window to check, so the step ends here.
            if (keys.empty()) {
                EXPECT_TRUE(data.IsEmpty());
                EXPECT_TRUE(data.Eof());
                EXPECT_EQ(link.RecordCount(), 0);
                continue;
            }
            ASSERT_GE(current, 0);
            ASSERT_LT(current, static_cast<int>(keys.size()));
            ASSERT_EQ(data.RecNo(), current + 1);
            ASSERT_EQ(id(), keys[static_cast<size_t>(current)]);
            // The window holds the current record and shows the list's keys.
            const int window = link.RecordCount();
            ASSERT_EQ(window, std::min<int>(3, static_cast<int>(keys.size())));
            ASSERT_GE(link.ActiveRecord(), 0);
            ASSERT_LT(link.ActiveRecord(), window);
            // Row 0 of the window is the record ActiveRecord rows before the current one.
            const int first = current - link.ActiveRecord();
            const int active = link.ActiveRecord();
            for (int i = 0; i < window; ++i) {
                // Each window row, read through SetActiveRecord, must show the model's key at that
                // offset.
                link.SetActiveRecord(i);
                ASSERT_EQ(id(), keys[static_cast<size_t>(first + i)]) << "window row " << i;
            }
            // Putting the active row back must return the fields to the current record.
            link.SetActiveRecord(active);
            ASSERT_EQ(id(), keys[static_cast<size_t>(current)]);
        }
    }
}
