#pragma once

// Item libraries: files of reusable drawing fragments. Every open library is a
// scheme of one hidden panel; each of its children is an item, a container
// whose children are ordinary document objects. An item is used by placing a
// copy of its parts on a document panel at a point.
//
// Library file (text form of the document stream, CR LF line ends):
//   [flexbinary]              the rest in the binary form
//   library <Name>
//     <property lines of the library>
//     object <ItemName>: TFlexLibItem
//       ...
//     end
//   end

#include "vector/custom_prop.h"
#include "vector/flex_containers.h"
#include "vector/flex_control.h"

#include <QString>
#include <functional>
#include <memory>

namespace varnex {

class TFlexFiler;
class TFlexPanel;

// The anchor point of an item.
class TLibItemAnchorProp : public TCustomProp {
    VARNEX_CLASS(TLibItemAnchorProp, TCustomProp)
public:
    TLibItemAnchorProp();

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int32_t PosX() const { return FPosX; }
    void SetPosX(int32_t value);
    int32_t PosY() const { return FPosY; }
    void SetPosY(int32_t value);

    QString GetDisplayValue() override;
    const TPublishedProps* Published() const override;

private:
    bool FEnabled = false;
    int32_t FPosX = 0;
    int32_t FPosY = 0;
};

// One item of a library: its parts are its children. It has no position of its own.
class TFlexLibItem : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexLibItem, TFlexControl)
public:
    TLibItemAnchorProp* AnchorProp = nullptr;

protected:
    using TFlexControl::TFlexControl;
    void CreateProperties() override;
    void InitControl() override;
};

// One library: a scheme of the hidden library panel whose children are items.
class TFlexLibrary : public TFlexCustomScheme {
    VARNEX_FLEX_CONTROL(TFlexLibrary, TFlexCustomScheme)
public:
    const QString& LibFileName() const { return FLibFileName; }
    void SetLibFileName(const QString& value) { FLibFileName = value; }
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }

    // A new, empty item of this library.
    virtual TFlexLibItem* NewItem();
    // The item at the index (none out of range).
    TFlexLibItem* GetItem(int index) const;
    int GetItemCount() const { return GetChildCount(); }

    int AddChild(TFlexControl* control) override;
    void DeleteChild(int index) override;
    // The header line, the library's property lines and its items; the closing
    // "end" is required. A first line other than "library..." (after an
    // optional "flexbinary") raises "Data format error" before anything is read.
    void LoadFromFiler(TFlexFiler& filer) override;
    void SaveToFiler(TFlexFiler& filer, int indent) override;

protected:
    using TFlexCustomScheme::TFlexCustomScheme;
    void InitControl() override;

private:
    QString FLibFileName;
    bool FModified = false;
};

// All open libraries, as schemes of one hidden panel.
class TFlexLibraries {
public:
    TFlexLibraries();
    ~TFlexLibraries();
    TFlexLibraries(const TFlexLibraries&) = delete;
    TFlexLibraries& operator=(const TFlexLibraries&) = delete;

    TFlexPanel* Panel() const { return FPanel.get(); }
    int GetCount() const;
    TFlexLibrary* GetLibrary(int index) const;

    // A library of the class (TFlexLibrary when none). With a file name: the
    // file is loaded when it exists, else a new, empty library file is written
    // under that name at once. A library whose file cannot be loaded or
    // written is not kept; the error passes on. None when a handler of the
    // panel freed the library while it was made.
    TFlexLibrary* New(const QString& fileName = QString(), TFlexControlClass libClass = nullptr);
    void DoChange();
    // False (nothing done) for a library that is not one of this panel's.
    // A file that cannot be read, or does not hold a library, raises and
    // leaves the library as it was.
    bool LoadLibrary(TFlexLibrary* library);
    // As LoadLibrary, from the bytes of a library file.
    bool LoadLibraryFromBytes(TFlexLibrary* library, const QByteArray& bytes);
    // Written beside the file and put in its place when complete.
    bool SaveLibrary(TFlexLibrary* library);

    std::function<void(TFlexLibraries* Sender)> OnChange;

private:
    bool IsOwnLibrary(TFlexLibrary* library) const;
    std::unique_ptr<TFlexPanel> FPanel;
};

// The program's libraries (made on first use).
TFlexLibraries& FlexLibraries();

// Places a copy of the item's parts on the panel, at (x, y) in document units,
// in its active scheme and layer: they become separate objects at their
// offsets from that point, alone selected. Names taken already in the scheme
// are replaced by new unique ones. False, with the panel untouched, without
// an item, a panel with an active scheme and layer, or parts to place.
bool InsertLibItem(TFlexControl* item, TFlexPanel* panel, int32_t x, int32_t y);

// Registers the library object classes (idempotent).
void RegisterItemLibraryClasses();

} // namespace varnex
