// msvcrt's support of C++ in the Microsoft ABI: throwing and catching an
// exception (_CxxThrowException, with the tables __CxxFrameHandler3 reads) and
// dynamic_cast (__RTDynamicCast).
//
// A throw is dispatched as Windows and msvcrt do it, for the frames our DLLs
// and mods build: each function with a try or with objects to destroy links a
// registration node into the thread's chain at FS:[0] (next, handler, state;
// the stack pointer to go back to just before it), its handler hands the
// function's tables to __CxxFrameHandler3. We walk that chain here, find the
// first catch whose type the thrown object has, and leave a plan for guest
// code to carry out: the destructors of every frame left, the copy of the
// object into the catch's variable, the catch block, the object's destructor,
// and the jump to where the catch block says execution goes on. Not
// emulated: rethrowing (`throw;`), throw lists on functions, classes with
// virtual bases, and a throw out of a destructor during the unwinding; after
// a throw from inside a catch block, the first exception's object is not
// destroyed.
#include <cstring>

#include "hostsim/gamehost/windows_api_internal.h"

namespace gamehost {

using namespace windows;

namespace {

// Guest words, wherever they lie (an instruction's operand need not be aligned).
uint32_t Word(uint32_t address) {
    uint32_t value;
    std::memcpy(&value, P<void>(address), 4);
    return value;
}
int32_t Signed(uint32_t address) { return static_cast<int32_t>(Word(address)); }

constexpr uint32_t kChainEnd = 0xFFFFFFFF;
constexpr uint32_t kFuncInfoMagicFirst = 0x19930520, kFuncInfoMagicLast = 0x19930522;
// HandlerType's adjectives and CatchableType's properties that matter here.
constexpr uint32_t kCatchByReference = 0x8, kSimpleType = 0x1;
constexpr int kPlanSteps = 256;

// One step of the plan: call `target` with EBP = `frame`, ECX = `self` and
// `argument` pushed; its EAX is kept in `result`. The step of kind 0 ends
// the plan: EBP = `frame`, ESP = `self`, and a jump to the address stored at
// `target` (the catch block's result).
struct Step {
    uint32_t kind, target, frame, self, argument, result;
};
static_assert(sizeof(Step) == 24);

// The guest code that carries a plan out. Catch blocks and cleanups, like
// the code they were cut from, keep no register but EBP and ESP for their
// caller: the step and the stack pointer wait in memory (`cursor`, `stack`)
// across each call. The last step gives the catch block's continuation, EBP
// and ESP; `cursor` is 0 again once it jumps there.
std::vector<uint8_t> DispatchCode(uint32_t cursor, uint32_t stack) {
    std::vector<uint8_t> code;
    const auto bytes = [&code](std::initializer_list<uint8_t> b) { code.insert(code.end(), b); };
    const auto address = [&code](uint32_t a) {
        for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>(a >> (8 * i)));
    };
    bytes({0xA3}), address(cursor);              // mov [cursor], eax   ; the plan
    bytes({0x8B, 0x35}), address(cursor);        // next: mov esi, [cursor]
    bytes({0x8B, 0x06});                         // mov eax, [esi]      ; kind
    bytes({0x85, 0xC0});                         // test eax, eax
    bytes({0x74, 0x2E});                         // jz done
    bytes({0x89, 0x25}), address(stack);         // mov [stack], esp
    bytes({0x8B, 0x5E, 0x04});                   // mov ebx, [esi+4]    ; target
    bytes({0x8B, 0x4E, 0x0C});                   // mov ecx, [esi+12]   ; self
    bytes({0xFF, 0x76, 0x10});                   // push dword [esi+16] ; argument
    bytes({0x8B, 0x6E, 0x08});                   // mov ebp, [esi+8]    ; frame
    bytes({0xFF, 0xD3});                         // call ebx
    bytes({0x8B, 0x25}), address(stack);         // mov esp, [stack]
    bytes({0x8B, 0x35}), address(cursor);        // mov esi, [cursor]
    bytes({0x89, 0x46, 0x14});                   // mov [esi+20], eax   ; result
    bytes({0x83, 0xC6, 0x18});                   // add esi, 24
    bytes({0x89, 0x35}), address(cursor);        // mov [cursor], esi
    bytes({0xEB, 0xC6});                         // jmp next
    bytes({0x8B, 0x46, 0x04});                   // done: mov eax, [esi+4]
    bytes({0x8B, 0x00});                         // mov eax, [eax]      ; the continuation
    bytes({0xC7, 0x05}), address(cursor), address(0);  // mov dword [cursor], 0 ; no dispatch under way
    bytes({0x8B, 0x6E, 0x08});                   // mov ebp, [esi+8]
    bytes({0x8B, 0x66, 0x0C});                   // mov esp, [esi+12]
    bytes({0xFF, 0xE0});                         // jmp eax
    return code;
}

// A decorated type name, from a type descriptor (vftable, spare, name).
const char* TypeName(uint32_t descriptor) { return Str(descriptor + 8); }

// The catchable type of the thrown object that a handler of type `caught`
// takes (0 for none); catch (...) takes the first.
uint32_t MatchingType(uint32_t throwInfo, uint32_t caught) {
    const uint32_t types = Word(throwInfo + 12);
    const uint32_t count = Word(types);
    if (count == 0) return 0;
    if (caught == 0 || *TypeName(caught) == 0) return Word(types + 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t type = Word(types + 4 + 4 * i);
        if (std::strcmp(TypeName(Word(type + 4)), TypeName(caught)) == 0) return type;
    }
    return 0;
}

struct Planner {
    Step* steps;
    int used = 0;
    bool full = false;

    void Add(uint32_t target, uint32_t frame, uint32_t self, uint32_t argument) {
        if (used == kPlanSteps - 1) {
            full = true;
            return;
        }
        steps[used++] = Step{1, target, frame, self, argument, 0};
    }
    // The destructors a function's frame runs from `state` down to `target`.
    bool Unwind(uint32_t node, uint32_t funcInfo, int32_t state, int32_t target) {
        const int32_t maxState = Signed(funcInfo + 4);
        const uint32_t map = Word(funcInfo + 8);
        while (state != target) {
            if (state < -1 || state >= maxState) return false;
            if (state == -1) return target == -1;
            const uint32_t entry = map + 8 * static_cast<uint32_t>(state);
            if (Word(entry + 4) != 0) Add(Word(entry + 4), node + 12, 0, 0);
            state = Signed(entry);
        }
        return true;
    }
};

}  // namespace

void WindowsApi::State::AddCrtCxx() {
    const uint32_t plan = machine.AllocStatic(sizeof(Step) * kPlanSteps);
    const uint32_t cursor = machine.AllocStatic(8);
    const uint32_t dispatch = machine.AddCode(DispatchCode(cursor, cursor + 4));

    Def("msvcrt.dll", "_CxxThrowException", Convention::Stdcall, 2, [this, dispatch, plan, cursor](GuestCall& c) {
        const uint32_t object = c.Arg(0), throwInfo = c.Arg(1);
        if (throwInfo == 0) return c.Fail("the guest rethrew an exception (throw;), which is not emulated");
        const uint32_t thrownTypes = Word(throwInfo + 12);
        const std::string thrown = Word(thrownTypes) != 0 ? TypeName(Word(Word(thrownTypes + 4) + 4)) : "?";
        // A throw from inside a catch block (or a destructor it runs): the
        // catch block wrote its own stack pointer into its frame's node, and
        // the frame's own is the one the dispatch under way kept.
        uint32_t keptFrame = 0, keptStack = 0;
        if (Word(cursor) != 0) {
            for (uint32_t step = Word(cursor); step < plan + sizeof(Step) * kPlanSteps; step += sizeof(Step))
                if (Word(step) == 0) {
                    keptFrame = Word(step + 8), keptStack = Word(step + 12);
                    break;
                }
        }
        Planner planner{P<Step>(plan)};
        // The frames from the innermost out, until one catches.
        for (uint32_t node = Word(machine.Teb()); node != kChainEnd && node != 0; node = Word(node)) {
            const uint32_t handler = Word(node + 4);
            const uint32_t funcInfo = *P<uint8_t>(handler) == 0xB8 ? Word(handler + 1) : 0;
            const uint32_t magic = funcInfo != 0 ? Word(funcInfo) : 0;
            if (magic < kFuncInfoMagicFirst || magic > kFuncInfoMagicLast)
                return c.Fail("C++ exception of type " + thrown + " met a frame that is not C++'s");
            const int32_t state = Signed(node + 8);
            const uint32_t tryCount = Word(funcInfo + 12), tryMap = Word(funcInfo + 16);
            for (uint32_t t = 0; t < tryCount; ++t) {
                const uint32_t tryBlock = tryMap + 20 * t;
                if (state < Signed(tryBlock) || state > Signed(tryBlock + 4)) continue;
                for (uint32_t h = 0; h < Word(tryBlock + 12); ++h) {
                    const uint32_t handlerType = Word(tryBlock + 16) + 16 * h;
                    const uint32_t type = MatchingType(throwInfo, Word(handlerType + 4));
                    if (type == 0) continue;
                    // Caught here: this frame's objects of the try block go,
                    // the catch's variable gets the object, the catch runs.
                    if (!planner.Unwind(node, funcInfo, state, Signed(tryBlock)))
                        return c.Fail("C++ exception of type " + thrown + ": a frame's state is out of its table");
                    const uint32_t frame = node + 12;
                    const uint32_t caughtAt = Word(handlerType + 8);
                    const uint32_t adjusted = object + Word(type + 8);
                    if (Word(handlerType + 4) != 0 && caughtAt != 0) {
                        const uint32_t variable = frame + caughtAt;
                        if (Word(handlerType) & kCatchByReference) {
                            Put32(variable, adjusted);
                        } else if ((Word(type) & kSimpleType) != 0 || Word(type + 24) == 0) {
                            std::memcpy(P<void>(variable), P<void>(adjusted), Word(type + 20));
                        } else {
                            planner.Add(Word(type + 24), frame, variable, adjusted);
                        }
                    }
                    Put32(node + 8, Word(tryBlock + 4) + 1);
                    planner.Add(Word(handlerType + 12), frame, 0, 0);
                    const int catchStep = planner.used - 1;
                    if (Word(throwInfo + 4) != 0) planner.Add(Word(throwInfo + 4), frame, object, 0);
                    if (planner.full) return c.Fail("C++ exception of type " + thrown + ": too much to unwind");
                    const uint32_t stack = frame == keptFrame ? keptStack : Word(node - 4);
                    planner.steps[planner.used] =
                        Step{0, plan + static_cast<uint32_t>(sizeof(Step) * catchStep + 20), frame, stack, 0, 0};
                    Put32(machine.Teb(), node);
                    c.Return(plan);
                    c.ContinueAt(dispatch);
                    return;
                }
            }
            // Not caught here: the frame is left, its objects destroyed.
            if (!planner.Unwind(node, funcInfo, state, -1))
                return c.Fail("C++ exception of type " + thrown + ": a frame's state is out of its table");
        }
        c.Fail("the guest threw a C++ exception of type " + thrown + " that nothing catches");
    });
    // Only a dispatch calls the frame handler, and ours reads the tables itself.
    Crt("__CxxFrameHandler3", 0, [](GuestCall& c) { c.Fail("__CxxFrameHandler3 called outside a dispatch"); });

    // dynamic_cast: the object's complete-object locator (the word before its
    // vftable) leads to its class's list of bases, each with its type
    // descriptor and its place in the object. Types are compared by decorated
    // name, as each module has its own descriptors.
    Crt("__RTDynamicCast", 5, [](GuestCall& c) {
        const uint32_t object = c.Arg(0), target = c.Arg(3);
        const bool reference = c.Arg(4) != 0;
        if (object == 0) return c.Return(0);
        const uint32_t locator = Word(Word(object) - 4);
        const uint32_t complete = object - Word(locator + 4);
        const uint32_t hierarchy = Word(locator + 16);
        const char* wanted = TypeName(target);
        if ((Word(hierarchy + 4) & 3) != 0)
            return c.Fail(std::string("dynamic_cast to ") + wanted + " through multiple or virtual inheritance");
        const uint32_t bases = Word(hierarchy + 12);
        for (uint32_t i = 0; i < Word(hierarchy + 8); ++i) {
            const uint32_t base = Word(bases + 4 * i);
            if (std::strcmp(TypeName(Word(base)), wanted) == 0 && Signed(base + 12) == -1)
                return c.Return(complete + Word(base + 8));
        }
        if (reference) return c.Fail(std::string("dynamic_cast to ") + wanted + " failed (std::bad_cast)");
        c.Return(0);
    });
}

}  // namespace gamehost
