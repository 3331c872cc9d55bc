// Intrusive singly linked lists that own their nodes, the self-sorting text
// list built on them, and the small helper types that travel with them.
#pragma once

#include <cstdint>
#include <memory>

#include "VString.h"

// Base of every list node. A node is in at most one list at a time.
class VLinkedListItem {
public:
    VLinkedListItem() = default;
    virtual ~VLinkedListItem() = default;

    // Copying a node would duplicate its link into someone else's list.
    VLinkedListItem(const VLinkedListItem&) = delete;
    VLinkedListItem& operator=(const VLinkedListItem&) = delete;

    VLinkedListItem* next = nullptr;
};

// Owner of one list: a node that is in the list is deleted by the list only.
class VLinkedListManager {
public:
    VLinkedListManager();
    virtual ~VLinkedListManager();

    VLinkedListManager(const VLinkedListManager&) = delete;
    VLinkedListManager& operator=(const VLinkedListManager&) = delete;

    virtual void AddNode(VLinkedListItem* node, bool atHead = false);
    virtual bool RemoveNode(VLinkedListItem* node, bool destroy = true);
    virtual void Reset();
    virtual void DeleteAll();

    VLinkedListItem* head = nullptr;
    VLinkedListItem* tail = nullptr;
    int32_t count = 0;

protected:
    // Takes the node out of the list (true when it was in it); previous is
    // the node that stood in front of it. The node keeps its `next`.
    bool Unlink(VLinkedListItem* node, VLinkedListItem*& previous);
    // Deletes the node (destroy) or clears its `next`.
    static void LetGo(VLinkedListItem* node, bool destroy);
};

// A list item carrying a text; lists link its node base.
class VLinkedListStringItem : public VString, public VLinkedListItem {
public:
    VLinkedListStringItem() = default;
    explicit VLinkedListStringItem(const wchar_t* text);
    ~VLinkedListStringItem() override = default;
};

// A flag word with one saved copy, for changes that must last one call only.
class VBitmask {
public:
    VBitmask() = default;
    explicit VBitmask(uint32_t initialBits) : bits(initialBits) {}
    virtual ~VBitmask() = default;

    bool IsSet(uint32_t mask) const { return (bits & mask) != 0; }
    void Save() { savedBits = bits; }
    void Restore() { bits = savedBits; }

    uint32_t bits = 0;
    uint32_t savedBits = 0;
};

// A list of text items kept in ascending, descending or insertion order.
// An item's text must not change while the item is in the list.
class VSortedStringLinkedList : public VLinkedListManager {
public:
    enum : uint32_t {
        Ascending = 0x01,      // clear: descending
        Unique = 0x04,         // Add refuses a text Find already finds
        CaseSensitive = 0x08,  // clear: only a-z fold to A-Z
        Unsorted = 0x10        // Add appends (insertion order)
    };

    VSortedStringLinkedList();
    ~VSortedStringLinkedList() override;

    // As the manager's; they keep the list's index (if any) right.
    void AddNode(VLinkedListItem* node, bool atHead = false) override;
    bool RemoveNode(VLinkedListItem* node, bool destroy = true) override;
    void Reset() override;
    void DeleteAll() override;

    VLinkedListStringItem* Find(const wchar_t* text) const;
    bool Add(VLinkedListStringItem* item);
    VLinkedListStringItem* AddDelimited(const wchar_t* text, wchar_t delimiter);

    // The list's text order: negative, 0 or positive like wcscmp. Without
    // caseSensitive only the letters a-z count as A-Z. Null counts as empty.
    static int CompareText(const wchar_t* a, const wchar_t* b, bool caseSensitive);
    // A unit as that order sees it without caseSensitive: a-z as A-Z.
    static unsigned FoldedUnit(wchar_t unit)
    {
        const unsigned u = static_cast<uint16_t>(unit);
        return (u >= L'a' && u <= L'z') ? u - (L'a' - L'A') : u;
    }

    // True once memory ran short for the list since it was last emptied:
    // its index could not be made or kept (then it is not tried again, and
    // Find and Add walk the list, each in time linear in its length), or a
    // pair list could not make a pair.
    bool OutOfMemory() const { return outOfMemory_; }

    VBitmask flags;

protected:
    void NoteOutOfMemory();

private:
    struct Index;

    void LinkAtHead(VLinkedListItem* node);
    void LinkAtTail(VLinkedListItem* node);
    void InsertAfter(VLinkedListItem* previous, VLinkedListItem* node);
    // Makes the index once the list is long enough for walks to cost.
    void PrepareIndex();
    // Applies a change to the index, if there is one; a change that fails
    // drops it.
    template <typename Change>
    void KeepIndex(Change change);

    // Beside the list once it has grown: where the first item of each text
    // stands, and the order of the items in front of the first empty one,
    // so that Find and Add cost a search in place of a walk. The answers are
    // those of the walk.
    std::unique_ptr<Index> index_;
    bool outOfMemory_ = false;
};

// Holder of a type code.
class VRTTI {
public:
    explicit VRTTI(int32_t initialKind = 0) : kind(initialKind) {}
    virtual ~VRTTI() = default;

    int32_t kind;
};

// A growable array of pointers that does not own what they point to.
class VPtrArray {
public:
    VPtrArray() = default;
    virtual ~VPtrArray();

    VPtrArray(const VPtrArray&) = delete;
    VPtrArray& operator=(const VPtrArray&) = delete;

    int32_t Add(void* pointer);
    void* GetAt(int32_t index) const;

    void** items = nullptr;
    int32_t count = 0;
};

// Splits a caller's writable text in place; every delimiter is back once the
// last token has been taken.
class VDelimitedString {
public:
    VDelimitedString(wchar_t* splitText, wchar_t splitDelimiter)
        : text(splitText), delimiter(splitDelimiter) {}
    virtual ~VDelimitedString() = default;

    wchar_t* Next();

    wchar_t* text;
    int32_t position = -1;  // -1 before the first token, -2 after the last
    wchar_t delimiter;
};
