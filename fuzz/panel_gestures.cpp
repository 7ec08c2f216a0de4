// The editor panel's mouse and keys driven by arbitrary input: every four
// bytes are one event (what, x, y, modifiers) over a document of boxes (the
// test support's) and a path, in any tool mode, creating boxes and paths.
// Between gestures no history group may stay open; at the end the document
// must load back to the bytes it saves and undo to the bytes it started with.
#include "platform/streams.h"
#include "platform/user_feedback.h"
#include "tests/support/vector/recording_host.h"
#include "tests/support/vector/test_controls.h"
#include "vector/flex_containers.h"
#include "vector/flex_control.h"
#include "vector/flex_filer.h"
#include "vector/flex_grid.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/path_edit.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

using namespace varnex;
using test::TRecordingHost;
using test::TTestBox;

namespace {

// A path with its own points (relative to its top-left), editable in every way
// the panel edits points.
class TFuzzPath : public TFlexControl {
    // Points and Types are parallel arrays indexed alike; InsertPoint and DeletePoint change both
    // at the same index, while SetPointsEx replaces both as given.
    VARNEX_FLEX_CONTROL(TFuzzPath, TFlexControl)
public:
    // The default is two points at the origin, one plain node and one end node, which is a single
    // open segment of zero length.
    TPointArray Points{{0, 0}, {0, 0}};
    TPointTypeArray Types{ptNode, ptEndNode};
    // An index outside Points reads as the origin instead of reaching past the vector;
    // GetPointType below falls back to ptNode in the same way.
    TPoint GetPoint(int i) override { return Valid(i) ? Points[size_t(i)] : TPoint{}; }
    void SetPoint(int i, const TPoint& p) override
    {
        if (Valid(i))
            Points[size_t(i)] = p;
    }
    TPointType GetPointType(int i) override { return Valid(i) ? Types[size_t(i)] : ptNode; }
    void SetPointType(int i, TPointType t) override
    {
        if (Valid(i))
            Types[size_t(i)] = t;
    }
    int GetPointCount() override { return int(Points.size()); }
    void SetPointsEx(const TPointArray& p, const TPointTypeArray& t) override
    {
        Points = p;
        Types = t;
    }
    void GetPointsEx(TPointArray& p, TPointTypeArray& t) override
    {
        p = Points;
        t = Types;
    }
    // An index equal to the count is accepted and appends at the end. The new point is always a
    // plain node, and -1 reports an index outside 0..count with nothing changed.
    int InsertPoint(int i, const TPoint& p) override
    {
        if (i < 0 || i > GetPointCount())
            return -1;
        Points.insert(Points.begin() + i, p);
        Types.insert(Types.begin() + i, ptNode);
        return i;
    }
    // Only plain nodes are removed, and never when two points or fewer remain. In the starting
    // five-point path only indexes 0 and 3 qualify.
    void DeletePoint(int i) override
    {
        if (!Valid(i) || Points.size() <= 2 || Types[size_t(i)] != ptNode)
            return;
        Points.erase(Points.begin() + i);
        Types.erase(Types.begin() + i);
    }
    int InsertNearestPoint(const TPoint& p) override
    {
        return varnex::InsertNearestPoint(Points, Types, p, nullptr, 0);
    }
    // The path routine writes int32_t indexes, so it fills locals that are then copied into the
    // int out-parameters.
    bool FindNearestPathSegment(const TPoint& p, int& first, int& second) override
    {
        int32_t a = -1, b = -1;
        const bool found = varnex::FindNearestPathSegment(Points, Types, p, true, nullptr, nullptr, a, b);
        first = a;
        second = b;
        return found;
    }
    // The panel's int code is cast to the edit code, and params must point to a TPointsOffset or
    // be null.
    bool EditPoints(int func, const std::vector<bool>& selected, const void* params) override
    {
        return EditPath(
            Points, Types, selected, static_cast<TPathEditCode>(func), static_cast<const TPointsOffset*>(params));
    }
    // Every field is reset to its default, and then the path is reported as one that can be
    // continued from its ends.
    void GetEndPointInfo(TFlexEndPointInfo& info) override
    {
        info = {};
        info.CanContinue = true;
    }

protected:
    using TFlexControl::TFlexControl;
    void InitControl() override
    {
        TFlexControl::InitControl();
        SetVisible(true);
    }

private:
    // Valid checks against Points alone, so Types must have the same length, which SetPointsEx
    // does not check.
    bool Valid(int i) const { return i >= 0 && i < int(Points.size()); }
};

// The filer lives in its own scope so it ends before the bytes are taken. Modified is put back
// afterwards so that taking a snapshot leaves the panel as it was.
QByteArray Save(TFlexPanel& panel)
{
    const bool modified = panel.Modified;
    TMemoryStream stream;
    {
        TFlexFiler filer(stream);
        panel.SaveToFiler(filer, false);
    }
    panel.Modified = modified;
    return stream.ToByteArray();
}

// Abort rather than return, so the fuzzer records the input as a crash.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "panel_gestures: %s\n", what);
    std::abort();
}

} // namespace

// TFuzzPath is registered beside the test controls so the panel can create it and the second panel
// can load it. Error messages and beeps are silenced.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test::RegisterTestControlClasses();
    RegisterControlClass(ControlClassOf<TFuzzPath>());
    TUserFeedback::SetErrorHandler([](const QString&) {});
    TUserFeedback::SetBeepHandler([] {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4 * 4000)
        return 0;
    // Event coordinates run from -20 to 338 in x and -20 to 258 in y, for example byte 255 gives
    // 255*360/256-20 = 338. Gestures can therefore start or end just outside this 320 by 240
    // client area.
    TRecordingHost host({0, 0, 320, 240});
    TFlexPanel panel(&host);
    panel.ClientResized();
    panel.DesignMode = true;
    panel.AutoDragEnabled = true;
    // The capacity is raised before any gesture, so that the final undo-everything check has the
    // whole session to undo.
    panel.History()->SetCapacity(100000);
    for (int i = 0; i < 4; ++i) {
        auto* box = TTestBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
        // Box i is 50000 wide, starts at x = 20000 + 70000*i and alternates between the rows at y
        // 40000 and 120000; box 1 is {90000, 120000, 140000, 170000}.
        box->SetDocRect({20000 + i * 70000, 40000 + (i % 2) * 80000, 70000 + i * 70000, 90000 + (i % 2) * 80000});
    }
    auto* path = TFuzzPath::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
    // This is a Bezier from (0,0) through two control points to (60000,60000), then a line to
    // (90000,60000); the rectangle below is as large as these points span.
    path->SetPointsEx({{0, 0}, {30000, 0}, {50000, 20000}, {60000, 60000}, {90000, 60000}},
        {ptNode, ptControl, ptControl, ptNode, ptEndNode});
    path->SetDocRect({100000, 150000, 190000, 210000});
    // Clearing here keeps the setup out of the history, so `first` is the state that undoing
    // everything must reach.
    panel.History()->Clear();
    const QByteArray first = Save(panel);

    // Indexed by the second byte modulo 4, so two of the four choices clear the class being
    // created.
    const TFlexControlClass classes[] = {nullptr, ControlClassOf<TTestBox>(), ControlClassOf<TFuzzPath>(), nullptr};
    const int modes[] = {ftmSelect, ftmZoom, ftmPointEdit, ftmPan};
    bool pressed = false;
    // Trailing bytes that do not fill a whole event are ignored.
    for (size_t i = 0; i + 4 <= size; i += 4) {
        // 0-1 press, 2-4 move, 5-6 release, 7 key, 8 creation settings, 9 tool mode; for example
        // byte 43 gives 3, a move.
        const int what = data[i] % 10;
        const int x = int(data[i + 1]) * 360 / 256 - 20;
        const int y = int(data[i + 2]) * 280 / 256 - 20;
        const TShiftState shift = TShiftState(data[i + 3] & (ssShift | ssCtrl | ssAlt | ssDouble));
        switch (what) {
        case 0:
        case 1:
            // A second press without a release is dropped, so MouseDown never repeats inside a
            // gesture.
            if (!pressed)
                panel.MouseDown(mbLeft, TShiftState(shift | ssLeft), x, y);
            pressed = true;
            break;
        case 2:
        case 3:
        case 4: panel.MouseMove(pressed ? TShiftState(shift | ssLeft) : shift, x, y); break;
        case 5:
        case 6:
            // The double flag is stripped from releases. A release is sent even when nothing is
            // pressed.
            panel.MouseUp(mbLeft, TShiftState(shift & ~ssDouble), x, y);
            pressed = false;
            break;
        case 7:
            panel.KeyDown((data[i + 3] & 0x80) ? 0x01000000 : 0x01000021, shift); // Escape, Control
            break;
        case 8:
            // The creation class, temporary tool and snapping change only between gestures, never
            // while the button is held.
            if (!pressed) {
                panel.SetCreatingControlClass(classes[data[i + 1] % 4]);
                panel.TempTool = (data[i + 2] & 1) != 0;
                panel.Grid()->SetSnapToGrid((data[i + 2] & 2) != 0);
            }
            break;
        default:
            if (!pressed)
                panel.SetToolMode(modes[data[i + 1] % 4]);
            break;
        }
        // This is checked after every event, not only at the end.
        if (!panel.InGesture() && panel.History()->OpenGroup())
            Fail("a history group stayed open between gestures");
    }
    // A release at the origin ends any gesture the input left pressed, and the select mode is
    // restored before the final checks.
    panel.MouseUp(mbLeft, 0, 0, 0);
    panel.SetToolMode(ftmSelect);
    if (panel.History()->OpenGroup())
        Fail("a history group stayed open");
    const QByteArray last = Save(panel);
    {
        // The reload goes into a fresh panel with its own host, so nothing from the edited panel
        // is shared.
        TRecordingHost otherHost({0, 0, 320, 240});
        TFlexPanel other(&otherHost);
        TMemoryStream stream;
        stream.LoadFromBytes(last);
        TFlexFiler filer(stream);
        other.LoadFromFiler(filer, 0);
        if (Save(other) != last)
            Fail("the document does not load back to the bytes it saves");
    }
    // Undo is repeated until it reports nothing left to undo.
    while (panel.History()->Undo()) {}
    if (Save(panel) != first)
        Fail("undoing everything does not give the first document");
    return 0;
}
