#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

enum class JsonKind { Absent, Null, Bool, Number, String, Array, Object };

struct JsonParseResult;

// Which value of a key that an object repeats is read: the last one, at the first one's place (as
// Set would do), or the first one, for tables where the first entry must win.
enum class JsonRepeats { KeepLast, KeepFirst };

// A shared handle over a JSON value. Copying a JsonNode copies the handle: every copy sees and
// changes the same value, so a node put into a parent and changed later is changed in the parent.
// Bools and numbers are held in the handle itself: no call changes one in place (only a parent's
// Set or Add replaces it), so a copy is indistinguishable from a shared value and costs no block.
//
// Reads are forgiving and never throw: a missing key, an index out of range or a lookup on the
// wrong kind answers an absent node, which reads as 0, false, "" and count 0.
//
// A node looked up by a missing key remembers where it was asked for: the first write to it
// (Set, Add) puts it into its parent, so root["list"].Add(x) creates "list" on first use.
//
// A node must not hold itself, directly or further down: the direct case is refused with a log
// line; a deeper loop is cut at 512 levels by ToString and Clone, and is never freed.
//
// Text is read at most 512 levels deep (deeper text is refused: freeing and writing a tree recurse
// once per level) and written as nlohmann's dump would write it: no spaces, invalid UTF-8 replaced
// by U+FFFD, numbers in its layout but integral ones without a fraction ("2") and every one in the
// shortest digits that read back exactly (nlohmann's are now and then a digit longer).
//
// Not thread-safe; nodes belong to the frame loop.
class JsonNode {
public:
    using Item = std::pair<std::string, JsonNode>;

    JsonNode() = default; // absent
    static JsonNode Object();
    static JsonNode Array();
    static JsonNode Null();

    JsonNode(std::nullptr_t);
    JsonNode(bool value) : scalar(value ? 1.0 : 0.0), scalarKind(JsonKind::Bool) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    JsonNode(T value) : scalar(static_cast<double>(value)), scalarKind(JsonKind::Number), form(Form::Integer)
    {
    }
    // Read and written as the shortest decimal that reads back as the same float, so 0.1f is
    // written as 0.1 and AsDouble answers 0.1, not 0.10000000149011612.
    JsonNode(float value) : scalar(value), scalarKind(JsonKind::Number), form(Form::Float) {}
    JsonNode(double value) : scalar(value), scalarKind(JsonKind::Number) {}
    JsonNode(const char* value); // nullptr makes a null node
    JsonNode(const std::string& value);
    JsonNode(std::string&& value);
    JsonNode(std::string_view value);
    // Any other pointer would quietly become a bool.
    template <class T>
        requires(!std::same_as<std::remove_cv_t<T>, char>)
    JsonNode(T*) = delete;

    static JsonNode FromVector(Vector3 v); // [x, y, z]
    static JsonNode FromVector(Vector2 v); // [x, y]
    static JsonNode FromQuaternion(Quaternion q); // [x, y, z, w]
    static JsonNode FromColor(Color c); // [r, g, b, a]

    JsonKind Kind() const { return data ? DataKind() : scalarKind; }
    bool Exists() const { return Kind() != JsonKind::Absent; }
    bool IsNull() const { return Kind() == JsonKind::Null; }
    bool IsBool() const { return Kind() == JsonKind::Bool; }
    bool IsNumber() const { return Kind() == JsonKind::Number; }
    bool IsString() const { return Kind() == JsonKind::String; }
    bool IsArray() const { return Kind() == JsonKind::Array; }
    bool IsObject() const { return Kind() == JsonKind::Object; }
    // "null", "boolean", "number", "string", "array" or "object" (nlohmann's names); "absent".
    const char* KindName() const;
    // A number made from an integral type or written in text without a fraction or an exponent:
    // 2 is one, 2.0 and 2e0 are not (a file may mean a float by them). The caller checks the range.
    bool IsInteger() const;
    explicit operator bool() const { return Exists() && !IsNull(); }
    // Both handles name the same value (not a comparison of contents). Bools and numbers live in
    // the handle, so for them this answers whether both hold the same kind and the same bits.
    bool SameAs(const JsonNode& other) const;

    JsonNode operator[](std::string_view key) const;
    JsonNode operator[](int index) const;

    // Numbers read from numbers, numeric strings (trimmed) and bools (1/0).
    int AsInt() const { return AsInt(0); }
    int AsInt(int fallback) const; // truncates toward zero; clamps to the int range
    float AsFloat() const { return AsFloat(0.f); }
    float AsFloat(float fallback) const;
    double AsDouble() const { return AsDouble(0.0); }
    double AsDouble(double fallback) const;
    // True from non-zero numbers and from "true"/"false" in any case (or a numeric string).
    bool AsBool() const { return AsBool(false); }
    bool AsBool(bool fallback) const;
    // Strings as they are, numbers as short text ("2", "2.5"), bools as "true"/"false".
    std::string AsString() const { return AsString(std::string()); }
    std::string AsString(std::string fallback) const;
    std::string Value() const { return AsString(); }
    // From [x, y(, z)] or {"x", "y"(, "z")}; missing parts read 0.
    Vector3 AsVector3() const { return AsVector3(Vector3::Zero()); }
    Vector3 AsVector3(Vector3 fallback) const;
    Vector2 AsVector2() const { return AsVector2(Vector2::Zero()); }
    Vector2 AsVector2(Vector2 fallback) const;
    // From [x, y, z, w] or {"x", "y", "z", "w"}.
    Quaternion AsQuaternion() const { return AsQuaternion(Quaternion::Identity()); }
    Quaternion AsQuaternion(Quaternion fallback) const;
    // From [r, g, b(, a)], {"r", "g", "b"(, "a")} or "#RRGGBB(AA)"; alpha defaults to 1.
    Color AsColor() const { return AsColor(Color()); }
    Color AsColor(Color fallback) const;

    int Count() const; // elements or keys; 0 for anything else
    bool HasKey(std::string_view key) const;
    // The key at a position of an object ("" for anything else): with operator[](int), a walk of
    // an object's keys and values that copies no key. The view lasts until the object is changed.
    std::string_view KeyAt(int index) const;
    std::vector<std::string> Keys() const;
    // Snapshots: the node may be changed while they are walked.
    std::vector<JsonNode> Children() const;
    std::vector<Item> Items() const;

    // Replaces in place (the key keeps its position) or appends. Turns an absent or null node
    // into an object; on any other kind it logs and does nothing. An absent value is stored as
    // null.
    JsonNode& Set(std::string_view key, JsonNode value);
    JsonNode& Add(std::string_view key, JsonNode value) { return Set(key, std::move(value)); }
    // Appends; turns an absent or null node into an array.
    JsonNode& Add(JsonNode value);
    JsonNode Remove(std::string_view key); // the removed node, or absent
    JsonNode RemoveAt(int index); // arrays and objects
    void Clear(); // drops every element or key; the kind stays

    JsonNode Clone() const;

    static JsonParseResult Parse(std::string_view text, JsonRepeats repeats = JsonRepeats::KeepLast);
    // An absent node writes as null, so the text is always valid JSON.
    std::string ToString() const;
    std::string ToString(int indent) const;
    // The text cut to about 40 characters ("..." where cut), for log lines: a bad value in a file
    // may be megabytes long, and only the start of it is written.
    std::string Brief() const;

    struct Data;

private:
    friend struct JsonNodeAccess;
    explicit JsonNode(std::shared_ptr<Data> d) : data(std::move(d)) {}
    bool PrepareWrite(JsonKind wanted, const char* operation);
    JsonKind DataKind() const;

    std::shared_ptr<Data> data; // everything but bools and numbers
    double scalar = 0; // bools as 1 or 0
    JsonKind scalarKind = JsonKind::Absent; // Bool or Number when held here; never read when data is set
    // How a number was made. A Float's `scalar` holds the float exactly: its shortest decimal is
    // found only when it is read as a double or written (a save writes many floats, reads none).
    enum class Form : unsigned char { Double, Float, Integer };
    Form form = Form::Double;
};

struct JsonParseResult {
    bool ok = false;
    JsonNode node;
    std::string error; // "parse error at line L, column C: <message>"
    // Where the text went wrong (1-based) and what, with an excerpt of at most about 80 bytes.
    int line = 0;
    int column = 0;
    std::string message;
    // Every key an object repeated, as its path from the top: "/guids/abc" (array elements by
    // their index).
    std::vector<std::string> repeatedKeys;
};

// While one lives, every node this thread makes takes its block from one pool instead of an
// allocation of its own, and the pool's memory goes back in one piece once the last of those
// nodes is released (up to 4 MB of it kept for the thread's next pool, whose pages are then
// already there). Made for a save: tens of thousands of small blocks built, written and dropped
// at once. Pools nest; the innermost is used.
// NOTE: a node kept from a pooled tree keeps the whole pool's memory alive, and memory a pooled
// container gives up on growing is not reused until then: pool only trees that are dropped soon.
class JsonPool {
public:
    JsonPool();
    ~JsonPool();
    JsonPool(const JsonPool&) = delete;
    JsonPool& operator=(const JsonPool&) = delete;

    struct Arena;

private:
    Arena* arena;
    Arena* outer;
};

} // namespace engine
