#pragma once
// Numbers typed into boxes: the keystroke filter of numeric text boxes, the
// number parsers and the Q / bandwidth conversions of EQ bands. No widgets:
// the filter works on a box's text and caret, so it is usable and testable
// without one.

#include <QString>

#include <optional>

namespace olvo {

// Key codes the filter knows by number.
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;

// The keystroke filter of numeric text boxes. `keyAscii` may be changed (0
// swallows the key) and, on Enter, `text` may be shortened (a ratio typed as
// "1:n" or "n:1" becomes "n"). Returns 1 when the key was Enter, else 0.
// "." and "," become the user's decimal separator (DecimalCommaFlag).
// A typed character replaces the box's selection: with one, `caretPosition`
// is the selection's start and `selectionLength` its length, and the sign and
// separator rules judge the text as it will be once the selection is gone.
int FilterNumericKey(QString& text, int caretPosition, int& keyAscii, bool allowDecimal,
                     bool strict, int selectionLength = 0);

// The wizard's keystroke filter of its plain numeric boxes, with the three
// switches each box sets: `decimalAllowed` lets one decimal separator in (as
// the user's separator), `numbersOnly` keeps letters out and puts the minus
// sign under `minusAllowed`, which lets one leading minus in. Refused keys
// become 0. On Enter the typed ratio is reduced as FilterNumericKey does and
// the result is 1; else 0. FilterNumericKey stays as the main program uses it.
// A selection counts as in FilterNumericKey.
int FilterNumericKeyEx(QString& text, int caretPosition, int& keyAscii, bool decimalAllowed, bool numbersOnly,
                       bool minusAllowed, int selectionLength = 0);

// A whole text read as a number the way a box reads it on Enter: surrounding
// spaces, a sign and an exponent are accepted, and "." or "," as the decimal
// separator whatever the locale. nullopt when it is no number.
std::optional<double> ReadNumber(const QString& text);

// A number as a box shows it, with the user's decimal separator.
QString FormatNumber(double value);

// A whole text read with the user's number conversion: only the user's
// decimal separator (DecimalCommaFlag) counts as one; the other separator,
// letters or an empty text make it no number (nullopt). Surrounding spaces,
// a sign and an exponent are accepted.
std::optional<double> ReadLocaleNumber(const QString& text);

// A number with an optional exponent part: the mantissa before the first "E"
// or "e", then the exponent's sign and digits. An exponent without digits
// gives 0; an exponent without a sign is a positive one; the sign counts only
// right after the E. nullopt when the text is no number or the value lies
// beyond a double's range (never infinity or NaN).
std::optional<double> ParseDouble(const QString& text);

// Q of a band of n octaves, one decimal; 128 where it cannot be computed.
double QFromBandwidth(double n);
// Octaves of a band of quality q, two decimals below q = 10 and three from
// there; 0.0001 where it cannot be computed.
double BandwidthFromQ(double q);

// The nearest integer, a half going to the even neighbour.
double RoundHalfEven(double value);

} // namespace olvo
