#include "engine/core/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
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

// ---- the pool

// A bump allocator over chunks of CHUNK bytes. Blocks are never freed one by one: the arena counts
// the live ones and goes back whole (its chunks kept for the next pool) once the last is gone and
// no JsonPool makes new ones into it.
struct JsonPool::Arena {
    static constexpr std::size_t CHUNK = 64 * 1024;
    // Larger blocks (a big array's storage) are allocations of their own.
    static constexpr std::size_t LARGEST = CHUNK / 8;

    char* cursor = nullptr;
    char* limit = nullptr;
    std::vector<void*> chunks;
    std::size_t live = 0;
    bool open = true;

    void* Take(std::size_t bytes, std::size_t align)
    {
        if (bytes > LARGEST)
            return ::operator new(bytes);
        auto at = (reinterpret_cast<std::uintptr_t>(cursor) + (align - 1)) & ~static_cast<std::uintptr_t>(align - 1);
        if (!cursor || at + bytes > reinterpret_cast<std::uintptr_t>(limit)) {
            chunks.push_back(NewChunk());
            cursor = static_cast<char*>(chunks.back());
            limit = cursor + CHUNK;
            at = (reinterpret_cast<std::uintptr_t>(cursor) + (align - 1)) & ~static_cast<std::uintptr_t>(align - 1);
        }
        cursor = reinterpret_cast<char*>(at + bytes);
        ++live;
        return reinterpret_cast<void*>(at);
    }

    // Answers whether the arena is finished with (the caller then deletes it).
    bool Give(void* p, std::size_t bytes)
    {
        if (bytes > LARGEST) {
            ::operator delete(p);
            return false;
        }
        return --live == 0 && !open;
    }

    ~Arena()
    {
        for (void* c : chunks)
            KeepChunk(c);
    }

    // Chunks of finished arenas wait here for the next one: a save every few seconds would
    // otherwise fault its pages in anew each time (the allocator hands big frees back to the
    // system). Bounded, so one huge save does not hold its memory for good.
    // NOTE: a list through the chunks themselves, in thread-locals without destructors, so that
    // an arena freed during the thread's own teardown (a static holding a pooled node) still
    // finds it; the janitor empties it and closes it at that teardown.
    static constexpr std::size_t SPARE_CHUNKS = 64; // 4 MB
    struct Spare {
        static inline thread_local void* head = nullptr;
        static inline thread_local std::size_t count = 0;
        static inline thread_local bool closed = false;
        struct Janitor {
            ~Janitor()
            {
                while (head) {
                    void* next = *static_cast<void**>(head);
                    ::operator delete(head);
                    head = next;
                }
                closed = true;
            }
        };
        static void Watch() { static thread_local Janitor janitor; }
    };
    static void* NewChunk()
    {
        if (!Spare::head)
            return ::operator new(CHUNK);
        void* c = Spare::head;
        Spare::head = *static_cast<void**>(c);
        --Spare::count;
        return c;
    }
    static void KeepChunk(void* c)
    {
        if (Spare::closed || Spare::count >= SPARE_CHUNKS) {
            ::operator delete(c);
            return;
        }
        Spare::Watch();
        *static_cast<void**>(c) = Spare::head;
        Spare::head = c;
        ++Spare::count;
    }
};

namespace {

thread_local JsonPool::Arena* currentArena = nullptr;

// Takes from an arena when it has one, from the heap otherwise. Every block of a node (the node,
// its text, its containers' storage) names the same arena, so a container that grows after its
// pool has closed still grows inside it.
template <class T>
struct NodeAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    JsonPool::Arena* arena = nullptr;

    NodeAllocator() = default;
    explicit NodeAllocator(JsonPool::Arena* a) : arena(a) {}
    template <class U>
    NodeAllocator(const NodeAllocator<U>& other) : arena(other.arena)
    {
    }

    T* allocate(std::size_t n)
    {
        if (!arena)
            return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(arena->Take(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n)
    {
        if (!arena) {
            ::operator delete(p);
            return;
        }
        if (arena->Give(p, n * sizeof(T)))
            delete arena;
    }
    template <class U>
    bool operator==(const NodeAllocator<U>& other) const
    {
        return arena == other.arena;
    }
};

using Text = std::basic_string<char, std::char_traits<char>, NodeAllocator<char>>;

} // namespace

JsonPool::JsonPool() : arena(new Arena), outer(currentArena) { currentArena = arena; }

JsonPool::~JsonPool()
{
    currentArena = outer;
    arena->open = false;
    if (arena->live == 0)
        delete arena;
}

// ---- nodes

// Every string, null, array and object is one block (bools and numbers live in the handle), so
// building a tree costs about one allocation per value plus the containers' storage. A string
// never becomes anything else and nothing else becomes a string, so a block is either a StringData
// or a ContainerData for its whole life, told apart by its kind.
// Objects keep keys and values in two parallel vectors, so Children() serves arrays and objects
// alike and the values stay in insertion order.
struct JsonNode::Data {
    explicit Data(JsonKind k) : kind(k) {}
    JsonKind kind; // never Bool or Number: those live in the handle
};

namespace {

struct StringData : JsonNode::Data {
    StringData(std::string_view value, JsonPool::Arena* arena)
        : Data(JsonKind::String), text(value, NodeAllocator<char>(arena))
    {
    }
    Text text;
};

// Nulls and absent nodes are containers too: a write turns them into one.
struct ContainerData : JsonNode::Data {
    // Where a node looked up by a missing key belongs, until its first write puts it there.
    struct Pending {
        JsonNode parent;
        std::string key;
    };

    ContainerData(JsonKind k, JsonPool::Arena* arena)
        : Data(k), children(NodeAllocator<JsonNode>(arena)), keys(NodeAllocator<Text>(arena))
    {
    }

    std::vector<JsonNode, NodeAllocator<JsonNode>> children;
    std::vector<Text, NodeAllocator<Text>> keys; // objects only
    std::unique_ptr<KeyIndex> index;             // lazily built, dropped whenever positions shift
    std::unique_ptr<Pending> pending;            // absent nodes only

    JsonPool::Arena* Arena() const { return children.get_allocator().arena; }

    std::size_t Find(std::string_view key)
    {
        if (keys.size() <= INDEX_THRESHOLD) {
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (std::string_view(keys[i]) == key)
                    return i;
            return NOT_FOUND;
        }
        if (!index) {
            index = std::make_unique<KeyIndex>();
            index->reserve(keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i)
                index->emplace(std::string(keys[i].data(), keys[i].size()), i);
        }
        auto it = index->find(key);
        return it == index->end() ? NOT_FOUND : it->second;
    }

    // Most objects and arrays are written key by key and stay small (a record of a few keys):
    // starting at six skips the 1-2-4-8 growth steps, each an allocation and a copy.
    static constexpr std::size_t FIRST_CAPACITY = 6;

    void Append(std::string_view key, JsonNode value)
    {
        if (keys.capacity() == 0)
            keys.reserve(FIRST_CAPACITY);
        if (children.capacity() == 0)
            children.reserve(FIRST_CAPACITY);
        if (index)
            index->emplace(std::string(key), keys.size());
        keys.emplace_back(key, NodeAllocator<char>(Arena()));
        children.push_back(std::move(value));
    }

    void EraseAt(std::size_t i)
    {
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        if (!keys.empty())
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
        index.reset();
    }

    // Text may repeat a key: the first position is kept, with the last value (as Set would do) or
    // the first; `repeated` is told each key met again.
    template <class Repeated>
    void RemoveDuplicateKeys(bool keepFirst, Repeated&& repeated)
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
            auto [it, fresh] = seen.emplace(std::string(keys[read].data(), keys[read].size()), write);
            if (!fresh) {
                repeated(std::string_view(keys[read]));
                if (!keepFirst)
                    children[it->second] = std::move(children[read]);
                continue;
            }
            if (write != read) {
                keys[write] = std::move(keys[read]);
                children[write] = std::move(children[read]);
            }
            ++write;
        }
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(write), keys.end());
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(write), children.end());
        index = keys.size() > INDEX_THRESHOLD ? std::make_unique<KeyIndex>(std::move(seen)) : nullptr;
    }

    static constexpr std::size_t NOT_FOUND = std::numeric_limits<std::size_t>::max();
};

bool IsContainerKind(JsonKind k) { return k == JsonKind::Array || k == JsonKind::Object; }

} // namespace

struct JsonNodeAccess {
    static JsonNode::Data* Of(const JsonNode& n) { return n.data.get(); }
    static ContainerData* Box(const JsonNode& n) { return static_cast<ContainerData*>(n.data.get()); }
    static const Text& TextOf(const JsonNode& n) { return static_cast<StringData*>(n.data.get())->text; }
    static double Scalar(const JsonNode& n) { return n.scalar; }
    static bool IsFloat(const JsonNode& n) { return n.form == JsonNode::Form::Float; }
    static JsonNode Integer(double value)
    {
        JsonNode n(value);
        n.form = JsonNode::Form::Integer;
        return n;
    }
    static JsonNode Make(std::shared_ptr<JsonNode::Data> d) { return JsonNode(std::move(d)); }

    static JsonNode Container(JsonKind kind, std::size_t capacity = 0)
    {
        auto d = std::allocate_shared<ContainerData>(NodeAllocator<ContainerData>(currentArena), kind, currentArena);
        if (capacity)
            d->children.reserve(capacity);
        return JsonNode(std::shared_ptr<JsonNode::Data>(std::move(d)));
    }
    static JsonNode Floats(std::initializer_list<float> values)
    {
        JsonNode array = Container(JsonKind::Array, values.size());
        auto& children = Box(array)->children;
        for (float f : values)
            children.emplace_back(f);
        return array;
    }
    static std::shared_ptr<JsonNode::Data> String(std::string_view text)
    {
        return std::allocate_shared<StringData>(NodeAllocator<StringData>(currentArena), text, currentArena);
    }
};

namespace {
using Access = JsonNodeAccess;
} // namespace

// ---- construction

JsonNode JsonNode::Object() { return Access::Container(JsonKind::Object); }
JsonNode JsonNode::Array() { return Access::Container(JsonKind::Array); }
JsonNode JsonNode::Null() { return Access::Container(JsonKind::Null); }

JsonNode::JsonNode(std::nullptr_t) : JsonNode(Null()) {}

JsonNode::JsonNode(const char* value) : JsonNode(value ? JsonNode(std::string_view(value)) : Null()) {}

JsonNode::JsonNode(const std::string& value) : data(Access::String(value)) {}

JsonNode::JsonNode(std::string&& value) : data(Access::String(value)) {}

JsonNode::JsonNode(std::string_view value) : data(Access::String(value)) {}

// Sized to fit, and filled without Add's checks (a float is always storable): a save holds two of
// these per object.
JsonNode JsonNode::FromVector(Vector3 v) { return Access::Floats({v.x, v.y, v.z}); }
JsonNode JsonNode::FromVector(Vector2 v) { return Access::Floats({v.x, v.y}); }
JsonNode JsonNode::FromQuaternion(Quaternion q) { return Access::Floats({q.x, q.y, q.z, q.w}); }
JsonNode JsonNode::FromColor(Color c) { return Access::Floats({c.r, c.g, c.b, c.a}); }

// ---- reads

JsonKind JsonNode::DataKind() const { return data->kind; }

bool JsonNode::SameAs(const JsonNode& other) const
{
    if (data || other.data)
        return data == other.data;
    if (scalarKind == JsonKind::Absent || scalarKind != other.scalarKind)
        return false;
    // A float and the double it reads as are the same value.
    double mine = AsDouble(), theirs = other.AsDouble();
    return std::memcmp(&mine, &theirs, sizeof mine) == 0;
}

const char* JsonNode::KindName() const
{
    switch (Kind()) {
    case JsonKind::Absent:
        return "absent";
    case JsonKind::Null:
        return "null";
    case JsonKind::Bool:
        return "boolean";
    case JsonKind::Number:
        return "number";
    case JsonKind::String:
        return "string";
    case JsonKind::Array:
        return "array";
    case JsonKind::Object:
        break;
    }
    return "object";
}

bool JsonNode::IsInteger() const { return IsNumber() && form == Form::Integer; }

JsonNode JsonNode::operator[](std::string_view key) const
{
    JsonKind kind = Kind();
    if (kind == JsonKind::Object) {
        ContainerData* box = Access::Box(*this);
        std::size_t i = box->Find(key);
        if (i != ContainerData::NOT_FOUND)
            return box->children[i];
    }
    // Only a node that a write could turn into an object can adopt the missing key later.
    if (kind != JsonKind::Object && kind != JsonKind::Null && !(kind == JsonKind::Absent && data))
        return JsonNode();
    JsonNode pending = Access::Container(JsonKind::Absent);
    Access::Box(pending)->pending =
        std::make_unique<ContainerData::Pending>(ContainerData::Pending{*this, std::string(key)});
    return pending;
}

JsonNode JsonNode::operator[](int index) const
{
    if (!data || !IsContainerKind(data->kind))
        return JsonNode();
    const auto& children = Access::Box(*this)->children;
    if (index < 0 || static_cast<std::size_t>(index) >= children.size())
        return JsonNode();
    return children[static_cast<std::size_t>(index)];
}

double JsonNode::AsDouble(double fallback) const
{
    switch (Kind()) {
    case JsonKind::Number:
        return form == Form::Float ? ShortestDouble(static_cast<float>(scalar)) : scalar;
    case JsonKind::Bool:
        return scalar;
    case JsonKind::String: {
        double v = 0;
        return ParseNumber(Access::TextOf(*this), v) ? v : fallback;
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
    if (form == Form::Float && scalarKind == JsonKind::Number && !data)
        return static_cast<float>(scalar);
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
        std::string_view s = Trim(Access::TextOf(*this));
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
    case JsonKind::String: {
        const Text& text = Access::TextOf(*this);
        return std::string(text.data(), text.size());
    }
    case JsonKind::Number:
        return FormatNumber(AsDouble());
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
        if (ParseHtmlColor(Access::TextOf(*this).c_str(), c))
            return c;
    }
    return fallback;
}

int JsonNode::Count() const
{
    if (IsArray() || IsObject())
        return static_cast<int>(Access::Box(*this)->children.size());
    return 0;
}

bool JsonNode::HasKey(std::string_view key) const
{
    return IsObject() && Access::Box(*this)->Find(key) != ContainerData::NOT_FOUND;
}

std::string_view JsonNode::KeyAt(int index) const
{
    if (!IsObject())
        return {};
    const auto& keys = Access::Box(*this)->keys;
    if (index < 0 || static_cast<std::size_t>(index) >= keys.size())
        return {};
    return keys[static_cast<std::size_t>(index)];
}

std::vector<std::string> JsonNode::Keys() const
{
    std::vector<std::string> out;
    if (!IsObject())
        return out;
    const auto& keys = Access::Box(*this)->keys;
    out.reserve(keys.size());
    for (const Text& k : keys)
        out.emplace_back(k.data(), k.size());
    return out;
}

std::vector<JsonNode> JsonNode::Children() const
{
    if (!IsArray() && !IsObject())
        return {};
    const auto& children = Access::Box(*this)->children;
    return std::vector<JsonNode>(children.begin(), children.end());
}

std::vector<JsonNode::Item> JsonNode::Items() const
{
    std::vector<Item> items;
    if (!IsObject())
        return items;
    const ContainerData& box = *Access::Box(*this);
    items.reserve(box.keys.size());
    for (std::size_t i = 0; i < box.keys.size(); ++i)
        items.emplace_back(std::string(box.keys[i].data(), box.keys[i].size()), box.children[i]);
    return items;
}

// ---- writes

bool JsonNode::PrepareWrite(JsonKind wanted, const char* operation)
{
    if (!data && scalarKind == JsonKind::Absent)
        *this = Access::Container(wanted);
    if (data && data->kind == wanted)
        return true;
    if (!data || (data->kind != JsonKind::Absent && data->kind != JsonKind::Null)) {
        Log::Warning(std::string("JsonNode: ") + operation + " on a node that is neither absent, null nor " +
                     (wanted == JsonKind::Object ? "an object" : "an array") + "; ignored");
        return false;
    }
    data->kind = wanted;
    ContainerData* box = Access::Box(*this);
    if (box->pending) {
        // Hand ourselves to the parent only after taking our own kind, so the parent holds the
        // finished node; the parent may itself be pending and go up the same way.
        std::unique_ptr<ContainerData::Pending> pending = std::move(box->pending);
        pending->parent.Set(pending->key, *this);
    }
    return true;
}

namespace {

// An absent value is stored as null. A pending one becomes that null itself, so its other
// handles keep seeing what the parent holds.
void MakeStorable(JsonNode& value)
{
    JsonNode::Data* d = Access::Of(value);
    if (!d) {
        if (!value.Exists())
            value = JsonNode::Null();
        return;
    }
    if (d->kind == JsonKind::Absent) {
        d->kind = JsonKind::Null;
        Access::Box(value)->pending.reset();
    }
}

} // namespace

JsonNode& JsonNode::Set(std::string_view key, JsonNode value)
{
    // Checked inline first: saving sets a few keys on every object.
    if (!(data && data->kind == JsonKind::Object) && !PrepareWrite(JsonKind::Object, "Set"))
        return *this;
    if (value.data && value.data == data) {
        Log::Error("JsonNode: a node cannot hold itself; Set ignored");
        return *this;
    }
    MakeStorable(value);
    ContainerData* box = Access::Box(*this);
    std::size_t i = box->Find(key);
    if (i != ContainerData::NOT_FOUND)
        box->children[i] = std::move(value);
    else
        box->Append(key, std::move(value));
    return *this;
}

JsonNode& JsonNode::Add(JsonNode value)
{
    if (!(data && data->kind == JsonKind::Array) && !PrepareWrite(JsonKind::Array, "Add"))
        return *this;
    if (value.data && value.data == data) {
        Log::Error("JsonNode: a node cannot hold itself; Add ignored");
        return *this;
    }
    MakeStorable(value);
    auto& children = Access::Box(*this)->children;
    if (children.capacity() == 0)
        children.reserve(ContainerData::FIRST_CAPACITY);
    children.push_back(std::move(value));
    return *this;
}

JsonNode JsonNode::Remove(std::string_view key)
{
    if (!IsObject())
        return JsonNode();
    ContainerData* box = Access::Box(*this);
    std::size_t i = box->Find(key);
    if (i == ContainerData::NOT_FOUND)
        return JsonNode();
    JsonNode removed = std::move(box->children[i]);
    box->EraseAt(i);
    return removed;
}

JsonNode JsonNode::RemoveAt(int index)
{
    if (!IsArray() && !IsObject())
        return JsonNode();
    ContainerData* box = Access::Box(*this);
    if (index < 0 || static_cast<std::size_t>(index) >= box->children.size())
        return JsonNode();
    JsonNode removed = std::move(box->children[static_cast<std::size_t>(index)]);
    box->EraseAt(static_cast<std::size_t>(index));
    return removed;
}

void JsonNode::Clear()
{
    if (!IsArray() && !IsObject())
        return;
    ContainerData* box = Access::Box(*this);
    box->children.clear();
    box->keys.clear();
    box->index.reset();
}

namespace {

JsonNode CloneData(const JsonNode& from, int depth, bool& tooDeep)
{
    if (from.IsString())
        return Access::Make(Access::String(Access::TextOf(from)));
    if (!from.IsArray() && !from.IsObject())
        return JsonNode::Null();
    const ContainerData& source = *Access::Box(from);
    if (source.children.empty())
        return Access::Container(from.Kind());
    if (depth >= MAX_DEPTH) {
        tooDeep = true;
        return JsonNode::Null();
    }
    JsonNode to = Access::Container(from.Kind(), source.children.size());
    ContainerData& copy = *Access::Box(to);
    if (!source.keys.empty()) {
        copy.keys.reserve(source.keys.size());
        for (const Text& k : source.keys)
            copy.keys.emplace_back(k, NodeAllocator<char>(copy.Arena()));
    }
    for (const JsonNode& child : source.children)
        // Bools and numbers have no block to copy; containers only ever hold stored values.
        copy.children.push_back(Access::Of(child) ? CloneData(child, depth + 1, tooDeep) : child);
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
    JsonNode copy = CloneData(*this, 0, tooDeep);
    if (tooDeep)
        Log::Error("JsonNode: Clone cut a tree nested deeper than 512 levels (a node that holds itself?)");
    return copy;
}

// ---- text

namespace {

// The parser's error text: "[json.exception.parse_error.101] parse error at line 1, column 5:
// syntax error while parsing value - invalid literal; last read: '<the whole token>'". The token
// can be the rest of a damaged file (an unterminated string), so it is replaced by an excerpt.
constexpr std::size_t EXCERPT = 80;
constexpr std::size_t EXCERPT_HEAD = 45;
constexpr std::size_t EXCERPT_TAIL = 30; // with " ... " between, EXCERPT in all

// Backs off a cut so that it does not fall inside a UTF-8 sequence.
std::size_t CharStart(std::string_view s, std::size_t at)
{
    while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

// Bytes of the valid UTF-8 sequence starting at s[i], or 0 when none starts there (and then
// `bad` is how many bytes the broken sequence holds before the byte that breaks it).
std::size_t SequenceLength(std::string_view s, std::size_t i, std::size_t& bad)
{
    auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    unsigned lead = byte(i);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        bad = 1;
        return 0;
    }
    for (std::size_t j = 1; j < length; ++j) {
        unsigned b = byte(i + j);
        bool fits = j == 1 ? b >= low && b <= high : b >= 0x80 && b <= 0xBF;
        if (!fits) {
            bad = j;
            return 0;
        }
    }
    return length;
}

// The start and the end of a long token; a byte that is no UTF-8 is shown as '?'.
std::string Excerpt(std::string_view token)
{
    auto clean = [](std::string_view part) {
        std::string out;
        for (std::size_t i = 0; i < part.size();) {
            std::size_t bad = 0;
            std::size_t length = static_cast<unsigned char>(part[i]) < 0x80 ? 1 : SequenceLength(part, i, bad);
            out.append(length ? part.substr(i, length) : "?");
            i += length ? length : bad;
        }
        return out;
    };
    if (token.size() <= EXCERPT)
        return clean(token);
    std::size_t head = CharStart(token, EXCERPT_HEAD);
    std::size_t tail = CharStart(token, token.size() - EXCERPT_TAIL);
    return clean(token.substr(0, head)) + " ... " + clean(token.substr(tail));
}

int NumberAfter(std::string_view text, std::string_view label)
{
    std::size_t at = text.find(label);
    int value = 0;
    if (at != std::string_view::npos)
        std::from_chars(text.data() + at + label.size(), text.data() + text.size(), value);
    return value;
}

// Line and column (1-based, in bytes) of the first bracket that opens a level past MAX_DEPTH.
void DepthPosition(std::string_view text, int& line, int& column)
{
    line = 1;
    column = 0;
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        ++column;
        if (c == '\n') {
            ++line;
            column = 0;
        }
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_DEPTH)
                return;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

// Builds the tree straight from the parser's events: no intermediate nlohmann value, and no
// recursion (depth is bounded instead, since freeing and writing do recurse). The values of every
// open container wait on one shared stack and move into their container when it closes, sized to
// fit: one allocation per container and no growth steps.
class TreeBuilder {
public:
    using number_integer_t = std::int64_t;
    using number_unsigned_t = std::uint64_t;
    using number_float_t = double;
    using string_t = std::string;
    using binary_t = nlohmann::json::binary_t;

    explicit TreeBuilder(JsonRepeats repeats) : keepFirst(repeats == JsonRepeats::KeepFirst) {}

    JsonNode root;
    bool tooDeep = false;
    std::string error;
    std::string token;
    std::vector<std::string> repeated;

    bool null() { return Put(JsonNode::Null()); }
    bool boolean(bool v) { return Put(JsonNode(v)); }
    bool number_integer(number_integer_t v) { return Put(Access::Integer(static_cast<double>(v))); }
    bool number_unsigned(number_unsigned_t v) { return Put(Access::Integer(static_cast<double>(v))); }
    bool number_float(number_float_t v, const string_t&) { return Put(JsonNode(v)); }
    bool string(string_t& v) { return Put(JsonNode(std::string_view(v))); }
    bool binary(binary_t&) { return false; }

    bool start_object(std::size_t) { return Open(JsonNode::Object()); }
    bool start_array(std::size_t) { return Open(JsonNode::Array()); }
    bool end_object()
    {
        ContainerData& box = Close();
        std::size_t first = open.back().firstKey;
        box.keys.reserve(keys.size() - first);
        for (std::size_t i = first; i < keys.size(); ++i)
            box.keys.emplace_back(keys[i], NodeAllocator<char>(box.Arena()));
        keys.resize(first);
        box.RemoveDuplicateKeys(keepFirst, [this](std::string_view key) { repeated.push_back(Path() + "/" + std::string(key)); });
        open.pop_back();
        return true;
    }
    bool end_array()
    {
        Close();
        open.pop_back();
        return true;
    }
    bool key(string_t& k)
    {
        // Copied, not moved: a move would take the lexer's buffer, grown by the last long string,
        // and leave it to grow again for the next one.
        keys.push_back(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string& lastToken, const nlohmann::detail::exception& e)
    {
        error = e.what();
        token = lastToken;
        return false;
    }

private:
    struct Level {
        ContainerData* box; // owned by the tree: it sits in its parent's values (or is the root)
        std::size_t firstValue;
        std::size_t firstKey;
        // Where it sits in its parent: the key's place among `keys` (which keeps the keys of every
        // open object until it closes), or its index in a parent array.
        std::size_t nameKey;
        std::size_t slot;
    };

    static constexpr std::size_t NO_KEY = std::numeric_limits<std::size_t>::max();

    // The path of the innermost open container, only ever built for a repeated key.
    std::string Path() const
    {
        std::string path;
        for (std::size_t i = 1; i < open.size(); ++i)
            path += "/" + (open[i].nameKey != NO_KEY ? keys[open[i].nameKey] : std::to_string(open[i].slot));
        return path;
    }

    bool Put(JsonNode node)
    {
        if (open.empty())
            root = std::move(node);
        else
            values.push_back(std::move(node));
        return true;
    }

    bool Open(JsonNode node)
    {
        if (open.size() >= static_cast<std::size_t>(MAX_DEPTH)) {
            tooDeep = true;
            return false;
        }
        ContainerData* box = Access::Box(node);
        std::size_t nameKey = NO_KEY, slot = 0;
        if (!open.empty()) {
            if (open.back().box->kind == JsonKind::Object)
                nameKey = keys.size() - 1;
            else
                slot = values.size() - open.back().firstValue;
        }
        Put(std::move(node));
        open.push_back({box, values.size(), keys.size(), nameKey, slot});
        return true;
    }

    ContainerData& Close()
    {
        Level& level = open.back();
        auto& children = level.box->children;
        children.reserve(values.size() - level.firstValue);
        for (std::size_t i = level.firstValue; i < values.size(); ++i)
            children.push_back(std::move(values[i]));
        values.resize(level.firstValue);
        return *level.box;
    }

    bool keepFirst;
    std::vector<Level> open;
    std::vector<JsonNode> values;
    std::vector<std::string> keys;
};

// Writes what nlohmann's dump writes for the same value (escapes, number layout and the pretty
// layout alike), so files do not change with the writer, but for three things: integral numbers
// go out without a fraction ("2", not "2.0"), floats as the shortest decimal of the float, and
// doubles in their shortest digits (nlohmann's are now and then a digit longer).
// The text goes straight into a buffer that is grown ahead of each value, so that a character
// costs a store and not a call.
class TextWriter {
public:
    // Past `limit` characters no further value is begun (Brief's cut).
    explicit TextWriter(int indent, std::size_t limit = std::numeric_limits<std::size_t>::max())
        : pretty(indent >= 0), step(indent < 0 ? 0 : static_cast<unsigned>(indent)), limit(limit)
    {
    }

    std::string Write(const JsonNode& n)
    {
        at = end = buffer.data();
        Value(n, 0);
        if (tooDeep)
            Log::Error("JsonNode: text cut at 512 levels of nesting (a node that holds itself?)");
        buffer.resize(static_cast<std::size_t>(at - buffer.data()));
        return std::move(buffer);
    }

private:
    // Room for `bytes` more characters. The string's size runs only a little ahead of the text:
    // resizing fills what it adds, and filling a doubled capacity would touch (fault in) pages
    // the text never reaches.
    void Ensure(std::size_t bytes)
    {
        if (static_cast<std::size_t>(end - at) >= bytes)
            return;
        std::size_t used = static_cast<std::size_t>(at - buffer.data());
        std::size_t wanted = used + bytes + 4096;
        if (wanted > buffer.capacity())
            buffer.reserve(std::max(wanted, buffer.capacity() * 2));
        buffer.resize(wanted);
        at = buffer.data() + used;
        end = buffer.data() + buffer.size();
    }
    void Put(char c) { *at++ = c; }
    void Put(const char* s, std::size_t n)
    {
        std::memcpy(at, s, n);
        at += n;
    }

    void Value(const JsonNode& n, int depth)
    {
        if (static_cast<std::size_t>(at - buffer.data()) > limit)
            return;
        Ensure(48); // any scalar but a string
        switch (n.Kind()) {
        case JsonKind::Absent:
        case JsonKind::Null:
            Put("null", 4);
            return;
        case JsonKind::Bool:
            if (Access::Scalar(n) != 0)
                Put("true", 4);
            else
                Put("false", 5);
            return;
        case JsonKind::Number:
            if (Access::IsFloat(n))
                Float(static_cast<float>(Access::Scalar(n)));
            else
                Double(Access::Scalar(n));
            return;
        case JsonKind::String: {
            std::string_view text = Access::TextOf(n);
            String(text.substr(0, std::min(text.size(), limit))); // a brief needs only the start
            return;
        }
        default:
            break;
        }
        if (depth >= MAX_DEPTH) {
            tooDeep = true;
            Put("null", 4);
            return;
        }
        const ContainerData& box = *Access::Box(n);
        bool object = box.kind == JsonKind::Object;
        if (box.children.empty()) {
            Put(object ? "{}" : "[]", 2);
            return;
        }
        Put(object ? '{' : '[');
        for (std::size_t i = 0; i < box.children.size(); ++i) {
            if (pretty) {
                NewLine(depth + 1, i != 0);
            } else if (i) {
                Ensure(1);
                Put(',');
            }
            if (object) {
                String(box.keys[i]);
                Ensure(2);
                if (pretty)
                    Put(": ", 2);
                else
                    Put(':');
            }
            Value(box.children[i], depth + 1);
        }
        if (pretty)
            NewLine(depth, false);
        Ensure(1);
        Put(object ? '}' : ']');
    }

    // Callers have made room for 48 characters.
    void Double(double v)
    {
        if (!std::isfinite(v)) {
            Put("null", 4);
            return;
        }
        if (v == std::trunc(v) && std::fabs(v) < 9.2e18) {
            at = std::to_chars(at, end, static_cast<std::int64_t>(v)).ptr;
            return;
        }
        Shortest(v);
    }

    void Float(float v)
    {
        // Whole floats take the double's way: above 2^24 their shortest decimal is not the float's
        // own value (123456792.f is written 123456790), which ShortestDouble finds.
        if (!std::isfinite(v) || v == std::trunc(v)) {
            Double(ShortestDouble(v));
            return;
        }
        Shortest(v);
    }

    // The shortest decimal of a fractional value. Below 1e15 the plain form (the shorter of fixed
    // and scientific, and cheaper to find than the scientific alone) is nlohmann's layout whenever
    // it comes out fixed; a scientific one is laid out again.
    template <class Number>
    void Shortest(Number v)
    {
        char digits[40];
        if (std::fabs(v) < Number(1e15)) {
            const char* last = std::to_chars(digits, digits + sizeof digits, v).ptr;
            if (std::find(static_cast<const char*>(digits), last, 'e') == last)
                Put(digits, static_cast<std::size_t>(last - digits));
            else
                Layout(digits, last);
            return;
        }
        Layout(digits, std::to_chars(digits, digits + sizeof digits, v, std::chars_format::scientific).ptr);
    }

    // From the shortest scientific form "-d.ddde-XX" to nlohmann's layout: plain digits between
    // 1e-5 and 1e15, "d.ddde+XX" outside.
    void Layout(const char* p, const char* last)
    {
        if (*p == '-') {
            Put('-');
            ++p;
        }
        char digits[24] = {};
        int k = 0;
        for (; p != last && *p != 'e'; ++p)
            if (*p != '.')
                digits[k++] = *p;
        int exponent = 0;
        if (p != last) {
            bool negative = p[1] == '-';
            for (p += 2; p != last; ++p)
                exponent = exponent * 10 + (*p - '0');
            if (negative)
                exponent = -exponent;
        }
        const int n = exponent + 1; // where the point goes, counted from the first digit
        if (0 < n && n <= 15 && k > n) {
            Put(digits, static_cast<std::size_t>(n));
            Put('.');
            Put(digits + n, static_cast<std::size_t>(k - n));
        } else if (-4 < n && n <= 0) {
            Put("0.000", static_cast<std::size_t>(2 - n));
            Put(digits, static_cast<std::size_t>(k));
        } else {
            Put(digits[0]);
            if (k > 1) {
                Put('.');
                Put(digits + 1, static_cast<std::size_t>(k - 1));
            }
            int e = n - 1;
            Put('e');
            Put(e < 0 ? '-' : '+');
            e = std::abs(e);
            if (e < 10)
                Put('0');
            at = std::to_chars(at, end, e).ptr;
        }
    }

    static bool Plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

    void String(std::string_view s)
    {
        Ensure(s.size() + 2);
        Put('"');
        std::size_t i = 0;
        while (i < s.size() && Plain(static_cast<unsigned char>(s[i])))
            ++i;
        Put(s.data(), i);
        if (i < s.size())
            Escaped(s, i);
        Put('"');
    }

    // The rest of a string from its first character that is not plain ASCII. Every input byte
    // writes at most six, and room for one more is kept for the closing quote.
    void Escaped(std::string_view s, std::size_t i)
    {
        Ensure((s.size() - i) * 6 + 1);
        while (i < s.size()) {
            auto c = static_cast<unsigned char>(s[i]);
            if (Plain(c)) {
                Put(static_cast<char>(c));
                ++i;
                continue;
            }
            if (c >= 0x80) {
                std::size_t bad = 0;
                if (std::size_t length = SequenceLength(s, i, bad)) {
                    Put(s.data() + i, length);
                    i += length;
                } else {
                    Put("\xEF\xBF\xBD", 3); // U+FFFD for the broken sequence, as nlohmann replaces it
                    i += bad;
                }
                continue;
            }
            ++i;
            switch (c) {
            case '"':
                Put("\\\"", 2);
                break;
            case '\\':
                Put("\\\\", 2);
                break;
            case '\b':
                Put("\\b", 2);
                break;
            case '\t':
                Put("\\t", 2);
                break;
            case '\n':
                Put("\\n", 2);
                break;
            case '\f':
                Put("\\f", 2);
                break;
            case '\r':
                Put("\\r", 2);
                break;
            default: {
                static const char HEX[] = "0123456789abcdef";
                const char escape[] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 15]};
                Put(escape, sizeof escape);
            }
            }
        }
    }

    void NewLine(int depth, bool comma)
    {
        std::size_t indent = static_cast<std::size_t>(depth) * step;
        Ensure(indent + 2);
        if (comma)
            Put(',');
        Put('\n');
        std::memset(at, ' ', indent);
        at += indent;
    }

    std::string buffer;
    char* at = nullptr;
    char* end = nullptr;
    bool pretty = false;
    unsigned step = 0;
    std::size_t limit;
    bool tooDeep = false;
};

} // namespace

JsonParseResult JsonNode::Parse(std::string_view text, JsonRepeats repeats)
{
    JsonParseResult result;
    TreeBuilder builder(repeats);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        // sax_parse reports through parse_error; this is only a safety net (allocation failure).
        builder.error = e.what();
        ok = false;
    }
    if (ok) {
        result.ok = true;
        result.node = std::move(builder.root);
        result.repeatedKeys = std::move(builder.repeated);
        return result;
    }
    if (builder.tooDeep) {
        DepthPosition(text, result.line, result.column);
        result.message = "nesting deeper than " + std::to_string(MAX_DEPTH) + " levels";
    } else {
        std::string_view what = builder.error;
        result.line = NumberAfter(what, "at line ");
        result.column = NumberAfter(what, ", column ");
        // What went wrong sits between the position and the quoted token.
        std::size_t from = what.find(": ", what.find(", column "));
        what = from == std::string_view::npos ? what : what.substr(from + 2);
        // Only a token the lexer could not read is quoted (an unexpected one is named instead).
        std::size_t quote = what.find("; last read: ");
        result.message = std::string(what.substr(0, quote));
        if (result.message.empty())
            result.message = "not JSON";
        if (quote != std::string_view::npos)
            result.message += "; near '" + Excerpt(builder.token) + "'";
    }
    result.error = "parse error at line " + std::to_string(result.line) + ", column " + std::to_string(result.column) +
                   ": " + result.message;
    return result;
}

std::string JsonNode::ToString() const { return TextWriter(-1).Write(*this); }

std::string JsonNode::ToString(int indent) const { return TextWriter(indent).Write(*this); }

std::string JsonNode::Brief() const
{
    constexpr std::size_t BRIEF = 40;
    std::string text = TextWriter(-1, BRIEF).Write(*this);
    if (text.size() <= BRIEF)
        return text;
    text.resize(CharStart(text, BRIEF));
    return text + "...";
}

} // namespace engine
