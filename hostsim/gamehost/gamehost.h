// The game build's two DLLs, run on the emulated CPU inside the simulated host:
// the toolkit first, then the plug-in with the toolkit's exports and the hook
// library's AddHook bound into its imports, each attached as Windows attaches
// a DLL. The plug-in's hooks then run on the emulated CPU whenever the
// simulated host calls its hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/gamehost/machine.h"
#include "hostsim/gamehost/pe_image.h"
#include "hostsim/gamehost/windows_api.h"

namespace gamehost {

// DLLs loaded on one emulated CPU, their imports bound as Windows binds them:
// exports of the DLLs loaded before, the Windows functions, and the hook
// library's AddHook (which registers the guest's callbacks with the host).
class GuestProcess {
public:
    // A process whose guest sees the simulated host's memory and operations.
    static std::unique_ptr<GuestProcess> Create(std::string& error);
    ~GuestProcess();

    // Maps a DLL and binds its imports; attaching is separate.
    bool Load(const std::string& path, std::string& error);
    // TLS callbacks, then DllMain, with process attach.
    bool Attach(const PeImage& image, std::string& error);

    Machine& Cpu() { return *machine_; }
    const std::vector<PeImage>& Images() const { return images_; }
    const PeImage* Image(const std::string& name) const;
    // Imports nothing serves, as "DLL!name"; a call stops the emulation.
    const std::vector<std::string>& Unserved() const { return unserved_; }
    // The first guest callback registered for a hook id, 0 for none.
    uint32_t Hook(int id) const;
    // Runs the guest's callbacks for a hook id in the order they were
    // registered (the plug-in's, then each mod's), as the game's main thread
    // calls them: each with the x87 and SSE in that thread's modes
    // (HookControlWord, HookMxcsr).
    void RunHook(int id);
    // The x87 control word the game's thread has when it calls the hooks:
    // kGameThreadControlWord unless chosen otherwise.
    uint16_t HookControlWord() const { return hookControlWord_; }
    void SetHookControlWord(uint16_t value) { hookControlWord_ = value; }
    // Its MXCSR: kGameThreadMxcsr unless chosen otherwise; false for a value
    // that sets bits ldmxcsr refuses.
    uint32_t HookMxcsr() const { return hookMxcsr_; }
    bool SetHookMxcsr(uint32_t value);
    // The C runtime's locale as another module of the game may have set it:
    // the decimal point its localeconv reports.
    void SetDecimalPoint(char point) { api_->SetDecimalPoint(point); }

    // The process whose callbacks the host's hooks run.
    static GuestProcess* Current();

private:
    GuestProcess() = default;
    bool KnowsDll(const std::string& dll) const;
    bool Serves(const PeImage& image, const PeImport& imp) const;
    bool CheckImportedDlls(const PeImage& image, std::string& error) const;
    bool BindImport(const PeImage& image, const PeImport& imp, std::string& error);
    bool SetupTls(const PeImage& image, std::string& error);
    bool ProtectSections(const PeImage& image, std::string& error);

    std::unique_ptr<Machine> machine_;
    std::unique_ptr<WindowsApi> api_;
    std::vector<PeImage> images_;
    std::vector<std::string> unserved_;
    std::vector<uint32_t> hooks_[3];
    uint16_t hookControlWord_ = kGameThreadControlWord;
    uint32_t hookMxcsr_ = kGameThreadMxcsr;
    uint32_t tlsArray_ = 0;
    int tlsImages_ = 0;
};

// Where the DLLs are looked for under a game-build directory: the directory
// itself (a game directory or a release), then the build tree's own places.
std::string FindGameDll(const std::string& directory, const std::string& fileName);

// Empty when the toolkit's and the plug-in's files look like what their
// names say (by what they import); else one line saying they look swapped or
// which of them looks like the other kind.
std::string SwappedFiles(const std::string& toolkit, const std::string& plugin);

// Loads Brisel.fp and Pelorix.asi from `directory` into the current host
// (after hostsim::NewHost) and attaches them. False with the reason in
// `error`. Imports nobody serves are listed on stderr and fail when called.
// The hooks are called with the x87 control word `hookControlWord` and the
// MXCSR `hookMxcsr`. `mods` are further DLLs (paths), loaded after the
// plug-in as the game loads other mods beside it.
bool StartGameBuild(const std::string& directory, std::string& error,
                    uint16_t hookControlWord = kGameThreadControlWord, uint32_t hookMxcsr = kGameThreadMxcsr,
                    const std::vector<std::string>& mods = {});

// Unloads the DLLs; the host's hooks into them then do nothing.
void StopGameBuild();

// Why the emulated DLLs stopped (a fault, an import nobody serves, a call
// that never returned); empty while they run.
std::string GameBuildFailure();

// Counts the instructions the DLLs execute from here on; how many so far.
void CountGameBuildInstructions();
uint64_t GameBuildInstructions();

// The imports of the loaded DLLs that nothing serves, as "DLL!name".
std::vector<std::string> UnservedImports();

}  // namespace gamehost
