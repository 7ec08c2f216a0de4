/*
 * Creates the node and branch records of the equivalent network, keeps each non-ground node's
 * branch list in step as branches are made or unlinked, and provides helpers for the flag bits; a
 * branch's ends must be made before the branch.
 */
#include "scheme/calc/virt_mash_type.h"

#include <algorithm>

namespace varnex {

std::unique_ptr<TVirtNode> NewVirtNode(IVxElement* Owner, IVxPointKZ* PointKZ)
{
    auto node = std::make_unique<TVirtNode>();
    node->Owner = Owner;
    node->PointKZ = PointKZ;
    return node;
}

std::unique_ptr<TVirtBranch> NewVirtBranch(IVxElement* Owner, TVirtNode* Node1, TVirtNode* Node2)
{
    auto branch = std::make_unique<TVirtBranch>();
    branch->Owner = Owner;
    branch->Node1 = Node1;
    branch->Node2 = Node2;
    // A branch joining one non-ground node to itself is registered there twice.
    if (Node1 && !IsGroundNode(Node1))
        Node1->Branches.push_back(branch.get());
    if (Node2 && !IsGroundNode(Node2))
        Node2->Branches.push_back(branch.get());
    return branch;
}

namespace {

void Unregister(TVirtNode* Node, TVirtBranch* Branch)
{
    if (!Node || IsGroundNode(Node))
        return;
    auto& list = Node->Branches;
    list.erase(std::remove(list.begin(), list.end(), Branch), list.end());
}

} // namespace

void UnlinkVirtBranch(TVirtBranch* Branch)
{
    if (!Branch)
        return;
    Unregister(Branch->Node1, Branch);
    // Unregister erases every copy, so a self-loop leaves in one call.
    if (Branch->Node2 != Branch->Node1)
        Unregister(Branch->Node2, Branch);
}

void SetFlags(uint32_t& Flags, std::initializer_list<int32_t> Values)
{
    // Negative values are skipped: {4, -1} sets only bit 4.
    for (int32_t v : Values)
        if (v >= 0)
            Flags |= static_cast<uint32_t>(v);
}

bool HasAllFlags(uint32_t Flags, std::initializer_list<int32_t> Values)
{
    for (int32_t v : Values)
        if ((Flags & static_cast<uint32_t>(v)) == 0)
            return false;
    return true;
}

} // namespace varnex
