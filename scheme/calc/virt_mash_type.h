#pragma once

#include "scheme/calc/complex_number.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace varnex {

class IVxElement;
class IVxPointKZ;
struct TVirtBranch;

// Node flag bits: set by the element models, tested by the calculation machine.
inline constexpr uint32_t nfSource = 1;       // node of a source
inline constexpr uint32_t nfLoad = 2;         // node of a load (consumer, capacitor bank)
inline constexpr uint32_t nfSwitchOutput = 4; // output node of a transforming or switching element
inline constexpr uint32_t nfBus = 8;          // node of a bus or connection node element
inline constexpr uint32_t nfOwnLevel = 16;    // energised at its own nominal voltage (transformer secondary)
inline constexpr uint32_t nfInput = 32;       // input node of an element
inline constexpr uint32_t nfOutput =
    64; // output node; a zone walk never passes back through a protective branch from it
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
    IVxPointKZ* PointKZ = nullptr;
    int32_t Index = 0; // 1-based among the live nodes; the ground node has -1
    std::vector<TVirtBranch*> Branches;
    double K = 1.0; // 6300 / U
    double I2 = 0.0;
    double I3 = 0.0;
    uint32_t Slot = 0; // its place in the slot table of the store that holds it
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
    uint32_t Slot = 0; // its place in the slot table of the store that holds it
};

// Lists that refer to records owned elsewhere (a node's branches, neighbours).
using TVirtNodeList = std::vector<TVirtNode*>;
using TVirtBranchList = std::vector<TVirtBranch*>;

template <typename T>
class TVirtRecordStore;

// What the scheme's elements keep of the records of a run: a handle that the
// store holding the record gives out. It finds the record through the store
// while the run holds it, and finds nothing once the record was dropped from
// the run or the run's records were freed (the store cleared or gone): an
// element never reaches a freed record, whatever happened to the run since.
template <typename T>
class TVirtRecordRef {
public:
    TVirtRecordRef() = default;
    // The record, or none.
    T* Get() const
    {
        const std::shared_ptr<const std::vector<T*>> table = FSlots.lock();
        return table && FSlot < table->size() ? (*table)[FSlot] : nullptr;
    }

private:
    friend class TVirtRecordStore<T>;
    TVirtRecordRef(std::weak_ptr<const std::vector<T*>> Slots, uint32_t Slot) : FSlots(std::move(Slots)), FSlot(Slot) {}

    std::weak_ptr<const std::vector<T*>> FSlots;
    uint32_t FSlot = 0;
};

using TVirtNodeRef = TVirtRecordRef<TVirtNode>;
using TVirtBranchRef = TVirtRecordRef<TVirtBranch>;

// An ordered list that owns its records: the calculation machine keeps every node
// and branch of a run in two of them and frees the records with the lists.
// Walking it gives plain pointers. Every record added gets a slot of the store's
// slot table, through which the handles (RefOf) find it; clearing the store
// starts a new table, so the handles given out before find nothing.
template <typename T>
class TVirtRecordStore {
    using TItems = std::vector<std::unique_ptr<T>>;
    using TSlots = std::vector<T*>;

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        const_iterator() = default;
        explicit const_iterator(typename TItems::const_iterator it) : FIt(it) {}
        T* operator*() const { return FIt->get(); }
        const_iterator& operator++()
        {
            ++FIt;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++FIt;
            return old;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        typename TItems::const_iterator FIt;
    };

    TVirtRecordStore() = default;
    TVirtRecordStore(const TVirtRecordStore&) = delete;
    TVirtRecordStore& operator=(const TVirtRecordStore&) = delete;

    // Takes the record over and appends it; returns it (none for none).
    T* Add(std::unique_ptr<T> Record)
    {
        if (!Record)
            return nullptr;
        Record->Slot = static_cast<uint32_t>(FSlots->size());
        FSlots->push_back(Record.get());
        FItems.push_back(std::move(Record));
        return FItems.back().get();
    }
    // The handle of a record this store holds; an empty one (it finds nothing)
    // for any other record or none.
    TVirtRecordRef<T> RefOf(const T* Record) const
    {
        if (!Record || Record->Slot >= FSlots->size() || (*FSlots)[Record->Slot] != Record)
            return {};
        return TVirtRecordRef<T>(std::weak_ptr<const TSlots>(FSlots), Record->Slot);
    }
    size_t size() const { return FItems.size(); }
    bool empty() const { return FItems.empty(); }
    T* operator[](size_t i) const { return FItems[i].get(); }
    const_iterator begin() const { return const_iterator(FItems.begin()); }
    const_iterator end() const { return const_iterator(FItems.end()); }
    // Frees the records; the handles given out so far find nothing from now on.
    void clear()
    {
        FSlots = std::make_shared<TSlots>();
        FItems.clear();
    }

    // Moves every record for which Drop (called once per record, in order) is true
    // to the end of Into; both keep their order. The handles of the records moved
    // find nothing from now on, and Into gives out none for them.
    template <typename F>
    void MoveIf(F Drop, TVirtRecordStore& Into)
    {
        TItems kept;
        kept.reserve(FItems.size());
        for (auto& item : FItems) {
            if (Drop(item.get())) {
                (*FSlots)[item->Slot] = nullptr;
                Into.FItems.push_back(std::move(item));
            } else {
                kept.push_back(std::move(item));
            }
        }
        FItems.swap(kept);
    }

private:
    // The slot table is replaced, never emptied in place, before the records go:
    // a handle holds it only weakly.
    std::shared_ptr<TSlots> FSlots = std::make_shared<TSlots>();
    TItems FItems;
};

using TVirtNodeStore = TVirtRecordStore<TVirtNode>;
using TVirtBranchStore = TVirtRecordStore<TVirtBranch>;

inline bool IsGroundNode(const TVirtNode* Node) { return Node && (Node->Flags & nfGround) != 0; }

std::unique_ptr<TVirtNode> NewVirtNode(IVxElement* Owner, IVxPointKZ* PointKZ);
// Registers the branch with each end that exists and is not the ground node.
std::unique_ptr<TVirtBranch> NewVirtBranch(IVxElement* Owner, TVirtNode* Node1, TVirtNode* Node2);
// The branch leaves the lists of both ends; the record stays as it is.
void UnlinkVirtBranch(TVirtBranch* Branch);

inline bool HasFlag(uint32_t Flags, uint32_t Mask) { return (Flags & Mask) != 0; }
inline void SetFlag(uint32_t& Flags, uint32_t Mask) { Flags |= Mask; }
// ORs every non-negative value into Flags.
void SetFlags(uint32_t& Flags, std::initializer_list<int32_t> Values);
// True when every value shares at least one bit with Flags; true for an empty list.
bool HasAllFlags(uint32_t Flags, std::initializer_list<int32_t> Values);

} // namespace varnex
