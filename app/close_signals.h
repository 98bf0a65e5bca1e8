#pragma once

class QWidget;

namespace tokivu {

// SIGTERM, SIGINT and SIGHUP close the window the normal way, so that the
// settings are saved as on any other close.
void CloseOnTerminationSignals(QWidget& window);

}  // namespace tokivu
