#pragma once

#include "KOVDialog.h"
#include "KOVNotification.h"

#include <string>

// A one-line text field for an integer (style IntegerStyle) or a real number (DecimalStyle).
// A decimal editor holds the exact float it was given and shows it rounded to its precision;
// what the user types is held as typed. Text that is not a number of the editor's kind is
// refused: the editor keeps its value and sends nothing.
class KOV_PLATFORM_API KOVDlgEditor : public KOVDialog {
public:
    static constexpr int IntegerStyle = 0x200000;
    static constexpr int DecimalStyle = 0x400000;

    KOVDlgEditor(KOVDialog* iParent, const KOVString& iName, int iStyle);

    bool IsDecimal() const { return _decimal; }

    void SetMaxCharacterWidth(int iCharacters) { _maxCharacters = iCharacters; }
    int GetMaxCharacterWidth() const { return _maxCharacters; }
    void SetVisibleTextWidth(int iCharacters) { _visibleCharacters = iCharacters; }
    int GetVisibleTextWidth() const { return _visibleCharacters; }
    // Digits shown after the decimal point; the mode is kept for a graphical backend.
    void SetPrecision(int iDigits, int iMode);
    int GetPrecision() const { return _precision; }
    int GetPrecisionMode() const { return _precisionMode; }

    // iNotify 1 sends the modify notification as if the user had typed the value, 0 is silent.
    void SetIntegerValue(int iValue, int iNotify);
    int GetIntegerValue() const;
    void SetFloatValue(float iValue, int iNotify);
    float GetFloatValue() const;
    const std::string& GetText() const { return _text; }

    KOVNotification* GetEditModifyNotification() { return &_modifyNotification; }

    // The user types iText and confirms it; false when it is refused.
    bool UserTypeText(const std::string& iText);

private:
    void Notify(int iNotify);
    std::string FormatFloat(float iValue) const;

    bool _decimal;
    int _maxCharacters = 0;
    int _visibleCharacters = 0;
    int _precision = 6;
    int _precisionMode = 0;
    int _intValue = 0;
    float _floatValue = 0.0f;
    std::string _text;
    KOVNotification _modifyNotification{"EditModify"};
};
