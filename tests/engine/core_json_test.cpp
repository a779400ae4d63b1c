/*
 * Checks how JsonNode reads, edits, parses and writes JSON. Reads go through lookups that yield an
 * absent node where nothing is found, and edits go through handles that share one underlying node,
 * so several tests write by one handle and look through another. Text output is compared with
 * fixed strings and with what nlohmann::json writes for the same value. The tests keep no state in
 * common and can run in any order; a parse that has to succeed goes through the small helper at
 * the top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/core/log.h"

using engine::JsonNode;

namespace {

// Uses EXPECT, as gtest's fatal ASSERT macros need a function returning void. A failed parse is
// recorded with its error and the node is still returned; being absent, it gives defaults to the
// reads that follow.
JsonNode ParseOk(std::string_view text)
{
    auto result = JsonNode::Parse(text);
    EXPECT_TRUE(result.ok) << result.error;
    return result.node;
}

} // namespace

TEST(Json, MissingKeysAndWrongKindsReadAsAbsentDefaults)
{
    JsonNode root = ParseOk(R"({"n": 5, "s": "x", "a": [1], "nul": null})");
    // Ways to reach nothing: an unknown key, a key into a number, an index one past the end, a
    // negative index, an index into a string, a chain of unknown keys, and a default-constructed
    // node.
    for (JsonNode node : {root["missing"], root["n"]["deeper"], root["a"][1], root["a"][-1], root["s"][0],
                          root["missing"]["and"]["more"], JsonNode()}) {
        EXPECT_FALSE(node.Exists());
        EXPECT_FALSE(node);
        EXPECT_EQ(node.AsInt(), 0);
        EXPECT_EQ(node.AsFloat(), 0.f);
        EXPECT_FALSE(node.AsBool());
        EXPECT_EQ(node.AsString(), "");
        EXPECT_EQ(node.Count(), 0);
        // A fallback passed by the caller replaces the built-in 0.
        EXPECT_EQ(node.AsInt(7), 7);
        EXPECT_EQ(node.AsQuaternion(), engine::Quaternion::Identity());
        EXPECT_EQ(node.ToString(), "null");
    }
    // A null written in the text is present yet false, so Exists() is what tells it from a missing
    // key.
    EXPECT_TRUE(root["nul"].Exists());
    EXPECT_TRUE(root["nul"].IsNull());
    EXPECT_FALSE(root["nul"]);
    // Reads never create anything.
    EXPECT_EQ(root.Count(), 4);
}

TEST(Json, ConversionsBetweenKinds)
{
    JsonNode root = ParseOk(R"({"i": "2", "f": "2.5", "pad": " 3 ", "bad": "2x", "t": "TRUE", "no": "false",
                              "num": 2.75, "big": 1e300, "neg": -3.9, "b": true, "zero": 0})");
    EXPECT_EQ(root["i"].AsInt(), 2);
    EXPECT_EQ(root["f"].AsFloat(), 2.5f);
    // Numeric text is read as a number first and then truncated, so "2.5" gives 2 instead of
    // failing as an integer.
    EXPECT_EQ(root["f"].AsInt(), 2);
    EXPECT_EQ(root["pad"].AsInt(), 3);
    // Trailing characters spoil the whole conversion: "2x" gives the fallback, not the leading 2.
    // Surrounding spaces, as in " 3 ", are accepted.
    EXPECT_EQ(root["bad"].AsInt(), 0);
    EXPECT_EQ(root["bad"].AsInt(-1), -1);
    EXPECT_TRUE(root["t"].AsBool());
    // The fallback applies when nothing can be converted; "false" does convert, so the true passed
    // here is ignored.
    EXPECT_FALSE(root["no"].AsBool(true));
    EXPECT_TRUE(root["num"].AsBool());
    EXPECT_FALSE(root["zero"].AsBool());
    EXPECT_EQ(root["num"].AsString(), "2.75");
    EXPECT_EQ(root["i"].AsString(), "2");
    EXPECT_EQ(root["b"].AsString(), "true");
    EXPECT_EQ(root["b"].AsInt(), 1);
    EXPECT_EQ(root["big"].AsInt(), 2147483647); // clamped, not undefined
    // Truncation is toward zero: -3.9 gives -3, where rounding down would give -4.
    EXPECT_EQ(root["neg"].AsInt(), -3);
    EXPECT_EQ(JsonNode(7).AsString(), "7");
    EXPECT_EQ(root["i"].Value(), "2");
}

TEST(Json, VectorsRotationsAndColours)
{
    JsonNode root = JsonNode::Object();
    root.Set("pos", JsonNode::FromVector(engine::Vector3(1.5f, 2, 0.1f)));
    root.Set("rot", JsonNode::FromQuaternion(engine::Quaternion(0, 0, 0.5f, 1)));
    root.Set("tint", JsonNode::FromColor(engine::Color(1, 0.5f, 0, 0.25f)));
    // Components built from floats must come out as short decimals: 0.1f is "0.1", not the digits
    // of its widened double.
    EXPECT_EQ(root.ToString(), R"({"pos":[1.5,2,0.1],"rot":[0,0,0.5,1],"tint":[1,0.5,0,0.25]})");

    JsonNode back = ParseOk(root.ToString());
    EXPECT_EQ(back["pos"].AsVector3(), engine::Vector3(1.5f, 2, 0.1f));
    // A longer array is accepted for a shorter vector; the third element is ignored.
    EXPECT_EQ(back["pos"].AsVector2(), engine::Vector2(1.5f, 2));
    EXPECT_EQ(back["rot"].AsQuaternion(), engine::Quaternion(0, 0, 0.5f, 1));
    EXPECT_EQ(back["tint"].AsColor(), engine::Color(1, 0.5f, 0, 0.25f));

    JsonNode other = ParseOk(R"({"v": {"x": 1, "y": 2}, "v2": [4, 5], "c": [0, 1, 0], "q": [1, 2]})");
    // Vectors are read from an object with x, y and z as well as from an array, and a component
    // that is not there becomes 0.
    EXPECT_EQ(other["v"].AsVector3(), engine::Vector3(1, 2, 0));
    EXPECT_EQ(other["v2"].AsVector3(), engine::Vector3(4, 5, 0));
    // A colour without a fourth element is opaque: alpha defaults to 1, not to 0 like a vector
    // component.
    EXPECT_EQ(other["c"].AsColor(), engine::Color(0, 1, 0, 1));
    // Too few elements give the whole identity rotation, not a half-filled quaternion such as (1,
    // 2, 0, 0).
    EXPECT_EQ(other["q"].AsQuaternion(), engine::Quaternion::Identity());
}

TEST(Json, KeyOrderIsKeptThroughEditsAndText)
{
    JsonNode root = ParseOk(R"({"z": 1, "a": 2, "m": 3})");
    // Setting an existing key keeps its position even though the kind changes from number to
    // string; a new key goes to the end.
    root.Set("a", "replaced");
    root.Set("b", 4);
    EXPECT_EQ(root.Keys(), (std::vector<std::string>{"z", "a", "m", "b"}));
    EXPECT_EQ(root.ToString(), R"({"z":1,"a":"replaced","m":3,"b":4})");

    // Remove hands back the node it took out, so a second removal of the same key returns an
    // absent one.
    EXPECT_EQ(root.Remove("z").AsInt(), 1);
    EXPECT_FALSE(root.Remove("z").Exists());
    std::string walked;
    for (auto& [key, value] : root.Items())
        walked += key + "=" + value.AsString() + ";";
    EXPECT_EQ(walked, "a=replaced;m=3;b=4;");
}

TEST(Json, LargeObjectLookupStaysCorrectAcrossEdits)
{
    // Past the size where a key index takes over: removals shift positions under it.
    JsonNode root = JsonNode::Object();
    for (int i = 0; i < 300; ++i)
        root.Set(std::string("k").append(std::to_string(i)), i); // not "k" + ...: a false -Wrestrict in g++ 12
    EXPECT_EQ(root["k299"].AsInt(), 299);
    root.Remove("k0");
    root.RemoveAt(0); // k1
    root.Set("k150", "x");
    root.Set("new", -1);
    // 300 keys less two removed plus "new" makes 299; setting "k150" again replaces a value and
    // adds nothing.
    EXPECT_EQ(root.Count(), 299);
    EXPECT_FALSE(root.HasKey("k1"));
    EXPECT_EQ(root["k2"].AsInt(), 2);
    EXPECT_EQ(root["k299"].AsInt(), 299);
    EXPECT_EQ(root["k150"].AsString(), "x");
    // "k150" began at position 150 and two entries before it are gone, which leaves it at 148.
    EXPECT_EQ(root.Keys()[148], "k150");
    EXPECT_EQ(root["new"].AsInt(), -1);
}

TEST(Json, NodesAreSharedHandles)
{
    JsonNode parent = JsonNode::Object();
    JsonNode child = JsonNode::Object();
    parent.Set("child", child);
    // Written after the child was stored: Set keeps a handle to the same node, not a snapshot of
    // it.
    child.Set("late", 1);
    EXPECT_EQ(parent.ToString(), R"({"child":{"late":1}})");

    JsonNode second = parent["child"];
    second.Set("more", true);
    EXPECT_TRUE(child["more"].AsBool());
    parent["child"].Set("viaLookup", "y");
    EXPECT_EQ(child["viaLookup"].AsString(), "y");

    JsonNode list = JsonNode::Array();
    parent.Set("list", list);
    list.Add(1).Add("two");
    EXPECT_EQ(parent["list"].Count(), 2);

    // A deep copy is not shared.
    JsonNode copy = parent.Clone();
    copy["child"].Set("late", 2);
    EXPECT_EQ(child["late"].AsInt(), 1);
    EXPECT_EQ(copy["child"]["late"].AsInt(), 2);
}

TEST(Json, WritingThroughAMissingKeyCreatesIt)
{
    JsonNode root = JsonNode::Object();
    // An absent node obtained by lookup remembers its parent and key, so the first write through
    // it creates the entry. The next line creates two levels this way.
    root["list"].Add(1);
    root["a"]["b"].Set("c", 2);
    JsonNode kept = root["later"];
    // The lookup alone adds nothing. "later" appears at the write below, which is why it comes
    // last in the text.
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
    // Both writes leave the number as it was, but the message is expected once for the two.
    EXPECT_EQ(log.Count("neither absent"), 1);
}

TEST(Json, ParseErrorsAreReportedNotThrown)
{
    // In order: text cut after a comma, empty text, an unclosed array, a missing colon, a cut
    // literal, a byte that is not UTF-8, and extra text after a complete value.
    for (std::string_view bad : {R"({"a": 1,)", "", "[1, 2", R"({"a" 1})", "nul", "\"\xff\"", "[1] x"}) {
        auto result = JsonNode::Parse(bad);
        EXPECT_FALSE(result.ok) << bad;
        EXPECT_FALSE(result.node.Exists());
        EXPECT_NE(result.error.find("parse error"), std::string::npos) << result.error;
    }
    auto result = JsonNode::Parse("{\n  \"a\": 1,\n  x\n}");
    EXPECT_NE(result.error.find("line 3, column 3"), std::string::npos) << result.error;
    // Lines and columns count from 1: two spaces precede the x on the third line, so it stands at
    // column 3.
    EXPECT_EQ(result.line, 3);
    EXPECT_EQ(result.column, 3);

    // Refused past 512 levels, at the bracket that opens the 513th.
    std::string deepText;
    for (int i = 0; i < 100000; ++i)
        deepText += "[\n";
    auto deep = JsonNode::Parse(deepText);
    EXPECT_FALSE(deep.ok);
    EXPECT_NE(deep.error.find("nesting"), std::string::npos) << deep.error;
    EXPECT_EQ(deep.line, 513);
    EXPECT_EQ(deep.column, 1);
    // The limit is inclusive: exactly 512 levels still parse.
    EXPECT_TRUE(ParseOk(std::string(512, '[') + std::string(512, ']')).IsArray());
}

TEST(Json, AParseErrorQuotesAnExcerptOfTheBrokenToken)
{
    // An unterminated string is one token to the end of the file: the message quotes its start
    // and its end, not the whole of it.
    const std::string text = "{\"a\": 1,\n \"b\": \"" + std::string(3'000'000, 'x') + "yz";
    auto result = JsonNode::Parse(text);
    ASSERT_FALSE(result.ok);
    EXPECT_LT(result.error.size(), 240u) << result.error.substr(0, 300);
    std::size_t quote = result.message.find("near '");
    // Fatal, because the subtraction below would be meaningless with npos.
    ASSERT_NE(quote, std::string::npos) << result.message;
    // The 7 is the six characters of "near '" plus the closing quote, which leaves the excerpt
    // itself, at most 80 bytes.
    EXPECT_LE(result.message.size() - quote - 7, 80u) << result.message;
    EXPECT_EQ(result.line, 2);
    EXPECT_GT(result.column, 3'000'000);
    EXPECT_NE(result.message.find("missing closing quote"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("near '\"xxx"), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("xyz'"), std::string::npos) << result.message;

    // A short token is quoted whole.
    auto shortToken = JsonNode::Parse("[1, tru]");
    // The quoted token includes the character that broke it, here the bracket after "tru".
    EXPECT_NE(shortToken.message.find("tru]'"), std::string::npos) << shortToken.message;
    EXPECT_EQ(shortToken.message.find(" ... "), std::string::npos) << shortToken.message;
    // A cut never splits a UTF-8 sequence.
    std::string accents = "\"";
    for (int i = 0; i < 100; ++i)
        accents += "\xc3\xa9";
    auto cut = JsonNode::Parse(accents);
    ASSERT_FALSE(cut.ok);
    std::size_t gap = cut.message.find(" ... ");
    ASSERT_NE(gap, std::string::npos) << cut.message;
    // Each accent is the byte pair C3 A9. The head must end on a second byte and the tail, five
    // characters past the start of " ... ", must begin on a first byte.
    EXPECT_EQ(cut.message[gap - 1], '\xa9');
    EXPECT_EQ(cut.message[gap + 5], '\xc3');
}

// The text is nlohmann's: the same escapes, replacements and number layout. Integral numbers are
// the one chosen difference ("2", not nlohmann's "2.0").
TEST(Json, TextIsWhatNlohmannWrites)
{
    // Compact, with non-ASCII left as it is, and with malformed UTF-8 replaced; nlohmann's default
    // handler would throw on it.
    auto theirs = [](const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
    // Large integral values such as 9.3e18 and -1e20 belong here: beyond the signed 64-bit range,
    // about 9.22e18, the exponent form is shared with nlohmann.
    for (double d : {0.1, -0.5, 0.125, 1e-5, 1.5e-4, 0.00012345, 123456.789, 1e15 + 0.5, 2.5e-7, 9.3e18, -1e20, 1e21,
                     123456789012.5, 1.7976931348623157e308, 5e-324, -2.2250738585072014e-308, 0.3}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(JsonNode(d).ToString(), theirs(d));
    }
    // The control characters need an explicit length because the first is NUL. From "\x80" on the
    // strings hold malformed UTF-8: stray or cut sequences, overlong forms, a surrogate and a
    // value above U+10FFFF. The separate "A" keeps the hex escape before it from swallowing that
    // letter.
    const std::string strings[] = {
        "plain", "quote\" back\\slash", std::string("\x00\x01\x1f\x7f", 4), "tab\tnl\ncr\rff\fbs\b",
        "\xc3\xa9\xe6\xbc\xa2\xf0\x9f\x98\x80", // two, three and four bytes
        "\x80", "a\xc3", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\xe2\x82x", "\xf0\x9f\x98" "A",
        "\xff\xfe", "ok\xe2\x82\xac\xe2", "\xe0\x80\xaf", "\xf0\x8f\xbf\xbf",
    };
    for (const std::string& text : strings) {
        // The label is dumped as pure ASCII so that a failure stays readable for these byte
        // strings.
        SCOPED_TRACE(nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
        EXPECT_EQ(JsonNode(text).ToString(), theirs(text));
    }
    const std::string doc = R"({"a":[1,-2.5,{"b":[],"c":{}}],"s":"x\ny","t":true,"n":null,"o":{"k":[[0.25]]}})";
    // Indent 0 still breaks lines, unlike the compact default. The ordered type is needed because
    // plain nlohmann::json sorts its keys.
    for (int indent : {0, 2, 4})
        EXPECT_EQ(ParseOk(doc).ToString(indent), nlohmann::ordered_json::parse(doc).dump(indent));

    // Strings of every length up to a few buffer growths, so that some end exactly where the buffer
    // does (the sanitizer build sees a write past it).
    for (std::size_t length = 0; length < 300; ++length) {
        JsonNode list = JsonNode::Array();
        nlohmann::ordered_json same = nlohmann::ordered_json::array();
        for (int i = 0; i < 12; ++i) {
            std::string text(length, static_cast<char>('a' + i));
            // For lengths 3, 10, 17 and so on the text ends in an escape, which takes two output
            // characters for one input character.
            if (length % 7 == 3)
                text += "\n";
            list.Add(text);
            same.push_back(text);
        }
        ASSERT_EQ(JsonNode::Object().Set("k", list).ToString(), nlohmann::ordered_json({{"k", same}}).dump()) << length;
    }

    struct Integral {
        double value;
        const char* text;
    };
    // Negative zero loses its sign, and NaN and infinity become null as JSON cannot spell them.
    // The 2^53 + 1 literal has no double of its own and is already rounded to ...992 by the
    // compiler.
    for (const Integral& c : {Integral{2.0, "2"}, Integral{-0.0, "0"}, Integral{1e15, "1000000000000000"},
                              Integral{-9007199254740993.0, "-9007199254740992"},
                              Integral{std::numeric_limits<double>::quiet_NaN(), "null"},
                              Integral{INFINITY, "null"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonNode(c.value).ToString(), c.text);
    }
}

// Numbers are laid out as nlohmann lays them out, with the shortest digits that read back as the
// same double: nlohmann's own are now and then a digit longer, never shorter.
TEST(Json, NumbersReadBackExactlyAndNeverLongerThanNlohmanns)
{
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> exponent(-30, 30), mantissa(-1, 1);
    for (int i = 0; i < 20000; ++i) {
        double v = mantissa(rng) * std::pow(10.0, exponent(rng));
        // A third of the values are rounded to three decimals, to mix short decimals with those
        // that need up to 17 digits.
        if (i % 3 == 0)
            v = std::round(v * 1000) / 1000;
        std::string text = JsonNode(v).ToString();
        std::string theirs = nlohmann::json(v).dump();
        ASSERT_EQ(ParseOk(text).AsDouble(), v) << text;
        ASSERT_EQ(nlohmann::json::parse(text).get<double>(), v) << text;
        // Integral values are left out since they may be longer here: 1e15 is written with 16
        // digits, while nlohmann writes "1e+15".
        if (v != std::trunc(v)) {
            ASSERT_LE(text.size(), theirs.size()) << text << " against " << theirs;
        }
    }
}

// A float is written as its own shortest decimal and reads back as that decimal's double.
TEST(Json, FloatsAreWrittenShortest)
{
    struct Case {
        float value;
        const char* text;
    };
    // Integral floats in range keep their exact digits: 123456792 is not shortened to 123456790,
    // although both read back as the same float. 1e20f is past that range and gets the exponent
    // form.
    for (const Case& c : {Case{0.1f, "0.1"}, Case{1.f / 3, "0.33333334"}, Case{-2.5f, "-2.5"}, Case{1e-5f, "1e-05"},
                          Case{1.5e-4f, "0.00015"}, Case{0.7071068f, "0.7071068"}, Case{16777216.f, "16777216"},
                          Case{123456792.f, "123456792"}, Case{1.17237812e26f, "1.1723781e+26"}, Case{3e9f, "3000000000"}, Case{1e20f, "1e+20"},
                          Case{3.4028235e38f, "3.4028235e+38"}, Case{1e-45f, "1e-45"}, Case{NAN, "null"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonNode(c.value).ToString(), c.text);
        // NaN compares unequal to itself, so the read-back checks cover finite values.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(JsonNode(c.value).AsDouble(), std::stod(c.text));
            EXPECT_EQ(JsonNode(c.value).AsFloat(), c.value);
            EXPECT_EQ(ParseOk(JsonNode(c.value).ToString()).AsFloat(), c.value);
        }
    }
    EXPECT_EQ(JsonNode(0.1f).AsString(), "0.1");
    EXPECT_TRUE(JsonNode(0.1f).SameAs(JsonNode(0.1)));
    // A float node stands for the double nearest its short decimal, 0.1 here, and so differs from
    // the exact widened value of 0.1f.
    EXPECT_FALSE(JsonNode(0.1f).SameAs(JsonNode(0.10000000149011612)));
}

// Pooled nodes are ordinary nodes: they outlive the pool, mix with nodes of the heap and of other
// pools, and may still grow. The sanitizer build checks that none is freed under a holder.
TEST(Json, PooledNodesOutliveTheirPool)
{
    // Declared with the next two outside the pool's scope, so that they still hold nodes once the
    // pool is gone.
    JsonNode heapParent = JsonNode::Object();
    JsonNode kept;
    JsonNode inner;
    {
        engine::JsonPool pool;
        JsonNode root = JsonNode::Object();
        root.Set("name", std::string(40, 'x'));
        root.Set("pos", JsonNode::FromVector(engine::Vector3(1, 2, 3)));
        // Set returns the node it was called on, so this looks up the new "k" and puts a heap node
        // inside a pooled one.
        root.Set("heap", heapParent.Set("k", "v")["k"]);
        {
            engine::JsonPool nested;
            inner = JsonNode::Array().Add("from the nested pool");
            root.Set("inner", inner);
        }
        // The opposite mix: a heap node now holds a pooled tree.
        heapParent.Set("pooled", root);
        kept = root["pos"];
    }
    for (int i = 0; i < 20000; ++i) // far past one block of the pool
        kept.Add(i);
    // The pool has ended by now, yet its node still takes a new child.
    heapParent["pooled"].Set("late", JsonNode::Array().Add(std::string(100, 'y')));
    EXPECT_EQ(heapParent["pooled"]["name"].AsString(), std::string(40, 'x'));
    EXPECT_EQ(heapParent["pooled"]["inner"][0].AsString(), "from the nested pool");
    EXPECT_EQ(heapParent["pooled"]["late"][0].AsString(), std::string(100, 'y'));

    JsonNode copy = heapParent.Clone();
    heapParent = JsonNode(); // the last holder of the root; `kept` and `inner` still hold parts
    // Three vector components plus 20000 added numbers; index 20002 therefore holds 19999.
    EXPECT_EQ(kept.Count(), 20003);
    EXPECT_EQ(kept[20002].AsInt(), 19999);
    EXPECT_EQ(inner.ToString(), R"(["from the nested pool"])");
    EXPECT_EQ(copy["pooled"]["pos"].Count(), 20003);

    // Pool after pool reuses the memory of the last; nothing of one is seen in the next.
    for (int round = 0; round < 3; ++round) {
        engine::JsonPool pool;
        JsonNode list = JsonNode::Array();
        for (int i = 0; i < 5000; ++i)
            list.Add(JsonNode::Object().Set("i", i).Set("s", std::string(20, char('a' + round))));
        // The letter changes with the round, so text left over from an earlier pool would show up
        // here.
        EXPECT_EQ(list[4999]["s"].AsString(), std::string(20, char('a' + round)));
    }
}

TEST(Json, ContainerEditsAndMisuse)
{
    JsonNode list = JsonNode::Array();
    list.Add(1).Add(2).Add(3);
    EXPECT_EQ(list.RemoveAt(1).AsInt(), 2);
    EXPECT_FALSE(list.RemoveAt(5).Exists());
    EXPECT_EQ(list.ToString(), "[1,3]");
    list.Add(JsonNode()); // absent is stored as null
    EXPECT_EQ(list.ToString(), "[1,3,null]");
    list.Clear();
    EXPECT_TRUE(list.IsArray());
    EXPECT_EQ(list.Count(), 0);

    engine::LogCapture log;
    // Handles are shared, so a list holding itself would be a cycle with no finite text. The call
    // is refused with one log line and the list stays empty.
    list.Add(list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(log.lines().size(), 1u);

    JsonNode nul = JsonNode::Null();
    JsonNode holder = JsonNode::Object();
    holder.Set("slot", nul);
    // Unlike a number, a null node may become a container. It changes in place, so the holder,
    // which shares it, sees the array.
    nul.Add("now an array");
    EXPECT_EQ(holder.ToString(), R"({"slot":["now an array"]})");
}
