// The peer of the start-up benchmark: the least a Qt Widgets program does to
// show a window of the clock's size and kind (no frame, above the others).
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setFixedSize(189, 163);
    window.move(5, 7);
    window.show();
    return app.exec();
}
