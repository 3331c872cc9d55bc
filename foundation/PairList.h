// Ordered lists of key/value text pairs, and a splitter that turns a
// delimited text of key-separator-value pieces into pairs.
#pragma once

#include <cstddef>
#include <new>

#include "LinkedList.h"
#include "VString.h"

// One pair: the item's own text is the key.
class VCommandParameterPair : public VLinkedListStringItem {
public:
    VCommandParameterPair() = default;
    ~VCommandParameterPair() override = default;

    // A pair of the key and the value (null: empty) trimmed at both ends,
    // made in one heap block that holds its texts as well: a settings file
    // makes a pair per line, and under Wine every heap block costs about a
    // microsecond. Null when out of memory.
    static VCommandParameterPair* MakeTrimmed(const wchar_t* key, const wchar_t* value, bool isConstant);

    // Gives the pair the value (null: empty) trimmed at both ends, as
    // MakeTrimmed would, and the constant mark. False when out of memory;
    // the pair is then unchanged.
    bool SetTrimmedValue(const wchar_t* text, bool constant);

    // A block made by MakeTrimmed goes the way of any other pair.
    static void* operator new(size_t size);
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

    VString value;            // empty when the pair has no value
    bool isConstant = false;  // the value came with the "const " prefix
};

// Keys compare ignoring case (a-z only). As constructed the list keeps
// insertion order and Find answers the first definition of a key; an owner
// that wants the last definition to win sets flags to Ascending before
// filling it.
class VCommandParameterPairList : public VSortedStringLinkedList {
public:
    VCommandParameterPairList();
    ~VCommandParameterPairList() override = default;

    // Adds a pair with the key and value trimmed at both ends, or changes
    // the pair found for the key under replaceValues / valueSeparator.
    // Answers the new or changed pair, or null (empty key, failed
    // allocation (OutOfMemory is then set), or a pair dropped for its empty
    // value).
    virtual VCommandParameterPair* AddPair(const wchar_t* key, const wchar_t* value, bool isConstant = false);

    // Whether Find answers the pair added last among those of a key: a
    // sorted list that takes repeated keys. An unsorted list answers the
    // first, and a Unique one refuses the later ones.
    bool LaterDefinitionWins() const { return !flags.IsSet(Unsorted) && !flags.IsSet(Unique); }

    // Every item of a pair list is a pair.
    VCommandParameterPair* Find(const wchar_t* key) const
    {
        return static_cast<VCommandParameterPair*>(VSortedStringLinkedList::Find(key));
    }

    wchar_t valueSeparator = 0;  // 0 = none
    bool replaceValues = false;
    bool protectConstants = false;
    bool keepEmptyValues = true;

private:
    VCommandParameterPair* ShortOfMemory();
};

// Splitter settings: prefix (0 = none), key/value separator, token delimiter
// (0 = the whole text is one token).
class VCommandParseMap {
public:
    VCommandParseMap() = default;
    VCommandParseMap(wchar_t prefixUnit, wchar_t separatorUnit, wchar_t delimiterUnit)
        : prefix(prefixUnit), separator(separatorUnit), delimiter(delimiterUnit) {}
    virtual ~VCommandParseMap() = default;

    // Hands every token of the text to pairs->AddPair and answers the number
    // of tokens. Writes terminators into the text over separators.
    int32_t Parse(wchar_t* text, VCommandParameterPairList* pairs) const;

    wchar_t prefix = 0x01;
    wchar_t separator = 0x02;
    wchar_t delimiter = 0x03;
};
