#include "AllocationBudget.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Each block carries its size in front, kept to the strictest alignment.
constexpr size_t kHeader = alignof(std::max_align_t);

std::atomic<size_t> held{0};
std::atomic<bool> armed{false};
std::atomic<size_t> limit{0};
std::atomic<size_t> refuseOnly{0};  // 0: the limit decides
std::atomic<size_t> start{0};
std::atomic<size_t> requests{0};
std::atomic<size_t> refused{0};
std::atomic<size_t> mostHeld{0};

void* Take(size_t size) noexcept
{
    const bool counting = armed.load();
    const size_t number = counting ? ++requests : 0;
    const size_t now = held.fetch_add(size) + size;
    const size_t only = refuseOnly.load();
    if (counting && (only != 0 ? number == only : now > limit.load())) {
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

}  // namespace

AllocationBudget::AllocationBudget(size_t moreBytes)
{
    requests = 0;
    refused = 0;
    mostHeld = 0;
    start = held.load();
    limit = held.load() + moreBytes;
    refuseOnly = 0;
    armed = true;
}

AllocationBudget::AllocationBudget(OnlyRequest refused) : AllocationBudget(0)
{
    refuseOnly = refused.number;
}

AllocationBudget::~AllocationBudget()
{
    armed = false;
    refuseOnly = 0;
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
