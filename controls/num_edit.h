#pragma once

#include "controls/calculator.h"
#include "controls/combo_edit.h"

#include "platform/exceptions.h"

namespace varnex {

// A value outside the allowed range.
VARNEX_DECLARE_EXCEPTION(ERangeError, Exception);

// The clamping rule of the numeric edit. Equal limits mean no limit. With
// min < max the value is clamped into [min, max]. With min > max one limit is
// a bound only when the other is 0: max 0 raises values below min to min,
// min 0 lowers values above max to max; otherwise nothing is clamped.
double ClampNumber(double value, double minValue, double maxValue);

// An edit for one floating-point Value with optional limits. Without the focus
// it shows the value in DisplayFormat (",0.##" by default: "1 234.5"); with the
// focus it shows a plain editing text with at most DecimalPlaces decimals.
// Only keys that keep the text a valid number are taken (a refused key beeps),
// "," and "." both type the decimal separator.
class TCustomNumEdit : public TCustomComboEdit {
    Q_OBJECT
public:
    explicit TCustomNumEdit(QWidget* parent = nullptr);

    // The value: an edited text is taken into it (clamped) first. Never raises:
    // a text that is no number leaves the last value.
    double Value() const;
    void SetValue(double value);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double value);
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double value);
    uint32_t DecimalPlaces() const { return FDecimalPlaces; }
    void SetDecimalPlaces(uint32_t value);
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& value);
    bool ZeroEmpty() const { return FZeroEmpty; }
    void SetZeroEmpty(bool value);
    bool BeepOnError() const { return FBeepOnError; }
    void SetBeepOnError(bool value) { FBeepOnError = value; }
    bool CheckOnExit() const { return FCheckOnExit; }
    void SetCheckOnExit(bool value) { FCheckOnExit = value; }
    bool FormatOnEditing() const { return FFormatOnEditing; }
    void SetFormatOnEditing(bool value);
    void SetAlignment(Qt::Alignment value) override;

    // Sets the text as a number: converted, clamped and shown in the editing
    // format (a text that is no number keeps the value).
    void SetText(const QString& text);
    // The text painted without the focus.
    QString DisplayText() const { return FormatDisplayText(); }
    // Whether the editing text (not the display text) is shown.
    bool Editing() const { return FFocused; }

    // The value clamped; with raise, a value that had to change raises
    // ERangeError with RangeErrorMessage().
    double ClampValue(double value, bool raise) const;
    // "Value must be between 1.00 and 5.00", the limits with DecimalPlaces decimals.
    QString RangeErrorMessage() const;
    // Whether a text may stand in the edit: a number with no more than
    // DecimalPlaces decimals, not negative while the range is not.
    bool IsAcceptableText(const QString& text) const;

    void PopupDropDown(bool disableEdit) override;

protected:
    virtual void ReformatEditText();
    virtual QString GetDefaultDisplayFormat() const { return QStringLiteral(",0.##"); }
    // Whether the key, replacing the selection, leaves an acceptable text.
    virtual bool IsValidChar(QChar key) const;
    virtual QString FormatDisplayText() const;
    virtual void UpdatePopup() {}
    // A calculator key while the popup is shown; true when it was taken.
    virtual bool PopupCalcKey(QChar key) { return false; }

    QImage GetDefaultBitmap(int& numGlyphs) const override;
    void PopupChange() override { update(); }

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void HandleKey(QKeyEvent* event);
    void SetEditText(const QString& text);
    void TextEdited();
    void PasteChecked();
    void DoExit();
    void BeepIfAllowed() const;
    std::optional<double> TextValue() const;
    void UpdateEditAlignment();

    double FValue = 0;
    double FMinValue = 0;
    double FMaxValue = 0;
    uint32_t FDecimalPlaces = 2;
    QString FDisplayFormat;
    bool FZeroEmpty = true;
    bool FBeepOnError = true;
    bool FCheckOnExit = false;
    bool FFormatOnEditing = false;
    bool FFocused = false;
    bool FFormatting = false;
    bool FExiting = false;
    // The text the edit itself last wrote: while it stands, Value is FValue exactly.
    QString FFormattedText;
};

// A numeric edit whose button opens a pocket calculator below it.
class TRxCustomCalcEdit : public TCustomNumEdit {
    Q_OBJECT
public:
    explicit TRxCustomCalcEdit(QWidget* parent = nullptr);
    TPopupCalculator* Calculator() const { return FCalculator; }

protected:
    void UpdatePopup() override;
    bool PopupCalcKey(QChar key) override;
    bool AcceptPopup(const QString& value) override;
    void AcceptValue(const QString& value) override;
    void SetPopupValue(const QString& value) override;
    QString GetPopupValue() const override;

private:
    TPopupCalculator* FCalculator; // child
};

// The calculator edit as forms use it.
class TRxCalcEdit : public TRxCustomCalcEdit {
    Q_OBJECT
public:
    explicit TRxCalcEdit(QWidget* parent = nullptr) : TRxCustomCalcEdit(parent) {}
};

} // namespace varnex
