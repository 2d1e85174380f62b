// clinic_setup [program folder]: writes the folder's first Config.ini (the embedded database
// data/data.db, Dtype 0, the [系统设置] keys) when it has none. Without an argument the folder
// is the program folder (CLINIC_HOME, else this tool's folder).
#include "core/config.h"
#include "platform/run_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 2 || (args.size() == 2 && args[1].startsWith(u'-'))) {
        std::fprintf(stderr, "usage: clinic_setup [program folder]\n");
        return 2;
    }
    const QString folder = args.size() == 2 ? QDir(args[1]).absolutePath() : RunDirectory();
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "clinic_setup: %s is not a folder\n", qPrintable(folder));
        return 1;
    }
    const bool existed = QFileInfo::exists(folder + u"/Config.ini"_qs);
    if (!WriteFirstConfiguration(folder)) {
        std::fprintf(stderr, "clinic_setup: cannot write %s/Config.ini\n", qPrintable(folder));
        return 1;
    }
    if (!existed) std::printf("clinic_setup: wrote %s/Config.ini\n", qPrintable(folder));
    return 0;
}
