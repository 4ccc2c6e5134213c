// The layout reader: what it makes of good layouts, how it reports bad ones,
// and the binder's typed access to values.

#include "forms/Layout.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using forms::LayoutError;
using forms::LayoutObject;
using forms::readLayout;
using namespace std::string_literals;

// A tree in one line: Name:Class@line{Prop=kind:value@line ... child{...}}.
std::string dump(const forms::LayoutValue& value) {
    // The prefixes keep apart kinds whose text would look the same: clRed as an identifier gives
    // id:clRed, as a string s:clRed. std::visit needs an overload that fits each kind a value can
    // hold.
    struct Visitor {
        std::string operator()(std::int64_t v) const { return "i:" + std::to_string(v); }
        std::string operator()(const std::string& v) const { return "s:" + v; }
        std::string operator()(const forms::Identifier& v) const { return "id:" + v.name; }
        std::string operator()(bool v) const { return v ? "b:true" : "b:false"; }
        std::string operator()(const forms::IdentifierSet& v) const {
            std::string out = "set:[";
            // The comma goes before every element but the first, so a and b give set:[a,b] and an
            // empty set gives set:[].
            for (std::size_t i = 0; i < v.size(); ++i)
                out += (i ? "," : "") + v[i];
            return out + "]";
        }
        std::string operator()(const forms::ResourceRef& v) const { return "res:" + v.name; }
    };
    return std::visit(Visitor{}, value);
}

std::string dump(const LayoutObject& o) {
    std::string out = o.name + ":" + o.className + "@" + std::to_string(o.line) + "{";
    // Empty until something has been written, then a space. Both loops share it, so the first
    // child is set off from the last property, and an object with children alone gets no leading
    // space: B:T@4{D:T@5{}}.
    const char* separator = "";
    for (const auto& p : o.properties) {
        // Appended piece by piece: GCC 12 at -O3 reports a false overlap
        // for a literal added in front of a temporary string.
        out += separator;
        out += p.name + "=" + dump(p.value) + "@" + std::to_string(p.line);
        separator = " ";
    }
    for (const auto& child : o.children) {
        out += separator;
        out += dump(child);
        separator = " ";
    }
    return out + "}";
}

const std::string DieWindow = R"(# The die window.
object MainForm: TMainForm
  Left = 356
  Top = 219
  BorderStyle = bsNone
  Caption = "Tumbalo"
  Icon = <mainicon.png>
  OnCreate = Spusteni
  object CoolForm1: TCoolForm
    Align = alClient
    Picture = <skin.png>
    Mask2 = <skin.mask>
    OnDblClick = CoolForm1Click
  end
  object timer: TTimer
    Interval = 100
    OnTimer = ZobrazTecky
  end
end
)";

// `depth` objects, each inside the one before: lines 1..depth open them.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "object O" + std::to_string(i) + ": T\n";
    for (int i = 0; i < depth; ++i)
        text += "end\n";
    return text;
}

// Each text is read and its whole tree compared as one string, so a wrong kind, order, nesting or
// line number fails the case.
TEST(Layout, ReadsEveryKindOfValueNestingAndComments) {
    struct Case {
        const char* what;
        std::string text;
        // Empty stands for a text that nested(32) made: the loop then counts levels and compares
        // no tree. Any other case must fill it in.
        std::string expected;
    };
    const Case cases[] = {
        {"the die window", DieWindow,
         "MainForm:TMainForm@2{Left=i:356@3 Top=i:219@4 BorderStyle=id:bsNone@5 "
         "Caption=s:Tumbalo@6 Icon=res:mainicon.png@7 OnCreate=id:Spusteni@8 "
         "CoolForm1:TCoolForm@9{Align=id:alClient@10 Picture=res:skin.png@11 "
         "Mask2=res:skin.mask@12 OnDblClick=id:CoolForm1Click@13} "
         "timer:TTimer@15{Interval=i:100@16 OnTimer=id:ZobrazTecky@17}}"},
        {"integers to the ends of the range",
         "object A: T\nZero = 0\nNeg = -11\nLead = 007\nMax = 9223372036854775807\n"
         "Min = -9223372036854775808\nend\n",
         "A:T@1{Zero=i:0@2 Neg=i:-11@3 Lead=i:7@4 Max=i:9223372036854775807@5 "
         "Min=i:-9223372036854775808@6}"},
        {"strings: escapes, UTF-8, comment marks and tabs kept",
         "object A: T\n"
         "  Caption = \"Dokončeno\"\n"
         "  Quote = \"say \\\"hi\\\" \\\\ back\"\n"
         "  Empty = \"\"\n"
         "  Hash = \"# not a comment\" # but this is\n"
         "  Tab = \"a\tb\"\n"
         "end\n",
         "A:T@1{Caption=s:Dokončeno@2 Quote=s:say \"hi\" \\ back@3 Empty=s:@4 "
         "Hash=s:# not a comment@5 Tab=s:a\tb@6}"},
        {"identifiers, booleans, sets and dotted names",
         "object A: T\n  Color = clRed\n  On = True\n  Off = False\n  None = []\n"
         "  Icons = [biSystemMenu, biMinimize]\n  Font.Style = [fsBold]\n"
         "  Font.Name = \"Arial\"\n  Tight = [a,b,c]\nend\n",
         "A:T@1{Color=id:clRed@2 On=b:true@3 Off=b:false@4 None=set:[]@5 "
         "Icons=set:[biSystemMenu,biMinimize]@6 Font.Style=set:[fsBold]@7 Font.Name=s:Arial@8 "
         "Tight=set:[a,b,c]@9}"},
        {"resource references", "object A: T\n  Glyph = <bbok.png>\n  Other = <my-file_2.bin>\nend",
         "A:T@1{Glyph=res:bbok.png@2 Other=res:my-file_2.bin@3}"},
        {"byte-order mark, CRLF, tabs, no indentation, trailing comments, no last newline",
         "\xEF\xBB\xBF# head\r\n\r\nobject A:T # the form\r\n\tobject B :U\r\nX=1#c\r\nend\r\n"
         "   \t\r\nend",
         "A:T@3{B:U@4{X=i:1@5}}"},
        {"children in creation order, objects without properties",
         "object A: T\n  object C: T\n  end\n  object B: T\n    object D: T\n    end\n  end\n"
         "  Late = 1\nend\n",
         "A:T@1{Late=i:1@8 C:T@2{} B:T@4{D:T@5{}}}"},
        {"nesting 32 deep", nested(32), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing here catches a LayoutError, so the first good text that is refused ends the test
        // and the cases after it do not run.
        const LayoutObject root = readLayout(c.text, "good.layout");
        if (c.expected.empty()) {
            // The deep case: count the levels instead of spelling them out.
            int depth = 1;
            // Following the first child is enough, since nested() puts at most one object in
            // another. The root counts as 1 and 31 steps down make 32.
            for (const LayoutObject* o = &root; !o->children.empty(); o = &o->children[0])
                ++depth;
            // This is the deepest nesting accepted; the error cases hold the other side of the
            // limit with 33.
            EXPECT_EQ(depth, 32);
        } else {
            EXPECT_EQ(dump(root), c.expected);
        }
    }
}

// The full wording of every message is compared, so rewording one in the reader means changing its
// case here too.
TEST(Layout, ErrorsNameTheFileAndLine) {
    struct Case {
        // A std::string and not a char pointer, because one case holds a zero byte. That literal
        // needs its s suffix; without it the text would end at the zero.
        std::string text;
        int line;
        // Only the part after the file and line; the check below puts those in front.
        const char* message;
    };
    // Several cases sit just past a limit: the integers are one above the largest and one below
    // the smallest 64-bit value. Object names must differ even between a parent and its child, as
    // the A inside A shows.
    const Case cases[] = {
        {"", 1, "no object in the layout"},
        {"# only a comment\n\n", 1, "no object in the layout"},
        {"object A: T\n  S = \"abc\nend\n", 2, "unterminated string"},
        {"object A: T\n  S = \"abc\\", 2, "unterminated string"},
        {"object A: T\n  S = \"a\\nb\"\nend\n", 2, "unknown escape \\ followed by 'n' in a string"},
        {"object A: T\n\n  S = \"\xC3\x28\"\nend\n", 3, "string is not valid UTF-8"},
        {"object A: T\n  S = \"\xED\xA0\x80\"\nend\n", 2, "string is not valid UTF-8"},
        {"object A: T\n  S = \"a\x01\"\nend\n", 2, "control character (byte 0x01) in a string"},
        {"object A: T\n  object B: U\n  end\n", 1, "object A has no end"},
        {"object A: T\n  object B: U\nend\n", 1, "object A has no end"},
        {"object A: T\n  object B: U\n", 2, "object B has no end"},
        {"end\n", 1, "end without an object"},
        {"object A: T\nend extra\n", 2, "expected the end of the line after end, found extra"},
        {"object A: T\nend\nobject B: T\nend\n", 3, "text after the end of A"},
        {"object A: T\nend\n\nend\n", 4, "text after the end of A"},
        {"object A: T\nend\nX = 1\n", 3, "text after the end of A"},
        {"X = 1\nobject A: T\nend\n", 1, "property X outside an object"},
        {"object A: T\n  X = @\nend\n", 2, "unexpected '@'"},
        {"object A: T\n  X = 1\n\xFF\nend\n", 3, "unexpected byte 0xFF"},
        {"object A: T\n  X = 1\n\0\nend\n"s, 3, "unexpected byte 0x00"},
        {"object A: T\n  Left = 1\n  Left = 2\nend\n", 3,
         "duplicate property Left (already set on line 2)"},
        {"object A: T\n  object B: U\n  end\n  object B: U\n  end\nend\n", 4,
         "duplicate object name B (already on line 2)"},
        {"object A: T\n  object A: U\n  end\nend\n", 2,
         "duplicate object name A (already on line 1)"},
        {"object A: T\n  X = 9223372036854775808\nend\n", 2,
         "integer 9223372036854775808 is out of range"},
        {"object A: T\n  X = -9223372036854775809\nend\n", 2,
         "integer -9223372036854775809 is out of range"},
        {"object A: T\n  X = 99999999999999999999999999\nend\n", 2,
         "integer 99999999999999999999999999 is out of range"},
        {"object A: T\n  X = 12px\nend\n", 2, "unexpected 'p' after the number 12"},
        {"object A: T\n  X = - 1\nend\n", 2, "unexpected '-'"},
        {"object A: T\n  X =\nend\n", 2, "expected a value after '='"},
        {"object A: T\n  X 5\nend\n", 2, "expected '=' after X, found the number 5"},
        {"object A: T\n  X = 1 2\nend\n", 2,
         "expected the end of the line after the value, found the number 2"},
        {"object A: T\n  X = a.b\nend\n", 2, "expected a value after '=', found a.b"},
        {"object A: T\n  X = =\nend\n", 2, "expected a value after '=', found '='"},
        {"object A T\nend\n", 1, "expected ':' after the object name, found T"},
        {"object : T\nend\n", 1, "expected an object name after object, found ':'"},
        {"object A:\nend\n", 1, "expected a class name after ':', found the end of the line"},
        {"object end: T\nend\n", 1, "expected an object name after object, found end"},
        {"object A: T U\nend\n", 1, "expected the end of the line after the class name, found U"},
        {"object A.B: T\nend\n", 1, "expected an object name after object, found A.B"},
        {"\"A\"\n", 1, "expected object, end or a property, found a string"},
        {"object A: T\n  X = [a,]\nend\n", 2, "expected an identifier in the set, found ']'"},
        {"object A: T\n  X = [a b]\nend\n", 2, "expected ',' or ']' in the set, found b"},
        {"object A: T\n  X = [a, b\nend\n", 2,
         "expected ',' or ']' in the set, found the end of the line"},
        {"object A: T\n  X = [\nend\n", 2,
         "expected an identifier in the set, found the end of the line"},
        {"object A: T\n  X = [1]\nend\n", 2,
         "expected an identifier in the set, found the number 1"},
        {"object A: T\n  X = [a, b, a]\nend\n", 2, "a twice in a set"},
        {"object A: T\n  X = <>\nend\n", 2, "empty resource name"},
        {"object A: T\n  X = <skin.png\nend\n", 2, "unterminated resource reference"},
        {"object A: T\n  X = <a b>\nend\n", 2, "unexpected ' ' in a resource name"},
        {nested(33), 33, "objects nested deeper than 32"},
    };
    for (const Case& c : cases) {
        // These cases have no name, so the text itself tells which one failed.
        SCOPED_TRACE(c.text);
        try {
            readLayout(c.text, "bad.layout");
            // Reached only when the reader accepted the bad text. It records the failure without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const LayoutError& e) {
            EXPECT_EQ(e.file(), "bad.layout");
            EXPECT_EQ(e.line(), c.line);
            // For the 12px case this is "bad.layout:2: unexpected 'p' after the number 12".
            EXPECT_EQ(std::string(e.what()),
                      "bad.layout:" + std::to_string(c.line) + ": " + c.message);
        }
    }
}

// Damaged layouts end in a tree or in a LayoutError pointing at a line of the
// input, never in anything else.
TEST(Layout, DamagedInputEndsInALayoutOrALayoutErrorOnOneOfItsLines) {
    // Either outcome passes; an exception of another type is not caught and fails the test.
    const auto check = [](const std::string& text) {
        // One more than the newlines, so an empty text has one line, and a text ending in a
        // newline allows an error on the empty line after it.
        const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
        try {
            readLayout(text, "x.layout");
        } catch (const LayoutError& e) {
            EXPECT_GE(e.line(), 1) << text;
            EXPECT_LE(e.line(), lines) << text;
        }
    };
    // Runs from the empty text up to and including the whole one, so cuts fall inside names,
    // strings and resource references too.
    for (std::size_t n = 0; n <= DieWindow.size(); ++n)
        check(DieWindow.substr(0, n));
    for (std::size_t at = 0; at < DieWindow.size(); ++at)
        for (char c : {'\0', '\n', '"', '\\', '<', '[', '-', '#', '\xC4', '\xFF'}) {
            // A fresh copy each time, so exactly one byte differs from the good layout.
            std::string text = DieWindow;
            text[at] = c;
            check(text);
        }
    // These two are long enough to exhaust the stack of a reader that recursed once per bracket or
    // per object with no limit.
    check(std::string(100000, '['));
    check(nested(100000));
}

// Reads each of six properties with each of six readers: the matching reader must give the value,
// the other thirty must throw. The properties, kinds, readers and expected values are matched by
// index, so a new kind goes in the same place in all of them, and the sixes below rise with it.
TEST(Layout, ValuesAreReadAsTheKindTheBinderWants) {
    const LayoutObject o = readLayout("object A: T\n  Left = 7\n  Caption = \"text\"\n"
                                      "  Align = alClient\n  Visible = True\n"
                                      "  Style = [a, b]\n  Picture = <skin.png>\nend\n",
                                      "v.layout");
    // In the order of the properties above.
    const char* kinds[] = {"an integer", "a string", "an identifier",
                           "a boolean",  "a set",    "a resource reference"};
    using Read = std::function<std::string(const forms::LayoutProperty&)>;
    const std::string f = "v.layout";
    // Each reader turns its result into a string, so that six different return types fit one
    // signature. They hold f by reference, so it has to outlive them.
    const Read readers[] = {
        [&](const auto& p) { return std::to_string(forms::integerValue(p, f)); },
        [&](const auto& p) { return forms::stringValue(p, f); },
        [&](const auto& p) { return forms::identifierValue(p, f); },
        [&](const auto& p) { return std::string(forms::booleanValue(p, f) ? "true" : "false"); },
        [&](const auto& p) {
            const auto& set = forms::setValue(p, f);
            // The size is checked before indexing, so a set of the wrong length gives "?" and a
            // failed comparison, not a read past its end.
            return set.size() == 2 ? set[0] + "," + set[1] : "?";
        },
        [&](const auto& p) { return forms::resourceValue(p, f); },
    };
    const char* expected[] = {"7", "text", "alClient", "true", "a,b", "skin.png"};
    // An ASSERT, because the loops below index the properties up to 5 and must not run if some are
    // absent.
    ASSERT_EQ(o.properties.size(), 6u);
    for (std::size_t held = 0; held < 6; ++held) {
        const auto& property = o.properties[held];
        for (std::size_t wanted = 0; wanted < 6; ++wanted) {
            SCOPED_TRACE(property.name + " read as " + kinds[wanted]);
            if (held == wanted) {
                EXPECT_EQ(readers[wanted](property), expected[held]);
                continue;
            }
            try {
                readers[wanted](property);
                ADD_FAILURE() << "no error";
            } catch (const LayoutError& e) {
                EXPECT_EQ(e.file(), "v.layout");
                EXPECT_EQ(e.line(), int(held) + 2);
                // Left read as a string gives "v.layout:2: Left wants a string, not an integer".
                EXPECT_EQ(std::string(e.what()), "v.layout:" + std::to_string(held + 2) + ": " +
                                                     property.name + " wants " + kinds[wanted] +
                                                     ", not " + kinds[held]);
            }
        }
    }
}

} // namespace
