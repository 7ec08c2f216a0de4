/*
 * A one-port node element that adds a single bus node to the circuit and afterwards reports that
 * node's line-voltage magnitude.
 */
#include "scheme/vx_node.h"

#include "platform/canvas.h"
#include "shapes/shape_utils.h"

#include <utility>

namespace varnex {

// ---------------------------------------------------------------------------
// TVxNode0

void TVxNode0::CreateProperties()
{
    TVxElementBase::CreateProperties();
    UInProp = AddProp<T_V_Prop>(QStringLiteral("U вх"), true);
}

void TVxNode0::InitControl()
{
    TVxElementBase::InitControl();
    Ports = 1;
}

void TVxNode0::BuildCircuit(TVirtBranchStore&, TVirtNodeStore& Nodes, TVirtNode*)
{
    TVirtNode* node = AddNode(Nodes, 0, nfBus);
    // Short-circuit points at place 1 attach to this node; any other place gets none.
    AttachPointsKZ([node](int32_t place) { return place == 1 ? node : nullptr; });
}

void TVxNode0::WriteResults()
{
    if (TVirtNode* node = CalcNode(0))
        UInProp->SetValue(CAbs(node->ULine));
}

} // namespace varnex
