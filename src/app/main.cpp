#include "core/startup.h"
#include "platform/gui_host.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    GuiHost gui;
    setHost(&gui);
    return ProgramEntry();
}
