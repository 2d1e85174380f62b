// One start of a program that wants to run once per name: prints "first" when it is the
// instance, "raised" when a later start asked for its window; a later start just ends.
#include "modules/system_kit.h"
#include "platform/gui_host.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace {

class ShowWatch : public QObject {
  public:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            std::puts("raised");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    GuiHost gui;
    setHost(&gui);
    if (argc < 2) return 2;
    QWidget window; // hidden until the instance is raised
    ShowWatch watch;
    window.installEventFilter(&watch);
    systemKit().EnsureSingleInstance(&window, QString::fromLocal8Bit(argv[1]));
    std::puts("first");
    std::fflush(stdout);
    return app.exec();
}
