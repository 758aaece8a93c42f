// The floor of the start-up benchmark: a plain Qt Widgets window with a label, quitting as soon
// as it has painted its first frame, exactly as norv --exit-after-first-paint does.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {
class FirstPaintQuitter : public QObject
{
public:
    explicit FirstPaintQuitter(QWidget *window)
        : m_window(window)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window() == m_window) {
                m_seen = true;
                QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
            }
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_seen = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setMinimumSize(1080, 720);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Floor")));
    app.installEventFilter(new FirstPaintQuitter(&window));
    window.show();
    return app.exec();
}
