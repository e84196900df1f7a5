#pragma once
// The wizard's own numeric boxes: FilterNumericKeyEx stands in front of the
// box's own key handling.

class QLineEdit;

namespace olvo::wizard {

// The wizard window's own numeric boxes: every key passes FilterNumericKeyEx
// with the box's switches; on Enter the reduced text stands in the box and
// the box reports Enter (returnPressed) to the panel that owns it.
void InstallNumericKeyEx(QLineEdit* box, bool decimalAllowed, bool numbersOnly, bool minusAllowed);

} // namespace olvo::wizard
