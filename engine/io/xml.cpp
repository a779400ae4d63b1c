/*
 * Parses XML text with pugixml and hands out light nodes that can be walked by name or queried by
 * XPath. Parse builds the tree; Top and Root give the first nodes, and further nodes come from
 * Child, Children or a path query. A found node carries raw pugixml pointers plus a shared handle
 * on the document, so it stays usable after the XmlDocument it came from is gone. Lookups that
 * find nothing give an empty node or list instead of failing.
 */
#include "engine/io/xml.h"

#include <algorithm>

#include <pugixml.hpp>

#include "engine/core/log.h"

namespace engine {

struct XmlAccess {
    static XmlNode Make(const std::shared_ptr<const pugi::xml_document>& doc, pugi::xml_node node,
                        pugi::xml_attribute attribute = {})
    {
        XmlNode n;
        // Both are tested because pugixml gives an attribute hit an empty node. An empty result
        // holds no document, so it keeps no tree alive.
        if (!node && !attribute)
            return n;
        n.document = doc;
        // Either node or attribute is set, never both. Name and Text choose by that, and a query
        // or child lookup starting from an attribute finds nothing.
        n.node = attribute ? nullptr : node.internal_object();
        n.attribute = attribute.internal_object();
        return n;
    }
    static pugi::xml_node Node(const XmlNode& n) { return pugi::xml_node(n.node); }
    static pugi::xml_attribute Attr(const XmlNode& n) { return pugi::xml_attribute(n.attribute); }
    static const std::shared_ptr<const pugi::xml_document>& Doc(const XmlNode& n) { return n.document; }
};

namespace {

std::vector<XmlNode> Select(const XmlNode& from, std::string_view path)
{
    std::vector<XmlNode> out;
    pugi::xml_node context = XmlAccess::Node(from);
    if (!context)
        return out;
    try {
        // pugixml wants a zero-terminated string, which a string_view does not promise, hence the
        // copy.
        pugi::xpath_node_set found = context.select_nodes(std::string(path).c_str());
        out.reserve(found.size());
        for (const pugi::xpath_node& hit : found)
            out.push_back(XmlAccess::Make(XmlAccess::Doc(from), hit.node(), hit.attribute()));
    } catch (const pugi::xpath_exception& e) {
        Log::Error("XML: bad path query \"" + std::string(path) + "\": " + e.what());
        out.clear();
    } catch (const std::exception& e) {
        // xpath_exception derives from std::exception, so the narrower handler has to stay first.
        // Clearing the list means a failure never returns part of the matches.
        Log::Error("XML: path query \"" + std::string(path) + "\" failed: " + e.what());
        out.clear();
    }
    return out;
}

void LineAndColumn(std::string_view text, std::ptrdiff_t offset, int& line, int& column)
{
    line = 1;
    column = 1;
    std::size_t end = std::min(text.size(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

} // namespace

std::string XmlNode::Name() const
{
    if (attribute)
        return pugi::xml_attribute(attribute).name();
    return pugi::xml_node(node).name();
}

std::string XmlNode::Text() const
{
    if (attribute)
        return pugi::xml_attribute(attribute).value();
    // Takes only the first text or CDATA child: <p>one<b/>two</p> gives "one".
    return pugi::xml_node(node).text().get();
}

std::string XmlNode::Attribute(std::string_view name, std::string_view fallback) const
{
    pugi::xml_attribute a = pugi::xml_node(node).attribute(std::string(name).c_str());
    // The fallback stands in for a missing attribute only; one that is present but empty gives "".
    return a ? std::string(a.value()) : std::string(fallback);
}

bool XmlNode::HasAttribute(std::string_view name) const
{
    return static_cast<bool>(pugi::xml_node(node).attribute(std::string(name).c_str()));
}

XmlNode XmlNode::Child(std::string_view name) const
{
    return XmlAccess::Make(document, pugi::xml_node(node).child(std::string(name).c_str()));
}

std::vector<XmlNode> XmlNode::Children(std::string_view name) const
{
    std::vector<XmlNode> out;
    // Text and comments between elements are skipped; an empty name accepts every element.
    for (pugi::xml_node child : pugi::xml_node(node).children())
        if (child.type() == pugi::node_element && (name.empty() || name == child.name()))
            out.push_back(XmlAccess::Make(document, child));
    return out;
}

std::vector<XmlNode> XmlNode::SelectNodes(std::string_view path) const { return Select(*this, path); }

XmlNode XmlNode::SelectNode(std::string_view path) const
{
    std::vector<XmlNode> all = Select(*this, path);
    return all.empty() ? XmlNode() : all.front();
}

XmlParseResult XmlDocument::Parse(std::string_view text)
{
    XmlParseResult result;
    auto doc = std::make_shared<pugi::xml_document>();
    // parse_doctype only so that a declaration becomes visible and can be refused; pugixml
    // never expands declared entities in any case.
    pugi::xml_parse_result parsed =
        doc->load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
    if (!parsed) {
        int line = 0, column = 0;
        LineAndColumn(text, parsed.offset, line, column);
        result.error = "parse error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                       parsed.description();
    } else if (doc->find_node([](pugi::xml_node n) { return n.type() == pugi::node_doctype; })) {
        result.error = "document declares a DOCTYPE; refused";
    }
    if (!result.error.empty()) {
        Log::Error("XML: " + result.error);
        return result;
    }
    result.ok = true;
    // Reached only on success, so a refused text leaves the result's document empty and its tree
    // is freed on return.
    result.document.document = std::move(doc);
    return result;
}

XmlNode XmlDocument::Top() const
{
    if (!document)
        return XmlNode();
    return XmlAccess::Make(document, *document);
}

XmlNode XmlDocument::Root() const
{
    if (!document)
        return XmlNode();
    return XmlAccess::Make(document, document->document_element());
}

// Paths start above the root element: in <cfg><item/></cfg> the query is "cfg/item" here, but
// "item" from Root().
std::vector<XmlNode> XmlDocument::SelectNodes(std::string_view path) const { return Select(Top(), path); }

XmlNode XmlDocument::SelectNode(std::string_view path) const
{
    std::vector<XmlNode> all = SelectNodes(path);
    return all.empty() ? XmlNode() : all.front();
}

} // namespace engine
