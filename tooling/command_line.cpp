/*
 * Scans a tool's arguments in one pass, left to right. Operands, "--", --help and --version are
 * recorded in command_line. Every other argument is checked against the syntax's flag and valued
 * lists and then handed, with its value, to the tool's reader. Scanning stops at the first fault.
 */
#include "command_line.h"

#include <algorithm>

namespace velorin::tooling {

namespace {

bool listed(const std::vector<std::string_view>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool scan_command_line(int argc, const char* const* argv, const command_syntax& syntax,
                       const option_reader& read_option, command_line& line, std::string& error)
{
    // The output is reset first, so a reused command_line carries nothing over from an earlier
    // scan.
    line = command_line{};
    int operands = 0;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
            if (arg.empty() && syntax.empty_operand_refused) {
                error = "the " + syntax.operand + " name is empty";
                return false;
            }
            // Counts operands rather than testing line.operand, so a second operand is refused
            // even when the first was empty.
            if (++operands > 1) {
                error = "more than one " + syntax.operand + " given ('" + line.operand + "', '" +
                        arg + "')";
                return false;
            }
            line.operand = arg;
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg == "--help") {
            line.help = true;
            continue;
        }
        if (arg == "--version") {
            line.version = true;
            continue;
        }
        std::string name = arg, value;
        bool has_value = false;
        std::size_t equals = arg.find('=');
        // Only the long form splits at "=". "-o=x" stays whole as a name and is reported unknown.
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            has_value = true;
        }
        // A flag name given a value is no flag; it then fails unless it is also listed as valued.
        bool flag = !has_value && listed(syntax.flags, name);
        if (!flag && !listed(syntax.valued, name)) {
            error = "unknown option '" + arg + "'";
            return false;
        }
        if (!flag && !has_value) {
            if (i + 1 >= argc) {
                error = "option '" + name + "' needs a value";
                return false;
            }
            // The next argument is taken as the value even if it starts with "-": "-o --help"
            // gives "-o" the value "--help".
            value = argv[++i];
        }
        if (!read_option(name, value, error))
            return false;
    }
    // Checked only after the whole scan, so --help or --version anywhere on the line excuses a
    // missing operand.
    if (syntax.operand_required && operands == 0 && !line.help && !line.version) {
        error = "no " + syntax.operand + " given";
        return false;
    }
    return true;
}

}  // namespace velorin::tooling
