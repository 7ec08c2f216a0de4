#pragma once

// The panel's painting state, saved around a nested paint (an object of
// another panel painted inside this one, a picture of the document) and put
// back afterwards.

#include "platform/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace varnex {

class TFlexControl;
class TFlexPanel;

struct TFlexPaintState {
    bool First = false; // the list's own first record, reused rather than freed
    TFlexControl* Control = nullptr;
    TPoint Origin;
    int32_t Scale = 100;
    TRect PaintClipRect;
};

class TFlexPaintList {
public:
    explicit TFlexPaintList(TFlexPanel* panel);
    TFlexPaintList(const TFlexPaintList&) = delete;
    TFlexPaintList& operator=(const TFlexPaintList&) = delete;

    TFlexPanel* Panel() const { return FPanel; }
    // A record holding the panel's current painting state and control: the
    // first record when it is free, else a new one.
    TFlexPaintState* BeginPaintState(TFlexControl* control);
    // Puts the record's state back into the panel and gives the record up.
    // A record the list does not hold changes nothing.
    void EndPaintState(TFlexPaintState* state);
    int Count() const { return static_cast<int>(FList.size()); }
    bool FirstInUse() const { return FFirstInUse; }

private:
    TFlexPanel* FPanel;
    std::vector<std::unique_ptr<TFlexPaintState>> FList;
    bool FFirstInUse = false;
};

} // namespace varnex
