#pragma once

// The picture file formats a whole document is imported from or exported to.
// Each format class registers the extensions it handles (with a description,
// a kind code of its own and import/export flags) in one registry; a format
// object made from the chosen extension's class does the work.

#include "platform/exceptions.h"
#include "platform/object.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace varnex {

class TFlexFileExtensions;
class TFlexFileFormat;
class TFlexPanel;
class TStream;
class TVariant;

// A failed import or export ("Import error: ...", "Export error: ...", "Unsupported format ...").
VARNEX_DECLARE_EXCEPTION(EFlexFileFormatError, Exception);

// A format class: its run-time class and how to make a format object of it.
struct TFlexFileFormatClassInfo {
    TClass Class;
    std::unique_ptr<TFlexFileFormat> (*New)(TObject* owner);
    const char* ClassName() const { return Class->ClassName; }
};
using TFlexFileFormatClass = const TFlexFileFormatClassInfo*;

template <class T>
TFlexFileFormatClass FileFormatClassOf()
{
    static const TFlexFileFormatClassInfo info{T::StaticClass(),
        [](TObject* owner) -> std::unique_ptr<TFlexFileFormat> { return std::make_unique<T>(owner); }};
    return &info;
}

enum TFlexFileSupport : uint8_t { skImport = 1, skExport = 2 };

// One registered extension.
struct TFlexFileExtension {
    TFlexFileFormatClass FormatClass = nullptr;
    QString Extension; // without the dot
    QString Description;
    uint8_t Flags = 0; // TFlexFileSupport bits
    int Kind = 0;      // chosen by the format

    bool CanImport() const { return (Flags & skImport) != 0; }
    bool CanExport() const { return (Flags & skExport) != 0; }
};

// The registry: owns its extensions.
class TFlexFileExtensions {
public:
    TFlexFileExtensions() = default;
    TFlexFileExtensions(const TFlexFileExtensions&) = delete;
    TFlexFileExtensions& operator=(const TFlexFileExtensions&) = delete;

    // Registers the extensions of a format class unless one of its extensions
    // is registered already.
    void RegisterFormat(TFlexFileFormatClass formatClass);
    // Adds the extension unless that very object is listed; its index.
    int AddExtension(std::unique_ptr<TFlexFileExtension> extension);

    int Count() const { return static_cast<int>(FItems.size()); }
    const TFlexFileExtension* Item(int index) const;
    // The first extension of that text (letter case ignored) that supports
    // the operation (skImport or skExport); none when there is none.
    const TFlexFileExtension* Find(const QString& extension, uint8_t support) const;

private:
    std::vector<std::unique_ptr<TFlexFileExtension>> FItems;
};

// The program's registry, made on first use with the metafile, standard and
// SVG formats registered in that order.
TFlexFileExtensions& FileFormatRegistry();

// The base of the formats.
class TFlexFileFormat : public TObject {
    VARNEX_CLASS(TFlexFileFormat, TObject)
public:
    explicit TFlexFileFormat(TObject* owner) : FOwner(owner) {}

    TObject* Owner() const { return FOwner; }
    uint8_t Flag() const { return FFlag; }
    TFlexFileExtensions* Registry() const { return FRegistry; }
    void SetRegistry(TFlexFileExtensions* registry) { FRegistry = registry; }

    virtual TFlexFileFormatClass FormatClass() const = 0;
    // Adds an extension of this format's class to the registry; its index.
    virtual int RegisterExtension(const QString& extension, const QString& description, int kind, uint8_t flags);
    virtual void RegisterSupportedExtensions() = 0;
    // A new format object of the same class.
    std::unique_ptr<TFlexFileFormat> Create(TObject* owner) const { return FormatClass()->New(owner); }
    // The base raises "Import error: Not implemented" / "Export error: Not implemented".
    virtual void ImportFromStream(
        TStream& stream, TFlexPanel& panel, const TVariant* reserved, const TFlexFileExtension& extension);
    virtual void ExportToStream(
        TStream& stream, TFlexPanel& panel, const TVariant* reserved, const TFlexFileExtension& extension);

private:
    TObject* FOwner;
    uint8_t FFlag = 1;
    TFlexFileExtensions* FRegistry = nullptr;
};

#define VARNEX_FLEX_FILE_FORMAT(Name, Parent)                                                                          \
    VARNEX_CLASS(Name, Parent)                                                                                         \
public:                                                                                                                \
    ::varnex::TFlexFileFormatClass FormatClass() const override { return ::varnex::FileFormatClassOf<Name>(); }        \
                                                                                                                       \
private:

// Bitmaps, icons and JPEG images: imported as one picture object, exported as
// a picture of the document at 100 %.
class TFlexStandardFormats : public TFlexFileFormat {
    VARNEX_FLEX_FILE_FORMAT(TFlexStandardFormats, TFlexFileFormat)
public:
    using TFlexFileFormat::TFlexFileFormat;
    void RegisterSupportedExtensions() override;
    void ImportFromStream(
        TStream& stream, TFlexPanel& panel, const TVariant* reserved, const TFlexFileExtension& extension) override;
    void ExportToStream(
        TStream& stream, TFlexPanel& panel, const TVariant* reserved, const TFlexFileExtension& extension) override;
};

// Imports and exports through the registry: the extension's format does the work.
void ImportDocument(TStream& stream, TFlexPanel& panel, const TFlexFileExtension& extension);
void ExportDocument(TStream& stream, TFlexPanel& panel, const TFlexFileExtension& extension);

// The document's active scheme painted at 100 % on white, as large as the
// page (document units / 1000); "Export error: ..." when no such picture can be made.
QImage PaintDocumentImage(TFlexPanel& panel);

// Helpers of the formats: "Import error: <reason>" and "Export error: <reason>".
[[noreturn]] void RaiseImportError(const QString& reason);
[[noreturn]] void RaiseExportError(const QString& reason);

} // namespace varnex
