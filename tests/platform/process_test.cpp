/*
 * Starts a real program, touch, and judges by the files it creates whether and when it ran. The
 * started process is detached, so the tests cannot wait for it and poll for its file through
 * WaitForFile. Starts that must be refused are judged by the return value.
 */
#include "platform/process.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

bool WaitForFile(const QString &path, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        if (QFileInfo::exists(path)) return true;
        QThread::msleep(20);
    }
    // Looks once more, for a file that appeared during the last sleep.
    return QFileInfo::exists(path);
}

TEST(StartDetachedProgramTest, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    QTemporaryDir dir;
    // A shell would run the part after ";" and expand "$HOME": here it is one file name.
    const QString name = dir.filePath(u"a b; touch $HOME \"q\""_qs);
    ASSERT_TRUE(StartDetachedProgram(u"/usr/bin/touch"_qs, {name}));
    EXPECT_TRUE(WaitForFile(name, 5000));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST(StartDetachedProgramTest, ADelayedStartComesAfterTheDelay) {
    QTemporaryDir dir;
    const QString name = dir.filePath(u"late"_qs);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(StartDetachedProgram(u"/usr/bin/touch"_qs, {name}, 1));
    EXPECT_LT(timer.elapsed(), 500) << "the caller does not wait";
    ASSERT_TRUE(WaitForFile(name, 5000));
    // A little under the full second, which leaves room for timer inaccuracy.
    EXPECT_GE(timer.elapsed(), 950);
}

TEST(StartDetachedProgramTest, OnlyAnExecutableFileByItsFullPathIsStarted) {
    QTemporaryDir dir;
    QFile plain(dir.filePath(u"plain"_qs));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A bare name, a file without execute permission, a path to nothing, and a folder; a delayed
    // start must refuse them at once too, not after the delay.
    for (const QString &program :
         {u"touch"_qs, dir.filePath(u"plain"_qs), dir.filePath(u"missing"_qs), dir.path()}) {
        EXPECT_FALSE(StartDetachedProgram(program, {dir.filePath(u"x"_qs)})) << program.toStdString();
        EXPECT_FALSE(StartDetachedProgram(program, {dir.filePath(u"x"_qs)}, 1)) << program.toStdString();
    }
}

} // namespace
