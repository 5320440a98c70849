// Parsers of /proc/PID/stat, status, smaps and cmdline: pure functions over the files' bytes,
// so odd texts can be tried without a process that produces them.
#include "proc_parse.h"

#include <charconv>

namespace toolhelp {

namespace {

// The fields of stat that follow the name, counted from the state (0).
constexpr size_t kStatState = 0;
constexpr size_t kStatParentPid = 1;
constexpr size_t kStatThreads = 17;

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10)
{
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The next blank-separated word of `text`, which is advanced past it.
std::string_view NextWord(std::string_view& text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    size_t length = 0;
    while (length < text.size() && !IsBlank(text[length]))
        ++length;
    std::string_view word = text.substr(0, length);
    text.remove_prefix(length);
    return word;
}

// Calls `visit` with each line of `text`, without its newline.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        size_t newline = text.find('\n');
        visit(text.substr(0, newline));
        if (newline == std::string_view::npos)
            break;
        text.remove_prefix(newline + 1);
    }
}

// The kernel escapes a newline in a task's name as "\n" and a backslash as "\\" in status;
// other escapes of the same family (\t, \r, three octal digits) are undone too.
std::string UnescapeStatusName(std::string_view text)
{
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            name += text[i];
            continue;
        }
        char next = text[i + 1];
        unsigned octal = 0;
        if (next == 'n' || next == 't' || next == 'r' || next == '\\') {
            name += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : '\\';
            ++i;
        } else if (i + 3 < text.size() && ParseNumber(text.substr(i + 1, 3), octal, 8) && octal < 256) {
            name += static_cast<char>(octal);
            i += 3;
        } else {
            name += '\\';
        }
    }
    return name;
}

// "start-end perms offset dev inode [path]": the header line of a mapping in smaps (and maps).
std::optional<SmapsMapping> ParseMappingHeader(std::string_view line)
{
    std::string_view rest = line;
    std::string_view range = NextWord(rest);
    std::string_view perms = NextWord(rest);
    std::string_view offset = NextWord(rest);
    std::string_view device = NextWord(rest);
    std::string_view inode = NextWord(rest);
    size_t dash = range.find('-');
    SmapsMapping mapping;
    uint64_t unusedNumber = 0;
    if (dash == std::string_view::npos || !ParseNumber(range.substr(0, dash), mapping.start, 16) ||
        !ParseNumber(range.substr(dash + 1), mapping.end, 16) || mapping.end < mapping.start)
        return std::nullopt;
    // perms: r w x, then p (private) or s (shared).
    if (perms.size() != 4 || (perms[3] != 'p' && perms[3] != 's'))
        return std::nullopt;
    if (!ParseNumber(offset, unusedNumber, 16) || device.find(':') == std::string_view::npos ||
        !ParseNumber(inode, unusedNumber))
        return std::nullopt;
    mapping.writable = perms[1] == 'w';
    mapping.isPrivate = perms[3] == 'p';
    // The path is the rest of the line and may hold spaces of its own.
    mapping.path = std::string(TrimBlanks(rest));
    return mapping;
}

// "Key:   value kB": the size fields of a mapping in smaps, in kB.
void ParseSmapsField(std::string_view line, SmapsMapping& mapping)
{
    std::string_view rest = line;
    std::string_view key = NextWord(rest);
    std::string_view value = NextWord(rest);
    uint64_t kilobytes = 0;
    if (!ParseNumber(value, kilobytes))
        return;  // a field cut short counts as missing
    // Private_Clean, Private_Dirty: resident pages that no other process maps.
    if (key == "Private_Clean:")
        mapping.privateCleanKb = kilobytes;
    else if (key == "Private_Dirty:")
        mapping.privateDirtyKb = kilobytes;
}

}  // namespace

std::optional<StatFields> ParseStat(std::string_view text)
{
    StatFields fields;
    // pid: the first word, before the name.
    size_t open = text.find('(');
    size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    if (!ParseNumber(TrimBlanks(text.substr(0, open)), fields.pid))
        return std::nullopt;
    // comm: between the first '(' and the last ')', since the name may hold either.
    fields.comm = std::string(text.substr(open + 1, close - open - 1));
    std::string_view rest = text.substr(close + 1);
    std::string_view words[kStatThreads + 1];
    for (std::string_view& word : words) {
        word = NextWord(rest);
        if (word.empty())
            return std::nullopt;  // the line ends before num_threads
    }
    // state: one letter (R, S, D, Z, ...).
    if (words[kStatState].size() != 1)
        return std::nullopt;
    fields.state = words[kStatState][0];
    // ppid: the parent's process id.
    if (!ParseNumber(words[kStatParentPid], fields.parentPid))
        return std::nullopt;
    // num_threads: threads in the process.
    if (!ParseNumber(words[kStatThreads], fields.threads))
        return std::nullopt;
    return fields;
}

std::optional<StatusFields> ParseStatus(std::string_view text)
{
    StatusFields fields;
    bool hasName = false;
    bool hasThreads = false;
    ForEachLine(text, [&](std::string_view line) {
        size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        std::string_view key = line.substr(0, colon);
        // Values follow the colon after a tab; a name may itself begin with blanks, so only the
        // one tab is taken off it.
        std::string_view value = line.substr(colon + 1);
        if (key == "Name") {
            // Name: the task's comm, escaped.
            if (!value.empty() && value.front() == '\t')
                value.remove_prefix(1);
            fields.name = UnescapeStatusName(value);
            hasName = true;
        } else if (key == "PPid") {
            // PPid: the parent's process id.
            ParseNumber(TrimBlanks(value), fields.parentPid);
        } else if (key == "Threads") {
            // Threads: threads in the process.
            hasThreads = ParseNumber(TrimBlanks(value), fields.threads);
        }
    });
    if (!hasName || !hasThreads)
        return std::nullopt;
    return fields;
}

std::vector<SmapsMapping> ParseSmaps(std::string_view text)
{
    std::vector<SmapsMapping> mappings;
    bool current = false;  // the field lines that follow belong to mappings.back()
    ForEachLine(text, [&](std::string_view line) {
        std::string_view rest = line;
        std::string_view first = NextWord(rest);
        if (first.empty())
            return;
        if (first.back() == ':') {
            if (current)
                ParseSmapsField(line, mappings.back());
            return;
        }
        std::optional<SmapsMapping> mapping = ParseMappingHeader(line);
        current = mapping.has_value();
        if (mapping)
            mappings.push_back(std::move(*mapping));
    });
    return mappings;
}

bool IsHeapMapping(const SmapsMapping& mapping)
{
    if (!mapping.writable || !mapping.isPrivate)
        return false;
    std::string_view path = mapping.path;
    return path.empty() || path == "[heap]" || path.starts_with("[anon:");
}

std::string_view FirstArgument(std::string_view cmdline)
{
    return cmdline.substr(0, cmdline.find('\0'));
}

std::string_view BaseName(std::string_view path)
{
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool CommMayBeCut(std::string_view comm)
{
    constexpr size_t kCommLength = 15;  // TASK_COMM_LEN less its terminating zero
    return comm.size() == kCommLength;
}

std::string ChooseImageName(std::optional<std::string_view> exeLink, std::optional<std::string_view> cmdline,
                            std::string_view comm)
{
    if (!CommMayBeCut(comm))
        return std::string(comm);
    if (exeLink && BaseName(*exeLink).starts_with(comm))
        return std::string(BaseName(*exeLink));
    if (cmdline && BaseName(FirstArgument(*cmdline)).starts_with(comm))
        return std::string(BaseName(FirstArgument(*cmdline)));
    return std::string(comm);
}

}  // namespace toolhelp
