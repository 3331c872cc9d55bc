#include "AllocationBudget.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "KernelImports.h"

namespace {

// Each block carries its size in front, kept to the strictest alignment.
constexpr size_t kHeader = alignof(std::max_align_t);

std::atomic<size_t> held{0};
std::atomic<bool> armed{false};
std::atomic<size_t> limit{0};
std::atomic<bool> refuseAll{false};
std::atomic<size_t> refuseOnly{0};  // 0: the limit decides
std::atomic<size_t> refuseFrom{0};
std::atomic<size_t> refuseTo{SIZE_MAX};
std::atomic<size_t> sizedRequests{0};  // those whose size lies in the range
std::atomic<size_t> start{0};
std::atomic<size_t> requests{0};
std::atomic<size_t> refused{0};
std::atomic<size_t> mostHeld{0};

// The C library's own functions, once the import table leads to ours.
using CallocFunction = void*(__cdecl*)(size_t, size_t);
using ReallocFunction = void*(__cdecl*)(void*, size_t);
std::atomic<CallocFunction> crtCalloc{nullptr};
std::atomic<ReallocFunction> crtRealloc{nullptr};

// Whether the request of this size is the one that the budget refuses by
// its number.
bool RefusedByNumber(size_t size)
{
    const size_t only = refuseOnly.load();
    if (only == 0 || size < refuseFrom.load() || size > refuseTo.load())
        return false;
    return ++sizedRequests == only;
}

// A request of the text type (the C library's calloc and realloc, which the
// program's own code calls, and the run-time libraries for a thread's record
// of exceptions at its first throw; their other helpers take malloc and may
// not check it): numbered and refused only while a budget refuses by number
// or leaves no room (the byte limit leaves it alone, as before).
bool RefusedText(size_t size)
{
    if (!armed.load() || (refuseOnly.load() == 0 && !refuseAll.load()))
        return false;
    ++requests;
    if (!refuseAll.load() && !RefusedByNumber(size))
        return false;
    ++refused;
    return true;
}

void* __cdecl BudgetCalloc(size_t count, size_t size)
{
    return RefusedText(count * size) ? nullptr : crtCalloc.load()(count, size);
}

void* __cdecl BudgetRealloc(void* block, size_t size)
{
    return size != 0 && RefusedText(size) ? nullptr : crtRealloc.load()(block, size);
}

// Leads this program's calls of the two to the functions above; true when
// both were found.
bool NumberTextAllocations()
{
    int found = 0;
    EachImport("msvcrt.dll", [&found](const char* name, void** slot) {
        if (std::strcmp(name, "calloc") == 0 && *slot != reinterpret_cast<void*>(&BudgetCalloc)) {
            crtCalloc = reinterpret_cast<CallocFunction>(*slot);
            StoreKernelImport(slot, reinterpret_cast<void*>(&BudgetCalloc));
            ++found;
        } else if (std::strcmp(name, "realloc") == 0 && *slot != reinterpret_cast<void*>(&BudgetRealloc)) {
            crtRealloc = reinterpret_cast<ReallocFunction>(*slot);
            StoreKernelImport(slot, reinterpret_cast<void*>(&BudgetRealloc));
            ++found;
        }
    });
    return found == 2;
}

// Done once, when the first budget is made.
bool TextsNumbered()
{
    static const bool numbered = NumberTextAllocations();
    return numbered;
}

void* Take(size_t size) noexcept
{
    const bool counting = armed.load();
    if (counting)
        ++requests;
    const size_t now = held.fetch_add(size) + size;
    if (counting &&
        (refuseAll.load() || (refuseOnly.load() != 0 ? RefusedByNumber(size) : now > limit.load()))) {
        held.fetch_sub(size);
        ++refused;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) {
        held.fetch_sub(size);
        return nullptr;
    }
    if (counting) {
        size_t most = mostHeld.load();
        const size_t beyond = now > start.load() ? now - start.load() : 0;
        while (beyond > most && !mostHeld.compare_exchange_weak(most, beyond)) {
        }
    }
    *reinterpret_cast<size_t*>(block) = size;
    return block + kHeader;
}

void Give(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    held.fetch_sub(*reinterpret_cast<size_t*>(block));
    std::free(block);
}

void* TakeOrThrow(size_t size)
{
    void* block = Take(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void Arm(size_t moreBytes, const AllocationBudget::OnlyRequest& refusedOne, bool noneLeft = false)
{
    TextsNumbered();
    requests = 0;
    refused = 0;
    sizedRequests = 0;
    mostHeld = 0;
    start = held.load();
    limit = held.load() + moreBytes;
    refuseFrom = refusedOne.fromBytes;
    refuseTo = refusedOne.toBytes;
    refuseOnly = refusedOne.number;
    refuseAll = noneLeft;
    armed = true;
}

}  // namespace

AllocationBudget::AllocationBudget(size_t moreBytes)
{
    Arm(moreBytes, OnlyRequest{0});
}

AllocationBudget::AllocationBudget(OnlyRequest refused)
{
    Arm(0, refused);
}

AllocationBudget::AllocationBudget(NoneLeft)
{
    Arm(0, OnlyRequest{0}, true);
}

AllocationBudget::~AllocationBudget()
{
    armed = false;
    refuseOnly = 0;
    refuseAll = false;
}

size_t AllocationBudget::Requests()
{
    return requests.load();
}

size_t AllocationBudget::Refused()
{
    return refused.load();
}

size_t AllocationBudget::MostHeld()
{
    return mostHeld.load();
}

bool AllocationBudget::NumbersTexts()
{
    return TextsNumbered();
}

void* operator new(size_t size)
{
    return TakeOrThrow(size);
}

void* operator new[](size_t size)
{
    return TakeOrThrow(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return Take(size == 0 ? 1 : size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Take(size == 0 ? 1 : size);
}

void operator delete(void* pointer) noexcept
{
    Give(pointer);
}

void operator delete[](void* pointer) noexcept
{
    Give(pointer);
}

void operator delete(void* pointer, size_t) noexcept
{
    Give(pointer);
}

void operator delete[](void* pointer, size_t) noexcept
{
    Give(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    Give(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    Give(pointer);
}
