#pragma once
// The cipher of the enciphered Config.ini values (the database path and the server login).
// It is Base64 over an alphabet permuted by five numbers that stand in clear at the head of
// every enciphered text: it keeps the values from casual eyes, nothing more. Config.ini is
// protected by its file mode; deciphered values are never logged or shown.

#include <QString>
#include <array>

using RotationNumbers = std::array<int, 5>;  // each 10 to 48

// The configuration key every caller passes: CLINIC_CONFIG_KEY when set, else the built-in
// default that existing Config.ini files were written with.
QString ConfigKey();

// The 64-character alphabet for the key and the rotation numbers. Only the key's ASCII
// letters and digits count, so the alphabet is always a permutation of the base one + "+/".
QString WorkingAlphabet(const QString &key, const RotationNumbers &rotations);

// Ten digits (the rotation numbers) and the body; "" for "". The text is taken as UTF-8.
QString EncipherConfigValue(const QString &text, const QString &key);
// The same with given rotation numbers (tests fix them; the other form draws them at random).
QString EncipherConfigValue(const QString &text, const QString &key, const RotationNumbers &rotations);

// The text back; "" when the head is not ten digits. Spaces and line breaks in the body are
// ignored; a truncated body or a stray character never yields bytes past the real end.
QString DecipherConfigValue(const QString &text, const QString &key);
