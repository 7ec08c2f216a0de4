// The reference of the start-up benchmark: a Qt program that shows an empty
// main window and ends as soon as it is shown, as the program does under
// VARNEX_QUIT_WHEN_SHOWN (with the same line on the standard output).
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        window.close();
    });
    return QApplication::exec();
}
