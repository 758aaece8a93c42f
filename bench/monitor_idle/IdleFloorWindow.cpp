// The floor of the idle benchmark: the start-up benchmark's minimal Qt Widgets window (a label in
// a 1080x720 window), left open and idle until it is terminated.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.setMinimumSize(1080, 720);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Floor")));
    window.show();
    return app.exec();
}
