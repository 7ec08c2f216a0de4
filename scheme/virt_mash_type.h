#pragma once

#include "scheme/complex_number.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace varnex {

class IVxElement;
class TVxPointKZ;
struct TVirtBranch;

// Node flag bits: set by the element models, tested by the calculation machine.
inline constexpr uint32_t nfSource = 1;        // node of a source
inline constexpr uint32_t nfLoad = 2;          // node of a load (consumer, capacitor bank)
inline constexpr uint32_t nfSwitchOutput = 4;  // output node of a transforming or switching element
inline constexpr uint32_t nfBus = 8;           // node of a bus or connection node element
inline constexpr uint32_t nfOwnLevel = 16;     // energised at its own nominal voltage (transformer secondary)
inline constexpr uint32_t nfInput = 32;        // input node of an element
inline constexpr uint32_t nfOutput = 64;       // output node; a zone walk never passes back through a protective branch from it
inline constexpr uint32_t nfStarPoint = 128;   // fourth node of the double reactor (with nfNoFault)
inline constexpr uint32_t nfNoFault = 256;     // excluded from the fault calculation
inline constexpr uint32_t nfGround = 512;      // the ground node
inline constexpr uint32_t nfMotorStart = 1024; // a consumer whose starting current feeds faults

// Branch flag bits.
inline constexpr uint32_t bfSource = 1;         // source's internal impedance from ground to the source node
inline constexpr uint32_t bfLoad = 2;           // load: Node1 takes the level that reaches it, energising stops
inline constexpr uint32_t bfProtective = 8;     // switching or transforming element with its own zone minimum
inline constexpr uint32_t bfTransformer = 16;   // Node2 takes its own nominal level; currents also at Node2's level
inline constexpr uint32_t bfNoFault = 256;      // excluded from fault-current recording
inline constexpr uint32_t bfCable = 512;        // both ends must be at the same level
inline constexpr uint32_t bfPassThrough = 1024; // Node2 takes Node1's level unless Node2 has nfOwnLevel
inline constexpr uint32_t bfMotor = 2048;       // with "UseMotor" its node also feeds faults

// One electrical node of the equivalent network.
struct TVirtNode {
    uint32_t Flags = 0;
    double U = -1.0;    // level in volts once energised; -1 = not energised
    double UNom = -1.0; // nominal voltage of the terminal; -1 = none
    TComplex J;         // injected source current, amperes at the element's level
    TComplex UBase;     // normal-mode voltage in the 6300 V base (phase volts)
    TComplex ULine;     // line voltage at the node's own level
    double UBaseAbs = 0.0;
    IVxElement* Owner = nullptr;
    TVxPointKZ* PointKZ = nullptr;
    int32_t Index = 0; // 1-based among the live nodes; the ground node has -1
    std::vector<TVirtBranch*> Branches;
    double K = 1.0; // 6300 / U
    double I2 = 0.0;
    double I3 = 0.0;
};

// One two-terminal impedance of the equivalent network.
struct TVirtBranch {
    TVirtNode* Node1 = nullptr;
    TVirtNode* Node2 = nullptr; // none or the ground node: a shunt to ground
    uint32_t Flags = 0;
    double Factor = 1.0;
    IVxElement* Owner = nullptr;
    int32_t Index = 0;
    TComplex Z;
    TComplex ZBase;
    TComplex Y;
    TComplex YBase;
    TComplex I;
    TComplex I2Side;
    double IZoneMin = -1.0;
    TComplex DU;
    double IKZ2 = 0.0;
    double IKZ3 = 0.0;
    double IKZMin = 0.0;
};

using TVirtNodeList = std::vector<TVirtNode*>;
using TVirtBranchList = std::vector<TVirtBranch*>;

inline bool IsGroundNode(const TVirtNode* Node) { return Node && (Node->Flags & nfGround) != 0; }

TVirtNode* NewVirtNode(IVxElement* Owner, TVxPointKZ* PointKZ);
// Nothing for a missing or the ground node. With Detach, every attached branch
// forgets this end first.
void FreeVirtNode(TVirtNode* Node, bool Detach);
// Registers the branch with each end that exists and is not the ground node.
TVirtBranch* NewVirtBranch(IVxElement* Owner, TVirtNode* Node1, TVirtNode* Node2);
// With Detach, the branch leaves the lists of both ends first.
void FreeVirtBranch(TVirtBranch* Branch, bool Detach);

inline bool HasFlag(uint32_t Flags, uint32_t Mask) { return (Flags & Mask) != 0; }
inline void SetFlag(uint32_t& Flags, uint32_t Mask) { Flags |= Mask; }
// ORs every non-negative value into Flags.
void SetFlags(uint32_t& Flags, std::initializer_list<int32_t> Values);
// True when every value shares at least one bit with Flags; true for an empty list.
bool HasAllFlags(uint32_t Flags, std::initializer_list<int32_t> Values);

} // namespace varnex
