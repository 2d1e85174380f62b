#include "core/startup.h"

#include <QApplication>

int ProgramEntry() { return QApplication::exec(); }
