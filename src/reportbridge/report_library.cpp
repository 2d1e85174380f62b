/*
 * Loads the report library at run time and looks up its calls by name. Load resets the object
 * first and fills it only when every name was found, so loaded() stays false after a failure.
 */
#include "reportbridge/report_library.h"

#include "platform/run_directory.h"

#include <QFile>
#include <dlfcn.h>

QString ReportLibraryPath() {
    return ProgramPath(QStringLiteral("libOrmareport.so"));
}

bool ReportLibrary::Load(const QString &path, QString *error) {
    *this = ReportLibrary{};
    // The library creates Qt windows and types; unloading it later would pull them from under
    // Qt, so it is never unloaded.
    void *module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
        *error = QStringLiteral("报表库无法加载：%1（%2）").arg(path, QString::fromLocal8Bit(::dlerror()));
        return false;
    }
    // Filled on the side, so a partly bound set of calls never reaches *this.
    ReportLibrary bound;
    bool complete = true;
    auto bind = [&](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(module, name));
        if (!function) {
            complete = false;
            // Only the first missing name is reported, which is why the text is cleared before
            // binding starts.
            if (error->isEmpty()) *error = QStringLiteral("报表库 %1 缺少 %2").arg(path, QLatin1String(name));
        }
    };
    error->clear();
    bind(bound.MCreate, "MCreate");
    bind(bound.MClearAll, "MClearAll");
    bind(bound.MButtons, "MButtons");
    bind(bound.MAddV, "MAddV");
    bind(bound.MSetData, "MSetData");
    bind(bound.MPrintReport, "MPrintReport");
    bind(bound.MClose, "MClose");
    if (!complete) {
        ::dlclose(module);
        return false;
    }
    *this = bound;
    return true;
}
