#pragma once
// What the two JSON classes share: the document (nlohmann's ordered_json, so members keep
// their order), paths of dotted member names and [index] steps, the parser with its error
// position and a nesting limit, and the texts a value reads as.

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace json_document {

using Json = nlohmann::ordered_json;

// One step of a path: a member name, or an [index] (which on an object names the member
// spelled as that number, as a script engine reads it).
struct Step {
    bool isIndex = false;
    std::string name;
    size_t index = 0;
};
using Path = std::vector<Step>;

// "a.b[1]", "[0].x", a["key with.dots"]; the empty text is the root. Empty on a syntax error
// (an empty member name, an unclosed bracket, an index that is no number).
std::optional<Path> ParsePath(const QString &text);

// The value at the path, or nullptr when a step is missing.
const Json *Find(const Json &root, const Path &path);
Json *Find(Json &root, const Path &path);

// Puts the value at the path: the parent must exist and be an object or an array; an index
// past an array's end pads it with nulls. False (and nothing changed) otherwise.
bool Assign(Json &root, const Path &path, Json value);
// Removes an object's member; an array element becomes null (the hole a script leaves).
bool Erase(Json &root, const Path &path);

// Documents nested deeper than this are refused, so reading, writing and freeing them never
// runs out of stack.
inline constexpr int kMaxDepth = 512;

struct ParseError {
    QString description;
    QString text;   // the line of the input that holds the error
    int line = 0;   // from 1
    int column = 0; // from 1, in bytes of that line
};
// The value the JSON text denotes; nothing and the error when the text is no JSON.
std::optional<Json> Parse(const QString &text, ParseError *error = nullptr);

// Compact JSON text, numbers written as a script engine writes them (1.0 as 1); a number
// that is not finite is written as null, so the text is always valid JSON.
QString ToJsonText(const Json &value);
// The value as a script engine turns it into text: a string as it is, numbers as above,
// true/false, an array's items joined by ",", an object "[object Object]", null empty.
QString ToPlainText(const Json &value);
// A real as a script engine writes it: the shortest digits that read back as the same number.
QString NumberText(double value);
// The value as a number: numbers as they are, logical 1 or 0, a text that is a whole number
// text (blanks around it allowed, "" is 0); anything else 0.
double ToNumber(const Json &value);

// The member names of an object (an array's indexes "0", "1" ...); empty for other values.
QStringList MemberNames(const Json &value);
int MemberCount(const Json &value);

// Assigns the source onto the target: members of both that are objects merge, any other
// member of the source replaces or joins the target's.
void Merge(Json &target, const Json &source);

} // namespace json_document
