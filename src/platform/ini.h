#pragma once
// Config.ini and its kind: a small reader and writer that follows the Windows profile rules.
// Section and key names match without regard to ASCII letter case; values are trimmed; the
// first section and the first key of a name win. Files are UTF-8; a file that is not valid
// UTF-8 is read as GBK (an old Windows install). Any bytes at all (binary, truncated, empty)
// read without harm.

#include <QString>

// The value of the key, or "" when the file, the section or the key is missing.
QString ReadIniValue(const QString &path, const QString &section, const QString &key);

// Sets the key: replaces its line in place and keeps every other line and their order; adds
// the key at the end of its section, the section at the end of the file, the file when it is
// missing (mode 0600, since Config.ini holds the server login). An existing file keeps its mode;
// the file is replaced whole through a temporary file. A value cannot span lines: line breaks
// in it become spaces. False when the file cannot be written or a name cannot stand in an ini
// line (empty, a line break, "]" in a section, "=" in a key).
bool WriteIniValue(const QString &path, const QString &section, const QString &key, const QString &value);
