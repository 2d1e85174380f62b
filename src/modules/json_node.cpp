/*
 * Reads and writes one JSON tree by textual path: a path becomes steps, the json_document
 * functions walk the tree, and the result comes back as text, a number or a copied node. Path
 * readers go through Find, which treats a malformed path like a missing value; the setters by name
 * go through Put. Edits write through the shared pointer and reach copies of the node, while
 * Initialize and Parse install another document and so part from them.
 */
#include "modules/json_node.h"

using namespace json_document;

namespace {

// With raw, 12 becomes a number and malformed JSON yields nothing; without it the text always
// becomes a string, here "12".
std::optional<Json> TextOrJson(const QString &value, bool raw) {
    if (!raw) return Json(value.toStdString());
    return json_document::Parse(value);
}

} // namespace

JsonNode::JsonNode() {
    Initialize();
}

JsonNode::JsonNode(Json value) : document_(std::make_shared<Json>(std::move(value))) {}

void JsonNode::Initialize() {
    rootName_ = QStringLiteral("da");
    document_ = std::make_shared<Json>(Json::object());
}

const Json *JsonNode::Find(const QString &path) const {
    const auto steps = ParsePath(path);
    // The qualified name is needed because the member Find hides the namespace function. The
    // pointer leads into the tree, so it holds only until the next change.
    return steps ? json_document::Find(*document_, *steps) : nullptr;
}

bool JsonNode::Put(const QString &path, Json value) {
    const auto steps = ParsePath(path);
    return steps && Assign(*document_, *steps, std::move(value));
}

bool JsonNode::Parse(const QString &text) {
    // The fresh document comes first, so earlier copies keep the old one. Malformed text and the
    // valid text null both end here as a null document.
    document_ = std::make_shared<Json>(nullptr);
    if (auto parsed = json_document::Parse(text)) *document_ = std::move(*parsed);
    return !document_->is_null();
}

QString JsonNode::ToText() const {
    return ToJsonText(*document_);
}

// Assigns through the pointer, so nodes sharing the document see the empty object too; Initialize
// would detach instead.
void JsonNode::Clear() {
    *document_ = Json::object();
}

bool JsonNode::SetText(const QString &name, const QString &value, bool json) {
    if (!json) return Put(name, Json(value.toStdString()));
    auto parsed = json_document::Parse(value.isEmpty() ? QStringLiteral("{}") : value);
    return parsed && Put(name, std::move(*parsed));
}

// The text goes to the parser as it is, without the {} that SetText puts in for an empty one.
bool JsonNode::SetValue(const QString &name, const QString &rawJson) {
    auto parsed = json_document::Parse(rawJson);
    return parsed && Put(name, std::move(*parsed));
}

bool JsonNode::SetNumber(const QString &name, double number) {
    return Put(name, Json(number));
}

double JsonNode::GetNumber(const QString &name) const {
    const Json *value = Find(name);
    return value ? json_document::ToNumber(*value) : 0;
}

QString JsonNode::GetJson(const QString &name) const {
    return GetText(name, true);
}

QString JsonNode::GetText(const QString &path, bool json) const {
    const Json *value = Find(path);
    if (!value) return {};
    return json ? ToJsonText(*value) : ToPlainText(*value);
}

// Copies the subtree into a document of its own, so edits to the result do not reach this node. A
// missing path gives a null document, not an empty object.
JsonNode JsonNode::GetObject(const QString &path) const {
    const Json *value = Find(path);
    return JsonNode(value ? *value : Json(nullptr));
}

double JsonNode::GetMemberCount(const QString &path) const {
    const Json *value = Find(path);
    return value ? MemberCount(*value) : 0;
}

bool JsonNode::ArrayAdd(const QString &value, const QString &path, bool raw) {
    auto item = TextOrJson(value, raw);
    const auto steps = ParsePath(path);
    // Both inputs are checked before the tree is touched; otherwise a bad item could already have
    // turned the member into an empty array.
    if (!item || !steps) return false;
    Json *array = json_document::Find(*document_, *steps);
    if (!array || !array->is_array()) {
        // Another value is overwritten, not wrapped: adding x at "a" in {"a":5} gives {"a":["x"]}.
        // The pointer is then looked up again, as the old one was null or named the replaced
        // value.
        if (!Assign(*document_, *steps, Json::array())) return false;
        array = json_document::Find(*document_, *steps);
    }
    array->push_back(std::move(*item));
    return true;
}

QString JsonNode::GetArrayItem(int index, const QString &path, bool json) const {
    if (index < 0) return {};
    // Index 2 turns "a" into "a[2]", and an empty path into "[2]", an element of the root.
    return GetText(path + u'[' + QString::number(index) + u']', json);
}

bool JsonNode::SetArrayItem(int index, const QString &value, bool raw) {
    auto item = TextOrJson(value, raw);
    // The array test matters because on an object the step would name a member such as "3". In an
    // array, index 3 of [1] gives [1,null,null,value].
    if (!item || index < 0 || !document_->is_array()) return false;
    return Assign(*document_, {Step{true, {}, size_t(index)}}, std::move(*item));
}

bool JsonNode::RemoveArrayItem(int index) {
    Json &root = *document_;
    // Erasing needs an existing element, so an index equal to the size is refused as well.
    if (!root.is_array() || index < 0 || size_t(index) >= root.size()) return false;
    root.erase(root.begin() + index);
    return true;
}

void JsonNode::ResetRoot(int type) {
    switch (type) {
    case Missing: *document_ = nullptr; break;
    case Object: *document_ = Json::object(); break;
    case Array: *document_ = Json::array(); break;
    default: break;
    }
}

bool JsonNode::SetRoot(const QString &value, bool raw) {
    auto item = TextOrJson(value, raw);
    if (!item) return false;
    *document_ = std::move(*item);
    return true;
}

bool JsonNode::Exists(const QString &name) const {
    const Json *value = Find(name);
    return value && !value->is_null();
}

void JsonNode::GetMemberNames(QStringList &names, const QString &path) const {
    const Json *value = Find(path);
    names = value ? MemberNames(*value) : QStringList();
}

int JsonNode::GetType(const QString &path) const {
    const Json *value = Find(path);
    // A stored null and an absent member share one code, in line with Exists.
    if (!value || value->is_null()) return Missing;
    if (value->is_string()) return Text;
    if (value->is_number()) return Number;
    if (value->is_array()) return Array;
    if (value->is_object()) return Object;
    return Other; // a logical value among them
}
