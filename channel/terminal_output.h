#pragma once
#include <QString>

namespace tokivu {

// What the command line says: answers on standard output, errors as one line
// "tokivu: ..." on standard error.
void PrintOut(const QString& text);
void PrintError(const QString& text);

}  // namespace tokivu
