/*
 * Reads a format string into a list of nodes, then prints that list for one record's values.
 * model_parse cuts the string at each "${", has text_run resolve the escapes and checks field
 * names and widths, so model_print meets only finished text and known fields. Pass model_print
 * only nodes that model_parse made, since it looks a name up without handling a miss.
 */
#include "format_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A text run: bytes up to the next "${" after its first byte.  A backslash
// takes the byte after it, past the run's end too, where it is the '$' of
// that "${" or the end of the format, which ends the text.
std::string text_run(const std::string &format, std::size_t begin, std::size_t end)
{
    std::string text;
    for (std::size_t i = begin; i < end; ++i) {
        if (format[i] != '\\') {
            text += format[i];
            continue;
        }
        ++i;
        if (i == format.size()) {
            break;
        }
        const char escaped = format[i];
        text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
    }
    return text;
}

bool is_control(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    // Compared as unsigned, since bytes from 0x80 up would be negative where char is signed and
    // pass for control bytes.
    return value < 0x20 || value == 0x7f;
}

// A byte as a terminal of the C locale is shown it: printable ASCII as it
// is, anything else as \xHH.
std::string escaped(const std::string &text)
{
    std::string out;
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7f) {
            out += byte;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", value);
            out += hex;
        }
    }
    return out;
}

} // namespace

ModelFault model_parse(const std::string &format, std::vector<ModelNode> *nodes)
{
    // After a fault the list keeps the nodes read before it.
    nodes->clear();
    if (format.empty()) {
        return ModelFault::empty;
    }
    for (std::size_t at = 0; at < format.size();) {
        if (format.compare(at, 2, "${") == 0) {
            const std::size_t close = format.find('}', at + 2);
            if (close == std::string::npos) {
                return ModelFault::unclosed;
            }
            const std::string inside = format.substr(at + 2, close - at - 2);
            const std::size_t semicolon = inside.find(';');
            const std::string name = inside.substr(0, semicolon);
            if (std::find(kModelFields.begin(), kModelFields.end(), name) == kModelFields.end()) {
                return ModelFault::unknown_field;
            }
            long width = 0;
            if (semicolon != std::string::npos) {
                // strtol's C integer, up to the closing brace.
                const char *digits = format.c_str() + at + 2 + semicolon + 1;
                char *digits_end = nullptr;
                // Base 0 also takes hex and octal, so 010 is 8. In ${name;} nothing is converted,
                // digits_end stays on the brace and the width is 0.
                width = std::strtol(digits, &digits_end, 0);
                if (digits_end != format.c_str() + close) {
                    return ModelFault::bad_width;
                }
                // A number too long for a long is caught here too, because strtol then returns
                // LONG_MAX or LONG_MIN.
                if (width > 1000000 || width < -1000000) {
                    return ModelFault::too_large;
                }
            }
            nodes->push_back({true, name, width});
            at = close + 1;
            continue;
        }
        std::size_t end = format.find("${", at + 1);
        end = end == std::string::npos ? format.size() : end;
        nodes->push_back({false, text_run(format, at, end), 0});
        // Goes on from the run's end even if its last escape read past it: a\${name} gives the
        // text "a$", and the same '$' still opens the field.
        at = end;
    }
    return ModelFault::none;
}

bool model_print(const std::vector<ModelNode> &nodes, const std::array<std::string, 8> &values, bool escape,
                 std::string *out, std::vector<bool> *literal)
{
    out->clear();
    literal->clear();
    for (const ModelNode &node : nodes) {
        if (!node.field) {
            *out += node.text;
            literal->resize(out->size(), true);
            continue;
        }
        const std::size_t index = static_cast<std::size_t>(
            std::find(kModelFields.begin(), kModelFields.end(), node.text) - kModelFields.begin());
        std::string value = values[index];
        const auto width = static_cast<std::size_t>(std::labs(node.width));
        if (width > 0 && value.size() > width) {
            // Cutting comes before the control check, so a control byte beyond the width does not
            // refuse the record: "core\n" at width 4 prints as "core".
            value.resize(width);
        }
        if (std::any_of(value.begin(), value.end(), is_control)) {
            // Drops what earlier nodes wrote, so a refused record leaves no partial output.
            out->clear();
            literal->clear();
            return false;
        }
        // Padding counts the value's raw bytes, not its escaped form: two bytes past ASCII at
        // width 5 get 3 blanks, though they show as 8 characters.
        const std::string blanks(width > value.size() ? width - value.size() : 0, ' ');
        const std::string shown = escape ? escaped(value) : value;
        *out += node.width < 0 ? shown + blanks : blanks + shown;
        // Resizing fills only the new tail, so earlier marks stand and the padding counts as the
        // field's.
        literal->resize(out->size(), false);
    }
    return true;
}
