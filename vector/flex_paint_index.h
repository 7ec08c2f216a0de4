#pragma once

// Which objects of a scheme a paint or a hit test needs to visit. A document
// of thousands of objects is repainted in small pieces (one moved object
// invalidates two small rects) and hit-tested on every mouse move; walking
// every object each time costs as much as a full repaint. The index keeps,
// per scheme, the paint order (layers from the first to the last, then child
// order) and a uniform grid of buckets over the children's refresh rects, so a
// query visits only the objects whose rect may meet the clip.
//
// The answer is a superset: each object still makes its own exact test, so
// what is painted and what is hit are those of a walk over all objects.
// The index follows the panel's notifications: rect changes, invalidations and
// property changes mark one object for a fresh rect; creation, destruction,
// reordering, re-parenting and layer changes drop the index, which is rebuilt
// on the next query. Each query also compares the count of changes to the
// object tree (TFlexControl::TreeChanges: child lists and layers) with the one
// the index was built at, so a change that slips past the notifications
// cannot make it paint the wrong order or visit a freed object.

#include "platform/geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace varnex {

class TFlexControl;
class TFlexCustomScheme;
class TFlexControlOwner;

class TFlexPaintIndex {
public:
    // How far outside its refresh rect an object may still be hit (client
    // pixels): shapes grow their hit area by their pen and a few pixels.
    static constexpr int32_t HitMargin = 16;

    explicit TFlexPaintIndex(TFlexControlOwner* owner);
    ~TFlexPaintIndex();
    TFlexPaintIndex(const TFlexPaintIndex&) = delete;
    TFlexPaintIndex& operator=(const TFlexPaintIndex&) = delete;

    // Off: queries walk every child (the plain walk the index must match).
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);

    // The scheme's children in paint order, only those whose refresh rect
    // (the scheme painted at document position paintX, paintY) may meet clip
    // (client pixels at the panel's current scale and origin).
    void ChildrenToPaint(
        TFlexCustomScheme* scheme, int32_t paintX, int32_t paintY, const TRect& clip, std::vector<TFlexControl*>& out);
    // The scheme's children in paint order that may be hit at the client
    // point (x, y) at the panel's current scale and origin.
    void ChildrenToHit(TFlexCustomScheme* scheme, int32_t x, int32_t y, std::vector<TFlexControl*>& out);

    // Notifications from the panel.
    // The object's look or place changed: its top-level ancestor gets a fresh rect.
    void ControlChanged(TFlexControl* control);
    // Objects came, went or changed their order, parent or layer.
    void StructureChanged();

    // The scheme's children in paint order, all of them (the plain walk the index must match).
    static void PlainOrder(TFlexCustomScheme* scheme, std::vector<TFlexControl*>& out);

    // Objects the last query returned and how many the scheme has (for tests
    // and benchmarks).
    int LastVisited() const { return FLastVisited; }

private:
    struct TSchemeIndex;
    TSchemeIndex* Prepare(TFlexCustomScheme* scheme);
    void Build(TSchemeIndex& index, TFlexCustomScheme* scheme);
    void ApplyDirty(TSchemeIndex& index);
    void Query(TSchemeIndex& index, const TRect& docRect, std::vector<TFlexControl*>& out);

    TFlexControlOwner* FOwner;
    bool FEnabled = true;
    std::map<const TFlexCustomScheme*, std::unique_ptr<TSchemeIndex>> FSchemes;
    // Top-level objects whose rects are to be taken again (as keys only: one
    // may be gone by the time the list is read).
    std::vector<const TFlexControl*> FDirty;
    int FLastVisited = 0;
};

} // namespace varnex
