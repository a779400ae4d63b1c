/*
 * Takes JsonNode from text to tree and back: documents are parsed, read through lenient accessors,
 * edited and written out again, often for an exact comparison of the text. Nodes are handles to
 * shared data, so an edit through one handle shows in the others until Clone cuts the tie. Looking
 * up a missing key gives an absent node, and writing to that node creates the key in its parent.
 * Bad input shows up as a failed result, a default value or a log line.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/io/json.h"

using engine::JsonNode;

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// parse the node is still returned, so the caller's own checks go on and fail as well.
JsonNode ParseOk(std::string_view text)
{
    auto result = JsonNode::Parse(text);
    EXPECT_TRUE(result.ok) << result.error;
    return result.node;
}

} // namespace

TEST(IoJson, MissingKeysAndWrongKindsReadAsAbsentDefaults)
{
    JsonNode root = ParseOk(R"({"n": 5, "s": "x", "a": [1], "nul": null})");
    // Seven ways to be absent: a missing key, a key on a number, an index past the end, a negative
    // index, an index on a string, a chain of missing keys and a default node.
    for (JsonNode node : {root["missing"], root["n"]["deeper"], root["a"][1], root["a"][-1], root["s"][0],
                          root["missing"]["and"]["more"], JsonNode()}) {
        EXPECT_FALSE(node.Exists());
        EXPECT_FALSE(node);
        EXPECT_EQ(node.AsInt(), 0);
        EXPECT_EQ(node.AsFloat(), 0.f);
        EXPECT_FALSE(node.AsBool());
        EXPECT_EQ(node.AsString(), "");
        EXPECT_EQ(node.Count(), 0);
        EXPECT_EQ(node.AsInt(7), 7);
        EXPECT_EQ(node.AsQuaternion(), engine::Quaternion::Identity());
        EXPECT_EQ(node.ToString(), "null");
    }
    // A JSON null is there but tests false, so use Exists, not the plain condition, to tell it
    // from a missing key.
    EXPECT_TRUE(root["nul"].Exists());
    EXPECT_TRUE(root["nul"].IsNull());
    EXPECT_FALSE(root["nul"]);
    // Reads never create anything.
    EXPECT_EQ(root.Count(), 4);
}

TEST(IoJson, ConversionsBetweenKinds)
{
    JsonNode root = ParseOk(R"({"i": "2", "f": "2.5", "pad": " 3 ", "bad": "2x", "t": "TRUE", "no": "false",
                              "num": 2.75, "big": 1e300, "neg": -3.9, "b": true, "zero": 0})");
    EXPECT_EQ(root["i"].AsInt(), 2);
    EXPECT_EQ(root["f"].AsFloat(), 2.5f);
    // A numeric string is cut like a number, so "2.5" reads as 2.
    EXPECT_EQ(root["f"].AsInt(), 2);
    EXPECT_EQ(root["pad"].AsInt(), 3);
    // The text has to be a number as a whole: "2x" gives the default and not 2.
    EXPECT_EQ(root["bad"].AsInt(), 0);
    EXPECT_EQ(root["bad"].AsInt(-1), -1);
    EXPECT_TRUE(root["t"].AsBool());
    // "false" is recognised as a value, so the default of true is not used.
    EXPECT_FALSE(root["no"].AsBool(true));
    EXPECT_TRUE(root["num"].AsBool());
    EXPECT_FALSE(root["zero"].AsBool());
    EXPECT_EQ(root["num"].AsString(), "2.75");
    EXPECT_EQ(root["i"].AsString(), "2");
    EXPECT_EQ(root["b"].AsString(), "true");
    EXPECT_EQ(root["b"].AsInt(), 1);
    EXPECT_EQ(root["big"].AsInt(), 2147483647); // clamped, not undefined
    // Cut toward zero; rounding down would give -4.
    EXPECT_EQ(root["neg"].AsInt(), -3);
    EXPECT_EQ(JsonNode(7).AsString(), "7");
    EXPECT_EQ(root["i"].Value(), "2");
}

TEST(IoJson, VectorsRotationsAndColours)
{
    JsonNode root = JsonNode::Object();
    root.Set("pos", JsonNode::FromVector(engine::Vector3(1.5f, 2, 0.1f)));
    root.Set("rot", JsonNode::FromQuaternion(engine::Quaternion(0, 0, 0.5f, 1)));
    root.Set("tint", JsonNode::FromColor(engine::Color(1, 0.5f, 0, 0.25f)));
    // 0.1 is written as the shortest text for the float, not with the extra digits its double
    // value would show.
    EXPECT_EQ(root.ToString(), R"({"pos":[1.5,2,0.1],"rot":[0,0,0.5,1],"tint":[1,0.5,0,0.25]})");

    JsonNode back = ParseOk(root.ToString());
    EXPECT_EQ(back["pos"].AsVector3(), engine::Vector3(1.5f, 2, 0.1f));
    EXPECT_EQ(back["pos"].AsVector2(), engine::Vector2(1.5f, 2));
    EXPECT_EQ(back["rot"].AsQuaternion(), engine::Quaternion(0, 0, 0.5f, 1));
    EXPECT_EQ(back["tint"].AsColor(), engine::Color(1, 0.5f, 0, 0.25f));

    // Vectors are read from arrays or from objects with x and y, and a missing z becomes 0. A
    // colour of three numbers gets alpha 1, while a rotation of two numbers is no rotation and
    // reads as identity.
    JsonNode other = ParseOk(R"({"v": {"x": 1, "y": 2}, "v2": [4, 5], "c": [0, 1, 0], "q": [1, 2]})");
    EXPECT_EQ(other["v"].AsVector3(), engine::Vector3(1, 2, 0));
    EXPECT_EQ(other["v2"].AsVector3(), engine::Vector3(4, 5, 0));
    EXPECT_EQ(other["c"].AsColor(), engine::Color(0, 1, 0, 1));
    EXPECT_EQ(other["q"].AsQuaternion(), engine::Quaternion::Identity());
}

TEST(IoJson, KeyOrderIsKeptThroughEditsAndText)
{
    JsonNode root = ParseOk(R"({"z": 1, "a": 2, "m": 3})");
    // Replacing a value keeps the key in its place, so "a" stays second, while the new key "b"
    // goes to the end.
    root.Set("a", "replaced");
    root.Set("b", 4);
    EXPECT_EQ(root.Keys(), (std::vector<std::string>{"z", "a", "m", "b"}));
    EXPECT_EQ(root.ToString(), R"({"z":1,"a":"replaced","m":3,"b":4})");

    EXPECT_EQ(root.Remove("z").AsInt(), 1);
    // The first call returned the removed node; a key that is gone gives an absent one.
    EXPECT_FALSE(root.Remove("z").Exists());
    std::string walked;
    for (auto& [key, value] : root.Items())
        walked += key + "=" + value.AsString() + ";";
    EXPECT_EQ(walked, "a=replaced;m=3;b=4;");
}

TEST(IoJson, LargeObjectLookupStaysCorrectAcrossEdits)
{
    // Past the size where a key index takes over: removals shift positions under it.
    JsonNode root = JsonNode::Object();
    for (int i = 0; i < 300; ++i)
        root.Set(std::string("k").append(std::to_string(i)), i); // not "k" + ...: a false -Wrestrict in g++ 12
    EXPECT_EQ(root["k299"].AsInt(), 299);
    root.Remove("k0");
    // k0 is already gone, so position 0 now holds k1.
    root.RemoveAt(0); // k1
    root.Set("k150", "x");
    root.Set("new", -1);
    // 300 keys less two removed plus "new" make 299; setting k150 replaced a value and added none.
    EXPECT_EQ(root.Count(), 299);
    EXPECT_FALSE(root.HasKey("k1"));
    // A stale index would look for k2 at its old position 2, where k4 now stands.
    EXPECT_EQ(root["k2"].AsInt(), 2);
    EXPECT_EQ(root["k299"].AsInt(), 299);
    EXPECT_EQ(root["k150"].AsString(), "x");
    // Two removals in front of it move k150 from position 150 to 148.
    EXPECT_EQ(root.Keys()[148], "k150");
    EXPECT_EQ(root["new"].AsInt(), -1);
}

TEST(IoJson, NodesAreSharedHandles)
{
    JsonNode parent = JsonNode::Object();
    JsonNode child = JsonNode::Object();
    parent.Set("child", child);
    // Filled after it was put into parent: Set stored the handle, not a snapshot of the empty
    // object.
    child.Set("late", 1);
    EXPECT_EQ(parent.ToString(), R"({"child":{"late":1}})");

    JsonNode second = parent["child"];
    second.Set("more", true);
    EXPECT_TRUE(child["more"].AsBool());
    parent["child"].Set("viaLookup", "y");
    EXPECT_EQ(child["viaLookup"].AsString(), "y");

    JsonNode list = JsonNode::Array();
    parent.Set("list", list);
    // Add returns the list itself, so the second call appends to the same array.
    list.Add(1).Add("two");
    EXPECT_EQ(parent["list"].Count(), 2);

    // A deep copy is not shared.
    JsonNode copy = parent.Clone();
    copy["child"].Set("late", 2);
    // The edit went into the clone's own nested object, so the original still holds 1.
    EXPECT_EQ(child["late"].AsInt(), 1);
    EXPECT_EQ(copy["child"]["late"].AsInt(), 2);
}

TEST(IoJson, WritingThroughAMissingKeyCreatesIt)
{
    JsonNode root = JsonNode::Object();
    // The absent node knows its parent and key. The first write decides its kind: Add makes an
    // array, Set an object.
    root["list"].Add(1);
    root["a"]["b"].Set("c", 2);
    JsonNode kept = root["later"];
    // A lookup alone creates nothing. The key appears with the write through kept, which is why
    // "later" comes last in the text.
    EXPECT_FALSE(root.HasKey("later"));
    kept.Set("x", 3);
    EXPECT_EQ(root.ToString(), R"({"list":[1],"a":{"b":{"c":2}},"later":{"x":3}})");

    // A node of another kind is not turned into a container.
    engine::LogCapture log;
    JsonNode number = 5;
    number.Set("k", 1);
    number["k"].Add(1);
    EXPECT_TRUE(number.IsNumber());
    EXPECT_EQ(number.AsInt(), 5);
    EXPECT_EQ(log.Count("neither absent"), 1);
}

TEST(IoJson, ParseErrorsAreReportedNotThrown)
{
    // Covers an unfinished object, empty text, an open array, a missing colon, a cut-off literal,
    // a byte that is not UTF-8 and text after the value.
    for (std::string_view bad : {R"({"a": 1,)", "", "[1, 2", R"({"a" 1})", "nul", "\"\xff\"", "[1] x"}) {
        auto result = JsonNode::Parse(bad);
        EXPECT_FALSE(result.ok) << bad;
        EXPECT_FALSE(result.node.Exists());
        EXPECT_NE(result.error.find("parse error"), std::string::npos) << result.error;
    }
    auto result = JsonNode::Parse("{\n  \"a\": 1,\n  x\n}");
    EXPECT_NE(result.error.find("line 3"), std::string::npos) << result.error;

    // 100,000 open brackets would exhaust the stack of a recursive parser without a depth limit;
    // here they have to give an ordinary error.
    auto deep = JsonNode::Parse(std::string(100000, '['));
    EXPECT_FALSE(deep.ok);
    EXPECT_NE(deep.error.find("nesting"), std::string::npos) << deep.error;
}

TEST(IoJson, RoundTripKeepsEveryKind)
{
    const std::string text =
        R"({"s":"a\"b\\c\né","n":-12,"f":0.125,"big":12345678901,"t":true,"f2":false,"z":null,)"
        R"("arr":[[],{},[1,[2]]],"o":{"k":{"k":"v"}}})";
    JsonNode node = ParseOk(text);
    EXPECT_EQ(node.ToString(), text);
    // The indented form is parsed and written compactly again, so nothing but white space may
    // differ.
    EXPECT_EQ(ParseOk(node.ToString(2)).ToString(), text);
    EXPECT_NE(node.ToString(2).find("\n  \"s\""), std::string::npos);
    // The number is too large for a 32-bit int, but a double holds it exactly.
    EXPECT_EQ(node["big"].AsDouble(), 12345678901.0);

    // Escapes decode on the way in; control characters and bad UTF-8 (from code, not text)
    // are escaped or replaced on the way out rather than thrown.
    EXPECT_EQ(ParseOk(R"("\u00e9\t")").AsString(), "\xc3\xa9\t");
    // Byte 1 is written as an escape, and the stray 0xff becomes the three bytes ef bf bd, which
    // are U+FFFD in UTF-8.
    EXPECT_EQ(JsonNode(std::string("a\x01") + "\xff").ToString(), "\"a\\u0001\xef\xbf\xbd\"");

    // A repeated key keeps its first place and its last value, as Set would.
    EXPECT_EQ(ParseOk(R"({"a":1,"b":2,"a":3})").ToString(), R"({"a":3,"b":2})");
}

TEST(IoJson, ContainerEditsAndMisuse)
{
    JsonNode list = JsonNode::Array();
    list.Add(1).Add(2).Add(3);
    EXPECT_EQ(list.RemoveAt(1).AsInt(), 2);
    // An index past the end gives an absent node and leaves the list as it was.
    EXPECT_FALSE(list.RemoveAt(5).Exists());
    EXPECT_EQ(list.ToString(), "[1,3]");
    list.Add(JsonNode()); // absent is stored as null
    EXPECT_EQ(list.ToString(), "[1,3,null]");
    list.Clear();
    // Clear empties the node but keeps its kind.
    EXPECT_TRUE(list.IsArray());
    EXPECT_EQ(list.Count(), 0);

    engine::LogCapture log;
    // A list inside itself would send ToString and Clone round without end, so the call is refused
    // with one line.
    list.Add(list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(log.lines().size(), 1u);

    JsonNode nul = JsonNode::Null();
    JsonNode holder = JsonNode::Object();
    holder.Set("slot", nul);
    // A null may still become a container, unlike the number 5 in an earlier test. holder shares
    // the node, so it sees the change.
    nul.Add("now an array");
    EXPECT_EQ(holder.ToString(), R"({"slot":["now an array"]})");
}
