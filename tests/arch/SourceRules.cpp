/*
 * Checks the source tree's rules as plain text, with no compiler involved. ReadSourceTree loads
 * every header and source file into a map keyed by forward-slash paths, and each check walks that
 * map and returns one "path: what" line per broken rule. BuildOrder and WithRooms turn a
 * CMakeLists.txt folder list into an order in which a folder's index is its rank. LayeringFaults
 * and SealFaults place each src/ file by that rank through SrcFolder and FolderOf. HookFaults
 * first gathers every std::function alias in src/, then scans headers for members of those types
 * declared without a default.
 */
#include "arch/SourceRules.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace olvo::test {

namespace {

// What only the session may use: the transfers, the request routine and
// the link set-up of the device layer, the session's curve cache.
const char* const kSessionInternalHeaders[] = {
    "device/DeviceMemory.h",
    "device/DeviceTransaction.h",
    "device/WorkRecordOps.h",
    "device/DeviceLookup.h",
    "session/SessionCurves.h",
};

// The session's former hatches and its test-only access; none may come back.
const std::regex kHatch(R"(\b(Mutable(Devices|Images|Links|Curves|Status)|UseRequester|NotifyImagesReplaced|RecordRequestStatus)\b|\bsession\w*(\.|->)(Memory|Requester|Link)\(\))");
// Matches the tests' access class by name and any quoted include from a "support/" folder.
const std::regex kTestAccess(R"(\bSessionTestAccess\b|#include\s+"support/)");
// Group 1 is the first folder of a quoted include and group 2 the rest, so "device/DeviceMemory.h"
// gives "device" and "DeviceMemory.h"; angle-bracket includes and quoted ones with no slash never
// match.
const std::regex kInclude(R"(^\s*#\s*include\s+"([A-Za-z0-9_]+)/([^"]+)\")");

// "using Name = std::function<": Name declares hooks too.
const std::regex kHookAlias(R"(\busing\s+([A-Za-z]\w*)\s*=\s*std::function\s*<)");
// A phrase that lets a hook start empty when it appears in a // comment on the alias's line or up
// to three lines above a member; it is found by search, so it may stand anywhere in that comment.
const std::regex kHookExcuse(R"(sets (it|them) itself|[Oo]ptional|[Nn]ot a seam|[Ss]et by the constructor)");

// rfind from position 0 can only find the prefix at the very start.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A folder's index in the order is its rank, and lower ranks are built first; the result is -1
// when the order lacks the folder.
int Rank(const std::vector<std::string>& order, const std::string& folder)
{
    const auto it = std::find(order.begin(), order.end(), folder);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// The folder of the order that "a/b/..." names: "a/b" where the order has
// it (a room), else "a".
std::string FolderOf(const std::vector<std::string>& order, const std::string& a, const std::string& rest)
{
    // Only the first component of rest can name a room, so "wizard/Foo.h" has no slash after the
    // folder and stays "wizard", even where the order holds only that folder's rooms.
    const size_t slash = rest.find('/');
    if (slash != std::string::npos && Rank(order, a + "/" + rest.substr(0, slash)) >= 0) {
        return a + "/" + rest.substr(0, slash);
    }
    return a;
}

// "src/editor/x.cpp" -> "editor", "src/wizard/state/x.h" -> "wizard/state";
// empty outside src/.
std::string SrcFolder(const std::string& path, const std::vector<std::string>& order)
{
    if (!StartsWith(path, "src/")) {
        return {};
    }
    // Searching from 4 skips "src/", so end is the slash that closes the top folder; a file
    // directly in src/ has no such slash, gets no folder, and every check skips it.
    const size_t end = path.find('/', 4);
    return end == std::string::npos ? std::string() : FolderOf(order, path.substr(4, end - 4), path.substr(end + 1));
}

struct EmptyMember {
    std::string name;
    size_t line = 0;  // of the name, from 0
    // Copied from HookType::excused; HookFaults reads the lines above the member only when this is
    // false.
    bool excusedType = false;
};

// A name that declares a hook: std::function itself or one of its aliases in src/.
struct HookType {
    std::string name;
    std::string onlyIn;        // a nested alias: its file (elsewhere it is used qualified)
    bool excused = false;      // the alias's own line says why its members may start empty
};

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Public members of a hook type declared without a default: "Type name;" or
// "Type name{};", however the declaration is split over lines. A member whose
// name ends in an underscore is a private copy its constructor takes; a
// parameter or a local never ends at a ';' right after its name.
std::vector<EmptyMember> EmptyMembers(const std::string& path, const std::string& text,
                                      const std::vector<HookType>& hookTypes)
{
    std::vector<EmptyMember> found;
    const auto skipSpace = [&](size_t at) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0)
            ++at;
        return at;
    };
    for (const HookType& hook : hookTypes) {
        const std::string& type = hook.name;
        // Every occurrence of the type's text is a candidate, and the checks below drop those that
        // do not start a member declaration.
        for (size_t at = text.find(type); at != std::string::npos; at = text.find(type, at + 1)) {
            // at + type.size() may equal text.size(), and there std::string's operator[] yields
            // the null character, which is no word character.
            if ((at > 0 && IsWordChar(text[at - 1])) || IsWordChar(text[at + type.size()])) {
                continue;  // part of a longer name
            }
            // For a nested alias outside its own file, only a use right after "::" counts:
            // "Outer::Name" matches, while a bare "Name" there belongs to another type.
            if (!hook.onlyIn.empty() && hook.onlyIn != path && (at == 0 || text[at - 1] != ':')) {
                continue;  // another type of the same name
            }
            // The line must start with the type (a member declaration), qualifiers aside.
            const size_t lineStart = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
            const std::string before = text.substr(lineStart, at - lineStart);
            // Only blanks and colons may stand before the type on its line, or a qualifier ending
            // in "::" such as "  Outer::"; "void Set(std::function<" fails both tests and is
            // skipped.
            if (before.find_first_not_of(" \t:") != std::string::npos &&
                !std::regex_match(before, std::regex(R"(\s*[\w:<>, ]*::)"))) {
                continue;
            }
            size_t p = skipSpace(at + type.size());
            // Balancing nested brackets makes p stop at the last '>' of
            // "std::function<void(std::vector<int>)>", so the name is read after it.
            if (p < text.size() && text[p] == '<') {  // the template's own arguments, balanced
                int depth = 0;
                for (; p < text.size(); ++p) {
                    depth += text[p] == '<' ? 1 : text[p] == '>' ? -1 : 0;
                    if (depth == 0)
                        break;
                }
                p = skipSpace(p + 1);
            }
            const size_t nameStart = p;
            while (p < text.size() && IsWordChar(text[p]))
                ++p;
            const std::string name = text.substr(nameStart, p - nameStart);
            // A '&', '*' or '(' right after the type leaves the name empty, which rules out
            // parameters and return types.
            if (name.empty() || name.back() == '_' || std::isdigit(static_cast<unsigned char>(name.front())) != 0) {
                continue;
            }
            p = skipSpace(p);
            // "name{}" counts as no default, while braces holding anything are a default.
            if (p + 1 < text.size() && text[p] == '{') {
                p = skipSpace(p + 1);
                if (text[p] != '}')
                    continue;  // a default in braces
                p = skipSpace(p + 1);
            }
            // Only a ';' straight after the name or its empty braces counts, so "name = f;" and
            // "name, other;" are never reported.
            if (p < text.size() && text[p] == ';') {
                // Counting newlines before the name gives its line from 0, and HookFaults adds one
                // when it reports it.
                found.push_back({name, static_cast<size_t>(std::count(text.begin(), text.begin() + nameStart, '\n')),
                                 hook.excused});
            }
        }
    }
    return found;
}

// getline drops each '\n', so index i is line i counted from 0, the same numbering as
// EmptyMember::line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// Reads the whitespace-separated words between the first "foreach(<variable> " and the next ')'.
// For example, "foreach(dir platform device session)" gives {"platform", "device", "session"}.
// Without that head the result is empty, and without a ')' the words run to the end of the text.
std::vector<std::string> BuildOrder(const std::string& cmakeLists, const std::string& variable)
{
    const std::string head = "foreach(" + variable + " ";
    const size_t at = cmakeLists.find(head);
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = at + head.size();
    const size_t end = cmakeLists.find(')', at);
    std::istringstream words(cmakeLists.substr(start, end - start));
    std::vector<std::string> order;
    for (std::string word; words >> word;) {
        order.push_back(word);
    }
    return order;
}

// The rooms take the folder's place, so each room ranks between the folder's neighbours: {"a",
// "wizard", "b"} with rooms {"r1", "r2"} becomes {"a", "wizard/r1", "wizard/r2", "b"}. An order
// without the folder comes back unchanged.
std::vector<std::string> WithRooms(std::vector<std::string> order, const std::string& folder,
                                   const std::vector<std::string>& rooms)
{
    const auto it = std::find(order.begin(), order.end(), folder);
    if (it == order.end()) {
        return order;
    }
    std::vector<std::string> named;
    for (const std::string& room : rooms) {
        named.push_back(folder + "/" + room);
    }
    // erase returns the position after the removed entry, which is where insert puts the rooms.
    const auto at = order.erase(it);
    order.insert(at, named.begin(), named.end());
    return order;
}

SourceTree ReadSourceTree(const std::string& root)
{
    namespace fs = std::filesystem;
    SourceTree tree;
    // A top folder missing from the root is skipped, so the directory iterator never opens it.
    for (const char* top : {"src", "tests", "bench", "tools"}) {
        const fs::path base = fs::path(root) / top;
        if (!fs::exists(base)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) {
                continue;
            }
            // Binary mode keeps line endings as stored, with no newline translation.
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // generic_string gives forward slashes, so keys begin with "src/" as the checks
            // expect; the map keeps the keys sorted, so faults come out in path order.
            tree[fs::relative(entry.path(), root).generic_string()] = text.str();
        }
    }
    return tree;
}

std::vector<std::string> LayeringFaults(const SourceTree& tree, const std::vector<std::string>& order)
{
    std::vector<std::string> faults;
    for (const auto& [path, text] : tree) {
        const std::string folder = SrcFolder(path, order);
        if (folder.empty()) {
            continue;
        }
        const int own = Rank(order, folder);
        if (own < 0) {
            // A src/ folder that the order lacks gets this one fault, and its includes go
            // unchecked.
            faults.push_back(path + ": folder " + folder + " is not in the build order");
            continue;
        }
        for (const std::string& line : Lines(text)) {
            std::smatch m;
            if (!std::regex_search(line, m, kInclude)) {
                continue;
            }
            // The included path is placed by the same room rule as the including file, so
            // "wizard/state/X.h" ranks as "wizard/state".
            const std::string used = FolderOf(order, m[1].str(), m[2].str());
            const int rank = Rank(order, used);
            if (rank < 0) {
                faults.push_back(path + ": includes " + used + "/, which is no folder of src/");
            } else if (rank > own) {
                faults.push_back(path + ": includes " + m[1].str() + "/" + m[2].str() + ", a folder built after " +
                                 folder);
            }
        }
    }
    return faults;
}

std::vector<std::string> HookFaults(const SourceTree& tree)
{
    // Every name that stands for a std::function (its aliases, "using X = std::function<...>;")
    // declares a hook as well as the template itself.
    // An alias declared inside a class is its own name only in its file;
    // elsewhere only its qualified uses ("Outer::Name") are hooks.
    std::vector<HookType> hookTypes{{"std::function", {}, false}};
    // Aliases come from all of src/, .cpp files included, before any header is checked, so a
    // header may use an alias declared elsewhere.
    for (const auto& [path, text] : tree) {
        if (!StartsWith(path, "src/")) {
            continue;
        }
        for (std::sregex_iterator it(text.begin(), text.end(), kHookAlias), end; it != end; ++it) {
            const size_t at = static_cast<size_t>(it->position(0));
            // An alias that does not start its line, for example one indented inside a class,
            // counts as nested.
            const bool nested = at > 0 && text[at - 1] != '\n';
            const size_t lineEnd = text.find('\n', at);
            const size_t lineStart = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
            const std::string line = text.substr(lineStart, lineEnd - lineStart);
            const size_t comment = line.find("//");
            // Only the text from "//" on is searched, so excuse words in the code itself never
            // count.
            const bool excused = comment != std::string::npos && std::regex_search(line.substr(comment), kHookExcuse);
            hookTypes.push_back({(*it)[1].str(), nested ? path : std::string(), excused});
        }
    }
    std::vector<std::string> faults;
    for (const auto& [path, text] : tree) {
        const bool header = path.size() > 2 && path.compare(path.size() - 2, 2, ".h") == 0;
        // Only headers of src/ outside src/platform/ are checked.
        if (!StartsWith(path, "src/") || StartsWith(path, "src/platform/") || !header) {
            continue;
        }
        const std::vector<std::string> lines = Lines(text);
        for (const EmptyMember& member : EmptyMembers(path, text, hookTypes)) {
            bool excused = member.excusedType;
            // Reads up to three lines above the member; back <= member.line keeps the index from
            // going below zero near the top of the file.
            for (size_t back = 1; back <= 3 && back <= member.line && !excused; ++back) {
                const std::string& above = lines[member.line - back];
                const size_t comment = above.find("//");
                excused = comment != std::string::npos && std::regex_search(above.substr(comment), kHookExcuse);
            }
            if (!excused) {
                faults.push_back(path + ": a hook with no default: " + member.name + " (line " +
                                 std::to_string(member.line + 1) + ")");
            }
        }
    }
    return faults;
}

std::vector<std::string> SealFaults(const SourceTree& tree, const std::vector<std::string>& order)
{
    std::vector<std::string> faults;
    const int session = Rank(order, "session");
    for (const auto& [path, text] : tree) {
        const std::string folder = SrcFolder(path, order);
        const bool inSession = folder == "session";
        // The session's own files and the test support and rule files are exempt from every seal
        // check.
        const bool support = StartsWith(path, "tests/support/") || StartsWith(path, "tests/arch/");
        if (inSession || support) {
            continue;
        }
        const bool aboveSession = !folder.empty() && Rank(order, folder) > session;
        for (const std::string& line : Lines(text)) {
            // Applies to every other file of the tree, tests and tools included, and to comment
            // lines as well as code.
            if (std::regex_search(line, kHatch)) {
                faults.push_back(path + ": uses a session hatch: " + line);
            }
            // The tests' access is refused only in files of src/.
            if (!folder.empty() && std::regex_search(line, kTestAccess)) {
                faults.push_back(path + ": uses the tests' access to the session: " + line);
            }
            std::smatch m;
            if (aboveSession && std::regex_search(line, m, kInclude)) {
                const std::string header = m[1].str() + "/" + m[2].str();
                // Compares the whole "folder/rest" text, so only these exact include paths count.
                for (const char* internal : kSessionInternalHeaders) {
                    if (header == internal) {
                        faults.push_back(path + ": includes " + header + ", which only the session uses");
                    }
                }
            }
        }
    }
    return faults;
}

} // namespace olvo::test
