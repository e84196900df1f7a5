#include "common/NumericText.h"

#include "common/Services.h"

#include <cfenv>
#include <cmath>

namespace olvo {

namespace {

bool IsCopyPasteCutUndo(int key) { return key == 3 || key == 22 || key == 24 || key == 26; }

} // namespace

namespace {

bool IsLetter(int k) { return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z'); }

QChar DecimalSeparator() { return DecimalCommaFlag() ? QLatin1Char(',') : QLatin1Char('.'); }

// "1:n" and "n:1" become "n".
void ReduceRatio(QString& text)
{
    if (text.startsWith(QLatin1String("1:"))) {
        text = text.mid(2);
    }
    const int ratio = text.indexOf(QLatin1String(":1"));
    if (ratio >= 0) {
        text.truncate(ratio);
    }
}

} // namespace

int FilterNumericKeyEx(QString& text, int caretPosition, int& keyAscii, bool decimalAllowed, bool numbersOnly,
                       bool minusAllowed, int selectionLength)
{
    const int k = keyAscii;
    // What the key is judged against: the text with the selection it replaces
    // taken out. "-12" typed over a selected "-6" must stay negative.
    QString kept = text;
    if (selectionLength > 0 && caretPosition >= 0) {
        kept.remove(caretPosition, selectionLength);
    }
    if (k == kKeyBackspace || IsCopyPasteCutUndo(k) || (k >= '0' && k <= '9')) {
        return 0;
    }
    if (IsLetter(k)) {
        if (numbersOnly) {
            keyAscii = 0;
        }
        return 0;
    }
    if (k == '-') {
        if (numbersOnly && (!minusAllowed || kept.contains(QLatin1Char('-')) || caretPosition != 0)) {
            keyAscii = 0;
        }
        return 0;
    }
    if (k == '.' || k == ',') {
        const QChar separator = DecimalSeparator();
        keyAscii = !decimalAllowed || kept.contains(separator) ? 0 : separator.unicode();
        return 0;
    }
    if (k == kKeyEnter) {
        ReduceRatio(text);
        return 1;
    }
    keyAscii = 0;
    return 0;
}

int FilterNumericKey(QString& text, int caretPosition, int& keyAscii, bool allowDecimal,
                     bool strict, int selectionLength)
{
    // The main program's filter is the wizard's with the minus sign allowed:
    // strict keeps letters out and the minus sign at the start, once.
    return FilterNumericKeyEx(text, caretPosition, keyAscii, allowDecimal, strict, true, selectionLength);
}

std::optional<double> ReadNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ReadLocaleNumber(const QString& text)
{
    const QChar other = DecimalCommaFlag() ? QLatin1Char('.') : QLatin1Char(',');
    if (text.contains(other)) {
        return std::nullopt;
    }
    return ReadNumber(text);
}

QString FormatNumber(double value)
{
    QString s = QString::number(value, 'g', 15);
    if (DecimalCommaFlag()) {
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return s;
}

std::optional<double> ParseDouble(const QString& text)
{
    int e = text.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    if (e < 0) {
        return ReadNumber(text);
    }
    const std::optional<double> mantissa = ReadNumber(text.left(e));
    if (!mantissa) {
        return std::nullopt;
    }
    // The exponent is an optional sign right after the E, then digits only.
    const QString exponent = text.mid(e + 1);
    qsizetype i = 0;
    QChar sign;
    if (!exponent.isEmpty() && (exponent[0] == QLatin1Char('-') || exponent[0] == QLatin1Char('+'))) {
        sign = exponent[0];
        i = 1;
    }
    QString digits;
    for (; i < exponent.size(); ++i) {
        if (!exponent[i].isDigit()) {
            return std::nullopt;
        }
        digits += exponent[i];
    }
    if (digits.isEmpty()) {
        return 0.0;
    }
    const double d = digits.toDouble();
    const double factor = sign == QLatin1Char('-') ? std::pow(10.0, -d) : std::pow(10.0, d);
    const double value = *mantissa * factor;
    if (!std::isfinite(value)) {
        return std::nullopt;  // out of range is no number
    }
    return value;
}

double RoundHalfEven(double value)
{
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(mode);
    return r;
}

namespace {

// Rounds to `decimals` places, halves to even; the scaled value is first
// trimmed to 9 significant places so that 0.15 counts as a half.
double RoundDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(value * scale * 1e9) / 1e9;
    return RoundHalfEven(scaled) / scale;
}

} // namespace

double QFromBandwidth(double n)
{
    const double p = std::pow(2.0, n);
    const double q = std::sqrt(p) / (p - 1.0);
    if (!std::isfinite(q)) {
        return 128.0;
    }
    return RoundDecimals(q, 1);
}

double BandwidthFromQ(double q)
{
    const double a = q * q;
    const double ratio = (2.0 * a + 1.0) / a;
    const double x = (2.0 * a + 1.0) / (2.0 * a) + std::sqrt(ratio * ratio / 4.0 - 1.0);
    const double n = std::log10(x) / std::log10(2.0);
    if (!std::isfinite(n)) {
        return 0.0001;
    }
    return RoundDecimals(n, q < 10.0 ? 2 : 3);
}

} // namespace olvo
