/*
 * Splits text with inline tags into runs of one style each, measures such runs and looks up colour
 * names. ParseRichText makes a single pass, passing plain stretches to Parser::Append and tag
 * bodies to Parser::Tag. A run takes its style from the parser's state when it is emitted, so
 * pending text has to be flushed before a tag changes that state. Tags that are unknown or
 * malformed remain visible text. MeasureTextRuns needs only the finished runs, as glyph width is a
 * fixed fraction of font size.
 */
#include "engine/ui/rich_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace engine {

namespace {

// Folds ASCII letters only and ignores the locale, so the bytes of multi-byte characters pass
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b)
{
    // The size test comes first because std::equal would otherwise read past the end of a shorter
    // `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view s)
{
    s = Trim(s);
    // Needs two characters so that a lone quote is not taken for both ends. Quotes that do not
    // match stay in the value.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return Trim(s);
}

// A size value: "60%" of the base size, or "32" canvas units. Negative, empty or trailing junk: no.
bool ReadSize(std::string_view v, float base, float& out)
{
    bool percent = !v.empty() && v.back() == '%';
    if (percent)
        v.remove_suffix(1);
    float n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The number must use up the whole value: "32px" stops at "p" and is refused, as is "60 %" for
    // its inner space. The finite test is needed because from_chars accepts "inf" and "nan". `out`
    // is untouched on failure.
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(n) || n < 0)
        return false;
    // "60%" of a base size of 20 gives 12.
    out = percent ? base * n / 100 : n;
    return true;
}

bool ReadColor(std::string_view v, Color& out)
{
    // The copy supplies the terminating zero that a string_view does not promise.
    if (!v.empty() && v.front() == '#')
        return ParseHtmlColor(std::string(v).c_str(), out);
    return ParseColorName(v, out);
}

// Size, colour and bold are tracked apart, so tags of different kinds may close in any order.
// `base` and `out` are references and must outlive the parser.
struct Parser {
    const TextStyle& base;
    std::vector<TextRun>& out;
    std::vector<float> sizes;
    std::vector<Color> colors;
    int boldDepth = 0;

    TextRun Styled(std::string_view text, bool lineBreak) const
    {
        TextRun r;
        r.text = std::string(text);
        r.fontSize = sizes.empty() ? base.fontSize : sizes.back();
        r.color = colors.empty() ? base.color : colors.back();
        // Bold in the base style cannot be switched off by a tag.
        r.bold = base.bold || boldDepth > 0;
        r.lineBreak = lineBreak;
        return r;
    }

    void Append(std::string_view text)
    {
        if (text.empty())
            return;
        TextRun r = Styled(text, false);
        if (!out.empty()) {
            TextRun& last = out.back();
            // Joining equal styles puts a refused tag back into one run with the text around it.
            // Line break runs are never extended, since their text must stay empty.
            if (!last.lineBreak && last.fontSize == r.fontSize && last.color == r.color && last.bold == r.bold) {
                last.text += text;
                return;
            }
        }
        out.push_back(std::move(r));
    }

    // The run has no text but carries the current font size, which gives an empty line its height.
    void Break() { out.push_back(Styled({}, true)); }

    // Applies a known tag and answers true; anything else stays text.
    bool Tag(std::string_view body)
    {
        bool closing = !body.empty() && body.front() == '/';
        if (closing)
            body.remove_prefix(1);
        size_t eq = body.find('=');
        // Without '=' the position is npos and substr returns the whole body.
        std::string_view name = Trim(body.substr(0, eq));
        if (closing) {
            // A closing tag takes no value, so "</size=3>" stays text.
            if (eq != std::string_view::npos)
                return false;
            if (SameText(name, "b")) {
                // A surplus closing tag is swallowed without going below zero; a negative depth
                // would cancel the next opening tag.
                boldDepth = std::max(0, boldDepth - 1);
                return true;
            }
            if (SameText(name, "size")) {
                if (!sizes.empty())
                    sizes.pop_back();
                return true;
            }
            if (SameText(name, "color")) {
                if (!colors.empty())
                    colors.pop_back();
                return true;
            }
            return false;
        }
        if (eq == std::string_view::npos) {
            if (SameText(name, "b")) {
                ++boldDepth;
                return true;
            }
            // Comes after the bold test, so "<b/>" does not turn bold on and stays text.
            if (!name.empty() && name.back() == '/') // <br/> and <br />
                name = Trim(name.substr(0, name.size() - 1));
            if (SameText(name, "br")) {
                Break();
                return true;
            }
            return false;
        }
        std::string_view value = Unquote(body.substr(eq + 1));
        if (SameText(name, "size")) {
            float size = 0;
            // Percentages refer to the base size, not the enclosing tag's: with base 20, "50%"
            // inside "50%" is still 10.
            if (!ReadSize(value, base.fontSize, size))
                return false;
            sizes.push_back(size);
            return true;
        }
        if (SameText(name, "color")) {
            Color c;
            if (!ReadColor(value, c))
                return false;
            colors.push_back(c);
            return true;
        }
        return false;
    }
};

} // namespace

void ParseRichText(std::string_view text, const TextStyle& base, bool richText, std::vector<TextRun>& out)
{
    // Earlier contents of the caller's vector are dropped, so it can be reused between calls.
    out.clear();
    Parser p{base, out, {}, {}, 0};
    size_t start = 0; // first character not yet emitted
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // Line ends count even with rich text off. A '\r' is dropped without a break, so "\r\n"
        // makes one break.
        if (c == '\n' || c == '\r') {
            p.Append(text.substr(start, i - start));
            if (c == '\n')
                p.Break();
            start = ++i;
            continue;
        }
        if (c == '<' && richText) {
            // The tag ends at the next '>'; a '<' or a line end first means this '<' is plain text.
            size_t j = i + 1;
            while (j < text.size() && text[j] != '>' && text[j] != '<' && text[j] != '\n')
                ++j;
            if (j < text.size() && text[j] == '>') {
                std::string_view body = text.substr(i + 1, j - i - 1);
                // Flushed under the style before the tag; an unknown tag merges back into it.
                p.Append(text.substr(start, i - start));
                // Assumes the tag is text until Tag accepts it. In "a<x>b" the "a" is emitted,
                // `start` stays on '<', and the final "<x>b" joins it as one run.
                start = i;
                if (p.Tag(body))
                    start = j + 1;
                i = j + 1;
                continue;
            }
        }
        ++i;
    }
    // `start` is at most the text's length here, and an empty rest is ignored by Append.
    p.Append(text.substr(start));
}

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base, bool richText)
{
    std::vector<TextRun> runs;
    ParseRichText(text, base, richText, runs);
    return runs;
}

// Counts UTF-8 code points, so a two-byte letter is one glyph while a separate combining accent is
// another.
int CountGlyphs(std::string_view text)
{
    int n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80; // continuation bytes belong to the character before
    return n;
}

Vector2 MeasureTextRuns(const std::vector<TextRun>& runs, float lineSpacing)
{
    if (runs.empty())
        return {0, 0};
    float width = 0, height = 0, lineWidth = 0, lineSize = 0;
    for (const TextRun& r : runs) {
        if (r.lineBreak) {
            // The break's own size takes part in the maximum, so a line with nothing else on it
            // still has height.
            lineSize = std::max(lineSize, r.fontSize);
            width = std::max(width, lineWidth);
            height += LINE_HEIGHT * lineSize * lineSpacing;
            lineWidth = 0;
            lineSize = 0;
            continue;
        }
        lineWidth += static_cast<float>(CountGlyphs(r.text)) * GLYPH_WIDTH * r.fontSize;
        // The largest font on a line sets its height: runs of 10 and 30 make a line of size 30.
        lineSize = std::max(lineSize, r.fontSize);
    }
    width = std::max(width, lineWidth);
    // The last line, or the empty line a closing break opens.
    float last = lineSize > 0 ? lineSize : (runs.back().lineBreak ? runs.back().fontSize : 0);
    // "a\n" at size 10 measures two lines, each LINE_HEIGHT * 10 * lineSpacing. The spacing scales
    // the last line too, so it changes the height of a single line.
    height += LINE_HEIGHT * last * lineSpacing;
    return {width, height};
}

bool ParseColorName(std::string_view name, Color& out)
{
    struct Named {
        const char* name;
        Color color;
    };
    static const Named table[] = {
        {"red", {1, 0, 0, 1}},
        {"green", {0, 128 / 255.f, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"cyan", {0, 1, 1, 1}},
        {"aqua", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},
        {"fuchsia", {1, 0, 1, 1}},
        {"grey", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
        {"gray", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
        {"orange", {1, 165 / 255.f, 0, 1}},
        {"purple", {128 / 255.f, 0, 128 / 255.f, 1}},
        {"brown", {165 / 255.f, 42 / 255.f, 42 / 255.f, 1}},
        {"lightblue", {173 / 255.f, 216 / 255.f, 230 / 255.f, 1}},
        {"darkblue", {0, 0, 160 / 255.f, 1}},
        {"lime", {0, 1, 0, 1}},
        {"maroon", {128 / 255.f, 0, 0, 1}},
        {"navy", {0, 0, 128 / 255.f, 1}},
        {"olive", {128 / 255.f, 128 / 255.f, 0, 1}},
        {"silver", {192 / 255.f, 192 / 255.f, 192 / 255.f, 1}},
        {"teal", {0, 128 / 255.f, 128 / 255.f, 1}},
        {"clear", {0, 0, 0, 0}},
    };
    // Letter case is ignored, and `out` keeps its value when no name matches.
    for (const auto& n : table)
        if (SameText(name, n.name)) {
            out = n.color;
            return true;
        }
    return false;
}

} // namespace engine
