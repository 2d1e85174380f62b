#pragma once
// Account passwords (_Admin.密码 and the password fields of module windows) are stored as
// salted PBKDF2-HMAC-SHA256 hashes in a self-describing text form:
//     pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// Rows written before hashing hold the clear text; they still log in until re-hashed.

#include <QString>

enum class PasswordMatch {
    Wrong,     // refused
    Hashed,    // matched a stored hash
    ClearText, // matched a clear-text row: re-hash it
};

// A new hash of the password with a fresh random salt. Empty text if the random source fails.
QString HashPassword(const QString &password);

// True when the stored value is in the hash form (or claims to be: a damaged hash is never
// compared as clear text, so nobody logs in by typing the stored text).
bool IsPasswordHash(const QString &stored);

// Checks an entered password against a stored value. A clear-text value matches only itself
// and only when it is not in the hash form; comparisons take the same time wherever they differ.
PasswordMatch CheckPassword(const QString &entered, const QString &stored);
inline bool PasswordMatches(const QString &entered, const QString &stored) {
    return CheckPassword(entered, stored) != PasswordMatch::Wrong;
}
