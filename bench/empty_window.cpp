// kronlist-emptywindow: the yardstick for start-up time and memory. A Qt Widgets program
// with one empty main window of the program's preferred size and nothing else.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Пустое окно"));
    window.resize(1280, 820);
    window.show();
    return app.exec();
}
