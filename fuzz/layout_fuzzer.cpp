// Fuzzes the layout reader (forms/Layout.h) with any bytes.
//
// An input either reads as a layout or fails with a LayoutError whose message
// names the file and a line of the text; any other exception, a crash or a
// sanitizer report is a fault.  What reads keeps the reader's promises: plain
// names that are not keywords, unique object names, unique properties per
// object, nesting up to 32 deep, lines in file order, strings of valid UTF-8,
// sets of distinct identifiers.  Written back as layout text, it reads again
// into the same tree, and each property answers to exactly one of the typed
// accessors.
#include "Check.h"
#include "forms/Layout.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

using fuzz::check;
using namespace forms;

// Passed to the reader and the accessors alike, so that the prefix check on error messages can be
// built from it.
const std::string File = "fuzz.layout";

bool isIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isIdentChar(char c) {
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

bool isIdentifier(std::string_view s) {
    if (s.empty() || !isIdentStart(s[0]))
        return false;
    for (char c : s)
        if (!isIdentChar(c))
            return false;
    return true;
}

bool isPlainName(std::string_view s) {
    return isIdentifier(s) && s != "object" && s != "end";
}

// Checks the part before each dot in turn. "Font.Name" passes as "Font" and then "Name"; "a."
// fails because the rest after its dot is empty, and "a..b" fails on the empty middle part.
bool isPropertyName(std::string_view s) {
    for (;;) {
        const std::size_t dot = s.find('.');
        if (!isIdentifier(s.substr(0, dot)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        s.remove_prefix(dot + 1);
    }
}

// Looser than an identifier: a digit, dot or hyphen may stand anywhere, even first.
bool isResourceName(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!isIdentChar(c) && c != '.' && c != '-')
            return false;
    return true;
}

// Decodes code points one by one: no overlong forms, no surrogates, nothing
// past U+10FFFF, and no control character but tab.
bool isStringText(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0;
        std::size_t n = 0;
        // The lead byte gives the length n and its payload bits. A continuation byte (0x80 to
        // 0xBF) or one from 0xF8 up matches no case and fails.
        if (b < 0x80)
            cp = b, n = 1;
        else if ((b & 0xE0) == 0xC0)
            cp = b & 0x1F, n = 2;
        else if ((b & 0xF0) == 0xE0)
            cp = b & 0x0F, n = 3;
        else if ((b & 0xF8) == 0xF0)
            cp = b & 0x07, n = 4;
        else
            return false;
        // A sequence cut off by the end of the string fails here, before s[i + k] could read past
        // it.
        if (s.size() - i < n)
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (c & 0x3F);
        }
        // Indexed by n, the smallest code point that needs n bytes. The bytes C0 80 decode to 0
        // with n = 2, which is below 0x80, so the overlong form is refused.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if ((cp < 0x20 && cp != '\t') || cp == 0x7F)
            return false;
        i += n;
    }
    return true;
}

// Works bytewise on UTF-8, since every byte of a multi-byte character is 0x80 or above and can't
// be taken for a quote or backslash.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// The case numbers are the positions of the alternatives in LayoutValue, so reordering those means
// reordering these. A further alternative would land in default, where std::get<5> throws.
std::string text(const LayoutValue& value) {
    switch (value.index()) {
    case 0:
        return std::to_string(std::get<0>(value));
    case 1:
        return quoted(std::get<1>(value));
    case 2:
        return std::get<2>(value).name;
    case 3:
        return std::get<3>(value) ? "True" : "False";
    case 4: {
        std::string out = "[";
        // A length of 1 means only the bracket is there, so the first member gets no comma: "[]",
        // "[a]", "[a, b]".
        for (const std::string& member : std::get<4>(value))
            out += (out.size() > 1 ? ", " : "") + member;
        return out + "]";
    }
    default:
        return "<" + std::get<5>(value).name + ">";
    }
}

// Writes an object's properties before its children, whatever their order in the input, since the
// tree keeps the two in separate lists.
void write(const LayoutObject& object, std::string& out) {
    out += "object " + object.name + ": " + object.className + "\n";
    for (const LayoutProperty& property : object.properties)
        out += property.name + " = " + text(property.value) + "\n";
    for (const LayoutObject& child : object.children)
        write(child, out);
    out += "end\n";
}

// Compares properties and children in order but leaves line numbers out, because the written text
// may lay out the same tree on other lines. Sizes come first, which keeps the indexing into b in
// range.
bool sameTree(const LayoutObject& a, const LayoutObject& b) {
    if (a.name != b.name || a.className != b.className ||
        a.properties.size() != b.properties.size() || a.children.size() != b.children.size())
        return false;
    for (std::size_t i = 0; i < a.properties.size(); ++i)
        if (a.properties[i].name != b.properties[i].name ||
            a.properties[i].value != b.properties[i].value)
            return false;
    for (std::size_t i = 0; i < a.children.size(); ++i)
        if (!sameTree(a.children[i], b.children[i]))
            return false;
    return true;
}

// Exactly one accessor takes the value, the one of its kind.
void checkAccessors(const LayoutProperty& property) {
    int taken = 0;
    // Only a LayoutError counts as a refusal; any other exception escapes and ends the run as a
    // fault.
    auto attempt = [&](auto read) {
        try {
            read();
            ++taken;
        } catch (const LayoutError& error) {
            check(error.line() == property.line, "an accessor's error names the property's line");
        }
    };
    attempt([&] { integerValue(property, File); });
    attempt([&] { stringValue(property, File); });
    attempt([&] { identifierValue(property, File); });
    attempt([&] { booleanValue(property, File); });
    attempt([&] { setValue(property, File); });
    attempt([&] { resourceValue(property, File); });
    // For a boolean, five accessors throw and one returns, leaving 1. A count of 0 would be a
    // value nobody can read, 2 a value read as two kinds.
    check(taken == 1, "exactly one accessor takes a value");
}

// The names set is shared by the whole recursion, so an object name may occur once in the entire
// tree, not just among siblings. The root counts as depth 1.
void checkObject(const LayoutObject& object, int depth, int lines, std::set<std::string>& names) {
    check(depth <= 32, "objects nest at most 32 deep");
    check(isPlainName(object.name) && isPlainName(object.className),
          "object and class names are plain names");
    check(names.insert(object.name).second, "object names are unique");
    check(object.line >= 1 && object.line <= lines, "an object's line lies in the text");

    std::set<std::string> properties;
    // Starting at the object's own line and comparing strictly means that no property shares a
    // line with the object's header or with another property.
    int previous = object.line;
    for (const LayoutProperty& property : object.properties) {
        // Keywords are refused only as the whole name; a dotted name such as "end.x" passes.
        check(isPropertyName(property.name) && property.name != "object" && property.name != "end",
              "property names are names, dotted or not");
        check(properties.insert(property.name).second, "a property is set once per object");
        check(property.line > previous && property.line <= lines,
              "properties follow their object in file order");
        previous = property.line;
        const LayoutValue& value = property.value;
        if (const auto* s = std::get_if<std::string>(&value))
            check(isStringText(*s), "strings are valid UTF-8 without control characters");
        if (const auto* id = std::get_if<Identifier>(&value))
            check(isIdentifier(id->name) && id->name != "True" && id->name != "False",
                  "identifiers are undotted names other than True and False");
        if (const auto* set = std::get_if<IdentifierSet>(&value)) {
            // Duplicates collapse in the std::set, so [a, a] gives 1 against a size of 2.
            const std::set<std::string> distinct(set->begin(), set->end());
            check(distinct.size() == set->size(), "set members are distinct");
            for (const std::string& member : *set)
                check(isIdentifier(member), "set members are identifiers");
        }
        if (const auto* ref = std::get_if<ResourceRef>(&value))
            check(isResourceName(ref->name), "resource names use the resource characters");
        checkAccessors(property);
    }
    // Starts over from the object's line: children are ordered among themselves, not against the
    // properties.
    previous = object.line;
    for (const LayoutObject& child : object.children) {
        check(child.line > previous, "children follow their parent in creation order");
        previous = child.line;
        checkObject(child, depth + 1, lines, names);
    }
}

} // namespace

// Reads the input, checks the tree, then writes it out and reads it again. A LayoutError from the
// first read is a normal outcome once its file, line and message have been checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Used only to count lines; the reader gets the input with its byte order mark. Without this
    // step, a mark alone would count as one line.
    std::string_view body = input;
    if (body.substr(0, 3) == "\xEF\xBB\xBF")
        body.remove_prefix(3);
    int lines = 0;
    for (char c : body)
        lines += c == '\n';
    // A last line without a newline counts too: "a\nb" has 2 lines, "a\n" has 1.
    if (!body.empty() && body.back() != '\n')
        ++lines;

    LayoutObject root;
    try {
        root = readLayout(input, File);
    } catch (const LayoutError& error) {
        check(error.file() == File, "an error names the file");
        check(error.line() >= 1 && error.line() <= std::max(lines, 1),
              "an error names a line of the text");
        const std::string prefix = File + ":" + std::to_string(error.line()) + ": ";
        const std::string_view what = error.what();
        check(what.substr(0, prefix.size()) == prefix && what.size() > prefix.size(),
              "an error's message starts with file:line: and says something");
        return 0;
    }

    std::set<std::string> names;
    // Comes before write(), which puts names and strings out on the strength of these checks: a
    // newline inside a string, for one, would split its line.
    checkObject(root, 1, lines, names);

    std::string written;
    write(root, written);
    LayoutObject again;
    try {
        again = readLayout(written, File);
    } catch (const LayoutError&) {
        // Aborts, so the comparison below never sees a tree that was not read.
        check(false, "a layout written back reads again");
    }
    check(sameTree(root, again), "a layout written back reads into the same tree");
    return 0;
}
