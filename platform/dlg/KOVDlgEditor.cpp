/*
 * Keeps a number and its displayed text together, as a float or an int depending on a style bit
 * read at construction. Program setters store the value and format the text from it; typed input
 * is parsed first and keeps its own spelling. Both paths report the change, and getters convert
 * when asked for the other type.
 */
#include "KOVDlgEditor.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Blank input comes back empty, which both parsers then reject.
std::string TrimSpaces(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// from_chars, unlike strtod, ignores the locale; it only lacks the leading '+'.
const char* SkipPlus(const std::string& s) {
    // A lone "+" is left in place so that parsing fails on it.
    return s.c_str() + (!s.empty() && s[0] == '+' && s.size() > 1 ? 1 : 0);
}

bool ParseInteger(const std::string& text, int& oValue) {
    const char* first = SkipPlus(text);
    const char* last = text.c_str() + text.size();
    // Without this check "+-5" would pass as -5 once its plus is skipped.
    if (first != text.c_str() && (*first == '-' || *first == '+'))
        return false;
    const auto result = std::from_chars(first, last, oValue);
    // Requiring the end of the text turns down "12a", where from_chars stops after 12 without an
    // error.
    return result.ec == std::errc() && result.ptr == last;
}

bool ParseDecimal(const std::string& text, float& oValue) {
    const char* first = SkipPlus(text);
    const char* last = text.c_str() + text.size();
    if (first != text.c_str() && (*first == '-' || *first == '+'))
        return false;
    double value = 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return false;
    // Parsed as double, 1e39 is finite yet beyond float.
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return false; // would show as infinity
    oValue = static_cast<float>(value);
    return true;
}

// Casting an out-of-range float to int is undefined, so the ends are clamped: 3e9 gives
// 2147483647, while 2.7 simply truncates to 2.
int SaturatedInt(float v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace

KOVDlgEditor::KOVDlgEditor(KOVDialog* iParent, const KOVString& iName, int iStyle)
    : KOVDialog(iParent, iName, iStyle), _decimal((iStyle & DecimalStyle) != 0) {
    _text = _decimal ? FormatFloat(0.0f) : std::string("0");
}

void KOVDlgEditor::SetPrecision(int iDigits, int iMode) {
    _precision = iDigits < 0 ? 0 : (iDigits > 9 ? 9 : iDigits);
    _precisionMode = iMode;
    // Only the text is rounded; _floatValue keeps its full value, so raising the precision later
    // brings digits back.
    if (_decimal)
        _text = FormatFloat(_floatValue);
}

void KOVDlgEditor::SetIntegerValue(int iValue, int iNotify) {
    if (_decimal) {
        _floatValue = static_cast<float>(iValue);
        _text = FormatFloat(_floatValue);
    } else {
        _intValue = iValue;
        _text = std::to_string(iValue);
    }
    Notify(iNotify);
}

int KOVDlgEditor::GetIntegerValue() const {
    return _decimal ? SaturatedInt(_floatValue) : _intValue;
}

void KOVDlgEditor::SetFloatValue(float iValue, int iNotify) {
    if (_decimal) {
        _floatValue = iValue;
        _text = FormatFloat(iValue);
    } else {
        _intValue = SaturatedInt(iValue);
        _text = std::to_string(_intValue);
    }
    Notify(iNotify);
}

float KOVDlgEditor::GetFloatValue() const {
    return _decimal ? _floatValue : static_cast<float>(_intValue);
}

// Rejected text returns false and leaves the value and the text as they were, with no
// notification.
bool KOVDlgEditor::UserTypeText(const std::string& iText) {
    const std::string text = TrimSpaces(iText);
    if (_decimal) {
        float value = 0.0f;
        if (!ParseDecimal(text, value))
            return false;
        _floatValue = value;
    } else {
        int value = 0;
        if (!ParseInteger(text, value))
            return false;
        _intValue = value;
    }
    _text = text;
    ReportChange("value");
    SendNotification(&_modifyNotification);
    return true;
}

void KOVDlgEditor::Notify(int iNotify) {
    ReportChange("value");
    if (iNotify)
        SendNotification(&_modifyNotification);
}

std::string KOVDlgEditor::FormatFloat(float iValue) const {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, iValue, std::chars_format::fixed, _precision);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    if (text.find('.') != std::string::npos) {
        // With three digits 2.500 becomes 2.5, and 3.000 becomes "3." and then 3. The test for a
        // point keeps 100 from shrinking to 1.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    // At two digits -0.001 prints as -0.00, stripped to -0.
    if (text == "-0")
        text = "0";
    return text;
}
