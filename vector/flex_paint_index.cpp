/*
 * Answers which of a scheme's children a paint clip or a hit point may touch. For each scheme it
 * keeps the children in paint order, their rects, and a grid of buckets holding their positions.
 * Prepare builds a scheme's index on first use and rebuilds it when the tree-change count or the
 * owner's stamp differs from the build; otherwise it only re-takes the rects of objects that
 * ControlChanged marked. StructureChanged drops every index. Query gathers entries from the
 * covered buckets plus the large list and sorts them back into paint order; when Prepare declines,
 * callers use PlainOrder.
 */
#include "vector/flex_paint_index.h"

#include "vector/flex_containers.h"
#include "vector/flex_control.h"
#include "vector/flex_control_owner.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace varnex {

namespace {

// What a refresh rect may depend on besides the object itself.
struct TIndexStamp {
    int32_t Scale = 0;
    bool DesignMode = false;
    bool NoTextWidening = false;
    // Prepare compares a build's stamp with the owner's current one in one test, and any
    // difference rebuilds, since each field can change refresh rects.
    friend bool operator==(const TIndexStamp&, const TIndexStamp&) = default;
};

TIndexStamp StampOf(const TFlexControlOwner& owner)
{
    return {owner.Scale(), owner.DesignMode, owner.NoTextRefreshWidening};
}

// Rounds toward negative infinity where / truncates toward zero: FloorDiv(-7, 2) has q = -3,
// remainder -1 and differing signs, so it gives -4, which puts negative coordinates in the bucket
// to their left.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Closed intervals: rects sharing only an edge or a corner still meet, which keeps the answer a
// superset.
bool Meets(const TRect& a, const TRect& b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// The child's refresh rect and document rect together, relative to its scheme,
// with Left <= Right and Top <= Bottom.
TRect ChildRect(TFlexControl* child)
{
    const int32_t left = child->GetLeft();
    const int32_t top = child->GetTop();
    TRect r;
    child->GetRefreshRect(left, top, r);
    // The far sides are summed in 64 bits and clamped, so an object near the end of the range
    // cannot overflow; the min and max over all four values also normalize a refresh rect with
    // swapped sides.
    const int64_t right = int64_t(left) + child->GetWidth();
    const int64_t bottom = int64_t(top) + child->GetHeight();
    return {std::min({r.Left, r.Right, left, Clamp32(right)}), std::min({r.Top, r.Bottom, top, Clamp32(bottom)}),
        std::max({r.Left, r.Right, left, Clamp32(right)}), std::max({r.Top, r.Bottom, top, Clamp32(bottom)})};
}

// The client rect (grown by pad pixels) in document units, at scale and origin.
TRect ClientToDocRect(const TRect& client, int32_t pad, int32_t scale, TPoint origin)
{
    // Pixels times 100000 over the scale give document units (at scale 100 one pixel is 1000), and
    // a scale below 1 counts as 1. Left and top round down and right and bottom round up, so the
    // rect never shrinks: client left 10, pad 2, origin 0 at scale 100 gives 8000.
    const int64_t s = std::max(1, scale);
    return {Clamp32(FloorDiv((int64_t(client.Left) - pad + origin.X) * 100000, s)),
        Clamp32(FloorDiv((int64_t(client.Top) - pad + origin.Y) * 100000, s)),
        Clamp32(CeilDiv((int64_t(client.Right) + pad + origin.X) * 100000, s)),
        Clamp32(CeilDiv((int64_t(client.Bottom) + pad + origin.Y) * 100000, s))};
}

// An object over more buckets than this is kept in the list of large ones.
constexpr int64_t MaxCellsPerObject = 64;
// Marked objects beyond this share of a scheme rebuild it instead.
constexpr size_t DirtyRebuildDivisor = 8;

} // namespace

// Entries, the buckets and Large all refer to objects by their position in paint order, so sorting
// positions restores that order.
struct TFlexPaintIndex::TSchemeIndex {
    struct TEntry {
        TFlexControl* Control = nullptr;
        TRect Rect;
        bool Large = false;
        bool Always = false;                  // painted whatever the clip
        int X0 = 0, Y0 = 0, X1 = -1, Y1 = -1; // buckets it is in
    };
    bool Valid = false;
    TIndexStamp Stamp;
    // What the index was built from.
    uint64_t TreeChanges = 0;
    // A snapshot of the children at build time, with the layer and AlwaysPaint each had, which
    // ApplyDirty compares against.
    std::vector<TFlexControl*> Children;
    std::vector<const TFlexLayer*> ChildLayers;
    std::vector<bool> ChildAlways;
    std::unordered_map<const TFlexControl*, int> ChildIndex;
    // Per child: its place in the paint order (-1: on no known layer, not painted).
    std::vector<int> PaintPos;
    // In paint order.
    std::vector<TEntry> Entries;
    std::vector<int> Large;
    // The buckets: a grid over the rects' bounds at build time; rects outside
    // it go into the edge buckets.
    int CellsX = 1, CellsY = 1;
    int64_t GridX = 0, GridY = 0, CellW = 1, CellH = 1;
    std::vector<std::vector<int>> Cells;
    std::vector<TFlexControl*> Dirty;
    // Per entry, the QueryId of the last query that looked at it, so an entry in several buckets
    // is taken once without clearing a set per query.
    std::vector<uint32_t> Seen;
    uint32_t QueryId = 0;

    // Coordinates outside the grid clamp into the edge buckets, so a rect grown since the build
    // still lands in one.
    int CellX(int64_t x) const { return int(std::clamp<int64_t>(FloorDiv(x - GridX, CellW), 0, CellsX - 1)); }
    int CellY(int64_t y) const { return int(std::clamp<int64_t>(FloorDiv(y - GridY, CellH), 0, CellsY - 1)); }

    // Stores the bucket span that Remove later walks, so an entry's rect must not change between
    // its Insert and its Remove. An entry over more than 64 buckets (9 by 8 = 72, say), or painted
    // whatever the clip, goes to Large, which every query reads whole.
    void Insert(int pos)
    {
        TEntry& e = Entries[size_t(pos)];
        e.X0 = CellX(e.Rect.Left);
        e.X1 = CellX(e.Rect.Right);
        e.Y0 = CellY(e.Rect.Top);
        e.Y1 = CellY(e.Rect.Bottom);
        e.Large = e.Always || int64_t(e.X1 - e.X0 + 1) * (e.Y1 - e.Y0 + 1) > MaxCellsPerObject;
        if (e.Large) {
            Large.push_back(pos);
            return;
        }
        for (int y = e.Y0; y <= e.Y1; ++y)
            for (int x = e.X0; x <= e.X1; ++x)
                Cells[size_t(y) * size_t(CellsX) + size_t(x)].push_back(pos);
    }

    void Remove(int pos)
    {
        const TEntry& e = Entries[size_t(pos)];
        auto drop = [pos](std::vector<int>& list) {
            const auto it = std::find(list.begin(), list.end(), pos);
            if (it != list.end())
                list.erase(it);
        };
        if (e.Large) {
            drop(Large);
            return;
        }
        for (int y = e.Y0; y <= e.Y1; ++y)
            for (int x = e.X0; x <= e.X1; ++x)
                drop(Cells[size_t(y) * size_t(CellsX) + size_t(x)]);
    }
};

TFlexPaintIndex::TFlexPaintIndex(TFlexControlOwner* owner) : FOwner(owner) {}

TFlexPaintIndex::~TFlexPaintIndex() = default;

void TFlexPaintIndex::SetEnabled(bool value) { FEnabled = value; }

void TFlexPaintIndex::StructureChanged() { FSchemes.clear(); }

void TFlexPaintIndex::ControlChanged(TFlexControl* control)
{
    // With no index built there is nothing to keep up; an object under no scheme, or under a
    // scheme without a valid index, is ignored.
    if (FSchemes.empty() || !control)
        return;
    // The top-level object: the one whose parent is a scheme.
    TFlexControl* top = control;
    while (top->Parent() && !dynamic_cast<TFlexCustomScheme*>(top->Parent()))
        top = top->Parent();
    auto* scheme = dynamic_cast<TFlexCustomScheme*>(top->Parent());
    if (!scheme)
        return;
    const auto it = FSchemes.find(scheme);
    if (it == FSchemes.end() || !it->second->Valid)
        return;
    TSchemeIndex& index = *it->second;
    // Only a repeat of the last mark is filtered; other repeats stay, and ApplyDirty finds their
    // rect unchanged.
    if (!index.Dirty.empty() && index.Dirty.back() == top)
        return;
    // Past an eighth of the entries plus 16, a rebuild beats the updates: with 800 entries, a mark
    // arriving when 117 are queued drops the index.
    if (index.Dirty.size() > index.Entries.size() / DirtyRebuildDivisor + 16) {
        index.Valid = false;
        index.Dirty.clear();
        return;
    }
    index.Dirty.push_back(top);
}

void TFlexPaintIndex::PlainOrder(TFlexCustomScheme* scheme, std::vector<TFlexControl*>& out)
{
    TFlexCustomScheme::TPaintOrder order;
    scheme->BuildPaintOrder(order);
    for (const auto& layer : order.LayerRef)
        for (int i = layer.First; i >= 0; i = order.ControlRef[size_t(i)].Next)
            out.push_back(order.ControlRef[size_t(i)].Control);
}

void TFlexPaintIndex::Build(TSchemeIndex& index, TFlexCustomScheme* scheme)
{
    // A fresh value discards the marks, buckets and Seen stamps of any earlier build.
    index = TSchemeIndex{};
    index.Stamp = StampOf(*FOwner);
    index.TreeChanges = TFlexControl::TreeChanges();
    index.Children = scheme->Children();
    const size_t n = index.Children.size();
    index.ChildLayers.resize(n);
    index.ChildAlways.resize(n);
    index.PaintPos.assign(n, -1);
    index.ChildIndex.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        TFlexControl* child = index.Children[i];
        index.ChildLayers[i] = child->Layer();
        index.ChildAlways[i] = child->AlwaysPaint;
        index.ChildIndex.emplace(child, int(i));
    }
    // Paint order: layers from the first, each with its children in child order.
    TFlexCustomScheme::TPaintOrder order;
    scheme->BuildPaintOrder(order);
    for (const auto& layer : order.LayerRef)
        for (int i = layer.First; i >= 0; i = order.ControlRef[size_t(i)].Next) {
            // PaintPos is filled by ControlRef index but ApplyDirty reads it by index in Children,
            // so the two orders are taken to be the same.
            index.PaintPos[size_t(i)] = int(index.Entries.size());
            TSchemeIndex::TEntry entry;
            entry.Control = order.ControlRef[size_t(i)].Control;
            entry.Rect = ChildRect(entry.Control);
            entry.Always = entry.Control->AlwaysPaint;
            index.Entries.push_back(entry);
        }
    // A grid of about two objects a bucket over the bounds of the small ones.
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (const auto& e : index.Entries) {
        if (e.Always)
            continue;
        left = std::min<int64_t>(left, e.Rect.Left);
        top = std::min<int64_t>(top, e.Rect.Top);
        right = std::max<int64_t>(right, e.Rect.Right);
        bottom = std::max<int64_t>(bottom, e.Rect.Bottom);
    }
    // About two entries per bucket: 200 entries over bounds of 10000 by 5000 give cells = 100 and
    // side ≈ 707, so 15 by 8 buckets of 667 by 625 units. Each axis is capped at 256; with no
    // small objects this is skipped and one bucket remains.
    if (left <= right && top <= bottom) {
        const double w = double(right - left) + 1, h = double(bottom - top) + 1;
        const double cells = std::clamp(double(index.Entries.size()) / 2, 1.0, 65536.0);
        const double side = std::sqrt(w * h / cells);
        index.CellsX = int(std::clamp(std::ceil(w / side), 1.0, 256.0));
        index.CellsY = int(std::clamp(std::ceil(h / side), 1.0, 256.0));
        index.GridX = left;
        index.GridY = top;
        index.CellW = std::max<int64_t>(1, CeilDiv(right - left + 1, index.CellsX));
        index.CellH = std::max<int64_t>(1, CeilDiv(bottom - top + 1, index.CellsY));
    }
    index.Cells.assign(size_t(index.CellsX) * size_t(index.CellsY), {});
    for (int pos = 0; pos < int(index.Entries.size()); ++pos)
        index.Insert(pos);
    // The stamps start at 0, and the first query's QueryId of 1 matches none of them.
    index.Seen.assign(index.Entries.size(), 0);
    index.Valid = true;
}

void TFlexPaintIndex::ApplyDirty(TSchemeIndex& index)
{
    std::vector<TFlexControl*> dirty;
    // Swapping the list out first leaves it empty even when a layer change returns early.
    dirty.swap(index.Dirty);
    for (const TFlexControl* d : dirty) {
        const auto it = index.ChildIndex.find(d);
        if (it == index.ChildIndex.end())
            continue;
        // The tree has not changed since the build: the pointer is a live child.
        const size_t i = size_t(it->second);
        TFlexControl* child = index.Children[i];
        // A new layer or AlwaysPaint value changes the paint order or the Large split, which only
        // a rebuild can redo; Prepare then builds.
        if (child->Layer() != index.ChildLayers[i] || child->AlwaysPaint != index.ChildAlways[i]) {
            index.Valid = false;
            return;
        }
        const int pos = index.PaintPos[i];
        if (pos < 0)
            continue;
        const TRect rect = ChildRect(child);
        if (rect == index.Entries[size_t(pos)].Rect)
            continue;
        index.Remove(pos);
        index.Entries[size_t(pos)].Rect = rect;
        index.Insert(pos);
    }
}

TFlexPaintIndex::TSchemeIndex* TFlexPaintIndex::Prepare(TFlexCustomScheme* scheme)
{
    // Null sends the caller to the plain walk.
    if (!FEnabled || !scheme || !FOwner->Layers() || scheme->Owner() != FOwner)
        return nullptr;
    auto& slot = FSchemes[scheme];
    if (!slot)
        slot = std::make_unique<TSchemeIndex>();
    TSchemeIndex& index = *slot;
    // A changed tree count means the cached pointers may be stale, so marks are not applied and
    // the index is built afresh; ApplyDirty may also clear Valid, which the second test catches.
    const bool same =
        index.Valid && index.TreeChanges == TFlexControl::TreeChanges() && index.Stamp == StampOf(*FOwner);
    if (same)
        ApplyDirty(index);
    if (!same || !index.Valid)
        Build(index, scheme);
    return &index;
}

void TFlexPaintIndex::Query(TSchemeIndex& index, const TRect& docRect, std::vector<TFlexControl*>& out)
{
    std::vector<int> found;
    auto take = [&](int pos) {
        if (index.Seen[size_t(pos)] == index.QueryId)
            return;
        index.Seen[size_t(pos)] = index.QueryId;
        const auto& e = index.Entries[size_t(pos)];
        if (e.Always || Meets(e.Rect, docRect))
            found.push_back(pos);
    };
    const int x0 = index.CellX(docRect.Left), x1 = index.CellX(docRect.Right);
    const int y0 = index.CellY(docRect.Top), y1 = index.CellY(docRect.Bottom);
    // Covering more than half the buckets takes the linear pass: with 15 by 8 = 120 buckets, a
    // query over 8 by 8 gives 128 > 120. Entries are already in paint order there, so no sort is
    // needed.
    if (int64_t(x1 - x0 + 1) * (y1 - y0 + 1) * 2 > int64_t(index.CellsX) * index.CellsY) {
        // Most of the buckets: a pass over all objects in order is cheaper.
        const size_t before = out.size();
        for (const auto& e : index.Entries)
            if (e.Always || Meets(e.Rect, docRect))
                out.push_back(e.Control);
        FLastVisited = int(out.size() - before);
        return;
    }
    // On wraparound all stamps are cleared and 0 is skipped, so no stale stamp can match.
    if (++index.QueryId == 0) {
        std::fill(index.Seen.begin(), index.Seen.end(), 0);
        index.QueryId = 1;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            for (int pos : index.Cells[size_t(y) * size_t(index.CellsX) + size_t(x)])
                take(pos);
    for (int pos : index.Large)
        take(pos);
    std::sort(found.begin(), found.end());
    out.reserve(out.size() + found.size());
    for (int pos : found)
        out.push_back(index.Entries[size_t(pos)].Control);
    FLastVisited = int(found.size());
}

void TFlexPaintIndex::ChildrenToPaint(
    TFlexCustomScheme* scheme, int32_t paintX, int32_t paintY, const TRect& clip, std::vector<TFlexControl*>& out)
{
    TSchemeIndex* index = Prepare(scheme);
    if (!index) {
        PlainOrder(scheme, out);
        FLastVisited = int(out.size());
        return;
    }
    // Two pixels more than the clip cover the rounding of the objects' own test.
    const TRect doc = OffsetRect(ClientToDocRect(clip, 2, FOwner->Scale(), FOwner->Origin()), -paintX, -paintY);
    // The query rect is shifted by the paint position so it is relative to the scheme, as the
    // entries' rects are.
    Query(*index, doc, out);
}

void TFlexPaintIndex::ChildrenToHit(TFlexCustomScheme* scheme, int32_t x, int32_t y, std::vector<TFlexControl*>& out)
{
    TSchemeIndex* index = Prepare(scheme);
    if (!index) {
        PlainOrder(scheme, out);
        FLastVisited = int(out.size());
        return;
    }
    // The point grows by HitMargin plus two pixels each way and is made relative to the scheme's
    // document top-left.
    const TPoint at = scheme->GetDocRect().TopLeft();
    const TRect doc =
        OffsetRect(ClientToDocRect({x, y, x, y}, HitMargin + 2, FOwner->Scale(), FOwner->Origin()), -at.X, -at.Y);
    Query(*index, doc, out);
}

} // namespace varnex
