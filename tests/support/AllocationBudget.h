// A test program that links AllocationBudget.cpp gets every operator new
// through it (the standard containers, every new, the pair lists' pairs).
// While a budget stands, an allocation that would take what is held past
// the budget fails, as it would in a process short of memory, and memory
// given back makes room again. What malloc and the system's own heaps hold
// (the text type's buffers, windows) is not counted.
//
// A budget that refuses one allocation by its number numbers the calloc and
// realloc calls of this program too (the text type's buffers, the lists'
// indexes) among the operator new requests, so that a text that cannot be
// had can be refused like any other allocation; one that leaves no room
// refuses them all.
#pragma once

#include <cstddef>
#include <cstdint>

class AllocationBudget {
public:
    // Room for moreBytes beyond what is held now.
    explicit AllocationBudget(size_t moreBytes);
    // Room for every allocation but one: the one of this number (1 for the
    // first) among those asked for while the budget stands whose size lies
    // between fromBytes and toBytes; a shortage that strikes there and
    // nowhere else.
    struct OnlyRequest {
        size_t number;
        size_t fromBytes = 0;
        size_t toBytes = SIZE_MAX;
    };
    explicit AllocationBudget(OnlyRequest refused);
    // Room for nothing: every operator new, calloc and realloc fails, as
    // in a process whose memory has run out.
    struct NoneLeft {};
    explicit AllocationBudget(NoneLeft);
    ~AllocationBudget();
    AllocationBudget(const AllocationBudget&) = delete;
    AllocationBudget& operator=(const AllocationBudget&) = delete;

    // While the budget stands: the allocations asked for, those refused,
    // and the most bytes held beyond the start.
    static size_t Requests();
    static size_t Refused();
    static size_t MostHeld();

    // Whether the text type's allocations take part in a budget that
    // refuses by number or leaves no room (this program's import table
    // could be changed).
    static bool NumbersTexts();
};
