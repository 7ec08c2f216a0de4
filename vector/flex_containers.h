#pragma once

// The fixed skeleton of a document: the schemes root ("Document") with its
// scheme pages, and the layers container ("Layers") with its layers.

#include "vector/flex_control.h"
#include "vector/graphic_props.h"

namespace varnex {

class TFlexLayer : public TFlexServiceControl {
    VARNEX_FLEX_CONTROL(TFlexLayer, TFlexServiceControl)
public:
    TBoolProp* MoveableProp = nullptr;
    TBoolProp* ResizableProp = nullptr;
    TBoolProp* ReadOnlyProp = nullptr;

    bool GetMoveable() const { return MoveableProp->GetValue(); }
    void SetMoveable(bool value) { MoveableProp->SetValue(value); }
    bool GetResizable() const { return ResizableProp->GetValue(); }
    void SetResizable(bool value) { ResizableProp->SetValue(value); }
    bool GetReadOnly() const { return ReadOnlyProp->GetValue(); }
    void SetReadOnly(bool value) { ReadOnlyProp->SetValue(value); }

    void PropBeforeChanged(TPropList* props, TCustomProp* prop) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void Invalidate() override;

protected:
    using TFlexServiceControl::TFlexServiceControl;
    void CreateProperties() override;
    void InitControl() override;
    void NotifyDestroying() override;

private:
    QString FPrevName;
};

class TFlexLayers : public TFlexServiceControl {
    VARNEX_FLEX_CONTROL(TFlexLayers, TFlexServiceControl)
public:
    TFlexLayer* NewLayer();
    TFlexLayer* GetLayer(int index) const;
    TFlexLayer* FindLayer(const QString& name) const;

    int AddChild(TFlexControl* control) override;
    void DeleteChild(int index) override;
    void ChangeChildOrder(int curIndex, int newIndex) override;

protected:
    using TFlexServiceControl::TFlexServiceControl;
    void InitControl() override;
};

class TFlexCustomScheme : public TFlexServiceControl {
    VARNEX_FLEX_CONTROL(TFlexCustomScheme, TFlexServiceControl)
public:
    TBoolProp* DefaultProp = nullptr;
    bool GetDefault() const { return DefaultProp->GetValue(); }
    void SetDefault(bool value) { DefaultProp->SetValue(value); }

    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    TFlexControl* FindControlAtPoint(int32_t x, int32_t y) override;
    void PaintAll(TCanvas& canvas, int32_t paintX, int32_t paintY, const TPaintContext& context) override;
    // The client rect that painting the scheme at (paintX, paintY) covers
    // with an opaque background before anything else of it: what lay under
    // it there never shows. Empty when there is no such background.
    virtual TRect OpaqueBackgroundRect(int32_t paintX, int32_t paintY, const TPaintContext& context);

    // Paint order: per layer of the panel the first and last child on it, per
    // child the next and previous on its layer (children on no known layer are
    // left out).
    struct TPaintOrder {
        struct TLayerEntry {
            int First = -1;
            int Last = -1;
        };
        struct TControlEntry {
            int Next = -1;
            int Prev = -1;
            TFlexControl* Control = nullptr;
        };
        std::vector<TLayerEntry> LayerRef;
        std::vector<TControlEntry> ControlRef;
    };
    void BuildPaintOrder(TPaintOrder& order);

    // Set once an object's Reference pointed at this scheme (never cleared):
    // a scheme that was never referenced has no references to clear when it goes.
    void NoteReferenced() { FReferenced = true; }

protected:
    using TFlexServiceControl::TFlexServiceControl;
    void CreateProperties() override;
    void InitControl() override;
    void NotifyDestroying() override;
    // Whether PaintAll paints the scheme's own look (its Paint), and where.
    bool PaintsOwnBackground(const TPaintContext& context) const;
    TRect BackgroundClientRect(int32_t paintX, int32_t paintY) const;

private:
    bool FReferenced = false;
    // The children PaintAll is painting (empty between paints).
    std::vector<TFlexControl*> FPaintList;
    bool FPaintListBusy = false;
};

class TFlexScheme : public TFlexCustomScheme {
    VARNEX_FLEX_CONTROL(TFlexScheme, TFlexCustomScheme)
public:
    TBrushProp* BrushProp = nullptr;
    TPictureProp* PictureProp = nullptr;
    TBackgroundOptionsProp* BackgroundProp = nullptr;

    // The page background: brush and picture by the background options.
    // OpaqueBackgroundRect tells what it covers: the two change together.
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;
    TRect OpaqueBackgroundRect(int32_t paintX, int32_t paintY, const TPaintContext& context) override;
    // A background stretched over the window repaints the whole window.
    void GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect) override;
    void PropBeforeChanged(TPropList* props, TCustomProp* prop) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;

protected:
    using TFlexCustomScheme::TFlexCustomScheme;
    void CreateProperties() override;
    void InitControl() override;

private:
    QString FPrevName;
};

class TFlexSchemes : public TFlexServiceControl {
    VARNEX_FLEX_CONTROL(TFlexSchemes, TFlexServiceControl)
public:
    TIntProp* VersionProp = nullptr;
    TIntProp* ConnectorsMinGapProp = nullptr;
    TBoolProp* ConnectorLinkToPointProp = nullptr;

    TFlexCustomScheme* GetScheme(int index) const;
    // The document's settings back at what a new document has (a document
    // stores them only when they differ).
    void ResetDocumentSettings();

    int AddChild(TFlexControl* control) override;
    void DeleteChild(int index) override;
    void ChangeChildOrder(int curIndex, int newIndex) override;
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;

protected:
    using TFlexServiceControl::TFlexServiceControl;
    void CreateProperties() override;
    void InitControl() override;
};

} // namespace varnex

namespace varnex {
// Registers the document object classes and their history actions (idempotent).
void RegisterFlexDocumentClasses();
} // namespace varnex
