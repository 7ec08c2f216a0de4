/*
 * Builds and runs the document-properties dialog, whose three pages, picked from a list, edit the
 * sheet size and title-block template, the document's description, and its background picture. The
 * constructor reads the panel's state into the pages and clones the background picture into
 * FPicture, which the preview widget holds by reference and repaints from. Loading or clearing a
 * picture only replaces FPicture and sets FBackgroundChanged. Nothing reaches the document until
 * OK, when Apply writes sheet, description, background and frame in that order with history
 * recording off, and sets Modified if anything differed.
 */
#include "app/forms/document_property_form.h"

#include "app/common/dialog_buttons.h"
#include "app/common/document_panel.h"
#include "app/printing/frame_layer.h"
#include "app/common/options_file.h"
#include "app/forms/property_forms.h"
#include "app/forms/sheet_width_frame.h"
#include "app/common/dialogs.h"
#include "app/common/shell_dialogs.h"
#include "platform/exceptions.h"
#include "platform/graphic.h"
#include "platform/picture_stream.h"
#include "platform/qt_canvas.h"
#include "platform/user_feedback.h"
#include "scheme/program_paths.h"
#include "scheme/vx_option.h"
#include "scheme/vx_primitives.h"
#include "scheme/vx_units.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"
#include "vector/history.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace varnex {

namespace {

// Null when the panel is null, has no layer container, or has no layer at that index; with two
// layers, index 2 gives null. Callers test the result before using the layer.
TFlexLayer* LayerAt(TFlexPanel* panel, int index)
{
    TFlexLayers* layers = panel ? panel->Layers() : nullptr;
    return layers && index < layers->GetChildCount() ? layers->GetLayer(index) : nullptr;
}

// The picture of the background page, fitted into the widget.
class TBackgroundPreview : public QWidget {
public:
    // Holds a reference to the dialog's unique_ptr, not to the graphic, so a picture loaded or
    // cleared later is what the next paint shows.
    TBackgroundPreview(const std::unique_ptr<TGraphic>& picture, QWidget* parent) : QWidget(parent), FPicture(picture)
    {
        setMinimumSize(200, 150);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Drawn off-screen first: the picture goes through a TQtCanvas onto an image filled with
        // the base colour, and the image is then copied to the widget in one call.
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(palette().color(QPalette::Base));
        if (FPicture && !FPicture->Empty()) {
            // PreviewRect is told whether the picture is a bitmap, and is given the widget size
            // and the picture's own size.
            const bool bitmap = qstrcmp(FPicture->ClassName(), "TBitmap") == 0;
            const QRect at =
                TPicturePropForm::PreviewRect(image.size(), QSize(FPicture->Width(), FPicture->Height()), bitmap);
            if (!at.isEmpty()) {
                TQtCanvas canvas(&image);
                // TRect takes right and bottom edges, so a rectangle at 10,20 sized 100x50 becomes
                // TRect(10, 20, 110, 70).
                FPicture->Draw(canvas, TRect(at.left(), at.top(), at.left() + at.width(), at.top() + at.height()));
            }
        }
        QPainter painter(this);
        painter.drawImage(0, 0, image);
        painter.setPen(palette().color(QPalette::Mid));
        // Shrunk by one pixel on the right and bottom so that all four sides of the border fall
        // inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const std::unique_ptr<TGraphic>& FPicture;
};

} // namespace

// Empty when there is no panel or no root scheme; SetDocumentDescription ignores the same cases,
// so the dialog also works with a null panel.
QString DocumentDescription(TFlexPanel* panel)
{
    return panel && panel->Schemes() ? panel->Schemes()->GetHint() : QString();
}

void SetDocumentDescription(TFlexPanel* panel, const QString& text)
{
    if (panel && panel->Schemes())
        panel->Schemes()->SetHint(text);
}

// The pages are added in the order of the list rows, because the row index is used directly as the
// stacked widget's page index.
TfmProperty::TfmProperty(TFlexPanel* panel, QWidget* parent) : QDialog(parent), FPanel(panel)
{
    setObjectName(QStringLiteral("TfmProperty"));
    setWindowTitle(QStringLiteral("Свойства документа"));
    lstProperty = new QListWidget(this);
    lstProperty->addItems({QStringLiteral("Документ"), QStringLiteral("Описание"), QStringLiteral("Рисунок фона")});
    lstProperty->setFixedWidth(130);
    pgcProperty = new QStackedWidget(this);

    // "Документ"
    auto* docPage = new QWidget(pgcProperty);
    auto* docLayout = new QVBoxLayout(docPage);
    frSheetWidth1 = new TfrSheetWidth(docPage);
    chkApplyToNew = new QCheckBox(QStringLiteral("Применять к новым документам"), docPage);
    docLayout->addWidget(frSheetWidth1);
    docLayout->addWidget(chkApplyToNew);
    docLayout->addStretch();
    pgcProperty->addWidget(docPage);

    // "Описание"
    memDescription = new QPlainTextEdit(pgcProperty);
    pgcProperty->addWidget(memDescription);

    // "Рисунок фона"
    auto* backPage = new QWidget(pgcProperty);
    auto* backLayout = new QHBoxLayout(backPage);
    // Given the FPicture member itself, still empty here, so the clone taken further down reaches
    // the preview without another call.
    imgBackground = new TBackgroundPreview(FPicture, backPage);
    backLayout->addWidget(imgBackground, 1);
    auto* side = new QVBoxLayout;
    auto* load = new QPushButton(QStringLiteral("Загрузить..."), backPage);
    auto* clear = new QPushButton(QStringLiteral("Очистить"), backPage);
    txtTransparency = new QSpinBox(backPage);
    txtTransparency->setRange(0, 100);
    chkShowBackground = new QCheckBox(QStringLiteral("Отображать"), backPage);
    side->addWidget(load);
    side->addWidget(clear);
    side->addWidget(new QLabel(QStringLiteral("Прозрачность"), backPage));
    side->addWidget(txtTransparency);
    side->addWidget(chkShowBackground);
    side->addStretch();
    backLayout->addLayout(side);
    pgcProperty->addWidget(backPage);

    QPushButton *ok, *cancel, *help;
    QHBoxLayout* buttons = OkCancelHelpRow(this, ok, cancel, help);
    auto* top = new QHBoxLayout;
    top->addWidget(lstProperty);
    top->addWidget(pgcProperty, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(lstProperty, &QListWidget::currentRowChanged, pgcProperty, &QStackedWidget::setCurrentIndex);
    connect(load, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // RememberDialogFolder is called before the empty test, so it also sees the empty name
            // of a cancelled dialog; only a non-empty name is loaded.
            const QString name = Dialogs().GetOpenFileName(this, PictureFilter, DialogFolder(TFileKind::Pictures));
            RememberDialogFolder(TFileKind::Pictures, name);
            if (!name.isEmpty())
                LoadBackground(name);
        });
    });
    connect(clear, &QPushButton::clicked, this, [this] { ClearBackground(); });

    // The document as it is.
    TFlexLayer* frame = LayerAt(panel, FrameLayerIndex);
    TFlexLayer* back = LayerAt(panel, BackgroundLayerIndex);
    // With no panel the sheet falls back to the new-document size in AppOptions; panel sizes are
    // in flex units and are turned into millimetres for the frame.
    const int widthMm = panel ? FlexToMm(panel->DocWidth()) : AppOptions.SheetWidth;
    const int heightMm = panel ? FlexToMm(panel->DocHeight()) : AppOptions.SheetHeight;
    // The template shown is the one recorded as the frame layer's hint; no frame layer gives an
    // empty name.
    frSheetWidth1->Setup(RamkaList.ToStringList(), frame ? frame->GetHint() : QString(), widthMm, heightMm);
    memDescription->setPlainText(DocumentDescription(panel));
    // Only a non-empty picture is cloned, so FPicture stays null for a background without one,
    // while its transparency is still read. Working on a clone lets the page change the picture
    // without touching the document before OK.
    if (TFlexBackgroundNoLink* background = FindBackground(panel, back)) {
        if (const TGraphic* graphic = background->PictureProp->Graphic(); graphic && !graphic->Empty())
            FPicture = graphic->Clone();
        txtTransparency->setValue(background->GetTransparency());
    }
    chkShowBackground->setChecked(back && back->GetVisible());
    lstProperty->setCurrentRow(0);
    resize(560, 360);
}

TfmProperty::~TfmProperty() = default;

// FPicture is assigned only when LoadPictureFile returns, so a load that raises keeps the previous
// picture and leaves FBackgroundChanged as it was.
void TfmProperty::LoadBackground(const QString& fileName)
{
    FPicture = LoadPictureFile(fileName);
    FBackgroundChanged = true;
    imgBackground->update();
}

void TfmProperty::ClearBackground()
{
    // A null picture with FBackgroundChanged set makes Apply pass null to ApplyBackground.
    FPicture.reset();
    FBackgroundChanged = true;
    imgBackground->update();
}

void TfmProperty::accept()
{
    // done is set only after Apply returns, so the dialog closes only when Apply completed;
    // otherwise it stays open with the entered values.
    bool done = false;
    RunGuarded([&] {
        Apply();
        done = true;
    });
    if (done)
        QDialog::accept();
}

void TfmProperty::Apply()
{
    // With no panel, OK only closes: nothing is written, not even the new-document options of step
    // 5.
    if (!FPanel)
        return;
    THistory* history = FPanel->History();
    history->DisableRecording();
    // The destructor of this local re-enables recording on every way out of Apply, including a
    // raised error.
    struct TEnable {
        THistory* History;
        ~TEnable() { History->EnableRecording(); }
    } enable{history};
    bool changed = false;

    // A template that cannot be read is told before anything changes: the
    // title block filled in on the drawing is not given away for nothing.
    TFlexLayer* frameLayer = LayerAt(FPanel, FrameLayerIndex);
    if (frameLayer && frSheetWidth1->RamkaName() != frameLayer->GetHint())
        CheckRamkaTemplate(RamkaFileName(FramesDir, frSheetWidth1->RamkaName()));

    // 1. The sheet.
    const int32_t width = MmToFlex(frSheetWidth1->SheetWidth());
    const int32_t height = MmToFlex(frSheetWidth1->SheetHeight());
    // Kept for step 4, which rebuilds the border when the template stays but the sheet size
    // changes.
    const bool sizeChanged = width != FPanel->DocWidth() || height != FPanel->DocHeight();
    if (sizeChanged) {
        FPanel->SetDocWidth(width);
        FPanel->SetDocHeight(height);
        changed = true;
    }
    // 2. The description.
    if (memDescription->toPlainText() != DocumentDescription(FPanel)) {
        SetDocumentDescription(FPanel, memDescription->toPlainText());
        changed = true;
    }
    // 3. The background.
    if (TFlexLayer* back = LayerAt(FPanel, BackgroundLayerIndex)) {
        TFlexBackgroundNoLink* background = FindBackground(FPanel, back);
        const bool show = chkShowBackground->isChecked();
        const int transparency = txtTransparency->value();
        // A loaded or cleared picture is applied whole, null when cleared. Otherwise only
        // visibility and transparency are set, and changed is worked out before the setters so
        // that it compares against the old values.
        if (FBackgroundChanged) {
            ApplyBackground(FPanel, back, background, transparency, show, true, FPicture.get());
            changed = true;
        } else {
            changed =
                changed || back->GetVisible() != show || (background && background->GetTransparency() != transparency);
            back->SetVisible(show);
            if (background)
                background->SetTransparency(transparency);
        }
    }
    // 4. The frame.
    if (TFlexLayer* frame = LayerAt(FPanel, FrameLayerIndex)) {
        const QString name = frSheetWidth1->RamkaName();
        const bool none = IsNoRamka(name);
        // For a different template, all frame controls go; unless none was picked, the border is
        // made and the template loaded. An empty file name or a failed load clears the hint, so
        // the frame records no template.
        if (name != frame->GetHint()) {
            DeleteFrameControls(FPanel, frame, true, nullptr, true);
            if (!none) {
                CreateSheetBorder(FPanel, frame);
                const QString fileName = RamkaFileName(FramesDir, name);
                if (fileName.isEmpty() || !LoadRamkaTemplate(FPanel, frame, fileName))
                    frame->SetHint(QString());
            } else {
                frame->SetHint(QString());
            }
            changed = true;
        } else if (sizeChanged && !none) {
            TFlexControl* titleBox = nullptr;
            DeleteFrameControls(FPanel, frame, false, &titleBox, true);
            CreateSheetBorder(FPanel, frame);
            MoveTitleBlock(FPanel, frame, titleBox);
        }
    }
    // 5. The sheet of new documents.
    if (chkApplyToNew->isChecked()) {
        AppOptions.SheetWidth = frSheetWidth1->SheetWidth();
        AppOptions.SheetHeight = frSheetWidth1->SheetHeight();
        AppOptions.SheetRamka = frSheetWidth1->RamkaName();
    }
    // Nothing of this is in the history: the document is marked modified
    // here, or closing it would not ask to save the new sheet.
    if (changed)
        FPanel->Modified = true;
}

// True only means that OK was pressed and Apply completed, not that the document changed.
bool ExecuteDocumentProperties(TFlexPanel* panel, QWidget* parent)
{
    TfmProperty dialog(panel, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace varnex
