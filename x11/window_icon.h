#pragma once

class QWidget;

namespace tokivu {

// Gives the window on X11 the clock's icon at each of its sizes
// (_NET_WM_ICON), for taskbars and window switchers. The pictures are read
// once and not kept. Elsewhere the desktop takes the icon from the entry
// named by the desktop file name.
void SetWindowIcon(QWidget& window);

}  // namespace tokivu
