#include "LinkedList.h"

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

const wchar_t* ItemText(const VLinkedListStringItem* item)
{
    return item->Buffer();
}

bool IsEmptyText(const wchar_t* text)
{
    return text == nullptr || text[0] == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// VLinkedListManager

VLinkedListManager::VLinkedListManager()
{
    Reset();
}

VLinkedListManager::~VLinkedListManager()
{
    // Virtual dispatch stops here during destruction, so this is always the
    // manager's own DeleteAll.
    DeleteAll();
}

void VLinkedListManager::AddNode(VLinkedListItem* node, bool atHead)
{
    if (node == nullptr)
        return;
    node->next = nullptr;
    if (head == nullptr) {
        head = tail = node;
    } else if (atHead) {
        node->next = head;
        head = node;
    } else {
        tail->next = node;
        tail = node;
    }
    ++count;
}

bool VLinkedListManager::RemoveNode(VLinkedListItem* node, bool destroy)
{
    if (node == nullptr)
        return false;
    VLinkedListItem* previous = nullptr;
    const bool found = Unlink(node, previous);
    LetGo(node, destroy);
    return found;
}

bool VLinkedListManager::Unlink(VLinkedListItem* node, VLinkedListItem*& previous)
{
    previous = nullptr;
    for (VLinkedListItem* current = head; current != nullptr; current = current->next) {
        if (current == node) {
            if (previous == nullptr)
                head = node->next;
            else
                previous->next = node->next;
            if (tail == node)
                tail = previous;
            --count;
            return true;
        }
        previous = current;
    }
    previous = nullptr;
    return false;
}

void VLinkedListManager::LetGo(VLinkedListItem* node, bool destroy)
{
    // The caller hands over a node of this list; with destroy the list ends
    // its life either way.
    if (destroy)
        delete node;
    else
        node->next = nullptr;
}

void VLinkedListManager::Reset()
{
    head = nullptr;
    tail = nullptr;
    count = 0;
}

void VLinkedListManager::DeleteAll()
{
    VLinkedListItem* current = head;
    while (current != nullptr) {
        VLinkedListItem* following = current->next;
        delete current;
        current = following;
    }
    Reset();
}

// ---------------------------------------------------------------------------
// VLinkedListStringItem

VLinkedListStringItem::VLinkedListStringItem(const wchar_t* text) : VString(text) {}

// ---------------------------------------------------------------------------
// VSortedStringLinkedList

int VSortedStringLinkedList::CompareText(const wchar_t* a, const wchar_t* b, bool caseSensitive)
{
    if (a == nullptr)
        a = L"";
    if (b == nullptr)
        b = L"";
    if (caseSensitive) {
        for (;; ++a, ++b) {
            unsigned ua = static_cast<uint16_t>(*a);
            unsigned ub = static_cast<uint16_t>(*b);
            if (ua != ub)
                return ua < ub ? -1 : 1;
            if (ua == 0)
                return 0;
        }
    }
    for (;; ++a, ++b) {
        unsigned ua = FoldedUnit(*a);
        unsigned ub = FoldedUnit(*b);
        if (ua != ub)
            return ua < ub ? -1 : 1;
        if (ua == 0)
            return 0;
    }
}

// ---------------------------------------------------------------------------
// The index of a sorted string list

namespace {

// Lists shorter than this are walked: an index would cost more than it saves
// (the pairs of one shortcut file, a history list).
constexpr int32_t kIndexFromCount = 32;

const wchar_t* TextOf(const VLinkedListItem* node)
{
    return ItemText(static_cast<const VLinkedListStringItem*>(node));
}

bool SameText(const VLinkedListItem* node, const wchar_t* text, bool caseSensitive)
{
    const wchar_t* own = TextOf(node);
    return !IsEmptyText(own) && VSortedStringLinkedList::CompareText(own, text, caseSensitive) == 0;
}

unsigned UnitInOrder(wchar_t unit, bool caseSensitive)
{
    return caseSensitive ? static_cast<uint16_t>(unit) : VSortedStringLinkedList::FoldedUnit(unit);
}

// The first item of each text in list order, in a table of open addressing
// at most half full: finding a text costs its hash and a look or two,
// however many items there are.
class FirstItems {
public:
    explicit FirstItems(bool caseSensitive)
        : caseSensitive_(caseSensitive),
          seed_(Mixed(reinterpret_cast<uintptr_t>(this) ^
                      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())))
    {
    }

    bool CaseSensitive() const { return caseSensitive_; }

    VLinkedListItem* Find(const wchar_t* text) const
    {
        if (slots_.empty())
            return nullptr;
        const size_t at = SlotOf(text, Hash(text));
        return slots_[at].item;
    }

    // The item now stands in front of every other item with its text.
    void Set(VLinkedListItem* node) { Put(node, true); }
    // The item is the first of its text only when no item had it before.
    void AddIfNew(VLinkedListItem* node) { Put(node, false); }

    // The first item of node's text is `next` now; null: none is left.
    void Replace(const VLinkedListItem* node, VLinkedListItem* next)
    {
        if (slots_.empty())
            return;
        const size_t at = SlotOf(TextOf(node), Hash(TextOf(node)));
        if (slots_[at].item != node)
            return;
        if (next != nullptr)
            slots_[at].item = next;
        else
            EraseAt(at);
    }

private:
    struct Slot {
        uint64_t hash;
        VLinkedListItem* item;  // null: a free slot
    };

    static uint64_t Mixed(uint64_t value)
    {
        value ^= value >> 33;
        value *= 0xff51afd7ed558ccdULL;
        value ^= value >> 33;
        value *= 0xc4ceb9fe1a85ec53ULL;
        return value ^ (value >> 33);
    }

    // Seeded per table, so that no file can be made whose keys all meet.
    uint64_t Hash(const wchar_t* text) const
    {
        uint64_t hash = seed_;
        for (; *text != 0; ++text)
            hash = (hash ^ UnitInOrder(*text, caseSensitive_)) * 0x100000001b3ULL;
        return Mixed(hash);
    }

    size_t Mask() const { return slots_.size() - 1; }

    // The slot holding the text, or the free slot where it would go.
    size_t SlotOf(const wchar_t* text, uint64_t hash) const
    {
        size_t at = static_cast<size_t>(hash) & Mask();
        while (slots_[at].item != nullptr &&
               !(slots_[at].hash == hash && SameText(slots_[at].item, text, caseSensitive_)))
            at = (at + 1) & Mask();
        return at;
    }

    void Put(VLinkedListItem* node, bool replace)
    {
        if ((used_ + 1) * 2 > slots_.size())
            Grow();
        const wchar_t* text = TextOf(node);
        const uint64_t hash = Hash(text);
        const size_t at = SlotOf(text, hash);
        if (slots_[at].item == nullptr) {
            slots_[at] = Slot{hash, node};
            ++used_;
        } else if (replace) {
            slots_[at].item = node;
        }
    }

    void Grow()
    {
        std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2, Slot{0, nullptr});
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.item == nullptr)
                continue;
            size_t at = static_cast<size_t>(slot.hash) & Mask();
            while (slots_[at].item != nullptr)
                at = (at + 1) & Mask();
            slots_[at] = slot;
        }
    }

    // Frees the slot, moving back the entries behind it that would no
    // longer be found past the gap.
    void EraseAt(size_t gap)
    {
        size_t at = gap;
        for (;;) {
            at = (at + 1) & Mask();
            if (slots_[at].item == nullptr)
                break;
            const size_t home = static_cast<size_t>(slots_[at].hash) & Mask();
            const bool homeInGap = gap <= at ? (home > gap && home <= at) : (home > gap || home <= at);
            if (homeInGap)
                continue;
            slots_[gap] = slots_[at];
            gap = at;
        }
        slots_[gap] = Slot{0, nullptr};
        --used_;
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
    bool caseSensitive_;
    uint64_t seed_;
};

// A text as the ordered runs hold it: its first units packed into a number
// that orders as the texts do (a text shorter than four units ends in
// zeros), so that most comparisons never read the texts themselves.
struct RunKey {
    uint64_t prefix;
    const wchar_t* text;
};

RunKey KeyOf(const wchar_t* text, bool caseSensitive)
{
    uint64_t prefix = 0;
    int i = 0;
    for (; i < 4 && text[i] != 0; ++i)
        prefix = (prefix << 16) | UnitInOrder(text[i], caseSensitive);
    for (; i < 4; ++i)
        prefix <<= 16;
    return RunKey{prefix, text};
}

// The list's comparison; reversed for a descending list, so that "less"
// always means "stands further to the front".
struct RunOrder {
    bool caseSensitive = false;
    bool reversed = false;
    bool operator()(const RunKey& a, const RunKey& b) const
    {
        int order;
        if (a.prefix != b.prefix)
            order = a.prefix < b.prefix ? -1 : 1;
        else
            order = VSortedStringLinkedList::CompareText(a.text, b.text, caseSensitive);
        return reversed ? order > 0 : order < 0;
    }
};

// The runs' map nodes come from blocks of many: a heap allocation costs about
// a microsecond under Wine, and a large settings file makes a run per line.
// Freed nodes are used again; the blocks go with the index.
class NodePool {
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool()
    {
        for (void* block : blocks)
            ::operator delete(block);
    }

    // Null when the pool serves another size (the caller then uses the heap).
    void* Take(size_t size)
    {
        if (slotSize == 0)
            slotSize = RoundedSlot(size);
        if (RoundedSlot(size) != slotSize)
            return nullptr;
        if (freeSlots != nullptr) {
            void* slot = freeSlots;
            freeSlots = *static_cast<void**>(slot);
            return slot;
        }
        if (next == end) {
            blocks.reserve(blocks.size() + 1);
            char* block = static_cast<char*>(::operator new(kSlotsPerBlock * slotSize));
            blocks.push_back(block);
            next = block;
            end = block + kSlotsPerBlock * slotSize;
        }
        void* slot = next;
        next += slotSize;
        return slot;
    }
    bool Owns(size_t size) const { return slotSize != 0 && RoundedSlot(size) == slotSize; }
    void Give(void* slot)
    {
        *static_cast<void**>(slot) = freeSlots;
        freeSlots = slot;
    }

private:
    static constexpr size_t kSlotsPerBlock = 1024;
    static size_t RoundedSlot(size_t size)
    {
        const size_t align = alignof(std::max_align_t);
        const size_t at_least = size < sizeof(void*) ? sizeof(void*) : size;
        return (at_least + align - 1) / align * align;
    }

    std::vector<void*> blocks;
    void* freeSlots = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    size_t slotSize = 0;
};

template <typename T>
struct PoolAllocator {
    using value_type = T;

    explicit PoolAllocator(NodePool& nodePool) : pool(&nodePool) {}
    template <typename U>
    PoolAllocator(const PoolAllocator<U>& other) : pool(other.pool)
    {
    }

    T* allocate(size_t n)
    {
        void* slot = n == 1 ? pool->Take(sizeof(T)) : nullptr;
        return static_cast<T*>(slot != nullptr ? slot : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n)
    {
        if (n == 1 && pool->Owns(sizeof(T)))
            pool->Give(p);
        else
            ::operator delete(p);
    }
    template <typename U>
    bool operator==(const PoolAllocator<U>& other) const
    {
        return pool == other.pool;
    }
    template <typename U>
    bool operator!=(const PoolAllocator<U>& other) const
    {
        return pool != other.pool;
    }

    NodePool* pool;
};

// Gives the run the key of another item of it, without moving it (keys
// point into the items' own texts).
template <typename Map>
typename Map::iterator Rekey(Map& map, typename Map::iterator at, const RunKey& key)
{
    if (at->first.text == key.text)
        return at;
    const auto hint = std::next(at);
    auto handle = map.extract(at);
    handle.key() = key;
    return map.insert(hint, std::move(handle));
}

}  // namespace

struct VSortedStringLinkedList::Index {
    enum class RunState { Unknown, Ordered, Unordered };

    explicit Index(bool caseSensitive) : first(caseSensitive), runs(RunOrder{}, Allocator(pool)) {}

    bool FirstCaseSensitive() const { return first.CaseSensitive(); }

    RunKey Key(const wchar_t* text) const { return KeyOf(text, runs.key_comp().caseSensitive); }
    bool Before(const RunKey& a, const RunKey& b) const { return runs.key_comp()(a, b); }

    // Whether the front part (the items in front of the first empty one) is
    // in the order of `bits`; when that is not known, one walk tells and
    // finds its runs.
    bool RunsReady(VLinkedListItem* head, uint32_t bits)
    {
        if (runState != RunState::Unknown && runBits == bits)
            return runState == RunState::Ordered;
        StartRuns(bits);
        for (VLinkedListItem* node = head; node != nullptr && node != firstEmpty; node = node->next) {
            if (!JoinAtEnd(node)) {
                MarkUnordered();
                return false;
            }
        }
        return true;
    }

    void Appended(VLinkedListItem* node)
    {
        const wchar_t* text = TextOf(node);
        if (IsEmptyText(text)) {
            if (firstEmpty == nullptr)
                firstEmpty = node;
            return;
        }
        first.AddIfNew(node);
        if (firstEmpty == nullptr && runState == RunState::Ordered && !JoinAtEnd(node))
            MarkUnordered();
    }

    void Prepended(VLinkedListItem* node, uint32_t bits)
    {
        const wchar_t* text = TextOf(node);
        if (IsEmptyText(text)) {
            // The front part starts afresh, empty and so in any order.
            firstEmpty = node;
            StartRuns(bits);
            return;
        }
        first.Set(node);
        if (runState != RunState::Ordered)
            return;
        const RunKey key = Key(text);
        const auto front = runs.begin();
        if (front != runs.end() && Before(front->first, key))
            MarkUnordered();
        else if (front == runs.end() || Before(key, front->first))
            runs.emplace_hint(front, key, node);
    }

    // Where the walk would put the item: in front of the first run whose
    // text does not stand before it, else at the end of the front part.
    // Answers the item it goes behind (null: the head).
    VLinkedListItem* PlaceInRuns(VLinkedListItem* node)
    {
        const RunKey key = Key(TextOf(node));
        const auto at = runs.lower_bound(key);
        VLinkedListItem* previous = at == runs.begin() ? nullptr : std::prev(at)->second;
        if (at == runs.end() || Before(key, at->first))
            runs.emplace_hint(at, key, node);
        return previous;
    }

    // The item has left the list; previous stood in front of it, and its
    // `next` still names the item behind it.
    void Removed(VLinkedListItem* node, VLinkedListItem* previous)
    {
        const wchar_t* text = TextOf(node);
        if (IsEmptyText(text)) {
            if (node == firstEmpty) {
                firstEmpty = node->next;
                while (firstEmpty != nullptr && !IsEmptyText(TextOf(firstEmpty)))
                    firstEmpty = firstEmpty->next;
                MarkUnknown();  // the front part now reaches further
            }
            return;
        }
        if (first.Find(text) == node) {
            VLinkedListItem* next = node->next;
            while (next != nullptr && !SameText(next, text, first.CaseSensitive()))
                next = next->next;
            first.Replace(node, next);
        }
        // Only the last item of a run is named by the runs (an item behind
        // the front part never is).
        const auto run = runState == RunState::Ordered ? runs.find(Key(text)) : runs.end();
        if (run == runs.end() || run->second != node)
            return;
        if (previous != nullptr && SameText(previous, text, runs.key_comp().caseSensitive))
            Rekey(runs, run, Key(TextOf(previous)))->second = previous;
        else
            runs.erase(run);  // the run is gone
    }

    // The item follows the front part's last item; false when that breaks
    // the order.
    bool JoinAtEnd(VLinkedListItem* node)
    {
        const RunKey key = Key(TextOf(node));
        const auto last = runs.empty() ? runs.end() : std::prev(runs.end());
        if (last != runs.end() && Before(key, last->first))
            return false;
        if (last != runs.end() && !Before(last->first, key))
            Rekey(runs, last, key)->second = node;
        else
            runs.emplace_hint(runs.end(), key, node);
        return true;
    }

    // No runs yet, in the order of `bits`.
    void StartRuns(uint32_t bits)
    {
        runs = RunMap(RunOrder{(bits & CaseSensitive) != 0, (bits & Ascending) == 0}, Allocator(pool));
        runBits = bits;
        runState = RunState::Ordered;
    }
    void MarkUnordered()
    {
        runs.clear();
        runState = RunState::Unordered;
    }
    void MarkUnknown()
    {
        runs.clear();
        runState = RunState::Unknown;
    }

    using Allocator = PoolAllocator<std::pair<const RunKey, VLinkedListItem*>>;
    using RunMap = std::map<RunKey, VLinkedListItem*, RunOrder, Allocator>;

    FirstItems first;
    VLinkedListItem* firstEmpty = nullptr;  // the first item with an empty text
    NodePool pool;  // before the runs, whose nodes it holds
    // While runState is Ordered for runBits: the last item of each run of
    // equal texts in the front part, keyed by its own text, in list order.
    RunState runState = RunState::Unknown;
    uint32_t runBits = 0;
    RunMap runs;
};

VSortedStringLinkedList::VSortedStringLinkedList() = default;

VSortedStringLinkedList::~VSortedStringLinkedList() = default;

void VSortedStringLinkedList::NoteOutOfMemory()
{
    // Made again at every Add, an index that does not fit would cost a
    // walk of the list each time: the walks answer alike.
    index_.reset();
    outOfMemory_ = true;
    CountFailedAllocation();
}

template <typename Change>
void VSortedStringLinkedList::KeepIndex(Change change)
{
    if (!index_)
        return;
    try {
        change(*index_);
    } catch (...) {
        NoteOutOfMemory();
    }
}

void VSortedStringLinkedList::PrepareIndex()
{
    const bool caseSensitive = flags.IsSet(CaseSensitive);
    if (outOfMemory_ || (index_ ? index_->FirstCaseSensitive() == caseSensitive : count < kIndexFromCount))
        return;
    try {
        auto fresh = std::make_unique<Index>(caseSensitive);
        for (VLinkedListItem* node = head; node != nullptr; node = node->next) {
            if (!IsEmptyText(TextOf(node)))
                fresh->first.AddIfNew(node);
            else if (fresh->firstEmpty == nullptr)
                fresh->firstEmpty = node;
        }
        index_ = std::move(fresh);
    } catch (...) {
        NoteOutOfMemory();
    }
}

void VSortedStringLinkedList::LinkAtHead(VLinkedListItem* node)
{
    VLinkedListManager::AddNode(node, true);
    const uint32_t bits = flags.bits & (Ascending | CaseSensitive);
    KeepIndex([&](Index& index) { index.Prepended(node, bits); });
}

void VSortedStringLinkedList::LinkAtTail(VLinkedListItem* node)
{
    VLinkedListManager::AddNode(node, false);
    KeepIndex([&](Index& index) { index.Appended(node); });
}

void VSortedStringLinkedList::InsertAfter(VLinkedListItem* previous, VLinkedListItem* node)
{
    if (previous == nullptr) {
        node->next = head;
        head = node;
    } else {
        node->next = previous->next;
        previous->next = node;
    }
    if (node->next == nullptr)
        tail = node;
    ++count;
}

void VSortedStringLinkedList::AddNode(VLinkedListItem* node, bool atHead)
{
    if (node == nullptr)
        return;
    if (atHead)
        LinkAtHead(node);
    else
        LinkAtTail(node);
}

bool VSortedStringLinkedList::RemoveNode(VLinkedListItem* node, bool destroy)
{
    if (node == nullptr)
        return false;
    VLinkedListItem* previous = nullptr;
    const bool found = Unlink(node, previous);
    if (found && count == 0) {
        index_.reset();
        outOfMemory_ = false;
    }
    if (found)
        KeepIndex([&](Index& index) { index.Removed(node, previous); });
    LetGo(node, destroy);
    return found;
}

void VSortedStringLinkedList::Reset()
{
    index_.reset();
    outOfMemory_ = false;
    VLinkedListManager::Reset();
}

void VSortedStringLinkedList::DeleteAll()
{
    index_.reset();
    VLinkedListManager::DeleteAll();  // ends in Reset
}

VLinkedListStringItem* VSortedStringLinkedList::Find(const wchar_t* text) const
{
    if (IsEmptyText(text))
        return nullptr;  // empty items never match, so an empty text finds nothing
    const bool caseSensitive = flags.IsSet(CaseSensitive);
    if (index_ && index_->FirstCaseSensitive() == caseSensitive)
        return static_cast<VLinkedListStringItem*>(index_->first.Find(text));
    for (VLinkedListItem* node = head; node != nullptr; node = node->next) {
        auto* item = static_cast<VLinkedListStringItem*>(node);
        const wchar_t* itemText = ItemText(item);
        if (!IsEmptyText(itemText) && CompareText(itemText, text, caseSensitive) == 0)
            return item;
    }
    return nullptr;
}

bool VSortedStringLinkedList::Add(VLinkedListStringItem* item)
{
    if (item == nullptr)
        return false;

    PrepareIndex();
    const wchar_t* text = ItemText(item);
    if (text != nullptr && flags.IsSet(Unique) && Find(text) != nullptr)
        return false;

    VLinkedListItem* node = item;
    if (head == nullptr || flags.IsSet(Unsorted)) {
        LinkAtTail(node);
        return true;
    }
    if (IsEmptyText(text)) {
        LinkAtHead(node);
        return true;
    }

    const uint32_t bits = flags.bits & (Ascending | CaseSensitive);
    if (index_) {
        bool placed = false;
        KeepIndex([&](Index& index) {
            if (!index.RunsReady(head, bits))
                return;
            InsertAfter(index.PlaceInRuns(node), node);
            placed = true;
            index.first.Set(node);
        });
        if (placed)
            return true;
    }

    // In front of the first item that is empty or does not stand before the
    // new one: equal texts go in front of those already present, so a sorted
    // list's Find answers the item added last among equals.
    const bool caseSensitive = flags.IsSet(CaseSensitive);
    const bool ascending = flags.IsSet(Ascending);
    VLinkedListItem* previous = nullptr;
    for (VLinkedListItem* current = head; current != nullptr; current = current->next) {
        const wchar_t* currentText = ItemText(static_cast<VLinkedListStringItem*>(current));
        bool insertHere = IsEmptyText(currentText);
        if (!insertHere) {
            int order = CompareText(currentText, text, caseSensitive);
            insertHere = ascending ? order >= 0 : order <= 0;
        }
        if (insertHere)
            break;
        previous = current;
    }
    InsertAfter(previous, node);
    KeepIndex([&](Index& index) { index.first.Set(node); });
    return true;
}

VLinkedListStringItem* VSortedStringLinkedList::AddDelimited(const wchar_t* text, wchar_t delimiter)
{
    if (IsEmptyText(text))
        return nullptr;

    size_t length = 0;
    while (text[length] != 0)
        ++length;
    std::unique_ptr<wchar_t[]> workingCopy(new (std::nothrow) wchar_t[length + 1]);
    if (!workingCopy)
        return nullptr;
    for (size_t i = 0; i <= length; ++i)
        workingCopy[i] = text[i];

    VLinkedListStringItem* first = nullptr;
    VDelimitedString splitter(workingCopy.get(), delimiter);
    for (wchar_t* piece = splitter.Next(); piece != nullptr; piece = splitter.Next()) {
        if (flags.IsSet(Unique) && Find(piece) != nullptr)
            continue;
        auto* item = new (std::nothrow) VLinkedListStringItem();
        if (item == nullptr)
            continue;
        if (piece[0] != 0 && item->Assign(piece) == nullptr) {
            delete item;
            continue;
        }
        flags.Save();
        flags.bits &= ~static_cast<uint32_t>(Unique);
        Add(item);
        flags.Restore();
        if (first == nullptr)
            first = item;
    }
    return first;
}

// ---------------------------------------------------------------------------
// VPtrArray

VPtrArray::~VPtrArray()
{
    std::free(items);
    items = nullptr;
    count = 0;
}

int32_t VPtrArray::Add(void* pointer)
{
    if (count < 0 || count == INT32_MAX)
        return -1;
    auto** grown = static_cast<void**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(void*)));
    if (grown == nullptr)
        return -1;
    for (int32_t i = 0; i < count; ++i)
        grown[i] = items[i];
    grown[count] = pointer;
    std::free(items);
    items = grown;
    return count++;
}

void* VPtrArray::GetAt(int32_t index) const
{
    if (index < 0 || index >= count || items == nullptr)
        return nullptr;
    return items[index];
}

// ---------------------------------------------------------------------------
// VDelimitedString

wchar_t* VDelimitedString::Next()
{
    if (text == nullptr || position == -2)
        return nullptr;

    const int32_t candidate = position + 1;  // 0 while position is -1
    if (position >= 0)
        text[position] = delimiter;

    if (text[candidate] == 0) {
        position = -2;
        return nullptr;
    }

    int32_t index = candidate;
    while (text[index] != 0 && text[index] != delimiter)
        ++index;
    if (text[index] == delimiter && delimiter != 0) {
        position = index;
        text[index] = 0;
    } else {
        position = -2;
    }
    return text + candidate;
}
