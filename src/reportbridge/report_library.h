#pragma once
// The seven calls of the report library, bound from libOrmareport.so in the program folder.
// Always by absolute path: a bare name would go through the system's library search instead.

#include "platform/com/com.h"

#include <QString>

struct ReportLibrary {
    using Create = int32_t (*)(int32_t);
    using ClearAll = int32_t (*)();
    using Buttons = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                int32_t);
    using AddVariable = int32_t (*)(com::VARIANT, com::VARIANT);
    using SetData = int32_t (*)(int16_t, com::IUnknown *, com::VARIANT, int16_t, com::VARIANT, com::VARIANT);
    using PrintReport = int32_t (*)(int16_t, int64_t, com::VARIANT, com::VARIANT);
    using Close = int32_t (*)();

    Create MCreate = nullptr;
    ClearAll MClearAll = nullptr;
    Buttons MButtons = nullptr;
    AddVariable MAddV = nullptr;
    SetData MSetData = nullptr;
    PrintReport MPrintReport = nullptr;
    Close MClose = nullptr;

    bool loaded() const { return MCreate != nullptr; }
    // Loads the library (it stays loaded for the life of the process) and binds the calls.
    // False with *error set when the file is missing or lacks one of the calls.
    bool Load(const QString &path, QString *error);
};

// RunDirectory() + "/libOrmareport.so".
QString ReportLibraryPath();
