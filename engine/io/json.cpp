#include "engine/io/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

namespace {

// Objects up to this size are searched linearly; above it a key index is built on first lookup.
constexpr std::size_t INDEX_THRESHOLD = 8;
// Deeper text is refused: destruction and output recurse once per level.
constexpr int MAX_DEPTH = 512;
// Largest magnitude at which every integer is exact in a double.
constexpr double EXACT_INTEGER_LIMIT = 9007199254740992.0; // 2^53

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

using KeyIndex = std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>>;

double ShortestDouble(float value)
{
    // Whole floats below 2^24 (most positions and sizes) are already exact and shortest as
    // doubles. NOTE: above it a whole float is not its shortest decimal (1.17237812e26 reads as
    // 1.1723781e26), so those go the long way.
    if (!std::isfinite(value) || (value == std::trunc(value) && std::fabs(value) < 16777216.f))
        return value;
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return value;
    // "-ddd.ddd" or "-d.ddde+XX": up to 15 digits fit a double exactly, and so does any power of
    // ten up to 1e22, so one multiply or divide is the correctly rounded double of the text;
    // reading the text back (several times dearer) is only needed outside that range.
    const char* p = buffer;
    bool negative = *p == '-';
    if (negative)
        ++p;
    std::int64_t digits = 0;
    int fractionDigits = 0;
    int digitCount = 0;
    bool inFraction = false;
    for (; p != end && *p != 'e'; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        if (digits != 0 || *p != '0')
            ++digitCount;
        if (digitCount > 15)
            break;
        digits = digits * 10 + (*p - '0');
        if (inFraction)
            ++fractionDigits;
    }
    int exponent = 0;
    if (p != end && *p == 'e' && p + 1 != end)
        std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    exponent -= fractionDigits;
    constexpr double POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digitCount <= 15 && exponent >= -22 && exponent <= 22) {
        double m = static_cast<double>(digits);
        double out = exponent < 0 ? m / POWERS[-exponent] : m * POWERS[exponent];
        return negative ? -out : out;
    }
    double out = value;
    std::from_chars(buffer, end, out);
    return out;
}

std::string_view Trim(std::string_view s)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool ParseNumber(std::string_view text, double& out)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

std::string FormatNumber(double v)
{
    char buffer[40];
    std::to_chars_result r;
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < EXACT_INTEGER_LIMIT)
        r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(v));
    else
        r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

} // namespace

// Every string, null, array and object is one block (bools and numbers live in the handle), so
// building a tree costs about one allocation per value plus the containers' vectors.
// Objects keep keys and values in two parallel vectors, so Children() serves arrays and objects
// alike and the values stay in insertion order.
struct JsonNode::Data {
    // Where a node looked up by a missing key belongs, until its first write puts it there.
    struct Pending {
        JsonNode parent;
        std::string key;
    };

    struct Container {
        std::vector<JsonNode> children;
        std::vector<std::string> keys; // objects only
        std::unique_ptr<KeyIndex> index; // lazily built, dropped whenever positions shift
        std::unique_ptr<Pending> pending; // absent nodes only

        std::size_t Find(std::string_view key)
        {
            if (keys.size() <= INDEX_THRESHOLD) {
                for (std::size_t i = 0; i < keys.size(); ++i)
                    if (keys[i] == key)
                        return i;
                return NOT_FOUND;
            }
            if (!index) {
                index = std::make_unique<KeyIndex>();
                index->reserve(keys.size());
                for (std::size_t i = 0; i < keys.size(); ++i)
                    index->emplace(keys[i], i);
            }
            auto it = index->find(key);
            return it == index->end() ? NOT_FOUND : it->second;
        }

        // Most objects and arrays are written key by key and stay small (a vector, a record of a
        // few keys): starting at six skips the 1-2-4-8 growth steps, each an allocation and a copy.
        static constexpr std::size_t FIRST_CAPACITY = 6;

        void Append(std::string key, JsonNode value)
        {
            if (keys.capacity() == 0)
                keys.reserve(FIRST_CAPACITY);
            if (children.capacity() == 0)
                children.reserve(FIRST_CAPACITY);
            if (index)
                index->emplace(key, keys.size());
            keys.push_back(std::move(key));
            children.push_back(std::move(value));
        }

        void EraseAt(std::size_t i)
        {
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            if (!keys.empty())
                keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
            index.reset();
        }

        // Text may repeat a key; the first position is kept with the last value, as Set would do.
        void RemoveDuplicateKeys()
        {
            if (keys.size() < 2)
                return;
            bool duplicates = false;
            if (keys.size() <= INDEX_THRESHOLD) {
                for (std::size_t i = 1; i < keys.size() && !duplicates; ++i)
                    for (std::size_t j = 0; j < i; ++j)
                        if (keys[i] == keys[j]) {
                            duplicates = true;
                            break;
                        }
                if (!duplicates)
                    return;
            }
            KeyIndex seen;
            seen.reserve(keys.size());
            std::size_t write = 0;
            for (std::size_t read = 0; read < keys.size(); ++read) {
                auto [it, fresh] = seen.emplace(keys[read], write);
                if (!fresh) {
                    children[it->second] = std::move(children[read]);
                    continue;
                }
                if (write != read) {
                    keys[write] = std::move(keys[read]);
                    children[write] = std::move(children[read]);
                }
                ++write;
            }
            keys.resize(write);
            children.resize(write);
            index = keys.size() > INDEX_THRESHOLD ? std::make_unique<KeyIndex>(std::move(seen)) : nullptr;
        }
    };

    JsonKind kind = JsonKind::Null; // never Bool or Number: those live in the handle
    std::string text;
    // Always there for arrays and objects, in the node's own block: one allocation per container
    // instead of two (saving builds a few small containers per object).
    std::optional<Container> box;

    explicit Data(JsonKind k) : kind(k)
    {
        if (IsContainer())
            box.emplace();
    }

    bool IsContainer() const { return kind == JsonKind::Array || kind == JsonKind::Object; }
    Container& Box()
    {
        if (!box)
            box.emplace();
        return *box;
    }

    static constexpr std::size_t NOT_FOUND = std::numeric_limits<std::size_t>::max();
};

struct JsonNodeAccess {
    static JsonNode::Data* Of(const JsonNode& n) { return n.data.get(); }
    static double Scalar(const JsonNode& n) { return n.scalar; }
    static JsonNode Make(std::shared_ptr<JsonNode::Data> d) { return JsonNode(std::move(d)); }
};

// ---- construction

JsonNode JsonNode::Object() { return JsonNode(std::make_shared<Data>(JsonKind::Object)); }
JsonNode JsonNode::Array() { return JsonNode(std::make_shared<Data>(JsonKind::Array)); }
JsonNode JsonNode::Null() { return JsonNode(std::make_shared<Data>(JsonKind::Null)); }

JsonNode::JsonNode(std::nullptr_t) : data(std::make_shared<Data>(JsonKind::Null)) {}

JsonNode::JsonNode(float value) : JsonNode(ShortestDouble(value)) {}

JsonNode::JsonNode(const char* value) : data(std::make_shared<Data>(value ? JsonKind::String : JsonKind::Null))
{
    if (value)
        data->text = value;
}

JsonNode::JsonNode(const std::string& value) : data(std::make_shared<Data>(JsonKind::String)) { data->text = value; }

JsonNode::JsonNode(std::string&& value) : data(std::make_shared<Data>(JsonKind::String))
{
    data->text = std::move(value);
}

JsonNode::JsonNode(std::string_view value) : data(std::make_shared<Data>(JsonKind::String)) { data->text = value; }

JsonNode JsonNode::FromVector(Vector3 v) { return Array().Add(v.x).Add(v.y).Add(v.z); }
JsonNode JsonNode::FromVector(Vector2 v) { return Array().Add(v.x).Add(v.y); }
JsonNode JsonNode::FromQuaternion(Quaternion q) { return Array().Add(q.x).Add(q.y).Add(q.z).Add(q.w); }
JsonNode JsonNode::FromColor(Color c) { return Array().Add(c.r).Add(c.g).Add(c.b).Add(c.a); }

// ---- reads

JsonKind JsonNode::DataKind() const { return data->kind; }

bool JsonNode::SameAs(const JsonNode& other) const
{
    if (data || other.data)
        return data == other.data;
    return scalarKind != JsonKind::Absent && scalarKind == other.scalarKind &&
           std::memcmp(&scalar, &other.scalar, sizeof scalar) == 0;
}

JsonNode JsonNode::operator[](std::string_view key) const
{
    JsonKind kind = Kind();
    if (kind == JsonKind::Object) {
        std::size_t i = data->box->Find(key);
        if (i != Data::NOT_FOUND)
            return data->box->children[i];
    }
    // Only a node that a write could turn into an object can adopt the missing key later.
    if (kind != JsonKind::Object && kind != JsonKind::Null && !(kind == JsonKind::Absent && data))
        return JsonNode();
    auto pending = std::make_shared<Data>(JsonKind::Absent);
    pending->Box().pending = std::make_unique<Data::Pending>(Data::Pending{*this, std::string(key)});
    return JsonNode(std::move(pending));
}

JsonNode JsonNode::operator[](int index) const
{
    if (!data || (data->kind != JsonKind::Array && data->kind != JsonKind::Object))
        return JsonNode();
    if (index < 0 || static_cast<std::size_t>(index) >= data->box->children.size())
        return JsonNode();
    return data->box->children[static_cast<std::size_t>(index)];
}

double JsonNode::AsDouble(double fallback) const
{
    switch (Kind()) {
    case JsonKind::Number:
    case JsonKind::Bool:
        return scalar;
    case JsonKind::String: {
        double v = 0;
        return ParseNumber(data->text, v) ? v : fallback;
    }
    default:
        return fallback;
    }
}

int JsonNode::AsInt(int fallback) const
{
    double v = AsDouble(std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(v))
        return fallback;
    // NOTE: converting an out-of-range double to int is undefined; clamp first.
    v = std::clamp(std::trunc(v), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    return static_cast<int>(v);
}

float JsonNode::AsFloat(float fallback) const
{
    double v = AsDouble(std::numeric_limits<double>::quiet_NaN());
    return std::isnan(v) ? fallback : static_cast<float>(v);
}

bool JsonNode::AsBool(bool fallback) const
{
    switch (Kind()) {
    case JsonKind::Bool:
    case JsonKind::Number:
        return scalar != 0;
    case JsonKind::String: {
        std::string_view s = Trim(data->text);
        if (EqualsNoCase(s, "true"))
            return true;
        if (EqualsNoCase(s, "false"))
            return false;
        double v = 0;
        return ParseNumber(s, v) ? v != 0 : fallback;
    }
    default:
        return fallback;
    }
}

std::string JsonNode::AsString(std::string fallback) const
{
    switch (Kind()) {
    case JsonKind::String:
        return data->text;
    case JsonKind::Number:
        return FormatNumber(scalar);
    case JsonKind::Bool:
        return scalar != 0 ? "true" : "false";
    default:
        return fallback;
    }
}

Vector3 JsonNode::AsVector3(Vector3 fallback) const
{
    if (IsArray())
        return {(*this)[0].AsFloat(), (*this)[1].AsFloat(), (*this)[2].AsFloat()};
    if (IsObject())
        return {(*this)["x"].AsFloat(), (*this)["y"].AsFloat(), (*this)["z"].AsFloat()};
    return fallback;
}

Vector2 JsonNode::AsVector2(Vector2 fallback) const
{
    if (IsArray())
        return {(*this)[0].AsFloat(), (*this)[1].AsFloat()};
    if (IsObject())
        return {(*this)["x"].AsFloat(), (*this)["y"].AsFloat()};
    return fallback;
}

Quaternion JsonNode::AsQuaternion(Quaternion fallback) const
{
    if (IsArray() && Count() >= 4)
        return {(*this)[0].AsFloat(), (*this)[1].AsFloat(), (*this)[2].AsFloat(), (*this)[3].AsFloat()};
    if (IsObject())
        return {(*this)["x"].AsFloat(), (*this)["y"].AsFloat(), (*this)["z"].AsFloat(), (*this)["w"].AsFloat(1.f)};
    return fallback;
}

Color JsonNode::AsColor(Color fallback) const
{
    if (IsArray() && Count() >= 3)
        return {(*this)[0].AsFloat(), (*this)[1].AsFloat(), (*this)[2].AsFloat(), (*this)[3].AsFloat(1.f)};
    if (IsObject())
        return {(*this)["r"].AsFloat(), (*this)["g"].AsFloat(), (*this)["b"].AsFloat(), (*this)["a"].AsFloat(1.f)};
    if (IsString()) {
        Color c;
        if (ParseHtmlColor(data->text.c_str(), c))
            return c;
    }
    return fallback;
}

int JsonNode::Count() const
{
    if (IsArray() || IsObject())
        return static_cast<int>(data->box->children.size());
    return 0;
}

bool JsonNode::HasKey(std::string_view key) const { return IsObject() && data->box->Find(key) != Data::NOT_FOUND; }

std::vector<std::string> JsonNode::Keys() const { return IsObject() ? data->box->keys : std::vector<std::string>(); }

std::vector<JsonNode> JsonNode::Children() const
{
    return IsArray() || IsObject() ? data->box->children : std::vector<JsonNode>();
}

std::vector<JsonNode::Item> JsonNode::Items() const
{
    std::vector<Item> items;
    if (!IsObject())
        return items;
    items.reserve(data->box->keys.size());
    for (std::size_t i = 0; i < data->box->keys.size(); ++i)
        items.emplace_back(data->box->keys[i], data->box->children[i]);
    return items;
}

// ---- writes

bool JsonNode::PrepareWrite(JsonKind wanted, const char* operation)
{
    if (!data && scalarKind == JsonKind::Absent)
        data = std::make_shared<Data>(wanted);
    if (data && data->kind == wanted)
        return true;
    if (!data || (data->kind != JsonKind::Absent && data->kind != JsonKind::Null)) {
        Log::Warning(std::string("JsonNode: ") + operation + " on a node that is neither absent, null nor " +
                     (wanted == JsonKind::Object ? "an object" : "an array") + "; ignored");
        return false;
    }
    data->kind = wanted;
    if (data->Box().pending) {
        // Hand ourselves to the parent only after taking our own kind, so the parent holds the
        // finished node; the parent may itself be pending and go up the same way.
        std::unique_ptr<Data::Pending> pending = std::move(data->box->pending);
        pending->parent.Set(pending->key, *this);
    }
    return true;
}

namespace {

// An absent value is stored as null. A pending one becomes that null itself, so its other
// handles keep seeing what the parent holds.
JsonNode Storable(JsonNode value)
{
    JsonNode::Data* d = JsonNodeAccess::Of(value);
    if (!d)
        return value.Exists() ? value : JsonNode::Null();
    if (d->kind == JsonKind::Absent) {
        d->kind = JsonKind::Null;
        d->box.reset();
    }
    return value;
}

} // namespace

JsonNode& JsonNode::Set(std::string_view key, JsonNode value)
{
    if (!PrepareWrite(JsonKind::Object, "Set"))
        return *this;
    if (value.data == data) {
        Log::Error("JsonNode: a node cannot hold itself; Set ignored");
        return *this;
    }
    std::size_t i = data->box->Find(key);
    if (i != Data::NOT_FOUND)
        data->box->children[i] = Storable(std::move(value));
    else
        data->box->Append(std::string(key), Storable(std::move(value)));
    return *this;
}

JsonNode& JsonNode::Add(JsonNode value)
{
    if (!PrepareWrite(JsonKind::Array, "Add"))
        return *this;
    if (value.data == data) {
        Log::Error("JsonNode: a node cannot hold itself; Add ignored");
        return *this;
    }
    if (data->box->children.capacity() == 0)
        data->box->children.reserve(Data::Container::FIRST_CAPACITY);
    data->box->children.push_back(Storable(std::move(value)));
    return *this;
}

JsonNode JsonNode::Remove(std::string_view key)
{
    if (!IsObject())
        return JsonNode();
    std::size_t i = data->box->Find(key);
    if (i == Data::NOT_FOUND)
        return JsonNode();
    JsonNode removed = std::move(data->box->children[i]);
    data->box->EraseAt(i);
    return removed;
}

JsonNode JsonNode::RemoveAt(int index)
{
    if (!IsArray() && !IsObject())
        return JsonNode();
    if (index < 0 || static_cast<std::size_t>(index) >= data->box->children.size())
        return JsonNode();
    JsonNode removed = std::move(data->box->children[static_cast<std::size_t>(index)]);
    data->box->EraseAt(static_cast<std::size_t>(index));
    return removed;
}

void JsonNode::Clear()
{
    if (!IsArray() && !IsObject())
        return;
    data->box->children.clear();
    data->box->keys.clear();
    data->box->index.reset();
}

namespace {

std::shared_ptr<JsonNode::Data> CloneData(const JsonNode::Data& from, int depth, bool& tooDeep)
{
    auto to = std::make_shared<JsonNode::Data>(from.kind == JsonKind::Absent ? JsonKind::Null : from.kind);
    to->text = from.text;
    if (!from.box || from.box->children.empty())
        return to;
    if (depth >= MAX_DEPTH) {
        tooDeep = true;
        to->kind = JsonKind::Null;
        return to;
    }
    to->box->keys = from.box->keys;
    to->box->children.reserve(from.box->children.size());
    for (const JsonNode& child : from.box->children) {
        const JsonNode::Data* d = JsonNodeAccess::Of(child);
        // Bools and numbers have no block to copy; containers only ever hold stored values.
        to->box->children.push_back(d ? JsonNodeAccess::Make(CloneData(*d, depth + 1, tooDeep)) : child);
    }
    return to;
}

} // namespace

JsonNode JsonNode::Clone() const
{
    if (!data)
        return Exists() ? *this : JsonNode();
    if (data->kind == JsonKind::Absent)
        return JsonNode();
    bool tooDeep = false;
    JsonNode copy(CloneData(*data, 0, tooDeep));
    if (tooDeep)
        Log::Error("JsonNode: Clone cut a tree nested deeper than 512 levels (a node that holds itself?)");
    return copy;
}

// ---- text

namespace {

// Builds the tree straight from the parser's events: no intermediate nlohmann value, and no
// recursion (depth is bounded instead, since destruction and output do recurse).
class TreeBuilder {
public:
    using number_integer_t = std::int64_t;
    using number_unsigned_t = std::uint64_t;
    using number_float_t = double;
    using string_t = std::string;
    using binary_t = nlohmann::json::binary_t;

    JsonNode root;
    std::string error;

    bool null() { return Put(JsonNode::Null()); }
    bool boolean(bool v) { return Put(JsonNode(v)); }
    bool number_integer(number_integer_t v) { return Put(JsonNode(static_cast<double>(v))); }
    bool number_unsigned(number_unsigned_t v) { return Put(JsonNode(static_cast<double>(v))); }
    bool number_float(number_float_t v, const string_t&) { return Put(JsonNode(v)); }
    bool string(string_t& v) { return Put(JsonNode(std::move(v))); }
    bool binary(binary_t&) { return false; }

    bool start_object(std::size_t) { return Open(JsonNode::Object()); }
    bool start_array(std::size_t) { return Open(JsonNode::Array()); }
    bool end_object()
    {
        stack.back()->box->RemoveDuplicateKeys();
        stack.pop_back();
        return true;
    }
    bool end_array()
    {
        stack.pop_back();
        return true;
    }
    bool key(string_t& k)
    {
        pendingKey = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        error = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." -> drop the id.
        if (!error.empty() && error.front() == '[') {
            std::size_t close = error.find("] ");
            if (close != std::string::npos)
                error.erase(0, close + 2);
        }
        return false;
    }

private:
    bool Put(JsonNode node)
    {
        if (stack.empty()) {
            root = std::move(node);
            return true;
        }
        JsonNode::Data& top = *stack.back();
        if (top.kind == JsonKind::Object)
            top.box->keys.push_back(std::move(pendingKey));
        top.box->children.push_back(std::move(node));
        return true;
    }

    bool Open(JsonNode node)
    {
        if (stack.size() >= static_cast<std::size_t>(MAX_DEPTH)) {
            error = "parse error: nesting deeper than " + std::to_string(MAX_DEPTH) + " levels";
            return false;
        }
        // NOTE: the raw pointer stays valid: the tree owns the data and only its children
        // vector grows while this container is open.
        JsonNode::Data* d = JsonNodeAccess::Of(node);
        Put(std::move(node));
        stack.push_back(d);
        return true;
    }

    std::vector<JsonNode::Data*> stack;
    std::string pendingKey;
};

// The structure is written here; every string, key and number goes through nlohmann's own
// serializer, by way of three reused leaf values, so escaping and number text are exactly
// nlohmann's. Going through a whole nlohmann tree instead costs a copy of every string.
// NOTE: nlohmann::detail::serializer is not public API; it is stable across the 3.11 line.
class TextWriter {
public:
    using Json = nlohmann::json;

    explicit TextWriter(int indent) : pretty(indent >= 0), step(indent < 0 ? 0 : static_cast<unsigned>(indent)) {}

    std::string Write(const JsonNode& n)
    {
        Value(n, 0);
        if (tooDeep)
            Log::Error("JsonNode: text cut at 512 levels of nesting (a node that holds itself?)");
        return std::move(out);
    }

private:
    void Value(const JsonNode& n, int depth)
    {
        const JsonNode::Data* d = JsonNodeAccess::Of(n);
        switch (n.Kind()) {
        case JsonKind::Absent:
        case JsonKind::Null:
            out += "null";
            return;
        case JsonKind::Bool:
            out += JsonNodeAccess::Scalar(n) != 0 ? "true" : "false";
            return;
        case JsonKind::Number: {
            double number = JsonNodeAccess::Scalar(n);
            // Integral values go out as integers: nlohmann writes every double with a fraction.
            if (number == std::trunc(number) && std::fabs(number) < 9.2e18) {
                intLeaf.get_ref<Json::number_integer_t&>() = static_cast<std::int64_t>(number);
                serializer.dump(intLeaf, false, false, 0);
            } else {
                floatLeaf.get_ref<Json::number_float_t&>() = number;
                serializer.dump(floatLeaf, false, false, 0);
            }
            return;
        }
        case JsonKind::String:
            String(d->text);
            return;
        default:
            break;
        }
        if (depth >= MAX_DEPTH) {
            tooDeep = true;
            out += "null";
            return;
        }
        bool object = d->kind == JsonKind::Object;
        if (d->box->children.empty()) {
            out += object ? "{}" : "[]";
            return;
        }
        out += object ? '{' : '[';
        for (std::size_t i = 0; i < d->box->children.size(); ++i) {
            if (i)
                out += ',';
            if (pretty)
                NewLine(depth + 1);
            if (object) {
                String(d->box->keys[i]);
                out += pretty ? ": " : ":";
            }
            Value(d->box->children[i], depth + 1);
        }
        if (pretty)
            NewLine(depth);
        out += object ? '}' : ']';
    }

    void String(const std::string& s)
    {
        // Plain printable ASCII is written as it stands, which is what nlohmann would write too;
        // only text that needs escaping or UTF-8 checking pays for the copy into the leaf.
        auto needsWork = [](char c) {
            auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u >= 0x7f || c == '"' || c == '\\';
        };
        if (std::none_of(s.begin(), s.end(), needsWork)) {
            out += '"';
            out += s;
            out += '"';
            return;
        }
        stringLeaf.get_ref<Json::string_t&>() = s; // reuses the leaf's buffer
        serializer.dump(stringLeaf, false, false, 0);
    }

    void NewLine(int depth)
    {
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * step, ' ');
    }

    std::string out;
    nlohmann::detail::serializer<Json> serializer{nlohmann::detail::output_adapter<char>(out), ' ',
                                                  Json::error_handler_t::replace};
    Json stringLeaf = Json::string_t();
    Json intLeaf = Json::number_integer_t(0);
    Json floatLeaf = Json::number_float_t(0);
    bool pretty = false;
    unsigned step = 0;
    bool tooDeep = false;
};

} // namespace

JsonParseResult JsonNode::Parse(std::string_view text)
{
    JsonParseResult result;
    TreeBuilder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        // sax_parse reports through parse_error; this is only a safety net (allocation failure).
        builder.error = e.what();
        ok = false;
    }
    if (!ok) {
        result.error = builder.error.empty() ? "parse error" : builder.error;
        return result;
    }
    result.ok = true;
    result.node = std::move(builder.root);
    return result;
}

std::string JsonNode::ToString() const { return TextWriter(-1).Write(*this); }

std::string JsonNode::ToString(int indent) const { return TextWriter(indent).Write(*this); }

} // namespace engine
