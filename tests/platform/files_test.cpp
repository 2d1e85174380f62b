/*
 * Checks the path and file helpers on real files in the fixture's program folder, reading contents
 * and mode back after each call.
 */
#include "platform/run_directory.h"
#include "support/program_folder.h"

#include <QFileInfo>
#include <sys/stat.h>

class FilesTest : public ProgramTest {};

TEST_F(FilesTest, RunDirectoryFollowsClinicHomeAndProgramPathTurnsBackslashes) {
    EXPECT_EQ(RunDirectory(), folder.path());
    EXPECT_EQ(ProgramPath(u"\\data\\Fr\\Ormalink.fr3"_qs), folder.path() + u"/data/Fr/Ormalink.fr3"_qs);
}

TEST_F(FilesTest, WriteFileBytesReplacesTheFileWholeWithTheModeAsked) {
    // Longer than the new text on purpose: writing over it without cutting the file would leave
    // "new contents that are longer".
    folder.write(u"Config.ini"_qs, "old contents that are longer");
    ASSERT_TRUE(WriteFileBytes(folder.file(u"Config.ini"_qs), "new", 0600));
    EXPECT_EQ(folder.read(u"Config.ini"_qs), "new");
    struct stat st {};
    ASSERT_EQ(::stat(folder.file(u"Config.ini"_qs).toLocal8Bit().constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, WriteIntoAMissingFolderFailsAndLeavesNothing) {
    EXPECT_FALSE(WriteFileBytes(folder.file(u"missing/x.txt"_qs), "x"));
    EXPECT_FALSE(folder.exists(u"missing"_qs));
}

TEST_F(FilesTest, CopyFileCopiesBytesAndAMissingSourceFails) {
    // The length is given because the first byte is zero, at which a plain string would end.
    folder.write(u"a.bin"_qs, QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(CopyFile(folder.file(u"a.bin"_qs), folder.file(u"b.bin"_qs)));
    EXPECT_EQ(folder.read(u"b.bin"_qs), QByteArray("\x00\x01\x02", 3));
    EXPECT_FALSE(CopyFile(folder.file(u"none"_qs), folder.file(u"c.bin"_qs)));
    // A failed copy must not leave an empty target.
    EXPECT_FALSE(folder.exists(u"c.bin"_qs));
}
