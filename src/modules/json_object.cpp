/*
 * Serves one JSON tree by path, with an optional root name in front. Methods that take a path hand
 * it to Resolve, directly or through Find, Put or ArrayAt, and then work on the steps it returns.
 * Setters convert their input before they touch the tree, whereas Parse installs a null document
 * first and fills it on success. Edits go through the shared pointer and reach copies of the
 * object; Initialize and Parse replace the pointer and leave those copies with the old tree.
 */
#include "modules/json_object.h"

#include "platform/text.h"

using namespace json_document;

namespace {

// A failed parse and the valid text null both return a null value, so only ok tells them apart.
Json TextOrJson(const QString &value, bool raw, bool *ok) {
    *ok = true;
    if (!raw) return Json(value.toStdString());
    auto parsed = json_document::Parse(value);
    *ok = parsed.has_value();
    return parsed ? std::move(*parsed) : Json();
}

int TypeCode(const Json *value) {
    if (!value || value->is_null()) return JsonObject::Missing;
    switch (value->type()) {
    case Json::value_t::boolean: return JsonObject::Logical;
    // The library keeps signed, unsigned and floating numbers apart; callers get one code for all
    // three.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return JsonObject::Number;
    case Json::value_t::object: return JsonObject::Object;
    case Json::value_t::array: return JsonObject::Array;
    case Json::value_t::string: return JsonObject::Text;
    default: return JsonObject::Other;
    }
}

// Walks depth first. The top flag lets the children of the named value be visited even without
// recursion: {"a":1,"b":[2,3]} gives 1 without it and 1, 2, 3 with it. A null counts as a scalar
// and adds an empty text.
void CollectScalars(const Json &value, bool recursive, bool top, QStringList &out) {
    if (!value.is_structured()) {
        out << ToPlainText(value);
        return;
    }
    if (!top && !recursive) return;
    for (const Json &item : value)
        CollectScalars(item, recursive, false, out);
}

// Builds "a[2]" from "a" and 2. Callers refuse negative indexes first, since the sign would become
// part of the path text.
QString IndexPath(const QString &path, int index) {
    return path + u'[' + QString::number(index) + u']';
}

} // namespace

JsonObject::JsonObject() {
    Initialize();
}

JsonObject::JsonObject(Json value) : document_(std::make_shared<Json>(std::move(value))) {}

void JsonObject::Initialize() {
    rootName_ = QStringLiteral("da");
    document_ = std::make_shared<Json>(Json::object());
}

std::optional<Path> JsonObject::Resolve(const QString &path) const {
    auto steps = ParsePath(path);
    if (!steps) return std::nullopt;
    if (!steps->empty() && !steps->front().isIndex && steps->front().name == rootName_.toStdString()) {
        const Path rest(steps->begin() + 1, steps->end());
        // The root name is dropped only when the rest leads to a value. In {"a":1}, "da.a" becomes
        // "a", but "da.b" keeps both steps and means member b of a member da. The name alone
        // leaves no steps and so means the root.
        if (json_document::Find(*document_, rest)) return rest;
    }
    return steps;
}

const Json *JsonObject::Find(const QString &path) const {
    const auto steps = Resolve(path);
    return steps ? json_document::Find(*document_, *steps) : nullptr;
}

bool JsonObject::Put(const QString &path, Json value) {
    const auto steps = Resolve(path);
    return steps && Assign(*document_, *steps, std::move(value));
}

// Returns a pointer into the tree, good until the next change. A value of another type is lost,
// and the lookup is repeated after Assign because the first pointer was null or named the old
// value.
Json *JsonObject::ArrayAt(const QString &path) {
    const auto steps = Resolve(path);
    if (!steps) return nullptr;
    Json *value = json_document::Find(*document_, *steps);
    if (value && value->is_array()) return value;
    if (!Assign(*document_, *steps, Json::array())) return nullptr;
    return json_document::Find(*document_, *steps);
}

bool JsonObject::Parse(const QString &text, bool /*literal: both forms read JSON*/, JsonScriptError *error) {
    // Replacing the pointer rather than the value leaves copies with their old document. If
    // parsing fails, this null stays.
    document_ = std::make_shared<Json>(nullptr);
    ParseError reason;
    auto parsed = json_document::Parse(text, &reason);
    // The record is reset on success too, so no earlier error lingers. It also separates the two
    // false results: number 0 for the valid text null, 1002 for malformed text.
    if (error) {
        *error = JsonScriptError();
        if (!parsed) {
            error->number = 1002;
            error->source = QStringLiteral("JSON");
            error->description = reason.description;
            error->text = reason.text;
            error->line = reason.line;
            error->column = reason.column;
        }
    }
    if (parsed) *document_ = std::move(*parsed);
    return !document_->is_null();
}

bool JsonObject::Clear() {
    *document_ = Json::object();
    return true;
}

QString JsonObject::ToText() const {
    return ToJsonText(*document_);
}

bool JsonObject::SetValue(const QString &path, const QString &value, bool json) {
    if (!json) return Put(path, Json(value.toStdString()));
    auto parsed = json_document::Parse(value.isEmpty() ? QStringLiteral("{}") : value);
    if (!parsed) return false;
    const auto steps = Resolve(path);
    if (!steps) return false;
    Json *existing = json_document::Find(*document_, *steps);
    // Merging keeps members the new object does not mention: {"a":1,"b":2} given {"b":3,"c":4}
    // becomes {"a":1,"b":3,"c":4}.
    if (existing && existing->is_object() && parsed->is_object()) {
        Merge(*existing, *parsed);
        return true;
    }
    return Assign(*document_, *steps, std::move(*parsed));
}

// Replaces the target even where both values are objects, a case that SetValue merges.
bool JsonObject::SetJson(const QString &path, const QString &json) {
    auto parsed = json_document::Parse(json);
    return parsed && Put(path, std::move(*parsed));
}

bool JsonObject::ResolvePath(QString &path) const {
    const auto steps = Resolve(path);
    if (!steps) return false;
    const Json *value = json_document::Find(*document_, *steps);
    QString full = rootName_;
    for (const Step &step : *steps)
        full += step.isIndex ? u'[' + QString::number(step.index) + u']'
                             : u'.' + QString::fromStdString(step.name);
    // The caller's path is rewritten even when the result is false; only a syntax error leaves it
    // as it was. Both "a[1]" and "da.a[1]" become "da.a[1]" when that element exists.
    path = full;
    return value && !value->is_null();
}

bool JsonObject::HasMember(const QString &path) const {
    // ResolvePath writes to its argument, so it gets a copy.
    QString copy = path;
    return ResolvePath(copy);
}

int JsonObject::GetType(const QString &path) const {
    return TypeCode(Find(path));
}

QString JsonObject::GetText(const QString &path, bool json) const {
    const Json *value = Find(path);
    if (!value) return {};
    return json ? ToJsonText(*value) : ToPlainText(*value);
}

int JsonObject::GetMemberNames(QStringList &names, const QString &path) const {
    const Json *value = Find(path);
    names = value ? MemberNames(*value) : QStringList();
    return int(names.size());
}

int JsonObject::GetMemberCount(const QString &path) const {
    const Json *value = Find(path);
    return value ? MemberCount(*value) : 0;
}

// The result owns a copy of the subtree, so changing it leaves this document alone; a missing path
// gives a null document.
JsonObject JsonObject::GetObject(const QString &path) const {
    const Json *value = Find(path);
    return JsonObject(value ? *value : Json(nullptr));
}

bool JsonObject::ArrayAdd(const QString &value, const QString &path, bool raw, bool atFront) {
    bool ok = false;
    Json item = TextOrJson(value, raw, &ok);
    // Must come before ArrayAt, which may already replace the member with an empty array.
    if (!ok) return false;
    Json *array = ArrayAt(path);
    if (!array) return false;
    if (atFront)
        array->insert(array->begin(), std::move(item));
    else
        array->push_back(std::move(item));
    return true;
}

JsonObject JsonObject::GetArrayItemObject(int index, const QString &path) const {
    if (index < 0) return JsonObject(Json(nullptr));
    return GetObject(IndexPath(path, index));
}

QString JsonObject::GetArrayItemText(int index, const QString &path, bool json) const {
    if (index < 0) return {};
    return GetText(IndexPath(path, index), json);
}

bool JsonObject::SetArrayItem(int index, const QString &path, const QString &value, bool raw) {
    bool ok = false;
    Json item = TextOrJson(value, raw, &ok);
    // An index past the end pads with nulls: index 2 on [5] gives [5,null,value]. There is no
    // array test here, so on an object the index sets the member of that name.
    return ok && index >= 0 && Put(IndexPath(path, index), std::move(item));
}

// Closes the gap, unlike Remove: taking index 1 from [1,2,3] leaves [1,3] here and [1,null,3]
// there.
bool JsonObject::ArrayRemove(int index, const QString &path) {
    const auto steps = Resolve(path);
    Json *array = steps ? json_document::Find(*document_, *steps) : nullptr;
    if (!array || !array->is_array() || index < 0 || size_t(index) >= array->size()) return false;
    array->erase(array->begin() + index);
    return true;
}

bool JsonObject::Remove(const QString &path) {
    const auto steps = Resolve(path);
    return steps && Erase(*document_, *steps);
}

bool JsonObject::SetNumber(const QString &path, double number) {
    // The trip through text rounds the number, so 0.1 + 0.2 is stored as 0.3. The leading :: is
    // needed on ToText because the member of that name hides the global function.
    return Put(path, Json(::ToNumber(::ToText(number))));
}

double JsonObject::GetNumber(const QString &path) const {
    const Json *value = Find(path);
    return value ? json_document::ToNumber(*value) : 0;
}

QString JsonObject::GetJson(const QString &path) const {
    return GetText(path, true);
}

int JsonObject::GetNodeValues(QStringList &values, const QString &path, bool recursive) const {
    // Cleared before the lookup, so a missing path gives an empty list and 0.
    values.clear();
    const Json *value = Find(path);
    if (value) CollectScalars(*value, recursive, true, values);
    return int(values.size());
}
