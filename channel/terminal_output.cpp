/*
 * Writes command-line text in the local 8-bit encoding: answers flushed to standard output, errors
 * as one prefixed line on standard error.
 */
#include "channel/terminal_output.h"

#include <cstdio>

namespace tokivu {

void PrintOut(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

void PrintError(const QString& text) {
    std::fputs(("tokivu: " + text + "\n").toLocal8Bit().constData(), stderr);
}

}  // namespace tokivu
