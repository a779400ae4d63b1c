#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
struct xml_node_struct;
struct xml_attribute_struct;
} // namespace pugi

namespace engine {

struct XmlParseResult;

// One element (or, as a path query's answer, one text node or attribute) of a parsed document.
// Holds the document alive. An empty node answers "" and empty lists to everything.
class XmlNode {
public:
    XmlNode() = default;

    bool Exists() const { return node || attribute; }
    explicit operator bool() const { return Exists(); }

    std::string Name() const; // element or attribute name
    std::string Text() const; // first text or CDATA child of an element; an attribute's value
    std::string Attribute(std::string_view name, std::string_view fallback = "") const;
    bool HasAttribute(std::string_view name) const;
    XmlNode Child(std::string_view name) const; // first child element by that name
    std::vector<XmlNode> Children(std::string_view name = {}) const; // child elements; all when no name

    // XPath, relative to this node ("Img", "LOAD/Img[@id='2']", "//Img/@src"). A query that
    // does not compile logs one line and answers nothing.
    std::vector<XmlNode> SelectNodes(std::string_view path) const;
    XmlNode SelectNode(std::string_view path) const;

private:
    friend class XmlDocument;
    friend struct XmlAccess;

    std::shared_ptr<const pugi::xml_document> document;
    pugi::xml_node_struct* node = nullptr;
    pugi::xml_attribute_struct* attribute = nullptr;
};

class XmlDocument {
public:
    // Refuses (one log line, ok false, empty document) text that is not well formed and text
    // that declares a DOCTYPE: entities are never declared, so never expanded.
    static XmlParseResult Parse(std::string_view text);

    bool Empty() const { return !document; }
    XmlNode Root() const; // the document element
    // XPath from the document itself, so "LOAD/Img" starts at the root element named LOAD.
    std::vector<XmlNode> SelectNodes(std::string_view path) const;
    XmlNode SelectNode(std::string_view path) const;

private:
    XmlNode Top() const;

    std::shared_ptr<const pugi::xml_document> document;
};

struct XmlParseResult {
    bool ok = false;
    std::string error;
    XmlDocument document;
};

} // namespace engine
