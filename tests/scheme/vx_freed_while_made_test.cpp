// A handler frees a scheme object while it is being made (at any notice of its
// first values: the highlight put off, the pen of the options, the label's
// font, the frame pen), or the scheme it is made in: the creator gives back
// nothing, nothing of the object is touched afterwards (the address sanitizer
// tells), and the panel goes on: undo, redo, save and load. The object bases
// leave that to the making; their InitControl bodies do not check it.

#include "scheme/vx_cable.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_palette_switching.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/flex_test_util.h"

#include "scheme_test_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace varnex;
using namespace varnex::test;

namespace {

struct TMadeSchemeCase {
    const char* Name;
    TFlexControl* (*Make)(TFlexPanel& panel);
};

template <class T>
TFlexControl* MakeBare(TFlexPanel& panel)
{
    return T::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
}

// As a click with a palette class makes it: the object, its designation and
// its catalogue defaults in one step.
template <class T>
TFlexControl* MakeByThePanel(TFlexPanel& panel)
{
    auto& scheme = dynamic_cast<TVxFlexPanel&>(panel);
    return scheme.CreateControl(ControlClassOf<T>(), 20000, 20000);
}

class SchemeFreedWhileMadeTest : public ::testing::TestWithParam<std::tuple<TMadeSchemeCase, bool>> {
protected:
    SchemeFreedWhileMadeTest()
    {
        RegisterSchemeElementClasses();
        RegisterSchemeTestClasses();
        // The options' pens: the bases set them while they are made.
        AppOptions.ControlPenWidth = 700;
        AppOptions.LinePenWidth = 300;
    }
    TOptionsReset Options;
    TRecordingHost Host;
    TVxFlexPanel Panel{&Host};
};

TEST_P(SchemeFreedWhileMadeTest, TheCreatorGetsNothingAndThePanelGoesOn)
{
    FreeWhileMadeAtEveryNotice(Panel, std::get<0>(GetParam()).Make, std::get<1>(GetParam()));
}

const TMadeSchemeCase MadeSchemeCases[] = {
    {"TestElement", MakeBare<TTestElement>},
    {"TestLine", MakeBare<TTestLine>},
    {"Element", MakeBare<TVxFider>},
    {"Line", MakeBare<TVxCable>},
    {"PointKZ", MakeBare<TVxPointKZ>},
    {"Label", MakeBare<TVxLabelText>},
    {"FrameLine", MakeBare<TRLine>},
    {"FrameCaption", MakeBare<TRCaption>},
    {"FrameText", MakeBare<TRText>},
    {"FrameBox", MakeBare<TRBox>},
    {"ElementByThePanel", MakeByThePanel<TVxFider>},
    {"LineByThePanel", MakeByThePanel<TVxCable>},
};

INSTANTIATE_TEST_SUITE_P(Scheme, SchemeFreedWhileMadeTest,
    ::testing::Combine(::testing::ValuesIn(MadeSchemeCases), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<TMadeSchemeCase, bool>>& info) {
        return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) ? "_ItsParent" : "_Itself");
    });

} // namespace
