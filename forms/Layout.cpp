// The reader works line by line: each line is cut into tokens, and its first
// token says which of the three statements it is.  Open objects wait on a
// stack (no recursion, so hostile input cannot exhaust the call stack) and
// join their parent's children when their `end` arrives.

#include "forms/Layout.h"

#include <climits>
#include <cstdio>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace forms {
namespace {

// Counts the root: 32 objects may be open at once and the 33rd is refused. The limit also bounds
// the finished tree, whose destruction descends through the children level by level.
constexpr int MaxDepth = 32;

// In the order of LayoutValue's alternatives.
constexpr const char* KindNames[] = {"an integer", "a string", "an identifier",
                                     "a boolean",  "a set",    "a resource reference"};
// Catches an alternative added without its name, but not a change of order.
static_assert(std::size(KindNames) == std::variant_size_v<LayoutValue>);

// Plain ASCII ranges, independent of the locale. Bytes from 0x80 up never match, so text beyond
// ASCII is accepted in strings and comments only.
bool isIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isIdentChar(char c) {
    return isIdentStart(c) || isDigit(c);
}
// A resource name may begin with any of these characters, a digit included, unlike an identifier.
bool isResourceChar(char c) {
    return isIdentChar(c) || c == '.' || c == '-';
}

std::string describeByte(char c) {
    if (c >= ' ' && c < 0x7F)
        return std::string("'") + c + "'";
    char hex[16];
    // The cast to unsigned char comes first because a negative char would widen to 0xFFFFFFE9
    // instead of 0xE9.
    std::snprintf(hex, sizeof hex, "byte 0x%02X", unsigned(static_cast<unsigned char>(c)));
    return hex;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool validUtf8(std::string_view s) {
    // Each lead byte sets how many bytes follow and the range of the second one, where the special
    // cases show. ED A0 80, a surrogate, fails because after ED the second byte may be at most 9F.
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        unsigned min = 0, max = 0xBF; // allowed range of the second byte
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // C0 and C1 are left out above, as they could only start overlong forms of ASCII
            // characters.
            extra = 1, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, min = b == 0xE0 ? 0xA0 : 0x80, max = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, min = b == 0xF0 ? 0x90 : 0x80, max = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Guards the reads below: E2 82 at the end of the text has 2 bytes left and needs 2 more
        // after the lead, so it fails.
        if (s.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (c < (k == 1 ? min : 0x80) || c > (k == 1 ? max : 0xBF))
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// An integer token also keeps its spelling in text, for messages. Names compare by exact case.
struct Token {
    enum Kind { Name, Integer, String, Resource, Punct } kind;
    std::string text; // the name, the string's contents or the resource name
    std::int64_t integer = 0;
    bool dotted = false; // a name with parts: Font.Name

    bool is(char punct) const { return kind == Punct && text.size() == 1 && text[0] == punct; }
    bool isName(std::string_view name) const { return kind == Name && text == name; }
};

// Cuts one line, once: pos_ only moves forward. It refers to the line and the file name without
// copying them, so both must outlive it; the tokens own their text.
class Lexer {
public:
    Lexer(std::string_view line, const std::string& file, int lineNo)
        : line_(line), file_(file), lineNo_(lineNo) {}

    std::vector<Token> tokens() {
        std::vector<Token> out;
        // Each branch must move pos_ on, end the loop or throw. Skipping '\r' lets lines ending in
        // CR LF through, and '#' starts a comment only between tokens, since a string consumes its
        // own. A '-' counts only with a digit right behind it.
        while (pos_ < line_.size()) {
            const char c = line_[pos_];
            if (c == ' ' || c == '\t' || c == '\r')
                ++pos_;
            else if (c == '#')
                break;
            else if (isIdentStart(c))
                out.push_back(name());
            else if (isDigit(c) ||
                     (c == '-' && pos_ + 1 < line_.size() && isDigit(line_[pos_ + 1])))
                out.push_back(integer());
            else if (c == '"')
                out.push_back(string());
            else if (c == '<')
                out.push_back(resource());
            else if (c == ':' || c == '=' || c == '[' || c == ']' || c == ',')
                out.push_back({Token::Punct, std::string(1, line_[pos_++])});
            else
                fail("unexpected " + describeByte(c));
        }
        return out;
    }

private:
    [[noreturn]] void fail(const std::string& message) const {
        throw LayoutError(file_, lineNo_, message);
    }

    Token name() {
        const std::size_t start = pos_;
        bool dotted = false;
        for (;;) {
            while (pos_ < line_.size() && isIdentChar(line_[pos_]))
                ++pos_;
            // A dot joins the name only when another part follows. "Font.Name" is one dotted
            // token, while "Font." ends at "Font" and the dot then fails as an unexpected
            // character.
            if (pos_ + 1 < line_.size() && line_[pos_] == '.' && isIdentStart(line_[pos_ + 1])) {
                dotted = true;
                ++pos_;
            } else {
                break;
            }
        }
        Token t{Token::Name, std::string(line_.substr(start, pos_ - start))};
        t.dotted = dotted;
        return t;
    }

    Token integer() {
        const std::size_t start = pos_;
        const bool negative = line_[pos_] == '-';
        if (negative)
            ++pos_;
        // The magnitude may reach 2^63 only when negative.
        const std::uint64_t limit = std::uint64_t(INT64_MAX) + (negative ? 1 : 0);
        std::uint64_t magnitude = 0;
        bool overflow = false;
        // Reads on after an overflow so that the message can quote the whole number.
        while (pos_ < line_.size() && isDigit(line_[pos_])) {
            const auto digit = std::uint64_t(line_[pos_++] - '0');
            // Tests before multiplying, so the arithmetic itself cannot wrap. With
            // 922337203685477580 read so far, a positive number may take a further 7 but not 8, as
            // (limit - 8) / 10 is one less than that; a negative one may take the 8.
            if (magnitude > (limit - digit) / 10)
                overflow = true;
            else
                magnitude = magnitude * 10 + digit;
        }
        const std::string_view text = line_.substr(start, pos_ - start);
        // Refuses "12px" as a whole instead of splitting it into a number and a name.
        if (pos_ < line_.size() && isIdentChar(line_[pos_]))
            fail("unexpected " + describeByte(line_[pos_]) + " after the number " +
                 std::string(text));
        if (overflow)
            fail("integer " + std::string(text) + " is out of range");
        Token t{Token::Integer, std::string(text)};
        // Negates while unsigned: for 2^63 the result converts to INT64_MIN, whereas negating a
        // signed value of that size would overflow.
        t.integer = negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
        return t;
    }

    Token string() {
        ++pos_; // the opening quote
        std::string value;
        // The line holds no newline, so a string has to close on the line it starts on.
        for (;;) {
            if (pos_ >= line_.size())
                fail("unterminated string");
            const char c = line_[pos_++];
            if (c == '"')
                break;
            if (c == '\\') {
                if (pos_ >= line_.size())
                    fail("unterminated string");
                // Only the quote and the backslash can be escaped; "\n" is an error, not a line
                // break.
                const char escaped = line_[pos_++];
                if (escaped != '"' && escaped != '\\')
                    fail("unknown escape \\ followed by " + describeByte(escaped) + " in a string");
                value += escaped;
            } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
                // Tab is the one control character allowed. The unsigned cast in the test keeps
                // UTF-8 bytes, negative where char is signed, from passing for control characters.
                fail("control character (" + describeByte(c) + ") in a string");
            } else {
                value += c;
            }
        }
        // Checked on the finished value, when the multi-byte sequences are complete.
        if (!validUtf8(value))
            fail("string is not valid UTF-8");
        return {Token::String, std::move(value)};
    }

    Token resource() {
        // Leaves start behind the '<', so for "<>" the scan stops where it began and the name is
        // reported as empty.
        const std::size_t start = ++pos_; // past '<'
        while (pos_ < line_.size() && isResourceChar(line_[pos_]))
            ++pos_;
        if (pos_ >= line_.size())
            fail("unterminated resource reference");
        if (line_[pos_] != '>')
            fail("unexpected " + describeByte(line_[pos_]) + " in a resource name");
        if (pos_ == start)
            fail("empty resource name");
        Token t{Token::Resource, std::string(line_.substr(start, pos_ - start))};
        ++pos_;
        return t;
    }

    std::string_view line_;
    const std::string& file_;
    int lineNo_;
    std::size_t pos_ = 0;
};

// Accepts an index past the last token, so callers can pass the place where they missed something
// without checking it first.
std::string describe(const std::vector<Token>& tokens, std::size_t at) {
    if (at >= tokens.size())
        return "the end of the line";
    const Token& t = tokens[at];
    switch (t.kind) {
    case Token::Name:
        return t.text;
    case Token::Integer:
        return "the number " + t.text;
    case Token::String:
        return "a string";
    case Token::Resource:
        return "<" + t.text + ">";
    case Token::Punct:
        break;
    }
    return "'" + t.text + "'";
}

// Builds the tree from lines given in order through line(), followed by one finish(). open_ runs
// from the root to the innermost unfinished object; statements apply to its last entry. An error
// throws and leaves the parser part way, so it is not to be used further.
class Parser {
public:
    explicit Parser(const std::string& file) : file_(file) {}

    void line(std::string_view text, int lineNo) {
        lineNo_ = lineNo;
        tokens_ = Lexer(text, file_, lineNo).tokens();
        // Comes before the check on root_, so blank lines and comments may follow the last end.
        if (tokens_.empty())
            return;
        if (root_)
            fail("text after the end of " + root_->name);
        // The keywords match by exact case; "Object" is taken for a property name.
        if (tokens_[0].isName("object"))
            object();
        else if (tokens_[0].isName("end"))
            end();
        else if (tokens_[0].kind == Token::Name)
            property();
        else
            fail("expected object, end or a property, found " + describe(tokens_, 0));
    }

    LayoutObject finish() {
        // Checked first, because an unclosed root also leaves root_ empty. The innermost open
        // object is named, at the line that opened it.
        if (!open_.empty())
            throw LayoutError(file_, open_.back().line,
                              "object " + open_.back().name + " has no end");
        if (!root_)
            throw LayoutError(file_, 1, "no object in the layout");
        // Moves the tree out, so a second call would return an emptied object.
        return std::move(*root_);
    }

private:
    [[noreturn]] void fail(const std::string& message) const {
        throw LayoutError(file_, lineNo_, message);
    }

    void expectEndOfLine(std::size_t at, const char* after) const {
        if (at < tokens_.size())
            fail(std::string("expected the end of the line after ") + after + ", found " +
                 describe(tokens_, at));
    }

    // An undotted name that is not a keyword.
    bool isPlainName(std::size_t at) const {
        return at < tokens_.size() && tokens_[at].kind == Token::Name && !tokens_[at].dotted &&
               !tokens_[at].isName("object") && !tokens_[at].isName("end");
    }

    // Expects exactly four tokens: in "object Label1: TLabel" the name is token 1, the colon token
    // 2 and the class token 3. Since fail() never returns, each check may rely on those before it.
    void object() {
        if (!isPlainName(1))
            fail("expected an object name after object, found " + describe(tokens_, 1));
        if (tokens_.size() < 3 || !tokens_[2].is(':'))
            fail("expected ':' after the object name, found " + describe(tokens_, 2));
        if (!isPlainName(3))
            fail("expected a class name after ':', found " + describe(tokens_, 3));
        expectEndOfLine(4, "the class name");
        if (open_.size() == MaxDepth)
            fail("objects nested deeper than " + std::to_string(MaxDepth));
        // Entries stay after an object closes, so a name is unique in the whole layout and not
        // just among siblings.
        const auto [seen, fresh] = objectLines_.try_emplace(tokens_[1].text, lineNo_);
        if (!fresh)
            fail("duplicate object name " + tokens_[1].text + " (already on line " +
                 std::to_string(seen->second) + ")");
        LayoutObject o;
        o.name = tokens_[1].text;
        o.className = tokens_[3].text;
        o.line = lineNo_;
        open_.push_back(std::move(o));
        // Pushed and popped together with open_, so that back() of both means the same object.
        propertyLines_.emplace_back();
    }

    void end() {
        expectEndOfLine(1, "end");
        if (open_.empty())
            fail("end without an object");
        // Moved out before the pop destroys the entry; the parent, if there is one, is then at the
        // back. Siblings close in the order they were opened, so children keep the order of the
        // text.
        LayoutObject done = std::move(open_.back());
        open_.pop_back();
        propertyLines_.pop_back();
        // With no parent left, this is the root, and line() refuses any further statement.
        if (open_.empty())
            root_ = std::move(done);
        else
            open_.back().children.push_back(std::move(done));
    }

    void property() {
        // A reference into tokens_, good until the next line is read; value() copies from the
        // tokens and leaves them intact.
        const std::string& name = tokens_[0].text;
        if (tokens_.size() < 2 || !tokens_[1].is('='))
            fail("expected '=' after " + name + ", found " + describe(tokens_, 1));
        if (open_.empty())
            fail("property " + name + " outside an object");
        std::size_t at = 2;
        // value() moves `at` past what it read, one token or a whole set, so that whatever is left
        // over is an error.
        LayoutValue value = this->value(at);
        expectEndOfLine(at, "the value");
        // Counts per object and by full spelling: "Font.Name" and "Font.Size" are different
        // properties, and a child may repeat its parent's names. The parent's entries survive its
        // children, so a repeat after a child's end is still found.
        const auto [seen, fresh] = propertyLines_.back().try_emplace(name, lineNo_);
        if (!fresh)
            fail("duplicate property " + name + " (already set on line " +
                 std::to_string(seen->second) + ")");
        open_.back().properties.push_back({name, std::move(value), lineNo_});
    }

    LayoutValue value(std::size_t& at) {
        if (at >= tokens_.size())
            fail("expected a value after '='");
        const Token& t = tokens_[at++];
        switch (t.kind) {
        case Token::Integer:
            // Each alternative is named outright, so no implicit conversion between integer,
            // boolean and string can choose the wrong one.
            return LayoutValue(std::in_place_type<std::int64_t>, t.integer);
        case Token::String:
            return LayoutValue(std::in_place_type<std::string>, t.text);
        case Token::Resource:
            return LayoutValue(std::in_place_type<ResourceRef>, ResourceRef{t.text});
        case Token::Name:
            if (t.dotted)
                break;
            // Exact case again: "true" becomes an identifier, and booleanValue() would then reject
            // it.
            if (t.text == "True" || t.text == "False")
                return LayoutValue(std::in_place_type<bool>, t.text == "True");
            return LayoutValue(std::in_place_type<Identifier>, Identifier{t.text});
        case Token::Punct:
            if (t.is('['))
                return set(at);
            break;
        }
        // `at` has already moved past the token, hence the step back.
        fail("expected a value after '=', found " + describe(tokens_, at - 1));
    }

    // Called with `at` just past '[' and leaves it just past ']'. "[]" gives an empty set;
    // otherwise members keep their written order.
    LayoutValue set(std::size_t& at) {
        IdentifierSet members;
        std::unordered_set<std::string> seen;
        if (at < tokens_.size() && tokens_[at].is(']')) {
            ++at;
            return LayoutValue(std::in_place_type<IdentifierSet>, std::move(members));
        }
        for (;;) {
            // After a comma a member must follow, so "[a,]" fails here on the ']'. The keywords
            // and True or False are accepted as members, as only the token's kind and dots are
            // checked.
            if (at >= tokens_.size() || tokens_[at].kind != Token::Name || tokens_[at].dotted)
                fail("expected an identifier in the set, found " + describe(tokens_, at));
            if (!seen.insert(tokens_[at].text).second)
                fail(tokens_[at].text + " twice in a set");
            members.push_back(tokens_[at++].text);
            if (at < tokens_.size() && tokens_[at].is(']')) {
                ++at;
                return LayoutValue(std::in_place_type<IdentifierSet>, std::move(members));
            }
            if (at >= tokens_.size() || !tokens_[at].is(','))
                fail("expected ',' or ']' in the set, found " + describe(tokens_, at));
            ++at;
        }
    }

    // Refers to the caller's string, which must outlive the parser.
    const std::string& file_;
    int lineNo_ = 0;
    std::vector<Token> tokens_;
    std::vector<LayoutObject> open_;
    std::vector<std::unordered_map<std::string, int>> propertyLines_; // beside open_
    std::unordered_map<std::string, int> objectLines_;
    std::optional<LayoutObject> root_;
};

// Kind is an index into LayoutValue's alternatives and into KindNames alike. The result refers
// into the property and lives no longer than it. A mismatch is reported at the property's line, as
// in "Left wants an integer, not a string".
template <std::size_t Kind>
const auto& valueOfKind(const LayoutProperty& property, const std::string& file) {
    if (const auto* v = std::get_if<Kind>(&property.value))
        return *v;
    throw LayoutError(file, property.line,
                      property.name + " wants " + KindNames[Kind] + ", not " +
                          KindNames[property.value.index()]);
}

} // namespace

// The full message reads like "main.layout:7: unterminated string"; file and line are also kept
// apart for the caller.
LayoutError::LayoutError(const std::string& file, int line, const std::string& message)
    : LoadError(file + ":" + std::to_string(line) + ": " + message), file_(file), line_(line) {}

LayoutObject readLayout(std::string_view text, const std::string& fileName) {
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    // On a text shorter than the mark, substr gives what there is and the comparison simply fails.
    if (text.substr(0, Bom.size()) == Bom)
        text.remove_prefix(Bom.size());
    Parser parser(fileName);
    int lineNo = 0;
    // A newline ends a line instead of starting one, so a final newline adds no empty line and a
    // last line without one is still read. An empty text skips the loop, and finish() reports that
    // there is no object.
    while (!text.empty()) {
        // Keeps the increment below from overflowing the int.
        if (lineNo == INT_MAX)
            throw LayoutError(fileName, lineNo, "layout too long");
        const std::size_t newline = text.find('\n');
        // Without a newline the count is npos, and substr takes the rest of the text.
        parser.line(text.substr(0, newline), ++lineNo);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    }
    return parser.finish();
}

// The index here and in the accessors below must follow the order of LayoutValue's alternatives.
// Nothing is converted: a property of another kind throws LayoutError.
std::int64_t integerValue(const LayoutProperty& property, const std::string& file) {
    return valueOfKind<0>(property, file);
}

const std::string& stringValue(const LayoutProperty& property, const std::string& file) {
    return valueOfKind<1>(property, file);
}

const std::string& identifierValue(const LayoutProperty& property, const std::string& file) {
    return valueOfKind<2>(property, file).name;
}

bool booleanValue(const LayoutProperty& property, const std::string& file) {
    return valueOfKind<3>(property, file);
}

const IdentifierSet& setValue(const LayoutProperty& property, const std::string& file) {
    return valueOfKind<4>(property, file);
}

const std::string& resourceValue(const LayoutProperty& property, const std::string& file) {
    return valueOfKind<5>(property, file).name;
}

} // namespace forms
