#pragma once
// JsonObject: one JSON document read and written by path, members kept in their order.
//
// Paths: "" is the root; "a.b[1]" and "[0].x" are relative to it. A path that begins with the
// root name ("da.a.b") and names an existing value is taken as the full path. No method shows
// anything: a missing member, a wrong type or bad JSON gives false, 0 or an empty text, and the
// document stays as it was.
//
// Copies share one document (as copies of the old object shared one script engine); Parse
// gives the object a fresh one of its own. GetObject and the item getters hand out copies.

#include "modules/json_document.h"

#include <QString>
#include <QStringList>
#include <memory>

// Why a text could not be parsed, in the eight fields of a script error.
struct JsonScriptError {
    int number = 0; // 0: no error; 1002: a syntax error
    QString source;
    QString description;
    QString helpFile;
    int helpContext = 0;
    QString text; // the input line that holds the error
    int line = 0;
    int column = 0;
};

class JsonObject {
  public:
    // Type codes of GetType.
    enum Type { Missing = 0, Logical = 1, Number = 2, Object = 4, Array = 5, Text = 6, Other = 255 };

    JsonObject(); // root name "da", an empty object
    void Initialize();

    // Replaces the document by the value the JSON text denotes (both forms of the literal flag
    // read JSON; nothing is ever run). True when the document is now not null; otherwise it is
    // null. With an error record, it receives the reason (number 0 when there was none).
    bool Parse(const QString &text, bool literal = false, JsonScriptError *error = nullptr);
    bool Clear();
    // The whole document as JSON text; always valid JSON.
    QString ToText() const;

    // Without the JSON flag the member becomes the text. With it, the text is JSON ("" is {}):
    // an object given to a member that holds an object merges into it (members of both that
    // are objects merge, the rest of the new one replace or join), any other value replaces it.
    bool SetValue(const QString &path, const QString &value, bool json = false);
    bool SetJson(const QString &path, const QString &json);
    // Rewrites the path into the full one ("da.a.b"); true when it names a value that is not null.
    bool ResolvePath(QString &path) const;
    bool HasMember(const QString &path) const;
    int GetType(const QString &path) const;
    // The value as JSON text (flag) or as the script engine's text; missing: empty.
    QString GetText(const QString &path, bool json = false) const;
    // The member names (an array's indexes) in order; the count.
    int GetMemberNames(QStringList &names, const QString &path) const;
    int GetMemberCount(const QString &path) const;
    JsonObject GetObject(const QString &path) const;
    // The member becomes an array when it is none; the value goes at the end, or the front.
    // Raw: the text is JSON; otherwise it is stored as a text.
    bool ArrayAdd(const QString &value, const QString &path, bool raw = false, bool atFront = false);
    JsonObject GetArrayItemObject(int index, const QString &path) const;
    QString GetArrayItemText(int index, const QString &path, bool json = false) const;
    bool SetArrayItem(int index, const QString &path, const QString &value, bool raw = false);
    // Removes element [index]; the later ones move up.
    bool ArrayRemove(int index, const QString &path);
    bool Remove(const QString &path);
    // The member becomes the number as ToText writes a real (13 significant digits).
    bool SetNumber(const QString &path, double number);
    double GetNumber(const QString &path) const;
    QString GetJson(const QString &path) const;
    // A further reference to the document.
    std::shared_ptr<json_document::Json> GetEngine() const { return document_; }
    // The values of the scalars below the path in document order (the value itself when it is
    // one), as texts; recursive: also those inside nested objects and arrays. The count.
    int GetNodeValues(QStringList &values, const QString &path, bool recursive) const;

    const QString &rootName() const { return rootName_; }

  private:
    explicit JsonObject(json_document::Json value);
    std::optional<json_document::Path> Resolve(const QString &path) const;
    const json_document::Json *Find(const QString &path) const;
    bool Put(const QString &path, json_document::Json value);
    // The array at the path, made one when it holds another value.
    json_document::Json *ArrayAt(const QString &path);

    QString rootName_ = QStringLiteral("da");
    std::shared_ptr<json_document::Json> document_;
};
