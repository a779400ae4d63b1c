/*
 * Checks the XML reader in two halves: what queries and node reads answer on a well-formed sample,
 * and how bad text is refused. Parse returns a flag, an error text and a document together, and
 * nodes are reached from the document by path or by walking down from the root. Misses are
 * answered with empty nodes or empty lists, so callers can chain reads without testing each step.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/io/xml.h"

using engine::XmlDocument;
using engine::XmlNode;

namespace {

// The expected counts and orders below depend on this text: three Img elements, one of them nested
// in Group, plus a comment, a CDATA section and an escaped character.
const char* SAMPLE = R"(<?xml version="1.0" encoding="utf-8"?>
<LOAD version="2">
  <!-- pictures in load order -->
  <Img id="1" src="a.png">First</Img>
  <Img id="2" src="b.png"><![CDATA[Second & more]]></Img>
  <Group><Img id="3" src="c.png"/></Group>
  <Sound file="x.ogg">1 &lt; 2</Sound>
</LOAD>)";

// Flattens a query result to one attribute per node, so a single comparison checks both which
// nodes came back and their order.
std::vector<std::string> Attributes(const std::vector<XmlNode>& nodes, const char* name)
{
    std::vector<std::string> out;
    for (const XmlNode& n : nodes)
        out.push_back(n.Attribute(name));
    return out;
}

} // namespace

TEST(IoXml, PathQueriesAndNodeReads)
{
    auto result = XmlDocument::Parse(SAMPLE);
    ASSERT_TRUE(result.ok) << result.error;
    const XmlDocument& doc = result.document;

    // A plain path matches direct children, so Img 3 inside Group is left out; the // form below
    // finds it.
    EXPECT_EQ(Attributes(doc.SelectNodes("LOAD/Img"), "id"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Attributes(doc.SelectNodes("//Img"), "src"), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(doc.SelectNode("LOAD/Img[@id='2']").Text(), "Second & more");
    EXPECT_EQ(doc.SelectNode("LOAD/Sound").Text(), "1 < 2");
    EXPECT_EQ(doc.SelectNode("//Img/@src").Text(), "a.png"); // an attribute as an answer
    EXPECT_EQ(doc.SelectNode("//Img/@src").Name(), "src");
    EXPECT_FALSE(doc.SelectNode("LOAD/Nothing"));

    XmlNode root = doc.Root();
    EXPECT_EQ(root.Name(), "LOAD");
    EXPECT_EQ(root.Attribute("version"), "2");
    EXPECT_EQ(root.Attribute("missing", "d"), "d");
    EXPECT_FALSE(root.HasAttribute("missing"));
    // Img, Img, Group and Sound make the four; the Img inside Group is not counted.
    EXPECT_EQ(root.Children().size(), 4u); // elements only: no comment, no whitespace
    EXPECT_EQ(root.Children("Img").size(), 2u);
    EXPECT_EQ(root.Child("Group").SelectNode("Img").Attribute("id"), "3"); // relative to the node
    EXPECT_EQ(root.Child("Img").Text(), "First");

    // An empty node answers empty everywhere.
    XmlNode none = root.Child("Missing");
    EXPECT_EQ(none.Name(), "");
    EXPECT_EQ(none.Text(), "");
    EXPECT_TRUE(none.Children().empty());
    EXPECT_TRUE(none.SelectNodes("x").empty());

    // Nodes keep the document alive.
    XmlNode kept = XmlDocument::Parse("<a><b>kept</b></a>").document.SelectNode("a/b");
    // The parse result was a temporary and is gone by now, so the node must hold on to the data
    // itself.
    EXPECT_EQ(kept.Text(), "kept");

    engine::LogCapture log;
    EXPECT_TRUE(doc.SelectNodes("LOAD/Img[").empty());
    EXPECT_EQ(log.Count("XML: bad path query"), 1);
}

TEST(IoXml, RefusesMalformedAndDeclaringText)
{
    // The reason is a fragment searched for in the error, not the full message.
    struct Case {
        const char* text;
        const char* reason;
    };
    for (const Case& c : {
             Case{"<a><b></a>", "line 1"},
             Case{"", "parse error"},
             Case{"<a>\n<b x=1/></a>", "line 2"},
             Case{"just text", "parse error"},
             Case{R"(<!DOCTYPE a [<!ENTITY big "lots">]><a>&big;</a>)", "DOCTYPE"},
             Case{R"(<?xml version="1.0"?><!DOCTYPE a SYSTEM "file:///etc/passwd"><a/>)", "DOCTYPE"},
             Case{R"(<!ENTITY x "y"><a/>)", "parse error"},
         }) {
        engine::LogCapture log;
        auto result = XmlDocument::Parse(c.text);
        EXPECT_FALSE(result.ok) << c.text;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.text << " -> " << result.error;
        // A failed parse still hands back a document that can be queried and answers empty.
        EXPECT_TRUE(result.document.Empty());
        EXPECT_FALSE(result.document.Root());
        EXPECT_TRUE(result.document.SelectNodes("a").empty());
        EXPECT_EQ(log.lines().size(), 1u) << c.text;
    }
    // An undeclared reference is left as it stands, never looked up.
    auto plain = XmlDocument::Parse("<a>&unknown;</a>");
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.document.Root().Text(), "&unknown;");
}
