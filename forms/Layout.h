// Layouts: a window's settings and controls, as declarative text.
//
// Each window ships a UTF-8 layout file that is read when the window is
// created.  The reader only builds a tree of objects and typed values; the
// binder gives it meaning (classes, properties, handlers by name).
//
//     # The die window.
//     object MainForm: TMainForm
//       Left = 356
//       Caption = "Tumbalo"
//       BorderIcons = [biSystemMenu, biMinimize]
//       Icon = <mainicon.png>
//       OnCreate = Spusteni
//       object timer: TTimer
//         Interval = 100
//       end
//     end
//
// One statement per line; indentation is free, blank lines are ignored and
// `#` starts a comment that runs to the end of the line (outside strings).
//
//   object Name: Class   opens an object; `end` closes the innermost one.
//                        Objects nest up to 32 deep, children in creation
//                        order.  The file holds exactly one top-level object,
//                        and object names are unique within a file, since
//                        the binder finds controls by name.
//   Name = value         sets a property of the innermost open object, at
//                        most once per object.  A property name may be
//                        dotted (Font.Name) to reach a part of the object.
//
// Values:
//   356, -11             integers, signed 64-bit
//   "Dokončeno"          strings in double quotes on one line; \" and \\ are
//                        the only escapes, other bytes (valid UTF-8, no
//                        control characters but tab) stand as they are
//   alClient, Spusteni   identifiers: enumeration values, colours, handler
//                        names
//   True, False          booleans
//   [fsBold, fsItalic]   sets of distinct identifiers, possibly empty: []
//   <skin.png>           a reference to an embedded resource by file name
//
// Names and identifiers are ASCII letters, digits and underscores, not
// starting with a digit; resource names are letters, digits, '.', '_', '-'.
// `object` and `end` name no object and no property.  Every error is a
// LayoutError whose message starts with the file name and line, e.g.
// "tumbalo1.layout:12: unterminated string".
#pragma once

#include "forms/Types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace forms {

struct Identifier {
    std::string name;
    friend bool operator==(const Identifier&, const Identifier&) = default;
};

struct ResourceRef {
    std::string name;
    friend bool operator==(const ResourceRef&, const ResourceRef&) = default;
};

using IdentifierSet = std::vector<std::string>;

using LayoutValue =
    std::variant<std::int64_t, std::string, Identifier, bool, IdentifierSet, ResourceRef>;

struct LayoutProperty {
    std::string name;
    LayoutValue value;
    int line = 0;
};

struct LayoutObject {
    std::string name;
    std::string className;
    int line = 0;
    std::vector<LayoutProperty> properties; // in file order
    std::vector<LayoutObject> children;     // in creation order
};

// what() is "file:line: message".
class LayoutError : public LoadError {
public:
    LayoutError(const std::string& file, int line, const std::string& message);

    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string file_;
    int line_;
};

// Reads a whole layout; `fileName` only labels errors.  Takes any bytes:
// anything that is not a layout as described above is a LayoutError.
LayoutObject readLayout(std::string_view text, const std::string& fileName);

// A property's value as the kind the binder expects, or a LayoutError naming
// the file and the property's line: "tumbalo1.layout:7: Left wants an
// integer, not a string".
std::int64_t integerValue(const LayoutProperty& property, const std::string& file);
const std::string& stringValue(const LayoutProperty& property, const std::string& file);
const std::string& identifierValue(const LayoutProperty& property, const std::string& file);
bool booleanValue(const LayoutProperty& property, const std::string& file);
const IdentifierSet& setValue(const LayoutProperty& property, const std::string& file);
const std::string& resourceValue(const LayoutProperty& property, const std::string& file);

} // namespace forms
