// The protection-zone walk on networks of every shape: the same minima as the walk
// state by state, and no depth of the network's own on the stack.
#include "scheme/calc/virt_net.h"
#include "scheme/calc/virt_reference.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>

namespace varnex {
namespace {

using test::TNetShape;
using test::TTestNet;

// Runs f on a thread of its own with a stack of the given size, and waits for it.
void RunOnStack(size_t bytes, const std::function<void()>& f)
{
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

struct ShapeCase {
    TNetShape Shape;
    bool Consumers;
    const char* Name;
};

const ShapeCase Shapes[] = {
    {TNetShape::Radial, true, "RadialConsumers"},
    {TNetShape::Radial, false, "RadialNone"},
    {TNetShape::Rings, true, "RingsConsumers"},
    {TNetShape::Rings, false, "RingsNone"},
    {TNetShape::Ties, true, "TiesConsumers"},
    {TNetShape::Ties, false, "TiesNone"},
};

class ZoneWalk : public ::testing::TestWithParam<ShapeCase> {};

// The machine's zone minima equal, to the bit, those of the walk state by state over
// the machine's own levels and currents (the walk as it was before it went by
// arrivals), where that walk ends; the reference's recursion gets a large stack.
TEST_P(ZoneWalk, SameMinimaAsTheWalkStateByState)
{
    const ShapeCase c = GetParam();
    int zones = 0;
    for (int size : {30, 120, 400})
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("size " + std::to_string(size) + " seed " + std::to_string(seed));
            TTestNet net;
            test::ShapedNetwork(net, seed, size, c.Shape, c.Consumers);
            TVirtMash m;
            TVirtMashParams p;
            ASSERT_TRUE(m.Run(&net, p)) << p.Errors.ToStringList().join("|").toStdString();
            std::vector<double> level, ikz2;
            for (const TVirtNode* n : m.Nodes)
                level.push_back(n->UBaseAbs);
            for (const TVirtBranch* b : m.Branches)
                ikz2.push_back(b->IKZ2);
            std::vector<double> reference;
            RunOnStack(size_t(256) << 20, [&] { reference = test::TVirtReference::WalkZones(m, level, ikz2); });
            ASSERT_EQ(reference.size(), m.Branches.size());
            for (size_t i = 0; i < m.Branches.size(); ++i) {
                EXPECT_EQ(m.Branches[i]->IZoneMin, reference[i])
                    << "branch " << i + 1 << " " << m.Branches[i]->Owner->GetName().toStdString();
                if (HasFlag(m.Branches[i]->Flags, bfProtective) && reference[i] > 0)
                    ++zones;
            }
        }
    // Protections found their zones: the comparison is about something.
    EXPECT_GE(zones, 30);
}

// A mesh of thousands of nodes at one level (no consumers) walked on a small stack: the
// walk holds its own state, so the depth of the network does not reach the stack.
TEST_P(ZoneWalk, LargeNetworkRunsOnASmallStack)
{
    const ShapeCase c = GetParam();
    TTestNet net;
    test::ShapedNetwork(net, 7, 1600, c.Shape, c.Consumers);
    TVirtMash m;
    TVirtMashParams p;
    bool ok = false;
    RunOnStack(256 << 10, [&] { ok = m.Run(&net, p); });
    ASSERT_TRUE(ok) << p.Errors.ToStringList().join("|").toStdString();
    EXPECT_GE(m.Nodes.size(), 1400u);
    // Every protection that is switched on has its zone where the network is at one
    // level; with consumers those fed only from their output side stay without one.
    int zones = 0, found = 0;
    for (const TVirtBranch* b : m.Branches)
        if (HasFlag(b->Flags, bfProtective) && !HasFlag(b->Flags, bfNoFault)) {
            ++zones;
            found += b->IZoneMin >= 0 ? 1 : 0;
        }
    EXPECT_GE(found, 30);
    if (!c.Consumers) {
        EXPECT_EQ(found, zones);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ZoneWalk, ::testing::ValuesIn(Shapes),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace varnex
