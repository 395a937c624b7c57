// The yardstick of the start-up measurement: an empty Qt main window, shown and closed. With
// --text it shows one line of text, and so pays what every window with text pays first (the
// system's font configuration read and its fonts found).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(717, 497);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) window.setCentralWidget(new QLabel("Text", &window));
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
