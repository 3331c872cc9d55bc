#include "LinkedList.h"

#include <cstdlib>
#include <memory>
#include <new>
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

    bool found = false;
    VLinkedListItem* previous = nullptr;
    for (VLinkedListItem* current = head; current != nullptr; current = current->next) {
        if (current == node) {
            if (previous == nullptr)
                head = node->next;
            else
                previous->next = node->next;
            if (tail == node)
                tail = previous;
            --count;
            found = true;
            break;
        }
        previous = current;
    }

    // The caller hands over a node of this list; with destroy the list ends
    // its life either way.
    if (destroy)
        delete node;
    else
        node->next = nullptr;
    return found;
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

VLinkedListStringItem* VSortedStringLinkedList::Find(const wchar_t* text) const
{
    if (IsEmptyText(text))
        return nullptr;  // empty items never match, so an empty text finds nothing
    const bool caseSensitive = flags.IsSet(CaseSensitive);
    for (VLinkedListItem* node = head; node != nullptr; node = node->next) {
        auto* item = static_cast<VLinkedListStringItem*>(node);
        const wchar_t* itemText = ItemText(item);
        if (!IsEmptyText(itemText) && CompareText(itemText, text, caseSensitive) == 0)
            return item;
    }
    return nullptr;
}

void VSortedStringLinkedList::AddNode(VLinkedListItem* node, bool atHead)
{
    ForgetOrder();
    VLinkedListManager::AddNode(node, atHead);
}

void VSortedStringLinkedList::ForgetOrder()
{
    orderKnown_ = false;
    orderTail_ = nullptr;
    std::vector<VLinkedListItem*>().swap(orderIndex_);
}

void VSortedStringLinkedList::KnowOrder(uint32_t orderBits)
{
    // The index is made when a second item comes: most small lists (the
    // pairs of one shortcut file) never get one.
    orderIndex_.clear();
    orderKnown_ = true;
    orderBits_ = orderBits;
    orderTail_ = tail;
}

bool VSortedStringLinkedList::IndexMatchesList()
{
    if (orderIndex_.empty() && count == 1) {
        try {
            orderIndex_.assign(1, head);
        } catch (...) {
            ForgetOrder();
            return false;
        }
    }
    return orderIndex_.size() == static_cast<size_t>(count);
}

bool VSortedStringLinkedList::AddInKnownOrder(VLinkedListItem* node, const wchar_t* text)
{
    // The walk stops at the first item that is >= the text (ascending) or
    // <= it (descending); in an ordered list that is a partition point.
    const bool caseSensitive = flags.IsSet(CaseSensitive);
    const bool ascending = flags.IsSet(Ascending);
    size_t low = 0;
    size_t high = orderIndex_.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const wchar_t* middleText = ItemText(static_cast<VLinkedListStringItem*>(orderIndex_[middle]));
        const int order = CompareText(middleText, text, caseSensitive);
        if (ascending ? order >= 0 : order <= 0)
            high = middle;
        else
            low = middle + 1;
    }

    if (low == orderIndex_.size()) {
        node->next = nullptr;
        tail->next = node;
        tail = node;
    } else {
        node->next = orderIndex_[low];
        if (low == 0)
            head = node;
        else
            orderIndex_[low - 1]->next = node;
    }
    ++count;

    try {
        orderIndex_.insert(orderIndex_.begin() + static_cast<std::ptrdiff_t>(low), node);
        orderTail_ = tail;
    } catch (...) {
        ForgetOrder();
    }
    return true;
}

bool VSortedStringLinkedList::Add(VLinkedListStringItem* item)
{
    if (item == nullptr)
        return false;

    const wchar_t* text = ItemText(item);
    if (text != nullptr && flags.IsSet(Unique) && Find(text) != nullptr)
        return false;

    const uint32_t orderBits = flags.bits & (Ascending | CaseSensitive);
    VLinkedListItem* node = item;
    if (head == nullptr || flags.IsSet(Unsorted)) {
        AddNode(node, false);
        if (count == 1 && !IsEmptyText(text))
            KnowOrder(orderBits);  // one item is in order under any rule
        return true;
    }
    if (IsEmptyText(text)) {
        AddNode(node, true);
        return true;
    }

    if (orderKnown_ && orderTail_ == tail && orderBits_ == orderBits && IndexMatchesList())
        return AddInKnownOrder(node, text);
    if (orderKnown_)
        ForgetOrder();

    // Equal texts go in front of those already present, so a sorted list's
    // Find answers the item added last among equals.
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
        if (insertHere) {
            node->next = current;
            if (previous == nullptr)
                head = node;
            else
                previous->next = node;
            ++count;
            return true;
        }
        previous = current;
    }
    node->next = nullptr;
    tail->next = node;
    tail = node;
    ++count;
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
