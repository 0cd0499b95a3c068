// The emulated 32-bit x86 CPU the game build runs on. Guest memory is
// identity-mapped: every guest page is a native page below 4 GiB at the same
// address, so a guest address is a native pointer and both sides see every
// store at once. Native functions stand at guest addresses (import stubs and
// the host's operations) and are called with the guest's calling conventions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct uc_struct;

namespace gamehost {

enum class Convention {
    Cdecl,     // arguments on the stack, the caller pops them
    Stdcall,   // arguments on the stack, the callee pops them
    Thiscall,  // the first argument in ECX, the rest on the stack, the callee pops them
};

class Machine;

// The floating-point modes of a thread as Windows starts it: x87 at 53-bit
// precision, round to nearest, exceptions masked; SSE likewise.
inline constexpr uint16_t kThreadStartControlWord = 0x027F;
inline constexpr uint32_t kThreadStartMxcsr = 0x1F80;
// The x87 mode of the thread that calls the hooks in a Direct3D 9 game that
// creates its device without asking to keep the FPU mode: 24-bit precision.
inline constexpr uint16_t kGameThreadControlWord = 0x007F;
// Its SSE mode: the device leaves MXCSR as the thread started, but any module
// of the game may change it (msvcrt's _controlfp sets x87 and SSE rounding together).
inline constexpr uint32_t kGameThreadMxcsr = kThreadStartMxcsr;
// MXCSR bits a program may set: flags, masks, rounding, DAZ and FZ. ldmxcsr
// faults on any other.
inline constexpr uint32_t kMxcsrWritable = 0xFFFF;

// A guest's call of a native function, as the handler sees it: arguments
// read from the guest stack, the result in EAX or on the x87 stack.
class GuestCall {
public:
    GuestCall(Machine& machine, uint32_t esp, uint32_t ecx) : machine_(machine), esp_(esp), ecx_(ecx) {}

    // The n-th 32-bit stack argument (0: the first after the return address).
    uint32_t Arg(int n) const;
    float FloatArg(int n) const;
    // The 64-bit stack argument starting at slot n (two slots).
    uint64_t Arg64(int n) const;
    uint32_t Ecx() const { return ecx_; }
    uint32_t ReturnAddress() const;
    Machine& Guest() const { return machine_; }

    void Return(uint32_t eax) { eax_ = eax; }
    void ReturnFloat(float value);
    void ReturnDouble(double value);
    // Stops the emulation with this message.
    void Fail(const std::string& message) { failure_ = message; }
    // Goes on at `address` instead of the return address (the arguments
    // popped as the convention says, EAX as returned).
    void ContinueAt(uint32_t address) { continueAt_ = address; }

private:
    friend class Machine;
    Machine& machine_;
    uint32_t esp_;
    uint32_t ecx_;
    uint32_t eax_ = 0;
    enum class X87 { None, Float, Double } x87_ = X87::None;
    double x87Value_ = 0;
    uint32_t continueAt_ = 0;
    std::string failure_;
};

using Handler = std::function<void(GuestCall&)>;

class Machine {
public:
    // A machine with its own low memory (stub page, data, stack, heap) mapped
    // and a minimal thread environment behind FS. Null with the reason in `error`.
    static std::unique_ptr<Machine> Create(std::string& error);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Shows native memory below 4 GiB to the guest at the same address.
    // Both ends must be page-aligned.
    bool MapIdentity(uint32_t address, uint32_t size, bool writable, bool executable, std::string& error);
    // Gives guest pages new access rights, as VirtualProtect does to native ones.
    bool Protect(uint32_t address, uint32_t size, bool writable, bool executable);

    // A new guest address that runs `handler` when the guest calls it.
    uint32_t AddStub(const std::string& name, Convention convention, int stackArgs, Handler handler);
    // Runs `handler` when the guest calls `address` (memory the guest can execute).
    void Intercept(uint32_t address, const std::string& name, Convention convention, int stackArgs,
                   Handler handler);
    // Guest machine code copied into the stub page; its address.
    uint32_t AddCode(const std::vector<uint8_t>& code);

    // Memory in the machine's own data area that lives as long as the machine, zeroed.
    uint32_t AllocStatic(uint32_t bytes);
    // The guest heap (malloc and friends): 0 when exhausted.
    uint32_t HeapAlloc(uint32_t bytes);
    void HeapFree(uint32_t address);
    // The usable size of a heap block, 0 for an address that is not one.
    uint32_t HeapBlockSize(uint32_t address) const;

    // Calls guest code at `address` with 32-bit arguments (thiscall: the
    // first in ECX) and returns once it returns; false when it faulted or ran
    // too long (see Failure). `eax` receives EAX; `st0`, for a function
    // returning float or double, the value it leaves on the x87 stack.
    bool Call(uint32_t address, const std::vector<uint32_t>& args, Convention convention, uint32_t* eax = nullptr,
              double* st0 = nullptr);

    // The x87 control word and MXCSR that guest code runs with from here on;
    // false when the engine would not take the value.
    uint16_t FpuControlWord() const;
    bool SetFpuControlWord(uint16_t value);
    uint32_t Mxcsr() const;
    bool SetMxcsr(uint32_t value);

    // Counts every guest instruction executed from here on (a served
    // function counts as one); the emulation runs slower while it counts.
    void CountInstructions();
    uint64_t Instructions() const { return instructions_; }

    // The TEB's slot array for static TLS blocks.
    void SetTlsArray(uint32_t address);
    uint32_t Teb() const { return teb_; }
    // Windows' per-thread last-error value (in the TEB).
    uint32_t LastError() const;
    void SetLastError(uint32_t value);

    // Why the emulation stopped; empty while nothing went wrong. Once failed,
    // a machine runs nothing more.
    bool Failed() const { return !failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    // Names code addresses in fault messages (exports of the loaded images).
    void SetSymbolizer(std::function<std::string(uint32_t)> symbolizer) { symbolizer_ = std::move(symbolizer); }
    // The symbol of a guest address: a native function's name, or the symbolizer's.
    std::string Symbol(uint32_t address) const;

    // Longest a single call may run before it counts as hung.
    static constexpr uint64_t kCallTimeoutMicroseconds = 20'000'000;

    // For the hooks.
    struct Native;
    void RunNative(const Native* native, uint32_t address);
    void NoteFault(const std::string& what, uint32_t address);
    void NoteStop(const std::string& what);
    uc_struct* Engine() const { return uc_; }

private:
    Machine() = default;
    bool Setup(std::string& error);
    bool SetupSegments(std::string& error);
    void Finish(uint32_t esp, const GuestCall& call, const Native& native);

    uc_struct* uc_ = nullptr;
    uint8_t* low_ = nullptr;  // the machine's own memory
    size_t lowSize_ = 0;
    uint32_t stubBase_ = 0, stubUsed_ = 0, stubSize_ = 0;
    uint32_t staticBase_ = 0, staticUsed_ = 0, staticSize_ = 0;
    uint32_t stackBase_ = 0, stackTop_ = 0;
    uint32_t heapBase_ = 0, heapSize_ = 0, heapUsed_ = 0;
    std::vector<uint32_t> heapFree_[32];  // free blocks by size class
    uint32_t teb_ = 0;
    uint64_t instructions_ = 0;
    bool counting_ = false;
    uint32_t sentinel_ = 0;   // return address that ends a Call
    uint32_t scratch_ = 0;    // an x87 result on its way to the guest
    uint32_t returnSlot_ = 0;
    uint32_t loadFloat_ = 0, loadDouble_ = 0;  // push the scratch value, return
    uint32_t storeResult_ = 0;  // pop st0 into the scratch, end the Call
    std::vector<std::unique_ptr<Native>> natives_;
    std::vector<Native*> stubs_;
    bool running_ = false;
    std::string fault_;      // what a hook saw, for the failure message
    uint32_t faultAddress_ = 0;
    bool faultHasAddress_ = false;
    std::string lastHostCall_ = "none";
    std::string failure_;
    std::function<std::string(uint32_t)> symbolizer_;
};

}  // namespace gamehost
