/*
 * Creates and frees the nodes and branches of the equivalent network. It keeps each node's list of
 * attached branches in step with the branches' end pointers. Ground nodes are never given branch
 * entries, detached or deleted here. The flag helpers OR and test bit masks passed as signed
 * values.
 */
#include "scheme/virt_mash_type.h"

#include <algorithm>

namespace varnex {

TVirtNode* NewVirtNode(IVxElement* Owner, TVxPointKZ* PointKZ)
{
    auto* node = new TVirtNode;
    node->Owner = Owner;
    node->PointKZ = PointKZ;
    return node;
}

void FreeVirtNode(TVirtNode* Node, bool Detach)
{
    // A ground node is not deleted here, and no branch is listed in it.
    if (!Node || IsGroundNode(Node))
        return;
    if (Detach)
        for (TVirtBranch* b : Node->Branches) {
            if (b->Node1 == Node)
                b->Node1 = nullptr;
            else if (b->Node2 == Node)
                b->Node2 = nullptr;
        }
    delete Node;
}

TVirtBranch* NewVirtBranch(IVxElement* Owner, TVirtNode* Node1, TVirtNode* Node2)
{
    auto* branch = new TVirtBranch;
    branch->Owner = Owner;
    branch->Node1 = Node1;
    branch->Node2 = Node2;
    if (Node1 && !IsGroundNode(Node1))
        Node1->Branches.push_back(branch);
    if (Node2 && !IsGroundNode(Node2))
        Node2->Branches.push_back(branch);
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

void FreeVirtBranch(TVirtBranch* Branch, bool Detach)
{
    if (!Branch)
        return;
    if (Detach) {
        Unregister(Branch->Node1, Branch);
        // A loop branch is listed twice in one node, but remove erases every copy, so a single
        // pass clears both.
        if (Branch->Node2 != Branch->Node1)
            Unregister(Branch->Node2, Branch);
    }
    delete Branch;
}

void SetFlags(uint32_t& Flags, std::initializer_list<int32_t> Values)
{
    for (int32_t v : Values)
        if (v >= 0)
            Flags |= static_cast<uint32_t>(v);
}

bool HasAllFlags(uint32_t Flags, std::initializer_list<int32_t> Values)
{
    // A value of 0 shares no bit, so it always makes the result false.
    for (int32_t v : Values)
        if ((Flags & static_cast<uint32_t>(v)) == 0)
            return false;
    return true;
}

} // namespace varnex
