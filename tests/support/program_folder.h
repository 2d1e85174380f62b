#pragma once
// A fresh program folder for one test: CLINIC_HOME points at it while the fixture lives.

#include "platform/scripted_host.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    QString path() const { return dir_.path(); }
    // Absolute path of a file below the folder ("data/Fr/x" → "<folder>/data/Fr/x").
    QString file(const QString &relative) const;
    // Writes a file below the folder, making its parent folders.
    void write(const QString &relative, const QByteArray &bytes) const;
    QByteArray read(const QString &relative) const;
    bool exists(const QString &relative) const;

private:
    QTemporaryDir dir_;
    QByteArray previousHome_;
    bool hadHome_ = false;
};

// The usual base of a test: its own program folder and a scripted host.
class ProgramTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    ScriptedHost ui;
};
