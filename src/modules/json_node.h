#pragma once
// JsonNode: the second JSON class, a smaller surface over the same document as JsonObject.
// Paths are always relative to the root (no root-name rewriting); texts are stored and read
// exactly as they are. A logical value has the type code 255 here. Failures change nothing and
// give false, 0 or an empty text. Copies share one document; Parse gives a fresh one.

#include "modules/json_document.h"

#include <QString>
#include <QStringList>
#include <memory>

class JsonNode {
  public:
    enum Type { Missing = 0, Number = 2, Object = 4, Array = 5, Text = 6, Other = 255 };

    JsonNode(); // an empty object
    void Initialize();

    bool Parse(const QString &text); // true when the document is now not null
    QString ToText() const;          // always valid JSON
    void Clear();

    // JSON flag: the member becomes the value of the JSON text ("" is {}); else the text.
    bool SetText(const QString &name, const QString &value, bool json = false);
    bool SetValue(const QString &name, const QString &rawJson);
    bool SetNumber(const QString &name, double number);
    double GetNumber(const QString &name) const;
    QString GetJson(const QString &name) const;
    QString GetText(const QString &path, bool json = false) const;
    JsonNode GetObject(const QString &path) const;
    double GetMemberCount(const QString &path) const;
    // The value at the path becomes an array when it is none; the value is appended.
    bool ArrayAdd(const QString &value, const QString &path, bool raw = false);
    QString GetArrayItem(int index, const QString &path, bool json = false) const;
    // Root element [index] becomes the value / is removed (the later ones move up).
    bool SetArrayItem(int index, const QString &value, bool raw = false);
    bool RemoveArrayItem(int index);
    // 0: the root becomes null, 4: an empty object, 5: an empty array; other codes do nothing.
    void ResetRoot(int type);
    bool SetRoot(const QString &value, bool raw = false);
    bool Exists(const QString &name) const; // the member is there and not null
    // The member names of the value at the path, in order (an array's indexes).
    void GetMemberNames(QStringList &names, const QString &path) const;
    int GetType(const QString &path) const;

  private:
    explicit JsonNode(json_document::Json value);
    const json_document::Json *Find(const QString &path) const;
    bool Put(const QString &path, json_document::Json value);

    QString rootName_ = QStringLiteral("da");
    std::shared_ptr<json_document::Json> document_;
};
