// Reading a folder the way NTFS would present it through the A functions:
// names converted, ordered and given 8.3 aliases.
#include "os/portable/folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "os/port.h"
#include "os/portable/code_page.h"
#include "os/portable/text.h"

namespace os::portable {

namespace {

// --- 8.3 names ------------------------------------------------------------------

constexpr size_t kShortBase = 8, kShortExtension = 3, kAliasBaseBeforeNumber = 6;

// The characters an 8.3 name may hold, as far as ASCII goes; names beyond
// ASCII always get an alias here, so that an alias reads the same in every
// code page.
bool IsShortNameCharacter(char16_t u) {
    return u > ' ' && u < 0x80 && std::strchr("\"*+,./:;<=>?[\\]|", static_cast<char>(u)) == nullptr;
}

bool IsValidShortName(std::u16string_view name) {
    const size_t dot = name.find(u'.');
    const std::u16string_view base = name.substr(0, dot);
    const std::u16string_view extension = dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > kShortBase || extension.size() > kShortExtension) return false;
    if (dot != std::u16string_view::npos && extension.empty()) return false;
    return std::all_of(base.begin(), base.end(), IsShortNameCharacter) &&
           std::all_of(extension.begin(), extension.end(), IsShortNameCharacter);
}

// One part of an alias: spaces and dots dropped, each other unit its
// Windows-1252 byte with best fit ("Ａ" is "A"), upper-cased; what is then
// no 8.3 character ('+', 'é', '日') becomes '_', as NTFS writes characters
// its OEM code page lacks.
std::string AliasPart(std::u16string_view part, size_t maxLength) {
    std::string out;
    for (const char16_t u : part) {
        if (out.size() == maxLength) break;
        if (u == u' ' || u == u'.') continue;
        const char16_t fit = AnsiByteOf(u);
        out += IsShortNameCharacter(fit) ? static_cast<char>(UpcaseNtfs(fit)) : '_';
    }
    return out;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

// Aliases as NTFS makes them: up to six characters of the base (the name
// before its last dot; a leading dot starts no extension, so ".hidden" has
// none), "~N", and "." with up to three characters of the extension:
// "my take.pxr" is MYTAKE~1.PXR, "日本.pxr" is __~1.PXR, "Ａ.pxr" is
// A~1.PXR. N counts from 1, skipping every alias already given and every
// name of the folder that is an 8.3 name itself; the base gives up
// characters once "~N" grows, so the base with it stays within eight.
// Windows numbers in the order the files were made, which this file system
// does not record; numbering in the folder's order keeps the aliases the
// same on every machine, at the price that a new name can renumber the ones
// after it.
void GiveAliases(std::vector<FolderEntry>& entries) {
    std::set<std::string> taken;
    for (const FolderEntry& e : entries)
        if (IsValidShortName(e.wide)) taken.insert(UpperAscii(e.ansi));
    for (FolderEntry& e : entries) {
        if (IsValidShortName(e.wide)) continue;
        const size_t dot = e.wide.rfind(u'.');
        const bool hasExtension = dot != std::u16string::npos && dot > 0;
        std::string base = AliasPart(hasExtension ? std::u16string_view(e.wide).substr(0, dot) : e.wide,
                                     kAliasBaseBeforeNumber);
        if (base.empty()) base = "_";
        const std::string extension =
            hasExtension ? AliasPart(std::u16string_view(e.wide).substr(dot + 1), kShortExtension) : std::string();
        for (unsigned n = 1;; ++n) {
            const std::string number = "~" + std::to_string(n);
            std::string alias = base.substr(0, std::min(base.size(), kShortBase - number.size())) + number;
            if (!extension.empty()) alias += "." + extension;
            if (taken.insert(alias).second) {
                e.alias = alias;
                break;
            }
        }
    }
}

// What the directory entry says, where it says it; a link (to a file or
// not) and a file system that does not say are asked.
bool IsRegularFile(const dirent& entry, const std::string& path) {
    if (entry.d_type == DT_REG) return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool gKeepShortNames = true;

}  // namespace

// --- reading a folder -----------------------------------------------------------

std::vector<FolderEntry> ReadFolder(const std::string& localFolder) {
    std::vector<FolderEntry> entries;
    DIR* dir = opendir(localFolder.c_str());
    if (dir == nullptr) return entries;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry e;
        e.local = name;
        e.wide = Utf16FromUtf8(name);
        e.upper = UpcaseNtfs(e.wide);
        e.ansi = AnsiFromUtf16(e.wide);
        e.regularFile = IsRegularFile(*entry, localFolder + "/" + name);
        entries.push_back(std::move(e));
    }
    closedir(dir);
    // NTFS's order: the names' upper case (UpcaseNtfs) as unsigned units. Names NTFS
    // takes for one ("a" and "A") cannot share a folder there; here they
    // still get a fixed order.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const int order = a.upper.compare(b.upper);
        return order != 0 ? order < 0 : a.local < b.local;
    });
    if (gKeepShortNames) GiveAliases(entries);
    return entries;
}

const FolderEntry* FindEntry(const std::vector<FolderEntry>& entries, std::string_view ansiName) {
    const std::u16string wide = Utf16FromAnsi(ansiName);
    const std::string local = Utf8FromUtf16(wide);
    // The exact name first: of "a.pxr" and "A.pxr", which this file system
    // can hold side by side, each opens itself.
    for (const FolderEntry& e : entries)
        if (e.local == local) return &e;
    const std::u16string upper = UpcaseNtfs(wide);
    for (const FolderEntry& e : entries)
        if (e.upper == upper) return &e;
    for (const FolderEntry& e : entries)
        if (!e.alias.empty() && EqualsIgnoreCase(e.alias, ansiName)) return &e;
    return nullptr;
}

bool IsInvalidWindowsName(std::string_view ansiName) {
    return std::any_of(ansiName.begin(), ansiName.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || std::strchr("\"*<>?|", c) != nullptr;
    });
}

// --- wildcards ------------------------------------------------------------------

bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*") pattern = u"*";  // on Windows this means every name, dotted or not
    size_t p = 0, n = 0;
    size_t starAt = std::u16string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || UpcaseNtfs(pattern[p]) == UpcaseNtfs(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::u16string_view::npos) {
            p = starAt + 1;  // let the last '*' swallow one more unit
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

}  // namespace os::portable

namespace os::port {

void KeepShortNames(bool keep) { portable::gKeepShortNames = keep; }

}  // namespace os::port
