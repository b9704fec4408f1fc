#pragma once

#include <QLineEdit>

namespace Pervista {

// Gives the field the focus with its text selected, as a field entered from
// the keyboard has it, so that the next number typed replaces the last one
// instead of being refused by a full field.
inline void Foca(QLineEdit *campo)
{
    campo->setFocus();
    campo->selectAll();
}

} // namespace Pervista
