/*
 * Runs 32-bit x86 guest code on the Unicorn engine, over memory that host and guest see at the
 * same addresses. Setup maps one low block, cuts it into stubs, static data, stack and heap, and
 * plants small pieces of guest code that move x87 results. Call builds a guest stack frame and
 * emulates until the sentinel stub is reached; on the way, code hooks hand stub and intercepted
 * addresses to RunNative, which runs the handler, and Finish then writes the result and the new
 * EIP. Hooks leave their findings in fault_, and Call or RunNative turns them into failure_, which
 * blocks later calls for good.
 */
#include "hostsim/gamehost/machine.h"

#include <sys/mman.h>
#include <unicorn/unicorn.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace gamehost {

namespace {

constexpr uint32_t kPage = 4096;
// The machine's own memory, one low mapping: import stubs, data, stack, heap.
constexpr uint32_t kStubBytes = 64 * 1024;
constexpr uint32_t kStaticBytes = 1024 * 1024;
constexpr uint32_t kStackBytes = 1024 * 1024;
constexpr uint32_t kHeapBytes = 128u * 1024 * 1024;
// One slot of the stub page. The 12-byte x87 helpers built in Setup fit in one, and dividing an
// offset by this gives the index into stubs_.
constexpr uint32_t kStubSpacing = 16;
constexpr uint8_t kBreakpoint = 0xCC;  // fills the stub page: a stub nobody serves faults

// Heap block header, in front of every block. Blocks start at multiples of
// 32, so a header of 24 bytes puts every pointer malloc returns at 8 mod 16,
// where msvcrt's 32-bit heap puts them, and no guest code comes to count on
// 16-byte alignment here that the game's heap does not give.
constexpr uint32_t kHeapMagic = 0x50784865;
constexpr uint32_t kHeapHeader = 24;
constexpr uint32_t kHeapAlignment = 16, kHeapOffset = 8;
// With the 24-byte header the smallest block has 8 usable bytes. Sizes double from here, so a
// block start stays a multiple of 32.
constexpr uint32_t kHeapMinBlock = 32;
static_assert(kHeapHeader % kHeapAlignment == kHeapOffset && kHeapMinBlock % kHeapAlignment == 0);

// TEB fields the C runtime reads.
constexpr uint32_t kTebExceptionList = 0x00, kTebStackBase = 0x04, kTebStackLimit = 0x08, kTebSelf = 0x18,
                   kTebProcessId = 0x20, kTebThreadId = 0x24, kTebTlsPointer = 0x2C, kTebPeb = 0x30,
                   kTebLastError = 0x34;
// One page, the same span that the FS descriptor's limit of 0 pages covers in SetupSegments.
constexpr uint32_t kTebBytes = 0x1000;

// Segments: a flat code and data segment, and the FS segment on the TEB.
constexpr int kGdtEntries = 4;
// Indices into the GDT. Entry 0 stays zero as the null descriptor the CPU requires, and entry 1 is
// the code segment.
constexpr int kGdtData = 2, kGdtFs = 3;

// x87 tag word with every register empty.
constexpr uint64_t kX87AllEmpty = 0xFFFF;
// CR4: the OS saves SSE state and takes SSE exceptions, so SSE instructions run.
constexpr uint64_t kCr4OsFxsr = 1u << 9, kCr4OsXmmExcpt = 1u << 10;

// Cuts a native pointer to a guest address. This loses nothing only for memory below 4 GiB, which
// is why Setup maps with MAP_32BIT.
uint32_t Low32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
template <class T>
T* At(uint32_t address) {
    // The inverse of Low32: no translation and no bounds check, so the address must lie in memory
    // that is mapped natively.
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, value);
    return text;
}

// Packs a GDT entry, whose base and limit are split over separate bit fields. The limit counts 4
// KiB pages, and a limit of n covers n + 1 of them. Base 0, limit 0xFFFFF and access 0x9A give
// 0x00CF9A000000FFFF, a flat 4 GiB code segment.
uint64_t SegmentDescriptor(uint32_t base, uint32_t limitPages, uint8_t access) {
    constexpr uint64_t kGranularity4K32Bit = 0xC;
    return (uint64_t{limitPages} & 0xFFFF) | (uint64_t{base} & 0xFFFFFF) << 16 | uint64_t{access} << 40 |
           (uint64_t{limitPages} >> 16 & 0xF) << 48 | kGranularity4K32Bit << 52 | uint64_t{base >> 24} << 56;
}

uint32_t Reg(uc_engine* uc, int reg) {
    uint32_t value = 0;
    uc_reg_read(uc, reg, &value);
    return value;
}
void SetReg(uc_engine* uc, int reg, uint32_t value) { uc_reg_write(uc, reg, &value); }

}  // namespace

// A host function the guest can call. Machine holds these by unique_ptr, so the raw pointers in
// stubs_ and in the hooks' user data stay valid while natives_ grows. The back pointer is there
// for OnIntercept, which receives a Native and must reach its machine.
struct Machine::Native {
    std::string name;
    Convention convention;
    int stackArgs;
    Handler handler;
    Machine* machine;
};

// --- hooks ------------------------------------------------------------------

namespace {

// Fires before each instruction executed in the stub page, helper code included. The null native
// tells RunNative to look the address up in stubs_.
void OnStubPage(uc_engine*, uint64_t address, uint32_t, void* user) {
    auto* machine = static_cast<Machine*>(user);
    machine->RunNative(nullptr, static_cast<uint32_t>(address));
}

void OnIntercept(uc_engine*, uint64_t address, uint32_t, void* user) {
    auto* native = static_cast<Machine::Native*>(user);
    native->machine->RunNative(native, static_cast<uint32_t>(address));
}

// Only records the reason. Returning false tells the engine that the access was not repaired, so
// uc_emu_start ends with an error and Call builds the message.
bool OnBadMemory(uc_engine*, uc_mem_type type, uint64_t address, int, int64_t, void* user) {
    const char* what = "memory fault";
    switch (type) {
        case UC_MEM_READ_UNMAPPED: what = "read of unmapped memory"; break;
        case UC_MEM_WRITE_UNMAPPED: what = "write to unmapped memory"; break;
        case UC_MEM_FETCH_UNMAPPED: what = "execution of unmapped memory"; break;
        case UC_MEM_WRITE_PROT: what = "write to protected memory"; break;
        case UC_MEM_READ_PROT: what = "read of protected memory"; break;
        case UC_MEM_FETCH_PROT: what = "execution of non-executable memory"; break;
        default: break;
    }
    static_cast<Machine*>(user)->NoteFault(what, static_cast<uint32_t>(address));
    return false;
}

bool OnInvalidInstruction(uc_engine*, void* user) {
    static_cast<Machine*>(user)->NoteStop("invalid instruction");
    return false;
}

// With no guest interrupt handlers, an interrupt ends the run. This is also where a stray jump
// into the 0xCC filling of the stub page ends up, as vector 3.
void OnInterrupt(uc_engine* uc, uint32_t number, void* user) {
    constexpr uint32_t kDivide = 0, kBreakpoint3 = 3, kInvalidOpcode = 6;
    const char* what = number == kBreakpoint3    ? "breakpoint (int3)"
                       : number == kDivide        ? "division error"
                       : number == kInvalidOpcode ? "invalid instruction"
                                                  : nullptr;
    std::string text = what != nullptr ? what : "interrupt " + std::to_string(number);
    static_cast<Machine*>(user)->NoteStop(text);
    uc_emu_stop(uc);
}

}  // namespace

// --- GuestCall ----------------------------------------------------------------

uint32_t GuestCall::Arg(int n) const {
    uint32_t value = 0;
    // esp_ is the stack pointer on entry, where the return address lies, so argument 0 is at esp_
    // + 4 and argument 1 at esp_ + 8. A failed read yields 0.
    uc_mem_read(machine_.Engine(), esp_ + 4 + 4 * static_cast<uint32_t>(n), &value, 4);
    return value;
}

float GuestCall::FloatArg(int n) const {
    const uint32_t bits = Arg(n);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The low half comes first on the stack. The value takes slots n and n + 1, so the argument after
// it is number n + 2.
uint64_t GuestCall::Arg64(int n) const { return uint64_t{Arg(n)} | uint64_t{Arg(n + 1)} << 32; }

uint32_t GuestCall::ReturnAddress() const {
    uint32_t value = 0;
    uc_mem_read(machine_.Engine(), esp_, &value, 4);
    return value;
}

void GuestCall::ReturnFloat(float value) {
    x87_ = X87::Float;
    // Held as a double, which represents every float value exactly; Finish narrows it again before
    // the guest loads it.
    x87Value_ = value;
}

void GuestCall::ReturnDouble(double value) {
    x87_ = X87::Double;
    x87Value_ = value;
}

// --- set-up -------------------------------------------------------------------

std::unique_ptr<Machine> Machine::Create(std::string& error) {
    std::unique_ptr<Machine> machine(new Machine());
    // When Setup fails half way, the destructor releases whatever it had got, so the members must
    // be null or valid at each early return.
    if (!machine->Setup(error)) return nullptr;
    return machine;
}

Machine::~Machine() {
    // The engine goes first, since it still has the block at low_ mapped as guest memory.
    if (uc_ != nullptr) uc_close(uc_);
    if (low_ != nullptr) munmap(low_, lowSize_);
}

void Machine::CountInstructions() {
    // A second call must not add another hook, or each instruction would be counted twice.
    if (counting_) return;
    counting_ = true;
    uc_hook hook;
    uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(+[](uc_struct*, uint64_t, uint32_t, void* count) {
                    ++*static_cast<uint64_t*>(count);
                }),
                &instructions_, 1, 0);
    // Code translated before has no counting in it.
    uc_ctl_flush_tlb(uc_);
}

bool Machine::Setup(std::string& error) {
    if (uc_open(UC_ARCH_X86, UC_MODE_32, &uc_) != UC_ERR_OK) return error = "cannot start the x86 emulator", false;
    // Laid out upwards as stubs, static data, stack, heap. The stack top and the heap base are
    // thus the same address.
    lowSize_ = size_t{kStubBytes} + kStaticBytes + kStackBytes + kHeapBytes;
    void* p = mmap(nullptr, lowSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT | MAP_NORESERVE,
                   -1, 0);
    if (p == MAP_FAILED) return error = "no room below 4 GiB for the emulator's memory", false;
    // Set only after the MAP_FAILED check, because the destructor unmaps any non-null low_.
    low_ = static_cast<uint8_t*>(p);
    stubBase_ = Low32(low_);
    stubSize_ = kStubBytes;
    staticBase_ = stubBase_ + kStubBytes;
    staticSize_ = kStaticBytes;
    stackBase_ = staticBase_ + kStaticBytes;
    stackTop_ = stackBase_ + kStackBytes;
    heapBase_ = stackTop_;
    heapSize_ = kHeapBytes;
    std::memset(low_, kBreakpoint, kStubBytes);

    // The guest may execute the stub page but not write it, and may write the rest but not execute
    // it. The host still fills the stub page later through its own native mapping, so AddCode
    // needs no change of rights.
    if (!MapIdentity(stubBase_, kStubBytes, false, true, error) ||
        !MapIdentity(staticBase_, kStaticBytes + kStackBytes + kHeapBytes, true, false, error))
        return false;

    uc_hook hook;
    uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(OnStubPage), this, stubBase_,
                stubBase_ + kStubBytes - 1);
    // A begin above the end, here 1 and 0, makes a Unicorn hook apply to all addresses.
    uc_hook_add(uc_, &hook, UC_HOOK_MEM_UNMAPPED | UC_HOOK_MEM_PROT, reinterpret_cast<void*>(OnBadMemory), this, 1,
                0);
    uc_hook_add(uc_, &hook, UC_HOOK_INSN_INVALID, reinterpret_cast<void*>(OnInvalidInstruction), this, 1, 0);
    uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(OnInterrupt), this, 1, 0);

    uint64_t cr4 = 0;
    uc_reg_read(uc_, UC_X86_REG_CR4, &cr4);
    cr4 |= kCr4OsFxsr | kCr4OsXmmExcpt;
    uc_reg_write(uc_, UC_X86_REG_CR4, &cr4);

    // A Call ends when the guest returns here: a stub that is never served.
    sentinel_ = AddStub("(return to the emulator)", Convention::Cdecl, 0, nullptr);
    // Allocated before the helpers below, because their addresses are written into the helpers'
    // instructions.
    scratch_ = AllocStatic(8);
    returnSlot_ = AllocStatic(4);
    // fld dword/qword [scratch]; jmp [returnSlot]
    auto loader = [&](uint8_t opcode) {
        // Two opcode bytes, a 4-byte address, two opcode bytes, a 4-byte address: hence the
        // patches at offsets 2 and 8. The jump goes through a memory slot because the return
        // address differs from call to call while this code stays fixed.
        std::vector<uint8_t> code = {opcode, 0x05, 0, 0, 0, 0, 0xFF, 0x25, 0, 0, 0, 0};
        std::memcpy(&code[2], &scratch_, 4);
        std::memcpy(&code[8], &returnSlot_, 4);
        return AddCode(code);
    };
    loadFloat_ = loader(0xD9);
    loadDouble_ = loader(0xDD);
    // fstp qword [scratch]; jmp [sentinel slot]
    const uint32_t sentinelSlot = AllocStatic(4);
    // A slot of its own, as Finish overwrites returnSlot_ whenever a handler returns a float or
    // double.
    std::memcpy(At<void>(sentinelSlot), &sentinel_, 4);
    std::vector<uint8_t> store = {0xDD, 0x1D, 0, 0, 0, 0, 0xFF, 0x25, 0, 0, 0, 0};
    std::memcpy(&store[2], &scratch_, 4);
    std::memcpy(&store[8], &sentinelSlot, 4);
    // Call uses this as the return address when the caller wants st0. Its fstp also pops the
    // value, so the check for an empty x87 stack holds afterwards.
    storeResult_ = AddCode(store);
    // The FPU as Windows hands it to a new thread: initialised, its stack
    // empty, x87 at 53-bit precision, every SSE exception masked.
    const uint32_t fninit = AddCode({0xDB, 0xE3});
    // Runs the two bytes of fninit in the guest. The control word has to be set after it, since
    // fninit loads its own default of 0x037F.
    if (uc_emu_start(uc_, fninit, fninit + 2, 0, 0) != UC_ERR_OK || !SetFpuControlWord(kThreadStartControlWord) ||
        !SetMxcsr(kThreadStartMxcsr))
        return error = "cannot reset the guest's FPU", false;
    return SetupSegments(error);
}

// The guest's FS points at a TEB, as the C runtime expects of Windows.
bool Machine::SetupSegments(std::string& error) {
    teb_ = AllocStatic(kTebBytes);
    const uint32_t peb = AllocStatic(kPage);
    auto* teb = At<uint8_t>(teb_);
    // Writes go straight to native memory; the guest sees them at the same offsets from FS.
    auto put = [&](uint32_t offset, uint32_t value) { std::memcpy(teb + offset, &value, 4); };
    // The end mark of the chain of exception handlers: none is installed yet.
    put(kTebExceptionList, 0xFFFFFFFF);
    put(kTebStackBase, stackTop_);
    put(kTebStackLimit, stackBase_);
    put(kTebSelf, teb_);
    put(kTebProcessId, 1);
    put(kTebThreadId, 1);
    put(kTebPeb, peb);

    const uint32_t gdt = AllocStatic(kGdtEntries * 8);
    auto* entries = At<uint64_t>(gdt);
    constexpr uint8_t kCode = 0x9A, kData = 0x92;  // present, ring 0
    entries[1] = SegmentDescriptor(0, 0xFFFFF, kCode);
    entries[kGdtData] = SegmentDescriptor(0, 0xFFFFF, kData);
    // The base is the TEB itself, so guest code reading fs:[0x18] gets teb_, the TEB's flat
    // address.
    entries[kGdtFs] = SegmentDescriptor(teb_, 0, kData);
    uc_x86_mmr gdtr{};
    gdtr.base = gdt;
    // A GDT limit is the offset of the last valid byte: 4 entries of 8 bytes give 31.
    gdtr.limit = kGdtEntries * 8 - 1;
    // The stack segment must be a 32-bit one, or pushes wrap at 64 KiB.
    const uint32_t data = kGdtData << 3, fs = kGdtFs << 3;
    bool ok = uc_reg_write(uc_, UC_X86_REG_GDTR, &gdtr) == UC_ERR_OK;
    for (int reg : {UC_X86_REG_SS, UC_X86_REG_DS, UC_X86_REG_ES}) ok = ok && uc_reg_write(uc_, reg, &data) == UC_ERR_OK;
    ok = ok && uc_reg_write(uc_, UC_X86_REG_FS, &fs) == UC_ERR_OK;
    if (!ok) return error = "cannot set up the guest's segments", false;
    return true;
}

// --- memory -------------------------------------------------------------------

bool Machine::MapIdentity(uint32_t address, uint32_t size, bool writable, bool executable, std::string& error) {
    const uint32_t perms = UC_PROT_READ | (writable ? UC_PROT_WRITE : 0) | (executable ? UC_PROT_EXEC : 0);
    // The engine works on this memory in place instead of copying it, so it must stay mapped
    // natively for as long as the guest can reach it.
    const uc_err err = uc_mem_map_ptr(uc_, address, size, perms, At<void>(address));
    if (err != UC_ERR_OK)
        return error = "cannot show " + Hex(address) + " (" + std::to_string(size) +
                       " bytes) to the emulator: " + uc_strerror(err),
               false;
    return true;
}

bool Machine::Protect(uint32_t address, uint32_t size, bool writable, bool executable) {
    // Widens the range to whole pages. Address 0x1FFF with size 2 touches two pages: begin is
    // 0x1000, end 0x3000. A size of 0 is taken as 1 byte and so covers the page of the address.
    const uint32_t begin = address & ~(kPage - 1);
    const uint32_t end = (address + (size == 0 ? 1 : size) + kPage - 1) & ~(kPage - 1);
    const uint32_t perms = UC_PROT_READ | (writable ? UC_PROT_WRITE : 0) | (executable ? UC_PROT_EXEC : 0);
    return uc_mem_protect(uc_, begin, end - begin, perms) == UC_ERR_OK;
}

uint32_t Machine::AllocStatic(uint32_t bytes) {
    // Rounded in 64 bits: a size near 4 GiB must not wrap to a small one.
    const uint64_t size = (uint64_t{bytes} + 15) & ~uint64_t{15};
    // Returns 0 when the area is full. The area is handed out front to back and nothing is given
    // back; 20 bytes take 32.
    if (size > staticSize_ - staticUsed_) return 0;
    const uint32_t address = staticBase_ + staticUsed_;
    staticUsed_ += static_cast<uint32_t>(size);
    std::memset(At<void>(address), 0, size);
    return address;
}

uint32_t Machine::AddCode(const std::vector<uint8_t>& code) {
    const uint32_t size = (static_cast<uint32_t>(code.size()) + kStubSpacing - 1) & ~(kStubSpacing - 1);
    if (size > stubSize_ - stubUsed_) return 0;
    const uint32_t address = stubBase_ + stubUsed_;
    stubUsed_ += size;
    std::memcpy(At<void>(address), code.data(), code.size());
    // The new slots stay null, which makes RunNative leave these addresses alone so that the bytes
    // really execute.
    stubs_.resize(stubUsed_ / kStubSpacing, nullptr);
    return address;
}

uint32_t Machine::AddStub(const std::string& name, Convention convention, int stackArgs, Handler handler) {
    if (kStubSpacing > stubSize_ - stubUsed_) return 0;
    const uint32_t address = stubBase_ + stubUsed_;
    stubUsed_ += kStubSpacing;
    natives_.push_back(std::make_unique<Native>(Native{name, convention, stackArgs, std::move(handler), this}));
    // The slot keeps its 0xCC filling. The hook runs before that byte executes and Finish moves
    // EIP away, so a served stub does not reach the breakpoint.
    stubs_.resize(stubUsed_ / kStubSpacing, nullptr);
    stubs_.back() = natives_.back().get();
    return address;
}

void Machine::Intercept(uint32_t address, const std::string& name, Convention convention, int stackArgs,
                        Handler handler) {
    natives_.push_back(std::make_unique<Native>(Native{name, convention, stackArgs, std::move(handler), this}));
    uc_hook hook;
    // The hook covers a single address and leaves the guest's bytes as they are. Finish sends EIP
    // elsewhere once the handler is done, so the function's own body is skipped.
    uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(OnIntercept), natives_.back().get(), address,
                address);
}

// Blocks of 32 << k bytes, the header included; a freed block waits in its
// class for the next request of that class.
uint32_t Machine::HeapAlloc(uint32_t bytes) {
    // Bounds k as well: 64 MiB, the largest request let through, gives k = 22, so the shift below
    // cannot overflow.
    if (bytes > heapSize_ / 2) return 0;
    uint32_t k = 0;
    while ((kHeapMinBlock << k) - kHeapHeader < bytes) ++k;
    // For 8 bytes k is 0 and the block 32 bytes; 9 bytes need k = 1, a block of 64 with 40 usable.
    // The free lists are indexed by the same k.
    const uint32_t blockSize = kHeapMinBlock << k;
    uint32_t block = 0;
    if (!heapFree_[k].empty()) {
        block = heapFree_[k].back();
        heapFree_[k].pop_back();
    } else {
        if (blockSize > heapSize_ - heapUsed_) return 0;
        block = heapBase_ + heapUsed_;
        heapUsed_ += blockSize;
    }
    auto* header = At<uint32_t>(block);
    // Written again for a reused block, because HeapFree cleared the magic.
    header[0] = kHeapMagic;
    header[1] = k;
    header[2] = bytes;
    return block + kHeapHeader;
}

uint32_t Machine::HeapBlockSize(uint32_t address) const {
    // Rules out null, addresses outside the part handed out, and wrong alignment before the header
    // is read.
    if (address < heapBase_ + kHeapHeader || address >= heapBase_ + heapUsed_ ||
        address % kHeapAlignment != kHeapOffset)
        return 0;
    const auto* header = At<uint32_t>(address - kHeapHeader);
    // The guest can overwrite headers, so the class is checked too: it is used as a shift count
    // here and as an index into heapFree_ in HeapFree.
    if (header[0] != kHeapMagic || header[1] >= 32) return 0;
    return (kHeapMinBlock << header[1]) - kHeapHeader;
}

void Machine::HeapFree(uint32_t address) {
    if (HeapBlockSize(address) == 0) return;
    auto* header = At<uint32_t>(address - kHeapHeader);
    header[0] = 0;  // a second free of the block is ignored
    heapFree_[header[1]].push_back(address - kHeapHeader);
}

// --- thread environment -------------------------------------------------------

void Machine::SetTlsArray(uint32_t address) { std::memcpy(At<uint8_t>(teb_) + kTebTlsPointer, &address, 4); }

uint16_t Machine::FpuControlWord() const {
    uint64_t value = 0;  // the engine writes the low 16 bits
    uc_reg_read(uc_, UC_X86_REG_FPCW, &value);
    return static_cast<uint16_t>(value);
}

bool Machine::SetFpuControlWord(uint16_t value) {
    uint64_t wide = value;
    // Reads the register back, so a value the engine accepted but altered also counts as refused.
    return uc_reg_write(uc_, UC_X86_REG_FPCW, &wide) == UC_ERR_OK && FpuControlWord() == value;
}

uint32_t Machine::Mxcsr() const {
    uint64_t value = 0;
    uc_reg_read(uc_, UC_X86_REG_MXCSR, &value);
    return static_cast<uint32_t>(value);
}

bool Machine::SetMxcsr(uint32_t value) {
    uint64_t wide = value;
    return uc_reg_write(uc_, UC_X86_REG_MXCSR, &wide) == UC_ERR_OK && Mxcsr() == value;
}

uint32_t Machine::LastError() const {
    uint32_t value;
    std::memcpy(&value, At<uint8_t>(teb_) + kTebLastError, 4);
    return value;
}

void Machine::SetLastError(uint32_t value) { std::memcpy(At<uint8_t>(teb_) + kTebLastError, &value, 4); }

// --- calls ----------------------------------------------------------------------

bool Machine::Call(uint32_t address, const std::vector<uint32_t>& args, Convention convention, uint32_t* eax,
                   double* st0) {
    if (Failed()) return false;
    // Reached when a handler calls Call. Setting failure_ is enough to end the outer run: Finish
    // sees it after the handler returns and stops the engine.
    if (running_) {
        failure_ = "guest code called back into the emulator while it was running";
        return false;
    }
    // For thiscall the first argument travels in ECX and is left out of the stack and of the count
    // that the callee pops.
    const size_t first = convention == Convention::Thiscall && !args.empty() ? 1 : 0;
    if (first == 1) SetReg(uc_, UC_X86_REG_ECX, args[0]);
    const uint32_t stackArgs = static_cast<uint32_t>(args.size() - first);
    uint32_t esp = stackTop_ - 64;
    // Pushes from last to first, leaving the first stack argument just above the return address.
    for (size_t i = args.size(); i-- > first;) {
        esp -= 4;
        std::memcpy(At<void>(esp), &args[i], 4);
    }
    esp -= 4;
    const uint32_t returnTo = st0 != nullptr ? storeResult_ : sentinel_;
    std::memcpy(At<void>(esp), &returnTo, 4);
    SetReg(uc_, UC_X86_REG_ESP, esp);
    SetReg(uc_, UC_X86_REG_EBP, 0);
    fault_.clear();
    faultHasAddress_ = false;
    running_ = true;
    // Ends on reaching the sentinel, on a stop or fault, or at the timeout; the final 0 sets no
    // limit on instructions.
    const uc_err err = uc_emu_start(uc_, address, sentinel_, kCallTimeoutMicroseconds, 0);
    running_ = false;
    if (!failure_.empty()) return false;  // a native function stopped it

    const uint32_t eip = Reg(uc_, UC_X86_REG_EIP);
    std::string what = fault_;
    // A hook's text is more precise than the engine's error, so it wins. A timeout brings neither,
    // and shows as an EIP that is not the sentinel.
    if (what.empty() && err != UC_ERR_OK) what = uc_strerror(err);
    if (what.empty() && eip != sentinel_)
        what = "no return within " + std::to_string(kCallTimeoutMicroseconds / 1000000) + " s";
    if (what.empty()) {
        // The guest returned: check what it left behind.
        const uint32_t expected = esp + 4 + (convention == Convention::Cdecl ? 0 : 4 * stackArgs);
        uint64_t tags = 0;
        uc_reg_read(uc_, UC_X86_REG_FPTAG, &tags);
        // Catches a wrong convention or argument count. With two stack arguments, cdecl must come
        // back at esp + 4 and stdcall at esp + 12.
        if (Reg(uc_, UC_X86_REG_ESP) != expected) what = "stack pointer off after return";
        else if ((tags & 0xFFFF) != kX87AllEmpty) what = "x87 stack not empty after return";
        else {
            if (eax != nullptr) *eax = Reg(uc_, UC_X86_REG_EAX);
            if (st0 != nullptr) std::memcpy(st0, At<void>(scratch_), 8);
            return true;
        }
    }
    failure_ = "emulated fault: " + what + " at EIP " + Hex(eip);
    const std::string symbol = Symbol(eip);
    if (!symbol.empty()) failure_ += " (" + symbol + ")";
    if (faultHasAddress_) failure_ += ", address " + Hex(faultAddress_);
    failure_ += "; last host call: " + lastHostCall_;
    return false;
}

void Machine::NoteFault(const std::string& what, uint32_t address) {
    // The first finding is kept, as later ones tend to follow from it. Call clears fault_ before
    // each run.
    if (!fault_.empty()) return;
    fault_ = what;
    faultAddress_ = address;
    faultHasAddress_ = true;
}

void Machine::NoteStop(const std::string& what) {
    if (fault_.empty()) fault_ = what;
}

std::string Machine::Symbol(uint32_t address) const {
    if (address >= stubBase_ && address < stubBase_ + stubUsed_) {
        // Any address inside a slot maps to its stub, not just the first byte. A null slot holds
        // code from AddCode.
        const Native* native = stubs_[(address - stubBase_) / kStubSpacing];
        return native != nullptr ? native->name : "emulator code";
    }
    return symbolizer_ ? symbolizer_(address) : "";
}

void Machine::RunNative(const Native* native, uint32_t address) {
    if (native == nullptr) {
        // A stub page address: which stub, if any, serves it.
        const uint32_t index = (address - stubBase_) / kStubSpacing;
        // Lets helper code run: its first instruction finds a null slot, and its jump, at offset
        // 6, is not on a slot boundary.
        if ((address - stubBase_) % kStubSpacing != 0 || index >= stubs_.size() || stubs_[index] == nullptr) return;
        native = stubs_[index];
        if (!native->handler) return;  // the sentinel: uc_emu_start stops here
    }
    // After a failure no further handler runs, even if the guest reaches another stub before the
    // engine stops.
    if (!failure_.empty()) {
        uc_emu_stop(uc_);
        return;
    }
    const uint32_t esp = Reg(uc_, UC_X86_REG_ESP);
    // Every caller empties the x87 stack before a call; what is left there is
    // a float result nobody popped.
    uint64_t tags = 0;
    uc_reg_read(uc_, UC_X86_REG_FPTAG, &tags);
    if ((tags & 0xFFFF) != kX87AllEmpty) {
        NoteStop("x87 stack not empty on entry to " + native->name);
        failure_ = "emulated fault: " + fault_ + " at EIP " + Hex(address) + "; last host call: " + lastHostCall_;
        uc_emu_stop(uc_);
        return;
    }
    GuestCall call(*this, esp, Reg(uc_, UC_X86_REG_ECX));
    native->handler(call);
    // Takes the ESP from entry, so the handler's result is applied to the frame it was called
    // with.
    Finish(esp, call, *native);
}

void Machine::Finish(uint32_t esp, const GuestCall& call, const Native& native) {
    if (!call.failure_.empty()) {
        const uint32_t from = call.ReturnAddress();
        failure_ = call.failure_ + " (called from " + Hex(from);
        const std::string symbol = Symbol(from);
        failure_ += symbol.empty() ? ")" : " in " + symbol + ")";
        uc_emu_stop(uc_);
        return;
    }
    if (!failure_.empty()) {  // the handler ran guest code that failed
        uc_emu_stop(uc_);
        return;
    }
    // Updated only when a handler succeeds, so a fault message names the last host function that
    // completed.
    lastHostCall_ = native.name;
    // A continueAt_ of 0 means "not set". The return address is read from the guest stack now,
    // after the handler has run.
    const uint32_t returnTo = call.continueAt_ != 0 ? call.continueAt_ : call.ReturnAddress();
    const uint32_t popped = native.convention == Convention::Cdecl ? 0 : 4 * static_cast<uint32_t>(native.stackArgs);
    SetReg(uc_, UC_X86_REG_EAX, call.eax_);
    // Drops the return address and, unless cdecl, the arguments: a stdcall with 3 goes to esp +
    // 16. For thiscall, stackArgs leaves out the one in ECX, unlike the args given to Call.
    SetReg(uc_, UC_X86_REG_ESP, esp + 4 + popped);
    if (call.x87_ == GuestCall::X87::None) {
        SetReg(uc_, UC_X86_REG_EIP, returnTo);
        return;
    }
    // The result goes onto the x87 stack by a guest fld, which keeps the
    // FPU's own bookkeeping of its stack.
    if (call.x87_ == GuestCall::X87::Float) {
        const float value = static_cast<float>(call.x87Value_);
        std::memcpy(At<void>(scratch_), &value, 4);
    } else {
        std::memcpy(At<void>(scratch_), &call.x87Value_, 8);
    }
    std::memcpy(At<void>(returnSlot_), &returnTo, 4);
    // The helper loads the scratch value and jumps through returnSlot_. It changes neither EAX nor
    // ESP, so both could be set to their final values above.
    SetReg(uc_, UC_X86_REG_EIP, call.x87_ == GuestCall::X87::Float ? loadFloat_ : loadDouble_);
}

}  // namespace gamehost
