/*
 * Gathers the functions of the served DLLs into one sorted table at construction and answers
 * look-ups from it, under keys made of the lower-case DLL name, "!" and the function's name in its
 * exact case.
 */
#include "hostsim/gamehost/windows_api.h"

#include "hostsim/gamehost/windows_api_internal.h"

namespace gamehost {

using namespace windows;

WindowsApi::WindowsApi(Machine& machine) : state_(std::make_unique<State>(machine)) {
    state_->AddKernel32();
    state_->AddUser32();
    state_->AddCrtStartup();
    state_->AddCrtCxx();
    state_->AddCrtMemory();
    state_->AddCrtStrings();
    state_->AddCrtFiles();
    // The process's own module: the host's image, where a game's executable lies.
    state_->modules["(process)"] = 0x400000;
}

// Defined here, where State is complete, because unique_ptr needs the whole type to delete it.
WindowsApi::~WindowsApi() = default;

const ImportDef* WindowsApi::Find(const std::string& dll, const std::string& name) const {
    const auto it = state_->defs.find(Lower(dll) + "!" + name);
    return it == state_->defs.end() ? nullptr : &it->second;
}

// Keys are sorted, so if any starts with the prefix, the first key not below it does.
bool WindowsApi::ServesDll(const std::string& dll) const {
    const std::string prefix = Lower(dll) + "!";
    const auto it = state_->defs.lower_bound(prefix);
    return it != state_->defs.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> WindowsApi::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, def] : state_->defs) names.push_back(name);
    return names;
}

void WindowsApi::AddModule(const std::string& name, uint32_t base) { state_->modules[Lower(name)] = base; }

void WindowsApi::SetDecimalPoint(char point) { *P<char>(state_->decimalPoint) = point; }

}  // namespace gamehost
