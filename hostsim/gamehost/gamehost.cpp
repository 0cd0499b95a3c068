#include "hostsim/gamehost/gamehost.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "hostsim/gamehost/host_calls.h"
#include "hostsim/gamehost/host_regions.h"
#include "hostsim/hostsim.h"

namespace gamehost {

namespace {

namespace fs = std::filesystem;

constexpr const char* kToolkitFile = "Brisel.fp";
constexpr const char* kPluginFile = "Pelorix.asi";
constexpr const char* kHookLibrary = "Hooks.asi";
constexpr uint32_t kDllProcessAttach = 1;
constexpr int kHookIds = 3;  // 1 frame, 2 reset
constexpr int kMaxTlsImages = 16;

GuestProcess* gCurrent = nullptr;
std::unique_ptr<GuestProcess> gGameBuild;

// The host calls these; they run the guest's callback of that id.
template <int Id>
void GuestHook() {
    GuestProcess* process = GuestProcess::Current();
    if (process == nullptr || process->Hook(Id) == 0) return;
    process->RunHook(Id);
}
void (*const kHookTrampolines[kHookIds])() = {nullptr, GuestHook<1>, GuestHook<2>};

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

template <class T>
T* At(uint32_t address) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

}  // namespace

std::unique_ptr<GuestProcess> GuestProcess::Create(std::string& error) {
    std::unique_ptr<GuestProcess> process(new GuestProcess());
    process->machine_ = Machine::Create(error);
    if (!process->machine_) return nullptr;
    Machine& m = *process->machine_;
    for (const GuestRegion& r : HostRegionsForGuest())
        if (!m.MapIdentity(r.begin, r.end - r.begin, r.writable, r.executable, error)) return nullptr;
    InterceptHostCalls(m);
    process->api_ = std::make_unique<WindowsApi>(m);
    GuestProcess* raw = process.get();
    m.SetSymbolizer([raw](uint32_t address) {
        const std::string host = HostSymbol(address);
        if (!host.empty()) return host;
        for (const PeImage& image : raw->images_) {
            const std::string symbol = NearestExport(image, address);
            if (!symbol.empty()) return symbol;
        }
        return std::string();
    });
    gCurrent = raw;
    return process;
}

GuestProcess::~GuestProcess() {
    if (gCurrent == this) gCurrent = nullptr;
    // The emulator lets go of the images before they are unmapped.
    machine_.reset();
    for (PeImage& image : images_) UnloadPeImage(image);
}

GuestProcess* GuestProcess::Current() { return gCurrent; }

uint32_t GuestProcess::Hook(int id) const {
    return id > 0 && id < kHookIds && !hooks_[id].empty() ? hooks_[id].front() : 0;
}

void GuestProcess::RunHook(int id) {
    if (id <= 0 || id >= kHookIds) return;
    const std::vector<uint32_t> callbacks = hooks_[id];
    for (const uint32_t callback : callbacks) {
        // The game's thread has its own modes whatever an earlier callback left
        // behind: each call starts from them, as in the game.
        machine_->SetFpuControlWord(hookControlWord_);
        machine_->SetMxcsr(hookMxcsr_);
        if (!machine_->Call(callback, {}, Convention::Cdecl)) return;
    }
}

bool GuestProcess::SetHookMxcsr(uint32_t value) {
    if ((value & ~kMxcsrWritable) != 0) return false;
    hookMxcsr_ = value;
    return true;
}

const PeImage* GuestProcess::Image(const std::string& name) const {
    for (const PeImage& image : images_)
        if (EqualsIgnoringCase(image.name, name)) return &image;
    return nullptr;
}

// What the slot of one import receives: an export of an image loaded before,
// a stub running the native function, or the address of data.
bool GuestProcess::BindImport(const PeImage& image, const PeImport& imp, std::string& error) {
    const std::string label = imp.dll + "!" + (imp.byOrdinal ? "#" + std::to_string(imp.ordinal) : imp.name);
    uint32_t target = 0;
    if (const PeImage* dependency = Image(imp.dll)) {
        if (dependency == &image) return error = image.name + " imports " + label + " from itself", false;
        target = imp.byOrdinal ? FindExportByOrdinal(*dependency, imp.ordinal) : FindExport(*dependency, imp.name);
        if (target == 0) return error = image.name + " imports " + label + ", which is not exported", false;
    } else if (EqualsIgnoringCase(imp.dll, kHookLibrary) && imp.name == "AddHook") {
        target = machine_->AddStub(label, Convention::Cdecl, 2, [this](GuestCall& call) {
            const int32_t id = static_cast<int32_t>(call.Arg(0));
            if (id <= 0 || id >= kHookIds) return;  // the hook library knows no other ids
            hooks_[id].push_back(call.Arg(1));
            AddHook(id, kHookTrampolines[id]);
        });
    } else if (const ImportDef* def = imp.byOrdinal ? nullptr : api_->Find(imp.dll, imp.name)) {
        target = def->handler ? machine_->AddStub(label, def->convention, def->stackArgs, def->handler) : def->data;
    } else {
        // Loading goes on, as the DLL may never call it; a call stops the emulation.
        unserved_.push_back(label);
        target = machine_->AddStub(label, Convention::Cdecl, 0, [label](GuestCall& call) {
            call.Fail("unimplemented import " + label + " called");
        });
    }
    if (target == 0) return error = "no room for the import stubs", false;
    std::memcpy(At<void>(imp.slot), &target, 4);
    return true;
}

bool GuestProcess::KnowsDll(const std::string& dll) const {
    return Image(dll) != nullptr || EqualsIgnoringCase(dll, kHookLibrary) || api_->ServesDll(dll);
}

bool GuestProcess::Serves(const PeImage& image, const PeImport& imp) const {
    if (const PeImage* dependency = Image(imp.dll))
        return dependency != &image &&
               (imp.byOrdinal ? FindExportByOrdinal(*dependency, imp.ordinal) : FindExport(*dependency, imp.name)) != 0;
    if (EqualsIgnoringCase(imp.dll, kHookLibrary)) return imp.name == "AddHook";
    return !imp.byOrdinal && api_->Find(imp.dll, imp.name) != nullptr;
}

// Windows refuses to load a DLL that imports from a DLL it cannot find, so
// this host does too: a misspelt DLL name would otherwise leave every one of
// its functions unserved, and the game would stop at the first call instead.
// One short line: the DLL, its first import and how many cannot be served.
bool GuestProcess::CheckImportedDlls(const PeImage& image, std::string& error) const {
    const PeImport* first = nullptr;
    size_t unserved = 0;
    for (const PeImport& imp : image.imports) {
        if (first == nullptr && !KnowsDll(imp.dll)) first = &imp;
        if (!Serves(image, imp)) ++unserved;
    }
    if (first == nullptr) return true;
    error = image.name + " imports from " + first->dll + ", a DLL that is neither loaded nor served (first " +
            first->dll + "!" + (first->byOrdinal ? "#" + std::to_string(first->ordinal) : first->name) + "); " +
            std::to_string(unserved) + " of its " + std::to_string(image.imports.size()) +
            " imports cannot be served";
    return false;
}

// The image's static TLS block, as Windows makes one for each thread.
bool GuestProcess::SetupTls(const PeImage& image, std::string& error) {
    if (image.tlsIndexAddress == 0) return true;
    if (tlsImages_ == kMaxTlsImages) return error = "too many images with TLS", false;
    Machine& m = *machine_;
    if (tlsArray_ == 0) {
        tlsArray_ = m.AllocStatic(4 * kMaxTlsImages);
        m.SetTlsArray(tlsArray_);
    }
    const uint32_t templateBytes = image.tlsDataEnd - image.tlsDataBegin;
    const uint32_t block = m.AllocStatic(templateBytes + image.tlsZeroFill);
    if (block == 0) return error = "no room for the TLS block of " + image.name, false;
    std::memcpy(At<void>(block), At<void>(image.tlsDataBegin), templateBytes);
    const uint32_t index = static_cast<uint32_t>(tlsImages_++);
    std::memcpy(At<void>(tlsArray_ + 4 * index), &block, 4);
    std::memcpy(At<void>(image.tlsIndexAddress), &index, 4);
    return true;
}

bool GuestProcess::Load(const std::string& path, std::string& error) {
    PeImage image;
    if (!LoadPeImage(path, image, error)) return false;
    images_.push_back(image);
    const PeImage& placed = images_.back();
    if (!machine_->MapIdentity(placed.base, placed.size, true, true, error)) return false;
    if (!CheckImportedDlls(placed, error)) return false;
    for (const PeImport& imp : placed.imports)
        if (!BindImport(placed, imp, error)) return error = placed.name + ": " + error, false;
    api_->AddModule(placed.name, placed.base);
    return SetupTls(placed, error) && ProtectSections(placed, error);
}

// Once bound, the image's pages get the access its sections ask for, as the
// Windows loader gives them: code and constant data can no longer be written,
// data no longer executed. Headers and the space between sections are read-only.
bool GuestProcess::ProtectSections(const PeImage& image, std::string& error) {
    constexpr uint32_t kPage = 4096;
    std::vector<uint8_t> access(image.size / kPage, 0);  // bit 0: writable, bit 1: executable
    for (const PeSection& section : image.sections)
        for (uint32_t page = (section.address - image.base) / kPage;
             page < access.size() && page * kPage < section.address - image.base + section.size; ++page)
            access[page] |= static_cast<uint8_t>((section.writable ? 1 : 0) | (section.executable ? 2 : 0));
    // One change per run of pages alike, so the emulator keeps few regions.
    for (uint32_t first = 0, next = 0; first < access.size(); first = next) {
        while (next < access.size() && access[next] == access[first]) ++next;
        if (!machine_->Protect(image.base + first * kPage, (next - first) * kPage, (access[first] & 1) != 0,
                               (access[first] & 2) != 0))
            return error = image.name + ": cannot set the access of its sections", false;
    }
    return true;
}

bool GuestProcess::Attach(const PeImage& image, std::string& error) {
    Machine& m = *machine_;
    const std::vector<uint32_t> args = {image.base, kDllProcessAttach, 0};
    for (uint32_t callback : image.tlsCallbacks)
        if (!m.Call(callback, args, Convention::Stdcall)) return error = image.name + ": " + m.Failure(), false;
    if (image.entry == 0) return true;
    uint32_t result = 0;
    if (!m.Call(image.entry, args, Convention::Stdcall, &result)) return error = image.name + ": " + m.Failure(), false;
    if (result == 0) return error = image.name + ": DllMain refused the process attach", false;
    return true;
}

// --- the game build -------------------------------------------------------------

std::string FindGameDll(const std::string& directory, const std::string& fileName) {
    for (const char* sub : {"", "toolkit", "plugin"}) {
        const fs::path candidate = fs::path(directory) / sub / fileName;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return "";
}

namespace {

// The plug-in imports AddHook from the hook library and the toolkit's
// exports by the toolkit's file name; the toolkit imports only Windows DLLs.
// 0: the toolkit's kind, 1: the plug-in's, -1: unreadable (loading says why).
int DllKind(const std::string& path) {
    PeImage image;
    std::string ignored;
    if (!LoadPeImage(path, image, ignored)) return -1;
    int kind = 0;
    for (const PeImport& imp : image.imports)
        if (EqualsIgnoringCase(imp.dll, kHookLibrary) || EqualsIgnoringCase(imp.dll, kToolkitFile)) kind = 1;
    UnloadPeImage(image);
    return kind;
}

}  // namespace

// Two files under each other's names (or both of one kind) would fail later
// with a message about an import that says nothing of the cause.
std::string SwappedFiles(const std::string& toolkit, const std::string& plugin) {
    const int toolkitKind = DllKind(toolkit), pluginKind = DllKind(plugin);
    if (toolkitKind < 0 || pluginKind < 0) return "";
    if (toolkitKind == 1 && pluginKind == 0)
        return std::string(kToolkitFile) + " and " + kPluginFile + " look swapped: " + toolkit +
               " imports from the hook library as the plug-in does, " + plugin + " only from Windows as the toolkit";
    if (toolkitKind == 1) return toolkit + " looks like the plug-in, not the toolkit (it imports from the hook library)";
    if (pluginKind == 0)
        return plugin + " looks like the toolkit, not the plug-in (it imports neither the hook library nor " +
               kToolkitFile + ")";
    return "";
}

bool StartGameBuild(const std::string& directory, std::string& error, uint16_t hookControlWord,
                    uint32_t hookMxcsr, const std::vector<std::string>& mods) {
    StopGameBuild();
    if ((hookMxcsr & ~kMxcsrWritable) != 0) {
        char text[80];
        std::snprintf(text, sizeof text, "MXCSR 0x%X sets bits outside 0xFFFF, which ldmxcsr refuses", hookMxcsr);
        return error = text, false;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec))
        return error = directory + (std::filesystem::exists(directory, ec) ? " is not a directory" : " does not exist"),
               false;
    const std::string toolkit = FindGameDll(directory, kToolkitFile), plugin = FindGameDll(directory, kPluginFile);
    if (toolkit.empty() || plugin.empty())
        return error = "no " + std::string(toolkit.empty() ? kToolkitFile : kPluginFile) + " in " + directory, false;
    if (const std::string kind = SwappedFiles(toolkit, plugin); !kind.empty()) return error = kind, false;
    gGameBuild = GuestProcess::Create(error);
    if (!gGameBuild) return false;
    gGameBuild->SetHookControlWord(hookControlWord);
    gGameBuild->SetHookMxcsr(hookMxcsr);
    // The plug-in imports the toolkit's exports, so the toolkit comes first.
    if (!gGameBuild->Load(toolkit, error) || !gGameBuild->Load(plugin, error)) {
        gGameBuild.reset();
        return false;
    }
    for (const std::string& mod : mods)
        if (!gGameBuild->Load(mod, error)) {
            gGameBuild.reset();
            return false;
        }
    // One line however many there are; the callers can list them (UnservedImports).
    if (const std::vector<std::string>& unserved = gGameBuild->Unserved(); !unserved.empty())
        std::fprintf(stderr, "game build: %zu imports nothing serves (a call stops the game), the first %s\n",
                     unserved.size(), unserved.front().c_str());
    // Kept loaded when an attach fails, so that the failure stays readable.
    for (const PeImage& image : gGameBuild->Images())
        if (!gGameBuild->Attach(image, error)) return false;
    return true;
}

void StopGameBuild() { gGameBuild.reset(); }

std::string GameBuildFailure() { return gGameBuild ? gGameBuild->Cpu().Failure() : ""; }

void CountGameBuildInstructions() {
    if (gGameBuild) gGameBuild->Cpu().CountInstructions();
}

uint64_t GameBuildInstructions() { return gGameBuild ? gGameBuild->Cpu().Instructions() : 0; }

std::vector<std::string> UnservedImports() { return gGameBuild ? gGameBuild->Unserved() : std::vector<std::string>{}; }

}  // namespace gamehost
