// clinic_setup [program folder]: writes the folder's first Config.ini (the embedded database
// data/data.db, Dtype 0, the [系统设置] keys) when it has none. Without an argument the folder
// is the program folder (CLINIC_HOME, else this tool's folder).
//
// clinic_setup --id-card-service [program folder]: reads four lines from standard input (the OCR
// service's https address, the probe address or an empty line, the API key, the API secret) and
// writes them into the folder's Config.ini, the key and secret enciphered. They are read from the
// input, not the command line, so they never show in the process list.
#include "core/config.h"
#include "core/id_card_service.h"
#include "platform/run_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: clinic_setup [--id-card-service] [program folder]\n");
    return 2;
}

int WriteIdCardService(const QString &folder) {
    QTextStream in(stdin);
    IdCardServiceSettings s;
    s.endpoint = in.readLine().trimmed();
    s.probeUrl = in.readLine().trimmed();
    s.apiKey = in.readLine().trimmed();
    s.apiSecret = in.readLine().trimmed();
    if (!IsHttpsAddress(s.endpoint)) {
        std::fprintf(stderr, "clinic_setup: the service address must be an https address\n");
        return 1;
    }
    if (s.apiKey.isEmpty() || s.apiSecret.isEmpty()) {
        std::fprintf(stderr, "clinic_setup: the API key and secret are both needed\n");
        return 1;
    }
    const QString config = folder + QStringLiteral("/Config.ini");
    if (!SaveIdCardServiceSettings(s, config)) {
        std::fprintf(stderr, "clinic_setup: cannot write %s\n", qPrintable(config));
        return 1;
    }
    std::printf("clinic_setup: wrote the ID-card service settings to %s\n", qPrintable(config));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool idCardService = !args.isEmpty() && args[0] == QStringLiteral("--id-card-service");
    if (idCardService) args.removeFirst();
    if (args.size() > 1 || (args.size() == 1 && args[0].startsWith(u'-'))) return Usage();
    const QString folder = args.size() == 1 ? QDir(args[0]).absolutePath() : RunDirectory();
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "clinic_setup: %s is not a folder\n", qPrintable(folder));
        return 1;
    }
    if (idCardService) return WriteIdCardService(folder);
    const bool existed = QFileInfo::exists(folder + u"/Config.ini"_qs);
    if (!WriteFirstConfiguration(folder)) {
        std::fprintf(stderr, "clinic_setup: cannot write %s/Config.ini\n", qPrintable(folder));
        return 1;
    }
    if (!existed) std::printf("clinic_setup: wrote %s/Config.ini\n", qPrintable(folder));
    return 0;
}
